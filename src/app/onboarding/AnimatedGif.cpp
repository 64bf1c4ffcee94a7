#include "onboarding/AnimatedGif.h"

#include "app/common/DebugLog.h"
#include "app/kit/OrvelImages.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QPointer>
#include <QThreadPool>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace orvel {

namespace {

constexpr int kFallbackDelayMs = 100;

// The delay in hundredths of a second of each image of a GIF, in file order, read from the graphic
// control block before it (none without one). The walk stops at the trailer or at bytes it cannot
// follow, so a cut file gives the images before the cut.
std::vector<std::optional<int>> gifFrameDelays(const QByteArray& gif) {
    std::vector<std::optional<int>> delays;
    const auto size = gif.size();
    const auto byte = [&gif](qsizetype at) { return static_cast<unsigned char>(gif[at]); };
    // Skips a chain of sub-blocks (a length byte, that many bytes, ... a length of 0); -1 when cut.
    const auto skipSubBlocks = [&](qsizetype at) -> qsizetype {
        while (at < size) {
            const int length = byte(at);
            ++at;
            if (length == 0)
                return at;
            at += length;
        }
        return -1;
    };
    const auto colourTableSize = [](unsigned char packed) {
        return (packed & 0x80) ? 3 * (1 << ((packed & 0x07) + 1)) : 0;
    };
    if (size < 13 || !gif.startsWith("GIF"))
        return delays;
    qsizetype at = 13 + colourTableSize(byte(10));
    std::optional<int> pending;
    while (at >= 0 && at < size) {
        const unsigned char introducer = byte(at);
        if (introducer == 0x21) { // extension
            if (at + 1 >= size)
                break;
            const unsigned char label = byte(at + 1);
            if (label == 0xf9 && at + 6 < size && byte(at + 2) >= 4)
                pending = byte(at + 4) | (byte(at + 5) << 8);
            at = skipSubBlocks(at + 2);
        } else if (introducer == 0x2c) { // image: descriptor, local colour table, LZW data
            if (at + 10 >= size)
                break;
            at += 10 + colourTableSize(byte(at + 9)) + 1;
            delays.push_back(pending);
            pending.reset();
            at = skipSubBlocks(at);
        } else { // the trailer, or bytes that are no block
            break;
        }
    }
    return delays;
}

// How long image `index` shows, in whole milliseconds, from the delays of gifFrameDelays: counted
// from the hundredths themselves, so no rounding of a decimal fraction can shorten it.
int delayMsAt(const std::vector<std::optional<int>>& delays, qsizetype index) {
    if (index < 0 || static_cast<std::size_t>(index) >= delays.size())
        return kFallbackDelayMs;
    const std::optional<int> centiseconds = delays[static_cast<std::size_t>(index)];
    return !centiseconds || *centiseconds == 0 ? kFallbackDelayMs : *centiseconds * 10;
}

} // namespace

double AnimatedGif::delayForImageAtIndex(int index, const QByteArray& source) {
    return delayMsAt(gifFrameDelays(source), index) / 1000.0;
}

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
    // The delays as the file writes them: Qt's reader lengthens short ones and lets a frame without
    // its own delay take the one before.
    const auto fileDelays = gifFrameDelays(data);
    QList<QImage> images;
    std::vector<int> delays;
    // A damaged frame ends what can be read; the frames before it still play.
    while (reader.canRead()) {
        const QImage image = reader.read();
        if (image.isNull())
            break;
        delays.push_back(delayMsAt(fileDelays, images.size()));
        images.append(image);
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

namespace {

// The GIF in `file` (named `name` in the debug line); none when its bytes cannot be read.
std::optional<AnimatedGif> readGifFile(QFile& file, const QString& name) {
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly)) {
        print(QStringLiteral("The image named \"") + name + QStringLiteral("\" cannot be turned into data"));
        return std::nullopt;
    }
    return AnimatedGif::fromData(file.readAll());
}

} // namespace

std::optional<AnimatedGif> AnimatedGif::named(const QString& name) {
    QFile file(QStringLiteral(":/gif/") + name + QStringLiteral(".gif"));
    if (!file.exists()) {
        print(QStringLiteral("The image named \"") + name + QStringLiteral("\" does not exist"));
        return std::nullopt;
    }
    return readGifFile(file, name);
}

std::optional<AnimatedGif> AnimatedGif::fromAsset(const QString& name) {
    const std::optional<QByteArray> data = kit::OrvelImages::dataAsset(name);
    if (!data) {
        print(QStringLiteral("The image named \"") + name +
              QStringLiteral("\" cannot be turned into a data asset"));
        return std::nullopt;
    }
    return fromData(*data);
}

