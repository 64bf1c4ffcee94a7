/*
 * Signs a user in against a remote identity service and keeps that session usable across restarts.
 * Requests leave through send(), and their answers pass through failureOf() and readAnswer()
 * before touching the session; calls made for the signed-in user first obtain an ID token, which
 * may trigger a refresh. The session is restored on construction in two steps, the record from the
 * settings and then the tokens from the secret store, and token requests wait between the two.
 * Asynchronous work holds the shared state weakly and compares a generation number, so an answer
 * that arrives after a sign-in or sign-out does not alter the newer session.
 */
#include "platform/identity/IdentityClient.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Uuid.h"
#include "platform/identity/SecretStore.h"
#include "platform/json/Decoder.h"
#include "platform/json/Document.h"
#include "platform/net/HttpClient.h"
#include "platform/reactive/CurrentValueSubject.h"
#include "platform/reactive/Scheduler.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>
#include <cstdio>
#include <map>
#include <vector>

namespace orvel::identity {

namespace {

// An ID token is renewed this long before it expires, so a token handed out is still good when
// the backend reads it.
constexpr qint64 kExpiryMarginSeconds = 60;

// The session held in memory. Between load() and restored() both tokens are empty although the
// user is already set, so code that needs a token has to go through getIdToken(), which waits for
// the restore.
struct Session {
    UserRecord user;
    QString idToken;
    QString refreshToken;
    qint64 expiresAt = 0; // seconds since the epoch
};

// Only `uid` is mandatory; a user without a phone number, email or display name is still valid.
// The values are read in the order of UserRecord's fields, because the record is built by
// position.
json::Decoded<UserRecord> decodeUser(const json::Value& value) {
    json::Decoder d(value);
    UserRecord user{d.required<QString>("uid"), d.optional<QString>("phoneNumber"),
                    d.optional<QString>("email"), d.optional<QString>("displayName")};
    return d.finish(std::move(user));
}

// What both sign-in and token refresh answer. The refresh token is optional because a refresh may
// leave it out, in which case adopt() keeps the one already held; signIn() turns its absence into
// an error.
struct SessionAnswer {
    QString idToken;
    std::optional<QString> refreshToken;
    qint64 expiresIn = 0;
    UserRecord user;
};

// `expiresIn` is a duration in seconds, not a point in time; adopt() adds it to the clock's
// current time.
json::Decoded<SessionAnswer> decodeSessionAnswer(const json::Value& value) {
    json::Decoder d(value);
    SessionAnswer answer{d.required<QString>("idToken"), d.optional<QString>("refreshToken"),
                         d.required<qint64>("expiresIn"), d.required("user", &decodeUser)};
    return d.finish(std::move(answer));
}

// Used for answers that arrived but could not be parsed or decoded, as opposed to networkError(),
// where no usable answer arrived at all.
ServiceError unreadable(const QString& what) {
    return ServiceError{ServiceError::Code::internalError,
                        QStringLiteral("The service's answer could not be read: ") + what, 0, std::nullopt};
}

// Reads an answer of the service with `decode`; an unreadable body is an internal error.
template <class T>
Result<T, ServiceError> readAnswer(const QByteArray& body, json::Decoded<T> (*decode)(const json::Value&)) {
    // Parsing and decoding fail separately, and both failures end as internalError with the reason
    // appended to the message. A body that is a bare scalar instead of an object or array is
    // refused at this first step.
    auto document = json::Document::parse(body, json::Document::Scalars::Rejected);
    if (!document.ok())
        return Result<T, ServiceError>::failure(unreadable(document.error().toString()));
    auto decoded = decode(document.value().root());
    if (!decoded.ok())
        return Result<T, ServiceError>::failure(unreadable(decoded.error().toString()));
    return Result<T, ServiceError>::success(std::move(decoded).value());
}

// The service's {"errors":[{"title","detail"}]} mapped to its error codes.
ServiceError errorOfResponse(const net::HttpResponse& response, ServiceError::Code onBadRequest) {
    // Both texts stay empty when the body is not JSON or has no `errors` array, so the status code
    // alone then decides the error.
    QString title;
    QString detail;
    if (auto document = json::Document::parse(response.body, json::Document::Scalars::Rejected);
        document.ok()) {
        if (auto errors = document.value().root().member("errors"); errors && errors->isArray()) {
            errors->forEachElement([&](const json::Value& first) {
                if (auto t = first.member("title"); t && t->isString())
                    title = t->toString().valueOr({});
                if (auto m = first.member("detail"); m && m->isString())
                    detail = m->toString().valueOr({});
                return false;
            });
        }
    }
    // The service's own detail text wins as the message. Without one, a 503 gives "The service
    // answered with status 503."
    ServiceError error;
    error.httpStatus = response.statusCode;
    error.message = detail.isEmpty()
                        ? QStringLiteral("The service answered with status %1.").arg(response.statusCode)
                        : detail;
    // A 400 means something different for each request, so the caller supplies the code for it
    // through `onBadRequest`. The two known titles take precedence over that: a 400 titled "Code
    // expired" is sessionExpired even if the caller passed invalidArgument.
    if (response.statusCode == 400) {
        if (title == QLatin1String("Invalid code"))
            error.code = ServiceError::Code::invalidVerificationCode;
        else if (title == QLatin1String("Code expired"))
            error.code = ServiceError::Code::sessionExpired;
        else
            error.code = onBadRequest;
    } else if (response.statusCode == 401) {
        error.code = ServiceError::Code::invalidUserToken;
    } else if (response.statusCode == 404) {
        error.code = ServiceError::Code::userNotFound;
    } else {
        // Every remaining status lands here, for example 429, 500 or an unfollowed 302.
        error.code = ServiceError::Code::internalError;
    }
    return error;
}

// The transport error is carried along whole, so a caller can still tell one network failure from
// another.
ServiceError networkError(const net::UrlError& transport) {
    return ServiceError{ServiceError::Code::networkError, transport.message, 0, transport};
}

// The error a finished request reports, if any: its transport failure, or the service's error
// for a status outside 2xx.
std::optional<ServiceError> failureOf(const Result<net::HttpResponse, net::UrlError>& result,
                                      ServiceError::Code onBadRequest) {
    // The transport is checked first because there is no response to look at when it failed. After
    // that 200 to 299 is success, so 204 passes and 304 is an error.
    if (!result.ok())
        return networkError(result.error());
    const net::HttpResponse& response = result.value();
    if (response.statusCode < 200 || response.statusCode > 299)
        return errorOfResponse(response, onBadRequest);
    return std::nullopt;
}

// Has the same code as a 404 from the service, but is produced locally without any request having
// been answered.
ServiceError notSignedIn() {
    return ServiceError{ServiceError::Code::userNotFound, QStringLiteral("Nobody is signed in."), 0,
                        std::nullopt};
}

} // namespace

// Held by a shared pointer so that callbacks can keep a weak reference and find out whether the
// client still exists. weak_from_this() only works once that pointer owns the object, which is why
// loading is not done in this constructor.
struct IdentityClient::Impl : std::enable_shared_from_this<IdentityClient::Impl> {
    Impl(net::HttpClient& http, QUrl serviceUrl, IdentityOptions options, UserDefaults& storage, Clock& clock,
         rx::Scheduler& scheduler, SecretStore& secrets)
        : http(http)
        , serviceUrl(std::move(serviceUrl))
        , options(std::move(options))
        , storage(storage)
        , clock(clock)
        , scheduler(scheduler)
        , secrets(secrets) {}

