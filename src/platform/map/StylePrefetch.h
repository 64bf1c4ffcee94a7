#pragma once

#include "Feature.h"
#include "platform/foundation/Result.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QObject;

namespace orvel::map {

// What loading an address gave: its bytes, or why it could not be loaded.
using Loaded = Result<QByteArray, QString>;
// What loading a GeoJSON source gave: why it could not be loaded, or what decoding made of it.
using SourceLoaded = Result<Result<GeoJsonDecoded, QString>, QString>;

// The failure text of an address that could not be loaded.
QString loadFailure(const QUrl& url, const QString& reason);
// Loads `url` (http or https) with `network` and hands its bytes, or why not, to `done`, unless
// `context` is gone by then. An answer longer than `kMaximumAnswerBytes` (a style or a region's data
// is far smaller) is read no further and fails.
constexpr qint64 kMaximumAnswerBytes = 64 * 1024 * 1024;
void loadAddress(QNetworkAccessManager& network, const QUrl& url, QObject* context,
                 std::function<void(Loaded)> done);
// Decodes a source's data when it was loaded; a load failure stays as it is.
SourceLoaded decodeSource(Loaded loaded);

// Loads a style over HTTP(S), then the GeoJSON data of the sources it names (decoded), on a thread
// of its own, ahead of the first map view that shows the style. At start-up the main thread is busy
// building the window while these answers travel, and a handshake made for the main thread waits
// for its next turn. Each answer is handed over once, to the first load of the same address; every
// later load fetches afresh, and nothing outlives the process.
class StylePrefetch {
public:
    // Starts loading `style` (http or https); the first call only, later ones do nothing.
    static void start(const QUrl& style);
    // When `url` was prefetched and not yet handed over: `done` gets its answer on a later turn of
    // the main thread (once it is in), unless `context` is gone by then, and this returns true.
    // Called on the main thread.
    static bool takeStyle(const QUrl& url, QObject* context, std::function<void(Loaded)> done);
    // The same for a source's data, except that data which is in already is given before this
    // returns: a view taking it with its style draws them in one frame.
    static bool takeSource(const QUrl& url, QObject* context, std::function<void(SourceLoaded)> done);
};

} // namespace orvel::map
