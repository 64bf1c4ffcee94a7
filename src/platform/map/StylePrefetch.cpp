/*
 * Fetches a style and the GeoJSON sources it names on a thread of its own, once per process, so
 * that a view can pick up answers already on their way. start() launches the thread, load()
 * fetches the style and then its sources, and each answer goes into a Handoff that takeStyle() or
 * takeSource() claims by address. A claim may come before or after its answer and succeeds once; a
 * false return means done will not be called. The state from prefetch() is shared by both threads,
 * with its mutex guarding the handoff pointers and each Handoff locking its own value.
 */
#include "StylePrefetch.h"

#include "Style.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QThread>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace orvel::map {

QString loadFailure(const QUrl& url, const QString& reason) {
    return QStringLiteral("Could not load %1: %2").arg(url.toString(), reason);
}

void loadAddress(QNetworkAccessManager& network, const QUrl& url, QObject* context,
                 std::function<void(Loaded)> done) {
    QNetworkReply* reply = network.get(QNetworkRequest(url));
    // Shared by the checks and the finished handler, since aborting also ends in finished with an
    // error. The handler tests this flag first to report the length rather than a cancelled
    // request.
    auto tooLong = std::make_shared<bool>(false);
    // Checked as the answer comes in, so a longer one is stopped before it is held whole.
    auto check = [reply, tooLong] {
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        // The announced length may be missing, so the bytes received are checked too. Nothing is
        // read before finished, so bytesAvailable() counts the whole answer so far. An answer of
        // exactly the limit passes.
        if (!*tooLong && ((announced.isValid() && announced.toLongLong() > kMaximumAnswerBytes) ||
                          reply->bytesAvailable() > kMaximumAnswerBytes)) {
            *tooLong = true;
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, check);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, check);
    QObject::connect(reply, &QNetworkReply::finished, context, [reply, url, tooLong, done = std::move(done)] {
        reply->deleteLater();
        if (*tooLong)
            done(Loaded::failure(loadFailure(
                url, QStringLiteral("the answer is longer than %1 bytes").arg(kMaximumAnswerBytes))));
        else if (reply->error() != QNetworkReply::NoError)
            done(Loaded::failure(loadFailure(url, reply->errorString())));
        else
            done(Loaded::success(reply->readAll()));
    });
}

// Called from load() on the loading thread, which keeps the decoding off the main thread. A failed
// load passes its message on undecoded.
SourceLoaded decodeSource(Loaded loaded) {
    if (!loaded)
        return SourceLoaded::failure(std::move(loaded).error());
    return SourceLoaded::success(decodeGeoJson(loaded.value()));
}

namespace {

// One answer, passed from the loading thread to the main thread: whichever of the answer and its
// taker comes second sends it on.
template <typename T>
class Handoff {
public:
    // With no taker yet the value is parked for take(). Otherwise the callback is moved out under
    // the lock and sent after unlocking.
    void put(T value) {
        std::unique_lock lock(m_mutex);
        if (!m_done) {
            m_value = std::move(value);
            return;
        }
        auto done = std::move(m_done);
        auto context = std::move(m_context);
        lock.unlock();
        send(std::move(context), std::move(done), std::move(value));
    }
    // `now`: an answer that is in already is given before this returns.
    void take(QObject* context, std::function<void(T)> done, bool now) {
        // If the answer is not in yet, `now` has no effect: put() later sends it through the main
        // thread's event queue.
        std::unique_lock lock(m_mutex);
        if (!m_value) {
            m_done = std::move(done);
            m_context = context;
            return;
        }
        T value = std::move(*m_value);
        m_value.reset();
        lock.unlock();
        if (now)
            done(std::move(value));
        else
            send(context, std::move(done), std::move(value));
    }

private:
    // The context is only looked at on the main thread, where it lives.
    static void send(QPointer<QObject> context, std::function<void(T)> done, T value) {
        // Queued on the application object, so the callback runs from the main event loop. If the
        // context has been destroyed by then, the answer is dropped.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [context = std::move(context), done = std::move(done), value = std::move(value)]() mutable {
                if (context)
                    done(std::move(value));
            },
            Qt::QueuedConnection);
    }

    std::mutex m_mutex;
    std::optional<T> m_value;
    std::function<void(T)> m_done;
    QPointer<QObject> m_context;
};

struct Prefetch {
    std::mutex mutex;
    bool started = false;
    QUrl style;
    std::shared_ptr<Handoff<Loaded>> styleAnswer;                      // emptied once taken
    std::map<QString, std::shared_ptr<Handoff<SourceLoaded>>> sources; // by address; emptied once taken
    QThread* thread = nullptr;
};

Prefetch& prefetch() {
    static Prefetch state;
    return state;
}

