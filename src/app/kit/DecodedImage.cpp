#include "DecodedImage.h"

#include <QBuffer>
#include <QImageReader>
#include <QQuickWindow>
#include <QSGImageNode>

namespace orvel::kit {

DecodedImage::DecodedImage(QQuickItem* parent)
    : QQuickItem(parent) {
    setFlag(ItemHasContents);
}

QImage DecodedImage::decode(const QByteArray& bytes) {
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
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return {};
    return image;
}

void DecodedImage::setBytes(const QByteArray& bytes) {
    const bool wasDecoded = decoded();
    const bool changed = bytes != m_bytes;
    m_bytes = bytes;
    // Decoded on every assignment; nothing of an earlier image is kept.
    m_image = decode(bytes);
    m_imageChanged = true;
    setImplicitSize(m_image.width(), m_image.height());
    update();
    if (changed)
        Q_EMIT bytesChanged();
    if (decoded() != wasDecoded)
        Q_EMIT decodedChanged();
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
