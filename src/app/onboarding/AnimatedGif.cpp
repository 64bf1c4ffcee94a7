#include "onboarding/AnimatedGif.h"

#include "app/common/DebugLog.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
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
    m_gif = AnimatedGif::named(m_gifName);
    Q_EMIT imageChanged();
    m_clock.start();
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