    // The references are not owned: the HTTP client, storage, clock, scheduler and secret store
    // have to outlive this object.
    net::HttpClient& http;
    QUrl serviceUrl;
    IdentityOptions options;
    UserDefaults& storage;
    Clock& clock;
    rx::Scheduler& scheduler;
    SecretStore& secrets;

    // No value means nobody is signed in. A value does not yet promise usable tokens while
    // `restoring` is true.
    std::optional<Session> session;
    // Asynchronous work copies this number when it starts and compares it when the answer comes.
    // Comparing the uid would not be enough, since the same user can sign out and in again while a
    // request is under way.
    std::uint64_t generation = 0; // changes with every sign-in and sign-out
    bool appVerificationDisabled = false;

    // One counter serves both requests and deferred calls, so their ids cannot collide in `work`.
    std::uint64_t nextId = 1;
    std::map<std::uint64_t, rx::AnyCancellable> work; // requests and deferred calls in flight

    // Shared between the list, the deliveries already scheduled and the listener's cancel handle.
    // Clearing `active` therefore also silences a delivery that was scheduled before the
    // cancellation.
    struct ListenerEntry {
        Listener callback;
        bool active = true;
    };
    std::vector<std::shared_ptr<ListenerEntry>> listeners;

    // Token requests that need a refresh while one is running join `refreshWaiters` instead of
    // sending a second one. This flag marks that running request.
    bool refreshing = false;
    std::vector<TokenCompletion> refreshWaiters;
    // While the kept session's tokens are being read from the secret store: what waits for them
    // (token requests, listeners' first calls), run in order once they are in or known missing.
    bool restoring = false;
    std::vector<std::function<void()>> afterRestore;
    // Shared with the secret store's write completions, which may come after this client is gone.
    std::shared_ptr<rx::CurrentValueSubject<bool>> tokensUnsaved =
        std::make_shared<rx::CurrentValueSubject<bool>>(false);

