#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QQuickPaintedItem>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <vector>

namespace orvel {

// An animated GIF as one evenly timed frame list: each frame of the file is repeated so that every
// copy shows for the same time (the greatest common divisor of the frame delays), and the whole
// list plays over the sum of the delays, looping.
struct AnimatedGif {
    QList<QImage> frames; // in play order, each file frame repeated delay / frameMs times
    int frameMs = 0;      // how long each copy shows
    int durationMs = 0;   // one loop

    // How a list of frame delays (whole milliseconds) is played. A delay of 0 or less, which no
    // file can mean, is read as 100 ms, so the common divisor is never 0.
    struct Timing {
        std::vector<int> repeats; // per file frame
        int frameMs = 0;
        int durationMs = 0;
    };
    static Timing timing(std::vector<int> delaysMs);

    // Decodes GIF bytes, each frame timed by delayForImageAtIndex. A frame that cannot be read ends
    // the animation: the frames before it play. No image (and a debug line) for bytes that are no
    // GIF or hold no readable frame.
    static std::optional<AnimatedGif> fromData(const QByteArray& data);
    // How long frame `index` of the GIF `source` shows, in seconds: the delay its graphic control
    // block gives, as written (a hundredth of a second is 0.01 s). A delay of 0, a frame without
    // that block, and a frame the bytes do not hold show for 0.1 s.
    static double delayForImageAtIndex(int index, const QByteArray& source);
    // The bundled GIF "<name>.gif" of the app's resources; none (and a debug line) when missing.
    static std::optional<AnimatedGif> named(const QString& name);
    // The data asset `name` of the kit's image catalogue; none (and a debug line) when the
    // catalogue holds no such asset.
    static std::optional<AnimatedGif> fromAsset(const QString& name);
    // The GIF at a URL given as text: a local file ("file:") or one of the app's resources
    // ("qrc:"). None, and a debug line, for text that is no URL and for a URL whose bytes cannot be
    // read, which includes every address off this machine (nothing here waits on the network).
    static std::optional<AnimatedGif> fromUrl(const QString& urlText);

    // The copy on screen `elapsedMs` after the animation started, looping.
    int frameAt(qint64 elapsedMs) const;
};

// Plays a bundled animated GIF in a loop, scaled into the view by its content mode. The animation
// is chosen when the view is made: later changes of the name or the mode leave it as it is. A
// missing or unreadable GIF leaves the view empty.
class AnimatedGifView : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(AnimatedGIFView)
    Q_PROPERTY(QString gifName READ gifName WRITE setGifName NOTIFY gifNameChanged)
    Q_PROPERTY(ContentMode contentMode READ contentMode WRITE setContentMode NOTIFY contentModeChanged)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY imageChanged)
    Q_PROPERTY(int frameCount READ frameCount NOTIFY imageChanged)
    Q_PROPERTY(int frameMs READ frameMs NOTIFY imageChanged)
    Q_PROPERTY(int durationMs READ durationMs NOTIFY imageChanged)
    Q_PROPERTY(int currentFrame READ currentFrame NOTIFY currentFrameChanged)

public:
    enum ContentMode {
        ScaleAspectFit,  // the whole picture, as large as fits
        ScaleAspectFill, // the view filled, the picture's overflow cut off
    };
    Q_ENUM(ContentMode)

    explicit AnimatedGifView(QQuickItem* parent = nullptr);

    // Decodes the bundled GIF "<name>.gif" on a worker and, back on this view's thread, plays it
    // in place of what the view showed (nothing when it cannot be read). A view destroyed while the
    // worker decodes is left alone.
    Q_INVOKABLE void loadGif(const QString& name);
    // The same for the data asset `name` of the kit's image catalogue.
    Q_INVOKABLE void loadGifAsset(const QString& name);

    QString gifName() const { return m_gifName; }
    void setGifName(const QString& name);
    ContentMode contentMode() const { return m_contentMode; }
    void setContentMode(ContentMode mode);
    bool hasImage() const { return m_gif.has_value(); }
    int frameCount() const { return m_gif ? static_cast<int>(m_gif->frames.size()) : 0; }
    int frameMs() const { return m_gif ? m_gif->frameMs : 0; }
    int durationMs() const { return m_gif ? m_gif->durationMs : 0; }
    int currentFrame() const { return m_frame; }

    // Where a picture of `picture` pixels is drawn in `bounds` by `mode` (centred).
    static QRectF placement(QSizeF picture, const QRectF& bounds, ContentMode mode);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void gifNameChanged();
    void contentModeChanged();
    void imageChanged();
    void currentFrameChanged();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void advance();
    void updatePlaying();
    // Runs `decode` on a worker and shows its result back on this view's thread.
    void decodeOnWorker(std::function<std::optional<AnimatedGif>()> decode);
    void show(std::optional<AnimatedGif> gif);

    QString m_gifName;
    ContentMode m_contentMode = ScaleAspectFit;
    bool m_made = false;
    std::optional<AnimatedGif> m_gif;
    int m_frame = 0;
    QElapsedTimer m_clock;
    QTimer m_tick;
};

} // namespace orvel