// The manager is the context too, so done runs on the manager's thread, here the loading thread.
void get(QNetworkAccessManager& network, const QUrl& url, std::function<void(Loaded)> done) {
    loadAddress(network, url, &network, std::move(done));
}

// On the loading thread: the style, then its sources. The sources' handoffs are in place before
// the style is handed over, so a view that has the style finds them.
void load(QObject& anchor, const QUrl& style, std::shared_ptr<Handoff<Loaded>> styleAnswer) {
    auto* network = new QNetworkAccessManager(&anchor);
    // Counts loads still open, starting with the style itself. A style with three sources raises
    // it to 4, its own finish lowers it to 3, and the last source brings it to 0 and ends the
    // thread. Only the loading thread touches it, so a plain int is enough.
    auto pending = std::make_shared<int>(1);
    auto finished = [pending, &anchor] {
        if (--*pending == 0)
            anchor.thread()->quit();
    };
    get(*network, style, [network, style, styleAnswer, pending, finished](Loaded answer) {
        if (answer) {
            // Parsed only to learn the source addresses; the taker gets the raw answer, even when
            // parsing fails.
            if (auto parsed = Style::parse(answer.value(), style)) {
                Prefetch& state = prefetch();
                for (const auto& [id, url] : parsed.value().style->pendingSourceUrls()) {
                    auto handoff = std::make_shared<Handoff<SourceLoaded>>();
                    {
                        std::lock_guard lock(state.mutex);
                        if (!state.sources.emplace(url.toString(), handoff).second)
                            continue; // one load per address
                    }
                    // Raised before the style's own finished() below, so the count cannot reach 0
                    // while sources are loading.
                    ++*pending;
                    get(*network, url, [handoff, finished](Loaded data) {
                        handoff->put(decodeSource(std::move(data)));
                        finished();
                    });
                }
            }
        }
        styleAnswer->put(std::move(answer));
        finished();
    });
}

// Runs when the application object is destroyed. The wait is needed because a QThread must not be
// deleted while running; if the loads have already ended, it returns at once.
void stopLoading() {
    Prefetch& state = prefetch();
    if (!state.thread)
        return;
    state.thread->quit();
    state.thread->wait();
    delete state.thread;
    state.thread = nullptr;
}

} // namespace

void StylePrefetch::start(const QUrl& style) {
    const QString scheme = style.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return;
    Prefetch& state = prefetch();
    {
        std::lock_guard lock(state.mutex);
        // Later calls do nothing, even for another address. An address with another scheme
        // returned above without setting this, so it does not use up the one start.
        if (std::exchange(state.started, true))
            return;
        state.style = style;
        state.styleAnswer = std::make_shared<Handoff<Loaded>>();
    }
    state.thread = new QThread;
    state.thread->setObjectName(QStringLiteral("map style prefetch"));
    auto* anchor = new QObject;
    anchor->moveToThread(state.thread);
    // The network manager and its replies go with the thread, whenever it ends.
    QObject::connect(state.thread, &QThread::finished, anchor, &QObject::deleteLater);
    state.thread->start();
    qAddPostRoutine(stopLoading);
    // The anchor lives on the new thread, so this call is queued until that thread's event loop
    // runs. The lambda holds its own pointer to the handoff, so load() can still fill it after
    // takeStyle() has emptied the shared one.
    QMetaObject::invokeMethod(anchor,
                              [anchor, style, answer = state.styleAnswer] { load(*anchor, style, answer); });
}

bool StylePrefetch::takeStyle(const QUrl& url, QObject* context, std::function<void(Loaded)> done) {
    Prefetch& state = prefetch();
    std::shared_ptr<Handoff<Loaded>> answer;
    {
        std::lock_guard lock(state.mutex);
        if (!state.styleAnswer || url != state.style)
            return false;
        answer = std::exchange(state.styleAnswer, nullptr);
    }
    // Passing false means done never runs inside this call, even if the style is already in.
    answer->take(context, std::move(done), false);
    return true;
}

bool StylePrefetch::takeSource(const QUrl& url, QObject* context, std::function<void(SourceLoaded)> done) {
    Prefetch& state = prefetch();
    std::shared_ptr<Handoff<SourceLoaded>> answer;
    {
        std::lock_guard lock(state.mutex);
        const auto it = state.sources.find(url.toString());
        if (it == state.sources.end() || !it->second)
            return false;
        // The entry stays in the map with a null pointer, so a second claim for the same address
        // returns false.
        answer = std::exchange(it->second, nullptr);
    }
    // Passing true means done may already have run, on the caller's thread, when this returns.
    answer->take(context, std::move(done), true);
    return true;
}

} // namespace orvel::map