    // ---- persistence ------------------------------------------------------------------------
    // The session's record (who, until when) is kept in the user defaults; its two tokens are
    // kept apart in the secret store, under a key of the project and the user. A session whose
    // tokens cannot be found is nobody signed in. A record from an older version that still holds
    // its tokens is moved: tokens into the secret store, the record rewritten without them.
    // Until the secret store has answered, the record's user is the current user and whatever
    // needs the tokens waits.
    QString secretKeyOf(const QString& uid) const {
        // With the project "demo" and the uid "u1" the key ends in "/demo/u1", so sessions of
        // different projects or users do not overwrite each other's tokens.
        return QLatin1String(sessionKey) + QLatin1Char('/') + options.projectId + QLatin1Char('/') + uid;
    }

    // Both tokens must be present as strings or the pair counts as missing. Damaged bytes parse to
    // an empty object, so they take the same path as an absent field.
    static std::optional<std::pair<QString, QString>> tokensOf(const QByteArray& stored) {
        const QJsonObject object = QJsonDocument::fromJson(stored).object();
        const QJsonValue id = object.value(QStringLiteral("idToken"));
        const QJsonValue refresh = object.value(QStringLiteral("refreshToken"));
        if (!id.isString() || !refresh.isString())
            return std::nullopt;
        return std::make_pair(id.toString(), refresh.toString());
    }

    // Leaves one of three states: no session, a complete session whose tokens came from the record
    // itself, or a session without tokens plus `restoring` set until the secret store answers.
    void load() {
        const auto stored = storage.dictionary(QLatin1String(sessionKey));
        if (!stored)
            return;
        // Accepts a value only if it was stored as a string. QVariant would otherwise convert, and
        // a stored number 42 would pass as the text "42".
        auto text = [&](const char* key) -> std::optional<QString> {
            const QVariant v = stored->value(QLatin1String(key));
            return v.typeId() == QMetaType::QString ? std::optional<QString>(v.toString()) : std::nullopt;
        };
        const auto uid = text("uid");
        if (!uid || uid->isEmpty())
            return; // a damaged entry is nobody signed in, never a crash
        Session s;
        s.user = UserRecord{*uid, text("phoneNumber"), text("email"), text("displayName")};
        // A missing or non-numeric expiry reads as 0, which getIdToken() treats as long expired,
        // so the first token request refreshes.
        s.expiresAt = stored->value(QStringLiteral("expiresAt")).toLongLong();
        const auto plainId = text("idToken");
        const auto plainRefresh = text("refreshToken");
        // Both tokens are needed to count as an older record. With only one of them the secret
        // store is asked, as for a current record.
        if (plainId && plainRefresh) {
            s.idToken = *plainId;
            s.refreshToken = *plainRefresh;
            session = s;
            save(); // moves the tokens out of the settings file
            return;
        }
        session = s;
        // Set before the read starts, so that restored() still has the last word if the store
        // answers from within the call.
        restoring = true;
        const std::uint64_t startedIn = generation;
        std::weak_ptr<Impl> weak = weak_from_this();
        // The generation at the start travels with the read, and the weak pointer lets an answer
        // that comes after the client is gone fall away.
        secrets.read(secretKeyOf(*uid), [weak, startedIn](std::optional<QByteArray> kept) {
            if (auto self = weak.lock())
                self->restored(kept, startedIn);
        });
    }