std::optional<AnimatedGif> AnimatedGif::fromUrl(const QString& urlText) {
    const QUrl url(urlText, QUrl::StrictMode);
    if (urlText.isEmpty() || !url.isValid()) {
        print(QStringLiteral("The image named \"") + urlText + QStringLiteral("\" does not exist"));
        return std::nullopt;
    }
    QFile file;
    if (url.isLocalFile())
        file.setFileName(url.toLocalFile());
    else if (url.scheme() == QLatin1String("qrc"))
        file.setFileName(QLatin1Char(':') + url.path());
    return readGifFile(file, urlText);
}

int AnimatedGif::frameAt(qint64 elapsedMs) const {
    if (frames.isEmpty() || frameMs <= 0 || durationMs <= 0 || elapsedMs < 0)
        return 0;
    const qint64 frame = (elapsedMs % durationMs) / frameMs;
    return static_cast<int>(std::min<qint64>(frame, frames.size() - 1));
}

AnimatedGifView::AnimatedGifView(QQuickItem* parent)
    : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    m_tick.setTimerType(Qt::PreciseTimer);
    connect(&m_tick, &QTimer::timeout, this, &AnimatedGifView::advance);
}

void AnimatedGifView::setGifName(const QString& name) {
    if (m_made || name == m_gifName)
        return;
    m_gifName = name;
    Q_EMIT gifNameChanged();
}

void AnimatedGifView::setContentMode(ContentMode mode) {
    if (m_made || mode == m_contentMode)
        return;
    m_contentMode = mode;
    Q_EMIT contentModeChanged();
}

void AnimatedGifView::componentComplete() {
    QQuickPaintedItem::componentComplete();
    m_made = true;
    // Decoded once, here, on the main thread: the splash's GIFs are small.
    show(AnimatedGif::named(m_gifName));
}

void AnimatedGifView::loadGif(const QString& name) {
    decodeOnWorker([name] { return AnimatedGif::named(name); });
}

void AnimatedGifView::loadGifAsset(const QString& name) {
    decodeOnWorker([name] { return AnimatedGif::fromAsset(name); });
}

void AnimatedGifView::decodeOnWorker(std::function<std::optional<AnimatedGif>()> decode) {
    QThreadPool::globalInstance()->start(
        [view = QPointer<AnimatedGifView>(this), decode = std::move(decode)] {
            auto gif = decode();
            // Queued to the main thread, where the view lives: the application, not the view, takes
            // the call, so a view destroyed meanwhile is never posted to; it is simply not shown.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [view, gif = std::move(gif)]() mutable {
                    if (view)
                        view->show(std::move(gif));
                },
                Qt::QueuedConnection);
        });
}

void AnimatedGifView::show(std::optional<AnimatedGif> gif) {
    m_gif = std::move(gif);
    m_frame = 0;
    Q_EMIT imageChanged();
    Q_EMIT currentFrameChanged();
    m_clock.start();
    m_tick.stop();
    updatePlaying();
    update();
}

void AnimatedGifView::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemVisibleHasChanged || change == ItemSceneChange)
        updatePlaying();
}

void AnimatedGifView::updatePlaying() {
    // Only a visible view on screen with more than one picture needs the clock.
    const bool play = m_gif && m_gif->frames.size() > 1 && isVisible() && window();
    if (play && !m_tick.isActive())
        m_tick.start(m_gif->frameMs);
    else if (!play)
        m_tick.stop();
}

void AnimatedGifView::advance() {
    if (!m_gif)
        return;
    // The copy follows the clock, not the ticks: a late tick skips ahead instead of slowing down.
    const int frame = m_gif->frameAt(m_clock.elapsed());
    if (frame == m_frame)
        return;
    m_frame = frame;
    Q_EMIT currentFrameChanged();
    update();
}

QRectF AnimatedGifView::placement(QSizeF picture, const QRectF& bounds, ContentMode mode) {
    if (picture.isEmpty() || bounds.isEmpty())
        return {};
    picture.scale(bounds.size(),
                  mode == ScaleAspectFill ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    QRectF target(QPointF(), picture);
    target.moveCenter(bounds.center());
    return target;
}

void AnimatedGifView::paint(QPainter* painter) {
    if (!m_gif || m_gif->frames.isEmpty())
        return;
    const QImage& image = m_gif->frames[std::min<qsizetype>(m_frame, m_gif->frames.size() - 1)];
    const QRectF bounds = boundingRect();
    const QRectF target = placement(QSizeF(image.size()), bounds, m_contentMode);
    if (target.isEmpty())
        return;
    painter->save();
    painter->setClipRect(bounds);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(target, image);
    painter->restore();
}

} // namespace orvel

#include "moc_AnimatedGif.cpp"
