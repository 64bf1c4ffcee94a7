#include "onboarding/AnimatedGif.h"

#include "app/common/DebugLog.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <cmath>
#include <numeric>

namespace orvel {

namespace {

constexpr int kFallbackDelayMs = 100;

} // namespace

AnimatedGif::Timing AnimatedGif::timing(std::vector<int> delaysMs) {
    Timing result;
    if (delaysMs.empty())
        return result;
    for (int& delay : delaysMs)
        if (delay <= 0)
            delay = kFallbackDelayMs;
    int divisor = delaysMs.front();
    for (const int delay : delaysMs)
        divisor = std::gcd(divisor, delay);
    result.frameMs = divisor;
    result.repeats.reserve(delaysMs.size());
    for (const int delay : delaysMs) {
        result.repeats.push_back(delay / divisor);
        result.durationMs += delay;
    }
    return result;
}

std::optional<AnimatedGif> AnimatedGif::fromData(const QByteArray& data) {
    QByteArray bytes = data;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    if (!reader.canRead()) {
        print(QStringLiteral("The source for the image does not exist"));
        return std::nullopt;
    }
    QList<QImage> images;
    std::vector<int> delays;
    // A damaged frame ends what can be read; the frames before it still play.
    while (reader.canRead()) {
        const QImage image = reader.read();
        if (image.isNull())
            break;
        images.append(image);
        delays.push_back(reader.nextImageDelay());
    }
    if (images.isEmpty()) {
        print(QStringLiteral("The image holds no readable frame"));
        return std::nullopt;
    }
    const Timing plan = timing(delays);
    AnimatedGif gif;
    gif.frameMs = plan.frameMs;
    gif.durationMs = plan.durationMs;
    for (qsizetype i = 0; i < images.size(); ++i)
        for (int copy = 0; copy < plan.repeats[static_cast<std::size_t>(i)]; ++copy)
            gif.frames.append(images[i]);
    return gif;
}

std::optional<AnimatedGif> AnimatedGif::named(const QString& name) {
    QFile file(QStringLiteral(":/gif/") + name + QStringLiteral(".gif"));
    if (!file.exists()) {
        print(QStringLiteral("The image named \"") + name + QStringLiteral("\" does not exist"));
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        print(QStringLiteral("The image named \"") + name + QStringLiteral("\" cannot be turned into data"));
        return std::nullopt;
    }
    return fromData(file.readAll());
}

} // namespace orvel