    // Completes or discards the session that load() began, then releases whatever waited for it.
    // `kept` is empty when the store has nothing for the key.
    void restored(const std::optional<QByteArray>& kept, std::uint64_t startedIn) {
        restoring = false;
        // A sign-in or sign-out meanwhile decided the session already.
        if (startedIn == generation && session) {
            const auto tokens = kept ? tokensOf(*kept) : std::nullopt;
            // Without tokens the user is dropped from memory only: the generation and the stored
            // record stay as they are, and the queued calls below then find nobody signed in.
            if (tokens) {
                session->idToken = tokens->first;
                session->refreshToken = tokens->second;
            } else {
                session.reset();
            }
        }
        // `restoring` is already false here, otherwise a queued getIdToken() would put itself back
        // on the list. The list is emptied before it is run, so a call that adds to it cannot
        // disturb the loop.
        for (const auto& fn : std::exchange(afterRestore, {}))
            fn();
    }

    // Runs `fn` now, or once the kept session's tokens have been read.
    void whenRestored(std::function<void()> fn) {
        if (restoring)
            afterRestore.push_back(std::move(fn));
        else
            fn();
    }

    // Brings both stores in line with `session`, so callers change the session first and then call
    // this. Without a session it deletes the record and that user's tokens.
    void save() {
        // Read before the record is removed or replaced, because the old uid is the only way to
        // find the key of the old user's tokens.
        const auto previous = storage.dictionary(QLatin1String(sessionKey));
        const QString previousUid = previous ? previous->value(QStringLiteral("uid")).toString() : QString();
        if (!session) {
            storage.removeObject(QLatin1String(sessionKey));
            if (!previousUid.isEmpty())
                secrets.remove(secretKeyOf(previousUid));
            return;
        }
        // Signing in as another user without signing out first would otherwise leave the earlier
        // user's tokens behind in the secret store.
        if (!previousUid.isEmpty() && previousUid != session->user.uid)
            secrets.remove(secretKeyOf(previousUid));
        const QByteArray tokens =
            QJsonDocument(QJsonObject{{QStringLiteral("idToken"), session->idToken},
                                      {QStringLiteral("refreshToken"), session->refreshToken}})
                .toJson(QJsonDocument::Compact);
        std::weak_ptr<rx::CurrentValueSubject<bool>> unsaved = tokensUnsaved;
        // The completion holds only the weak subject and a copy of the store's kind, and nothing
        // of this object, since it may run after the client has been destroyed.
        secrets.write(secretKeyOf(session->user.uid), tokens, [unsaved, kind = secrets.kind()](bool kept) {
            if (!kept)
                std::fprintf(
                    stderr,
                    "orvel: the session's tokens could not be kept (%s); the next start will sign in "
                    "again\n",
                    qPrintable(kind));
            // The subject holds "unsaved", the opposite of `kept`, so equal values mean the state
            // has changed. With value false and `kept` false it sends true; a second failure finds
            // true against false and sends nothing.
            if (const auto subject = unsaved.lock(); subject && subject->value() == kept)
                subject->send(!kept);
        });
        // Fields the user lacks are left out instead of being stored empty, so load() reads them
        // back as absent.
        QVariantMap map{{QStringLiteral("uid"), session->user.uid},
                        {QStringLiteral("expiresAt"), session->expiresAt}};
        if (session->user.phoneNumber)
            map.insert(QStringLiteral("phoneNumber"), *session->user.phoneNumber);
        if (session->user.email)
            map.insert(QStringLiteral("email"), *session->user.email);
        if (session->user.displayName)
            map.insert(QStringLiteral("displayName"), *session->user.displayName);
        storage.setValue(QLatin1String(sessionKey), map);
    }

    qint64 nowSeconds() const { return clock.now().toSecsSinceEpoch(); }

    // Replaces the session with the service's answer and stores it, for sign-in and refresh alike.
    // It neither changes the generation nor tells the listeners; signIn() does both around this
    // call, and a refresh does neither because the sign-in continues.
    void adopt(const SessionAnswer& answer) {
        Session s;
        s.user = answer.user;
        s.idToken = answer.idToken;
        // Has to be read while the old session is still in place, since the line that assigns the
        // new one replaces it.
        s.refreshToken = answer.refreshToken.value_or(session ? session->refreshToken : QString());
        // At 1000 seconds with an `expiresIn` of 3600 the session expires at 4600. A negative
        // duration counts as 0, so such a token is already due for renewal.
        s.expiresAt = nowSeconds() + std::max<qint64>(answer.expiresIn, 0);
        session = std::move(s);
        save();
    }

