#pragma once

#include <QByteArray>
#include <QImage>
#include <QQuickItem>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

namespace orvel::kit {

// Draws the image held in `bytes` (any format Qt reads), stretched over the item.
//
// The bytes are decoded on a worker thread, never on the main loop, and only to as many pixels
// as the image needs to cover `coverSize` (in the item's units, at the window's pixel ratio) with
// its own aspect ratio; a picture of many megapixels shown in a small frame is never held whole.
// They are decoded again whenever they are set or the pixels needed change; until the first
// decode is in, `decoding` is true. Bytes that hold no image, a damaged one or one too large to
// decode leave the item empty with `decoded` false, whatever they are. The implicit size is that
// of the decoded image in the item's units, so a view can keep its aspect ratio.
class DecodedImage : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QByteArray bytes READ bytes WRITE setBytes NOTIFY bytesChanged)
    Q_PROPERTY(QSizeF coverSize READ coverSize WRITE setCoverSize NOTIFY coverSizeChanged)
    Q_PROPERTY(bool decoded READ decoded NOTIFY decodedChanged)
    Q_PROPERTY(bool decoding READ decoding NOTIFY decodingChanged)

public:
    explicit DecodedImage(QQuickItem* parent = nullptr);

    QByteArray bytes() const { return m_bytes; }
    void setBytes(const QByteArray& bytes);
    QSizeF coverSize() const { return m_coverSize; }
    void setCoverSize(const QSizeF& size);
    bool decoded() const { return !m_image.isNull(); }
    bool decoding() const { return m_decoding; }

    // The image in `bytes`, upright as its orientation tag says, scaled down while it is read so
    // it just covers `cover` pixels with its own aspect ratio (never scaled up; an empty `cover`
    // keeps its own size); a null image when there is none. Safe on any thread.
    static QImage decode(const QByteArray& bytes, QSize cover);

Q_SIGNALS:
    void bytesChanged();
    void coverSizeChanged();
    void decodedChanged();
    void decodingChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    // The pixels `coverSize` takes in the item's window.
    QSize coverPixels() const;
    // Asks for a decode on the next turn of the loop, so bytes and a size set together take one.
    void scheduleDecode();
    void startDecode();
    void setDecoding(bool decoding);

    QByteArray m_bytes;
    QSizeF m_coverSize;
    QImage m_image;
    // The pixels the image shown (or being decoded) was decoded for; empty before the first decode.
    QSize m_decodedFor;
    // Counts decodes started: a result that is not the latest one is dropped.
    quint64 m_generation = 0;
    bool m_decodeScheduled = false;
    // A decode is running on a worker; the next one waits for it.
    bool m_inFlight = false;
    bool m_decoding = false;
    // The image changed since the scene graph last took it.
    bool m_imageChanged = false;
};

} // namespace orvel::kit
