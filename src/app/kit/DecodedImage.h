#pragma once

#include <QByteArray>
#include <QImage>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace orvel::kit {

// Draws the image held in `bytes` (any format Qt reads), stretched over the item. The bytes are
// decoded every time they are set, on the spot; bytes that hold no image, a damaged one or one
// too large to decode leave the item empty with `decoded` false, whatever they are. The implicit
// size is the image's size in pixels, so a view can keep its aspect ratio.
class DecodedImage : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QByteArray bytes READ bytes WRITE setBytes NOTIFY bytesChanged)
    Q_PROPERTY(bool decoded READ decoded NOTIFY decodedChanged)

public:
    explicit DecodedImage(QQuickItem* parent = nullptr);

    QByteArray bytes() const { return m_bytes; }
    void setBytes(const QByteArray& bytes);
    bool decoded() const { return !m_image.isNull(); }

    // The image in `bytes`, upright as its orientation tag says; a null image when there is none.
    static QImage decode(const QByteArray& bytes);

Q_SIGNALS:
    void bytesChanged();
    void decodedChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;

private:
    QByteArray m_bytes;
    QImage m_image;
    // The image changed since the scene graph last took it.
    bool m_imageChanged = false;
};

} // namespace orvel::kit