    // ---- deferred calls ----------------------------------------------------------------------
    void later(std::function<void()> fn) {
        const std::uint64_t id = nextId++;
        std::weak_ptr<Impl> weak = weak_from_this();
        work.emplace(id, scheduler.schedule([weak, id, fn = std::move(fn)] {
            if (auto self = weak.lock()) {
                // Takes the finished call out of `work` but keeps its handle alive until `fn` has
                // returned. The locked `self` likewise keeps the state alive if `fn` destroys the
                // client.
                auto done = self->take(id);
                fn();
            }
        }));
    }

    // Moves the handle out of the map so that the caller decides when it is destroyed. An unknown
    // id gives an empty handle.
    rx::AnyCancellable take(std::uint64_t id) {
        auto it = work.find(id);
        if (it == work.end())
            return {};
        rx::AnyCancellable token = std::move(it->second);
        work.erase(it);
        return token;
    }

    // The user and the list of listeners are fixed now and delivered later, so each change is
    // reported with the user it led to, even if another change follows before delivery.
    void notifyListeners() {
        const std::optional<UserRecord> user =
            session ? std::optional<UserRecord>(session->user) : std::nullopt;
        auto entries = listeners;
        later([entries, user] {
            for (const auto& entry : entries)
                if (entry->active)
                    entry->callback(user);
        });
    }

    // Does nothing without a session, so listeners are not told twice that nobody is signed in.
    // The session is cleared before save(), which takes its absence as the order to delete the
    // stored data.
    void endSession() {
        if (!session)
            return;
        session.reset();
        ++generation;
        save();
        refreshing = false;
        notifyListeners();
    }

    // ---- requests ------------------------------------------------------------------------------
    void send(const QByteArray& method, const QString& path, const std::optional<QJsonObject>& body,
              const std::optional<QString>& bearer,
              std::function<void(Result<net::HttpResponse, net::UrlError>)> completion) {
        QUrl url = serviceUrl;
        // The path is appended to the service's own: a base path of "/v1" with "/token" gives
        // "/v1/token".
        url.setPath(serviceUrl.path() + path);
        net::HttpRequest request(url, method);
        request.timeoutInterval = std::chrono::seconds(30);
        // The service's answers are a user record and tokens: a few kilobytes.
        request.maximumBodySize = 1024 * 1024;
        if (!options.apiKey.isEmpty())
            request.setHeader("X-Identity-Api-Key", options.apiKey.toUtf8());
        if (bearer)
            request.setHeader("Authorization", "Bearer " + bearer->toUtf8());
        if (body) {
            request.setHeader("Content-Type", "application/json");
            request.body = QJsonDocument(*body).toJson(QJsonDocument::Compact);
        }
        const std::uint64_t id = nextId++;
        std::weak_ptr<Impl> weak = weak_from_this();
        auto token = http.start(std::move(request), [weak, id, completion = std::move(completion)](
                                                        Result<net::HttpResponse, net::UrlError> result) {
            // Once the client is gone the answer is dropped and `completion` is not called.
            auto self = weak.lock();
            if (!self)
                return;
            // Keeps the request's handle alive until `completion` has returned, as later() does
            // for deferred calls.
            auto done = self->take(id);
            completion(std::move(result));
        });
        work.emplace(id, std::move(token));
    }

    // Runs `call` with a valid ID token of the current session.
    void withIdToken(std::function<void(const QString& token)> call, Completion onError) {
        // Exactly one of `call` and `onError` runs. The fallback to notSignedIn() covers an answer
        // with neither a token nor an error.
        getIdToken(false, [call = std::move(call), onError = std::move(onError)](
                              std::optional<QString> token, std::optional<ServiceError> error) {
            if (token && !error)
                call(*token);
            else
                onError(error.value_or(notSignedIn()));
        });
    }

