#include "DecodedImage.h"

#include <QBuffer>
#include <QFuture>
#include <QImageReader>
#include <QPromise>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <memory>

namespace orvel::kit {

DecodedImage::DecodedImage(QQuickItem* parent)
    : QQuickItem(parent) {
    setFlag(ItemHasContents);
}

QImage DecodedImage::decode(const QByteArray& bytes, QSize cover) {
    if (bytes.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    // The format is read from the bytes, never from an address or a header; the reader's
    // allocation limit refuses images whose pixels would not fit in memory.
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    // The size as stored, before the orientation tag turns it; the cover is turned to match.
    const QSize own = reader.size();
    if (reader.transformation() & QImageIOHandler::TransformationRotate90)
        cover.transpose();
    if (own.isValid() && !own.isEmpty() && !cover.isEmpty()) {
        const double scale = std::max(static_cast<double>(cover.width()) / own.width(),
                                      static_cast<double>(cover.height()) / own.height());
        // The reader scales while it reads where the format allows it, so the whole image is
        // never held; the slack keeps a side that covers exactly from rounding up a pixel.
        if (scale < 1.0)
            reader.setScaledSize(
                QSize(std::max(1, static_cast<int>(std::ceil(own.width() * scale - 1e-6))),
                      std::max(1, static_cast<int>(std::ceil(own.height() * scale - 1e-6)))));
    }
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return {};
    return image;
}

void DecodedImage::setBytes(const QByteArray& bytes) {
    if (bytes == m_bytes)
        return;
    const bool wasDecoded = decoded();
    m_bytes = bytes;
    // Nothing of the earlier image is kept, and a decode of it still running is not taken.
    ++m_generation;
    m_decodedFor = {};
    m_image = {};
    m_imageChanged = true;
    setImplicitSize(0, 0);
    update();
    Q_EMIT bytesChanged();
    if (wasDecoded)
        Q_EMIT decodedChanged();
    setDecoding(!m_bytes.isEmpty());
    scheduleDecode();
}

void DecodedImage::setCoverSize(const QSizeF& size) {
    if (size == m_coverSize)
        return;
    m_coverSize = size;
    Q_EMIT coverSizeChanged();
    scheduleDecode();
}

void DecodedImage::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange || change == ItemDevicePixelRatioHasChanged)
        scheduleDecode();
}

QSize DecodedImage::coverPixels() const {
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    return QSize(static_cast<int>(std::ceil(m_coverSize.width() * ratio)),
                 static_cast<int>(std::ceil(m_coverSize.height() * ratio)));
}

void DecodedImage::scheduleDecode() {
    if (m_decodeScheduled || m_bytes.isEmpty())
        return;
    m_decodeScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_decodeScheduled = false;
            startDecode();
        },
        Qt::QueuedConnection);
}

void DecodedImage::startDecode() {
    const QSize cover = coverPixels();
    // Nothing to cover yet, or the image in hand was decoded for these pixels; one decode at a
    // time, and the one running starts the next when it ends.
    if (m_bytes.isEmpty() || cover.isEmpty() || cover == m_decodedFor || m_inFlight)
        return;
    m_inFlight = true;
    m_decodedFor = cover;
    const quint64 generation = m_generation;
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // Decoding a large picture takes seconds and much memory: it runs on a worker, and the image
    // comes back to this item's thread; an item gone by then drops it.
    auto promise = std::make_shared<QPromise<QImage>>();
    QFuture<QImage> result = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, bytes = m_bytes, cover] {
        promise->addResult(decode(bytes, cover));
        promise->finish();
    });
    (void)result.then(this, [this, generation, ratio](const QImage& image) {
        m_inFlight = false;
        if (generation == m_generation) {
            const bool wasDecoded = decoded();
            m_image = image;
            m_imageChanged = true;
            setImplicitSize(image.width() / ratio, image.height() / ratio);
            update();
            if (decoded() != wasDecoded)
                Q_EMIT decodedChanged();
            setDecoding(false);
        }
        // The bytes or the pixels needed may have changed meanwhile.
        startDecode();
    });
}

void DecodedImage::setDecoding(bool decoding) {
    if (decoding == m_decoding)
        return;
    m_decoding = decoding;
    Q_EMIT decodingChanged();
}

QSGNode* DecodedImage::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*) {
    auto* node = static_cast<QSGImageNode*>(oldNode);
    if (m_image.isNull() || width() <= 0 || height() <= 0) {
        delete node;
        return nullptr;
    }
    if (!node) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        m_imageChanged = true;
    }
    if (m_imageChanged) {
        node->setTexture(window()->createTextureFromImage(m_image));
        m_imageChanged = false;
    }
    node->setRect(boundingRect());
    node->setFiltering(smooth() ? QSGTexture::Linear : QSGTexture::Nearest);
    return node;
}

} // namespace orvel::kit