    void getIdToken(bool forceRefresh, TokenCompletion completion) {
        // Capturing `this` is enough here: the queue belongs to this object, and it is run from
        // restored(), whose caller holds a strong reference. The call starts over from the top
        // afterwards and may then find that there is no session.
        if (restoring) {
            afterRestore.push_back([this, forceRefresh, completion = std::move(completion)]() mutable {
                getIdToken(forceRefresh, std::move(completion));
            });
            return;
        }
        if (!session) {
            // Goes through later() even though the answer is known, as the cached token below
            // does, so that the caller is served by the scheduler.
            later([completion = std::move(completion)] { completion(std::nullopt, notSignedIn()); });
            return;
        }
        // A session expiring at 4600 hands out its token while the clock shows 4539 or less; from
        // 4540 on, the 60-second margin forces a refresh.
        if (!forceRefresh && nowSeconds() < session->expiresAt - kExpiryMarginSeconds) {
            later([completion = std::move(completion), token = session->idToken] {
                completion(token, std::nullopt);
            });
            return;
        }
        // Added before the check for a running refresh, so the request that starts one and those
        // that join it are all served from the same list.
        refreshWaiters.push_back(std::move(completion));
        if (refreshing)
            return;
        refreshing = true;
        // Ties the refresh to the sign-in it was started for, so that its tokens cannot be adopted
        // by a later session.
        const std::uint64_t startedIn = generation;
        std::weak_ptr<Impl> weak = weak_from_this();
        send("POST", QStringLiteral("/token"),
             QJsonObject{{QStringLiteral("refreshToken"), session->refreshToken}}, std::nullopt,
             [weak, startedIn](Result<net::HttpResponse, net::UrlError> result) {
                 auto self = weak.lock();
                 if (!self)
                     return;
                 // The flag is cleared and the list taken before any waiter runs. A waiter that
                 // asks for a token again then joins a fresh list instead of growing the one being
                 // looped over.
                 self->refreshing = false;
                 auto waiters = std::exchange(self->refreshWaiters, {});
                 auto fail = [&](const ServiceError& error) {
                     for (auto& waiter : waiters)
                         waiter(std::nullopt, error);
                 };
                 if (startedIn != self->generation || !self->session)
                     return fail(notSignedIn()); // signed out (or in again) meanwhile
                 if (result.ok() && (result.value().statusCode == 401 || result.value().statusCode == 400)) {
                     // The service no longer honours this session: the user is signed out.
                     ServiceError error =
                         errorOfResponse(result.value(), ServiceError::Code::userTokenExpired);
                     // Overrides whatever errorOfResponse() chose, since a 401 would come out as
                     // invalidUserToken, but keeps its message and status.
                     error.code = ServiceError::Code::userTokenExpired;
                     // Comes before the waiters are told, so one that asks for the current user
                     // already finds nobody.
                     self->endSession();
                     return fail(error);
                 }
                 // Network failures and statuses such as 500 leave the session in place, so a
                 // later token request can try the refresh again.
                 if (auto error = failureOf(result, ServiceError::Code::internalError))
                     return fail(*error);
                 auto answer = readAnswer(result.value().body, &decodeSessionAnswer);
                 if (!answer.ok())
                     return fail(answer.error());
                 self->adopt(answer.value());
                 // A copy, because a waiter may sign out and clear the session while the others
                 // are still to be called.
                 const QString token = self->session->idToken;
                 for (auto& waiter : waiters)
                     waiter(token, std::nullopt);
             });
    }

    // What a request for the signed-in user does once the service has carried it out; `sameSession`
    // tells whether that user is still the one signed in.
    using UserAnswer = std::function<std::optional<ServiceError>(
        Impl& self, const net::HttpResponse& response, bool sameSession)>;

    // Sends a request on behalf of the signed-in user with a valid ID token and completes with
    // the first error on the way, or with what `onSuccess` makes of the service's answer.
    void sendForUser(const QByteArray& method, const QString& path, const std::optional<QJsonObject>& body,
                     ServiceError::Code onBadRequest, Completion completion, UserAnswer onSuccess) {
        // Refused at once without a session. While a session is being restored its user is already
        // set, so the request goes on and waits for the tokens inside getIdToken().
        if (!session) {
            later([completion = std::move(completion)] { completion(notSignedIn()); });
            return;
        }
        std::weak_ptr<Impl> weak = weak_from_this();
        // Taken before the token is fetched, so a change of user during a refresh is noticed as
        // well as one during the request itself.
        const std::uint64_t startedIn = generation;
        withIdToken(
            [weak, method, path, body, onBadRequest, completion, onSuccess = std::move(onSuccess),
             startedIn](const QString& token) {
                auto self = weak.lock();
                if (!self)
                    return;
                self->send(method, path, body, token,
                           [weak, onBadRequest, completion, onSuccess,
                            startedIn](Result<net::HttpResponse, net::UrlError> result) {
                               auto self = weak.lock();
                               if (!self)
                                   return;
                               // `onSuccess` sees only answers with a 2xx status.
                               if (auto error = failureOf(result, onBadRequest))
                                   return completion(*error);
                               // `onSuccess` updates the session before `completion` is called, so
                               // the caller finds the new state in place.
                               completion(onSuccess(*self, result.value(), startedIn == self->generation));
                           });
            },
            completion);
    }

    void updateProfile(const QJsonObject& change, Completion completion) {
        // Changes may run side by side and their answers come back in any order: an answer
        // carries the whole record as the service held it then, so only the field the change set
        // is taken from it. A later answer that predates another change never undoes that one.
        auto adoptUser = [change](Impl& self, const net::HttpResponse& response,
                                  bool sameSession) -> std::optional<ServiceError> {
            // The unary plus turns the lambda into a plain function pointer; without it the
            // compiler could not deduce the result type of readAnswer().
            auto user = readAnswer(response.body, +[](const json::Value& root) {
                json::Decoder d(root);
                UserRecord record = d.required("user", &decodeUser);
                return d.finish(std::move(record));
            });
            if (!user.ok())
                return user.error();
            // The answer is applied only to the user it was asked for. If someone else signed in
            // meanwhile the call still succeeds, because the service did carry out the change, but
            // the session held here is left alone.
            if (self.session && sameSession && self.session->user.uid == user.value().uid) {
                UserRecord& held = self.session->user;
                // Example: a name change and an email change overlap, and the name's answer still
                // carries the old email. Taking only the name from it keeps the new email.
                if (change.contains(QLatin1String("displayName")))
                    held.displayName = user.value().displayName;
                if (change.contains(QLatin1String("email")))
                    held.email = user.value().email;
                self.save();
            }
            return std::nullopt;
        };
        sendForUser("PATCH", QStringLiteral("/user"), change, ServiceError::Code::invalidArgument,
                    std::move(completion), std::move(adoptUser));
    }
};

// A null `secrets` selects the shared secret store.
IdentityClient::IdentityClient(net::HttpClient& http, QUrl serviceUrl, IdentityOptions options,
                               UserDefaults& storage, Clock& clock, rx::Scheduler& scheduler,
                               SecretStore* secrets)
    : d(std::make_shared<Impl>(http, std::move(serviceUrl), std::move(options), storage, clock, scheduler,
                               secrets ? *secrets : SecretStore::shared())) {
    d->load(); // after `d` owns the state: the secret store's answer finds it through a weak pointer
}

// Releases the shared state. Callbacks that still hold weak pointers then do nothing, so
// completions of requests under way are not called.
IdentityClient::~IdentityClient() = default;

const IdentityOptions& IdentityClient::options() const {
    return d->options;
}

// Yields the verification id that signIn() needs along with the code. It does not touch the
// session, so the callback needs no reference to the shared state.
void IdentityClient::verifyPhoneNumber(const QString& phoneNumber, ResultCompletion<QString> completion) {
    d->send("POST", QStringLiteral("/verifications"),
            QJsonObject{{QStringLiteral("phoneNumber"), phoneNumber}}, std::nullopt,
            [completion = std::move(completion)](Result<net::HttpResponse, net::UrlError> result) {
                if (auto error = failureOf(result, ServiceError::Code::invalidPhoneNumber))
                    return completion(Result<QString, ServiceError>::failure(*error));
                completion(readAnswer(result.value().body, +[](const json::Value& root) {
                    json::Decoder d(root);
                    QString id = d.required<QString>("verificationId");
                    return d.finish(std::move(id));
                }));
            });
}

void IdentityClient::signIn(const QString& verificationId, const QString& code, Completion completion) {
    std::weak_ptr<Impl> weak = d;
    d->send("POST", QStringLiteral("/sign-in"),
            QJsonObject{{QStringLiteral("verificationId"), verificationId}, {QStringLiteral("code"), code}},
            std::nullopt,
            [weak, completion = std::move(completion)](Result<net::HttpResponse, net::UrlError> result) {
                auto self = weak.lock();
                if (!self)
                    return;
                if (auto error = failureOf(result, ServiceError::Code::invalidArgument))
                    return completion(*error);
                auto answer = readAnswer(result.value().body, &decodeSessionAnswer);
                if (!answer.ok())
                    return completion(answer.error());
                // Checked before anything changes, so an incomplete answer leaves the previous
                // session as it was. Without a refresh token adopt() would fall back to the
                // earlier session's token, which may belong to another user.
                if (!answer.value().refreshToken)
                    return completion(unreadable(QStringLiteral("no refresh token")));
                // Raised before the new session is adopted, so answers still on their way for the
                // previous one are recognised as outdated, even if the same user signed in again.
                ++self->generation;
                self->refreshing = false;
                self->adopt(answer.value());
                self->notifyListeners();
                completion(std::nullopt);
            });
}

std::optional<UserRecord> IdentityClient::currentUser() const {
    if (!d->session)
        return std::nullopt;
    return d->session->user;
}

void IdentityClient::getIdToken(bool forceRefresh, TokenCompletion completion) {
    d->getIdToken(forceRefresh, std::move(completion));
}

void IdentityClient::updateDisplayName(const QString& displayName, Completion completion) {
    d->updateProfile(QJsonObject{{QStringLiteral("displayName"), displayName}}, std::move(completion));
}

void IdentityClient::updateEmail(const QString& email, Completion completion) {
    d->updateProfile(QJsonObject{{QStringLiteral("email"), email}}, std::move(completion));
}

// Ends the session locally without waiting for the service, and succeeds as well when nobody is
// signed in.
std::optional<ServiceError> IdentityClient::signOut() {
    if (!d->session)
        return std::nullopt;
    // Revoking needs a token the service still accepts; a stale one only means the refresh
    // tokens expire on their own.
    const QString token = d->session->idToken;
    // The token is copied before this, because ending the session clears it.
    d->endSession();
    // The service's answer is ignored: the user is signed out here whatever it says.
    d->send("POST", QStringLiteral("/sign-out"), QJsonObject{}, token,
            [](Result<net::HttpResponse, net::UrlError>) {});
    return std::nullopt;
}

void IdentityClient::deleteAccount(Completion completion) {
    d->sendForUser("DELETE", QStringLiteral("/user"), std::nullopt, ServiceError::Code::internalError,
                   std::move(completion),
                   [](Impl& self, const net::HttpResponse&, bool sameSession) -> std::optional<ServiceError> {
                       // Deleting the account ends only the session it was asked for; a user who
                       // signed in meanwhile stays signed in.
                       if (sameSession)
                           self.endSession();
                       return std::nullopt;
                   });
}

// The id is created on the first call and read back from the settings afterwards. It is stored
// apart from the session, so signing out does not change it.
void IdentityClient::installationId(ResultCompletion<QString> completion) {
    auto stored = d->storage.string(QLatin1String(installationIdKey));
    // An empty stored text counts as missing and is replaced by a new id.
    if (!stored || stored->isEmpty()) {
        stored = lowercaseUuidString();
        d->storage.setValue(QLatin1String(installationIdKey), *stored);
    }
    d->later([completion = std::move(completion), id = *stored] {
        completion(Result<QString, ServiceError>::success(id));
    });
}

// Every new listener gets a first call with the current state, then one for each sign-in or
// sign-out until its handle is cancelled.
rx::AnyCancellable IdentityClient::addStateDidChangeListener(Listener listener) {
    auto entry = std::make_shared<Impl::ListenerEntry>(Impl::ListenerEntry{std::move(listener)});
    d->listeners.push_back(entry);
    Impl* self = d.get();
    // Waiting for the restore keeps the first call from naming a user whose tokens then turn out
    // to be missing. The raw pointer is sufficient because the function runs either right here or
    // from this object's own queue.
    d->whenRestored([self, entry] {
        const std::optional<UserRecord> user =
            self->session ? std::optional<UserRecord>(self->session->user) : std::nullopt;
        self->later([entry, user] {
            if (entry->active)
                entry->callback(user);
        });
    });
    std::weak_ptr<Impl> weak = d;
    return rx::AnyCancellable([weak, entry] {
        // Cleared before the entry leaves the list, since deliveries already scheduled hold it
        // too. This works even when the client no longer exists.
        entry->active = false;
        if (auto self = weak.lock())
            std::erase(self->listeners, entry);
    });
}

// Carries true from a failed write of the tokens until a later write succeeds, and false
// otherwise.
rx::AnyPublisher<bool> IdentityClient::tokensUnsavedPublisher() const {
    return *d->tokensUnsaved;
}

void IdentityClient::setAppVerificationDisabledForTesting(bool disabled) {
    d->appVerificationDisabled = disabled;
}

bool IdentityClient::appVerificationDisabledForTesting() const {
    return d->appVerificationDisabled;
}

} // namespace orvel::identity
