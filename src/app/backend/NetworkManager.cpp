/*
 * Builds the backend requests, sends them through NetworkRequestManager and turns answers into
 * typed values or raw bytes. Plain reads go through get(); tracking and feedback posts go through
 * sendNow(), which runs them without a listener; favourites go through secured(), which first
 * obtains a bearer token. The state lives in Impl, held by a shared pointer so that callbacks can
 * keep weak ones and notice that the manager is gone. The remembered token pair is filled by
 * exchange(), and cleared on sign-out or when the backend refuses the token.
 */
#include "app/backend/NetworkManager.h"

#include "app/backend/CertificatePinning.h"
#include "app/backend/IdentityProvider.h"
#include "app/backend/NetworkRequestManager.h"
#include "app/backend/UserStore.h"
#include "app/common/Bundle.h"
#include "app/common/DebugLog.h"
#include "app/common/EnvironmentSecrets.h"
#include "app/common/OrvelDateFormatters.h"
#include "app/common/OrvelStaticContent.h"
#include "platform/foundation/Clock.h"
#include "platform/json/Decoder.h"
#include "platform/json/Document.h"
#include "platform/net/HttpClient.h"
#include "platform/reactive/MainLoopScheduler.h"
#include "platform/reactive/Sources.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSysInfo>
#include <QUuid>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <map>

namespace orvel {

namespace {

// The longest answer each kind of request takes, well above what real answers need (the largest
// sample answers are under 1 MiB); a longer one is read no further and fails as a bad answer.
constexpr qint64 kMiB = 1024 * 1024;
constexpr qint64 kSmallAnswer = 1 * kMiB;    // configuration, token exchange, breadcrumbs, feedback
constexpr qint64 kDetailAnswer = 4 * kMiB;   // one place, departures, a run, search, favourites
constexpr qint64 kJourneyAnswer = 16 * kMiB; // journeys with their legs, polylines and directions
constexpr qint64 kMapAnswer = 32 * kMiB;     // the stops or parking of a map view

const QByteArray kClientIdHeaderKey = "client_id";
const QByteArray kClientSecretHeaderKey = "client_secret";
const QByteArray kContentTypeHeaderKey = "Content-Type";
const QByteArray kContentTypeHeaderJSONUTF8Value = "application/json; charset=UTF-8";
const QByteArray kRequestTime = "recordedTimestamp";
const QByteArray kDeviceID = "deviceId";
const QByteArray kAppUserId = "userId";
const QByteArray kAppSessionId = "sessionId";
const QByteArray kRouteId = "mainRouteId";
const QByteArray kJWTHeaderKey = "Authorization";
// The trailing space matters, since the token is appended directly behind it.
const QString kBearerJWTPrefix = QStringLiteral("Bearer ");
const QByteArray kPlatformHeaderKey = "deviceOS";
const QByteArray kAppVersionHeaderKey = "buildVersion";
const QByteArray kDeviceModelHeaderKey = "deviceModel";
const QByteArray kProduct = "product";

NetworkManager*& sharedNetworkManagerOverride() {
    static NetworkManager* manager = nullptr;
    return manager;
}

// Without a flavour the text is empty, and the product header is then written with an empty value.
// The switch has no default, so a compiler that checks enum switches can point out a new flavour.
QString productValue() {
    const auto flavour = OrvelStaticContent::appFlavour();
    if (!flavour)
        return QString();
    switch (*flavour) {
    case APP_FLAVOUR::pell:
        return QStringLiteral("Wayloom");
    case APP_FLAVOUR::orvel:
        return QStringLiteral("orvel");
    case APP_FLAVOUR::zelvi:
        return QStringLiteral("tessaly");
    }
    return QString();
}

// The last return covers a value outside the listed ones, which then gets the fastest profile.
QString profileOf(SortType sortType) {
    switch (sortType) {
    case SortType::sortByFastest:
        return QStringLiteral("maas_fastest");
    case SortType::sortBySafest:
        return QStringLiteral("maas_quietest");
    case SortType::sortByLeastEffort:
        return QStringLiteral("maas_flattest");
    }
    return QStringLiteral("maas_fastest");
}

// HTTP header names ignore case, so the comparison does too; all fields with the name go, not just
// the first.
void removeHeader(net::HttpRequest& request, const QByteArray& name) {
    request.headers.removeIf(
        [&](const auto& field) { return field.first.compare(name, Qt::CaseInsensitive) == 0; });
}

template <class T>
rx::AnyPublisher<T, AnyError> decoded(const rx::AnyPublisher<QByteArray, AnyError>& body,
                                      json::Decoded<T> (*decode)(const QByteArray&)) {
    // tryMap turns a failed decode into a failure of the publisher, so a subscriber sees transport
    // and decoding errors through the same AnyError channel.
    return body.tryMap([decode](const QByteArray& bytes) {
        return decode(bytes).mapError([](const json::DecodeError& e) { return AnyError(e); });
    });
}

// JSON has no NaN or infinity: a document holding one cannot be written faithfully.
bool isSerialisable(const QJsonValue& value) {
    // Recursion reaches numbers at any depth; one non-finite number makes the whole document
    // unfit. Texts, booleans and null fall through to true.
    if (value.isDouble())
        return std::isfinite(value.toDouble());
    if (value.isArray()) {
        // Kept in a local because toArray() returns a new object on each call; begin and end taken
        // from two calls would belong to different arrays.
        const QJsonArray array = value.toArray();
        return std::all_of(array.begin(), array.end(), [](const QJsonValue& v) { return isSerialisable(v); });
    }
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        return std::all_of(object.begin(), object.end(),
                           [](const QJsonValue& v) { return isSerialisable(v); });
    }
    return true;
}

json::Decoded<QString> decodeAuthenticationToken(const QByteArray& body) {
    auto document = json::Document::parse(body, json::Document::Scalars::Rejected);
    if (!document.ok())
        return json::Decoded<QString>::failure(document.error());
    json::Decoder d(document.value().root());
    QString jwt = d.required<QString>("jwtToken");
    return d.finish(std::move(jwt));
}

} // namespace

NetworkManager::Device NetworkManager::Device::current() {
    Device device;
    // Stable per machine and per app maker (a name-based UUID of the machine id), so the backend
    // sees one device across launches without learning the machine id; none without one.
    const QByteArray machine = QSysInfo::machineUniqueId();
    // Without a machine id vendorId stays absent, and writeIds() then leaves the device header
    // out.
    if (!machine.isEmpty()) {
        static const QUuid vendorNamespace(QStringLiteral("6f2b8a61-4c1e-4f0a-9d7e-0a6c1b2e3f41"));
        // A name-based UUID depends on the namespace and the name alone. Changing either would
        // make each machine appear to the backend as a new device.
        device.vendorId =
            QUuid::createUuidV5(vendorNamespace, machine).toString(QUuid::WithoutBraces).toUpper();
    }
    // The kernel shows the machine's product name here on systems with DMI tables; elsewhere the
    // open fails and the fallback below is used.
    QFile product(QStringLiteral("/sys/devices/virtual/dmi/id/product_name"));
    if (product.open(QIODevice::ReadOnly))
        device.model = QString::fromUtf8(product.readAll()).trimmed();
    // Also covers a file that was blank after trimming. The result looks like "ubuntu x86_64".
    if (device.model.isEmpty())
        device.model = QSysInfo::productType() + QLatin1Char(' ') + QSysInfo::currentCpuArchitecture();
    return device;
}

// Holds references to the user store, identity provider, clock and scheduler without owning them,
// so they must outlive it. It must be created through a shared_ptr, or weak_from_this() gives an
// empty pointer and the callbacks take the manager for gone.
struct NetworkManager::Impl : std::enable_shared_from_this<NetworkManager::Impl> {
    Impl(std::shared_ptr<NetworkRequestManager> runner, UserStore& userStore, IdentityProviding& identity,
         Clock& clock, rx::Scheduler& scheduler, std::optional<net::HttpHeaders> additionalHeaders,
         Device device)
        : runner(std::move(runner))
        , userStore(userStore)
        , identity(identity)
        , clock(clock)
        , scheduler(scheduler)
        , additionalHeaders(std::move(additionalHeaders))
        , device(std::move(device)) {}

    std::shared_ptr<NetworkRequestManager> runner;
    UserStore& userStore;
    IdentityProviding& identity;
    Clock& clock;
    rx::Scheduler& scheduler;
    std::optional<net::HttpHeaders> additionalHeaders;
    Device device;

    // The bearer token and the ID token it was obtained for, remembered together and only after
    // the exchange succeeded, so a failed exchange never pairs a new ID token with an old bearer.
    std::optional<QString> exchangedIdToken;
    std::optional<QString> jwt;

    rx::CancellableSet cancellables;
    std::uint64_t nextId = 1;
    std::map<std::uint64_t, rx::AnyCancellable> sendOnce; // posts sent at call time, until done

    // The device header is removed when there is no id, while the other three are left as they
    // are. trackingHeaders() calls this a second time after the extra headers were applied, so
    // there the real ids win, and an extra device header does not survive without a vendorId.
    void writeIds(net::HttpRequest& request) const {
        if (device.vendorId)
            request.setHeader(kDeviceID, device.vendorId->toUtf8());
        else
            removeHeader(request, kDeviceID);
        if (userStore.sessionId)
            request.setHeader(kAppSessionId, userStore.sessionId->toUtf8());
        if (const auto& user = userStore.user.get())
            request.setHeader(kAppUserId, user->id.toUtf8());
        if (userStore.mainRouteId)
            request.setHeader(kRouteId, userStore.mainRouteId->toUtf8());
    }

    net::HttpRequest withCommonHeaders() const {
        net::HttpRequest r;
        r.setHeader(kClientIdHeaderKey, EnvironmentSecrets::OrvelClientId_Mobility.toUtf8());
        r.setHeader(kClientSecretHeaderKey, EnvironmentSecrets::OrvelClientSecret_Mobility.toUtf8());
        r.setHeader(kPlatformHeaderKey, "iOS");
        const auto bundle = Bundle::main();
        // Has the same "version.build" form as the store's gate text, with 0 when there is no CI
        // build number.
        r.setHeader(kAppVersionHeaderKey, (bundle->versionNumberString() + QLatin1Char('.') +
                                           bundle->ciBuildNumber().value_or(QStringLiteral("0")))
                                              .toUtf8());
        // Taken when the headers are built, which may be earlier than the sending.
        r.setHeader(kRequestTime, OrvelDateFormatters::API::requestOut().string(clock.now()).toUtf8());
        r.setHeader(kDeviceModelHeaderKey, device.model.toUtf8());
        writeIds(r);
        // setHeader replaces by name, so extra headers override what was written above, including
        // the client id and secret.
        if (additionalHeaders)
            for (const auto& [name, value] : *additionalHeaders)
                r.setHeader(name, value);
        // Written last, so no extra header can claim another product.
        r.setHeader(kProduct, productValue().toUtf8());
        return r;
    }

    net::HttpHeaders headers() const { return withCommonHeaders().headers; }

    net::HttpHeaders trackingHeaders() const {
        net::HttpRequest r = withCommonHeaders();
        // Replaces the common timestamp with one in the tracking format under the same header
        // name.
        r.setHeader(kRequestTime,
                    OrvelDateFormatters::API::trackingTimestampOut().string(clock.now()).toUtf8());
        writeIds(r);
        return r.headers;
    }

    net::HttpHeaders securedHeaders() const {
        net::HttpRequest r;
        r.headers = headers();
        // The header names are the same as in the common set, so this pair must be written after
        // headers() or the mobility credentials would stay in place.
        r.setHeader(kClientIdHeaderKey, EnvironmentSecrets::OrvelClientId_Security.toUtf8());
        r.setHeader(kClientSecretHeaderKey, EnvironmentSecrets::OrvelClientSecret_Security.toUtf8());
        return r.headers;
    }

    static net::HttpRequest makeRequest(const QUrl& url, const QByteArray& method, net::HttpHeaders headers,
                                        qint64 maximumAnswer, QByteArray body = {}) {
        net::HttpRequest request(url, method);
        // Replaces the whole header list, so a header specific to one call, such as Content-Type,
        // has to be set on the returned request or put into `headers` beforehand.
        request.headers = std::move(headers);
        request.body = std::move(body);
        request.timeoutInterval = kRequestIdleTimeout;
        request.resourceTimeout = kRequestTimeout;
        request.maximumBodySize = maximumAnswer;
        return request;
    }

    // GET with the common headers; an address that does not parse fails at once.
    rx::AnyPublisher<QByteArray, AnyError> get(const QString& address, int retryCount,
                                               qint64 maximumAnswer) const {
        const auto url = OrvelApi::parseUrl(address);
        if (!url)
            return rx::Fail<QByteArray, AnyError>(APIError::invalidURL(address));
        // Headers are built when get() is called, not on subscription, so the timestamp and the
        // ids are those of the call.
        return runner->request(makeRequest(*url, "GET", headers(), maximumAnswer), retryCount);
    }

    // Sends now and keeps the request running until it ends, whoever listens; the outcome is
    // replayed to every subscriber of the answer.
    rx::AnyPublisher<QByteArray, AnyError> sendNow(const net::HttpRequest& request) {
        auto shared = runner->request(request, 1).startAndReplay();
        const std::uint64_t id = nextId++;
        // The request may already end inside sink(), before the token can be put into the map. The
        // flag records that, so a finished request does not leave an entry that nobody removes.
        auto finished = std::make_shared<bool>(false);
        std::weak_ptr<Impl> weak = weak_from_this();
        auto token = shared.sink(
            [weak, id, finished](const rx::Completion<AnyError>&) {
                *finished = true;
                if (auto self = weak.lock()) {
                    auto it = self->sendOnce.find(id);
                    if (it != self->sendOnce.end()) {
                        // Moved out before the erase, so the token is destroyed at the end of this
                        // block, when the map no longer holds the entry and is not in the middle
                        // of a change.
                        auto done = std::move(it->second);
                        self->sendOnce.erase(it);
                    }
                }
            },
            [](const QByteArray&) {});
        // Holding the token keeps the subscription, and with it the request, alive even if the
        // caller drops the returned publisher.
        if (!*finished)
            sendOnce.emplace(id, std::move(token));
        return shared;
    }

    rx::AnyPublisher<QByteArray, AnyError> postTracking(const QString& address, const QJsonObject& body) {
        // The address carries the route id, so the redacted form is what goes to the log.
        print(redactedAddress(address));
        const auto url = OrvelApi::parseUrl(address);
        if (!url)
            return rx::Fail<QByteArray, AnyError>(APIError::invalidURL(address));
        net::HttpRequest request = makeRequest(*url, "POST", trackingHeaders(), kSmallAnswer,
                                               QJsonDocument(body).toJson(QJsonDocument::Indented));
        request.setHeader(kContentTypeHeaderKey, "application/json");
        return sendNow(request);
    }

    // ---- token exchange --------------------------------------------------------------------------
    rx::AnyPublisher<QString, AnyError> exchange(const QString& idToken) {
        const QString address = OrvelApi::authenticateUrl();
        const auto url = OrvelApi::parseUrl(address);
        if (!url)
            return rx::Fail<QString, AnyError>(APIError::invalidURL(address));
        // The key jwtToken means two things: here it carries the ID token, and in the answer it
        // carries the bearer token.
        const QJsonObject body{{QStringLiteral("method"), QStringLiteral("maas-firebase")},
                               {QStringLiteral("jwtToken"), idToken}};
        net::HttpRequest request = makeRequest(*url, "POST", securedHeaders(), kSmallAnswer,
                                               QJsonDocument(body).toJson(QJsonDocument::Indented));
        request.setHeader(kContentTypeHeaderKey, "application/json");
        std::weak_ptr<Impl> weak = weak_from_this();
        // Refusals and unreadable answers skip the map step, so the remembered pair is filled only
        // after a decoded token. receiveOn comes before it so that the pair is written on the
        // scheduler.
        return decoded<QString>(runner->request(request, 1), &decodeAuthenticationToken)
            .receiveOn(scheduler)
            .map([weak, idToken](const QString& token) {
                print("🔑 Are you the gate keeper? 👻");
                if (auto self = weak.lock()) {
                    self->exchangedIdToken = idToken;
                    self->jwt = token;
                }
                // The token goes on to the subscriber even when the manager is gone and nothing
                // could be remembered.
                return token;
            });
    }

    rx::AnyPublisher<QString, AnyError> establishUserAuthentication() {
        // Checked when the call is made, not on subscription; a signed-out user fails without the
        // identity provider being asked.
        if (!userStore.isSignedIn())
            return rx::Fail<QString, AnyError>(APIError::unauthorized());
        print("Get User Token");
        std::weak_ptr<Impl> weak = weak_from_this();
        // The ID token is asked for each time, and just the exchange is saved. ID token A first
        // gives bearer X through exchange(); A again gives X at once; a later ID token B no longer
        // matches and is exchanged anew.
        return identity.getToken(false).flatMap(
            [weak](const QString& idToken) -> rx::AnyPublisher<QString, AnyError> {
                auto self = weak.lock();
                if (!self)
                    return rx::Fail<QString, AnyError>(APIError::unauthorized());
                if (self->exchangedIdToken == idToken && self->jwt) {
                    print("🔑 Authentication Establised");
                    return rx::Just<AnyError>(*self->jwt);
                }
                return self->exchange(idToken);
            });
    }

    static net::HttpRequest authorised(net::HttpRequest request, const QString& token) {
        // Works on its own copy, so the caller's request stays without a bearer header and can be
        // authorised again with another token.
        request.addHeader(kJWTHeaderKey, (kBearerJWTPrefix + token).toUtf8());
        return request;
    }

    rx::AnyPublisher<net::HttpRequest, AnyError>
    establishUserAuthentication(const net::HttpRequest& request) {
        return establishUserAuthentication().receiveOn(scheduler).map(
            [request](const QString& token) { return authorised(request, token); });
    }

    // A secured call: authorised at call time, then sent. When the backend refuses the bearer
    // token (401), the token is forgotten and exchanged once more before one more try.
    rx::AnyPublisher<QByteArray, AnyError> secured(const net::HttpRequest& request) {
        std::weak_ptr<Impl> weak = weak_from_this();
        auto send = [weak, request](const QString& token) -> rx::AnyPublisher<QByteArray, AnyError> {
            auto self = weak.lock();
            if (!self)
                return rx::Fail<QByteArray, AnyError>(APIError::unauthorized());
            return self->runner->request(authorised(request, token), 1);
        };
        return establishUserAuthentication().receiveOn(scheduler).flatMap([weak, send](const QString& token) {
            return send(token).catchError(
                [weak, send, token](const AnyError& error) -> rx::AnyPublisher<QByteArray, AnyError> {
                    auto self = weak.lock();
                    // Other failures, and a manager that is gone, pass the error on unchanged;
                    // just a refused token is worth another exchange.
                    if (!self || !error.isAPIError(APIError::Kind::unauthorized))
                        return rx::Fail<QByteArray, AnyError>(error);
                    // Another call may have renewed the token meanwhile. If two calls sent X and
                    // both were refused, the first clears X and obtains Y; the second then finds Y
                    // remembered, keeps it and, for the same ID token, retries with it instead of
                    // forcing a further exchange.
                    if (self->jwt == token) {
                        self->jwt.reset();
                        self->exchangedIdToken.reset();
                    }
                    // This second send is outside catchError, so a second refusal goes to the
                    // caller and there is no loop. The pair had to be cleared first, or the ID
                    // token check would return the refused bearer again.
                    return self->establishUserAuthentication().receiveOn(self->scheduler).flatMap(send);
                });
        });
    }
};

NetworkManager::NetworkManager(std::shared_ptr<NetworkRequestManager> runner, UserStore& userStore,
                               IdentityProviding& identity, Clock& clock, rx::Scheduler& scheduler,
                               std::optional<net::HttpHeaders> additionalHeaders, Device device)
    : d(std::make_shared<Impl>(std::move(runner), userStore, identity, clock, scheduler,
                               std::move(additionalHeaders), std::move(device))) {
    // The subscription is stored inside Impl, so a strong pointer in its callback would form a
    // cycle and keep Impl alive for good.
    std::weak_ptr<Impl> weak = d;
    // Signing out forgets the bearer token.
    userStore.user.publisher()
        .map([](const std::optional<User>& user) { return user.has_value(); })
        .receiveOn(scheduler)
        .sink([weak](bool present) {
            // A change from one user straight to another clears nothing here; the new user's
            // different ID token then forces an exchange.
            if (auto self = weak.lock(); self && !present) {
                self->jwt.reset();
                self->exchangedIdToken.reset();
            }
        })
        .store(d->cancellables);
}

NetworkManager::~NetworkManager() = default;

NetworkManager& NetworkManager::sharedInstance() {
    if (NetworkManager* manager = sharedNetworkManagerOverride())
        return *manager;
    static NetworkManager* shared = [] {
        // Comes before HttpClient::sharedInstance() is handed to the request manager, so the
        // client is configured before this manager's first request.
        configureSharedBackendHttpClient();
        UserStore& userStore = UserStore::sharedInstance();
        // The manager keeps a reference to the clock. Being constructed first, the clock is
        // destroyed after it.
        static SystemClock clock;
        static NetworkManager manager(std::make_shared<NetworkRequestManager>(
                                          net::HttpClient::sharedInstance(), rx::MainLoopScheduler::shared()),
                                      userStore, IdentityProvider::sharedInstance(), clock,
                                      rx::MainLoopScheduler::shared());
        return &manager;
    }();
    return *shared;
}

void NetworkManager::setSharedInstanceForTesting(NetworkManager* manager) {
    sharedNetworkManagerOverride() = manager;
}

net::HttpHeaders NetworkManager::headers() const {
    return d->headers();
}

net::HttpHeaders NetworkManager::makeHeaderForRouteTracking() const {
    return d->trackingHeaders();
}

rx::AnyPublisher<QString, AnyError> NetworkManager::establishUserAuthentication() {
    return d->establishUserAuthentication();
}

rx::AnyPublisher<net::HttpRequest, AnyError>
NetworkManager::establishUserAuthentication(const net::HttpRequest& request) {
    return d->establishUserAuthentication(request);
}

rx::AnyPublisher<LaunchConfiguration, AnyError> NetworkManager::fetchLaunchConfiguration() {
    return decoded<LaunchConfiguration>(d->get(OrvelApi::appConfigUrl(), 1, kSmallAnswer),
                                        &decodeLaunchConfiguration);
}

rx::AnyPublisher<QByteArray, AnyError>
NetworkManager::fetchPointsOfInterest(const std::optional<QString>& type, double latitude, double longitude,
                                      qint64 radius, double zoom) {
    return d->get(OrvelApi::pointsOfInterestUrl(type, latitude, longitude, radius, zoom), 1, kMapAnswer);
}

rx::AnyPublisher<QByteArray, AnyError> NetworkManager::fetchPOIParking(
    const std::optional<QString>& startTime, const std::optional<QString>& endTime, double latitude,
    double longitude, qint64 radius, const OrvelApi::Bounds& bounds, double zoom, double vehicleHeight) {
    return d->get(OrvelApi::pOIParkingUrl(startTime, endTime, latitude, longitude, radius, bounds, zoom,
                                          std::nullopt, vehicleHeight),
                  1, kMapAnswer);
}

rx::AnyPublisher<QByteArray, AnyError> NetworkManager::fetchPointOfInterestDetails(const QString& id) {
    // Sent with a retry count of 0, as is the parking detail call, whereas the other reads through
    // get() use 1.
    return d->get(OrvelApi::pointOfInterestDetailsUrl(id), 0, kDetailAnswer);
}

rx::AnyPublisher<QByteArray, AnyError> NetworkManager::fetchPOIParkingDetails(
    const QString& parkingId, const QString& type, const std::optional<QString>& startTime,
    const std::optional<QString>& endTime, std::optional<double> latitude, std::optional<double> longitude) {
    const QString address =
        OrvelApi::pOIParkingDetailsUrl(parkingId, type, startTime, endTime, latitude, longitude);
    print(QStringLiteral("fetchPOIParkingDetails"), redactedAddress(address));
    return d->get(address, 0, kDetailAnswer);
}

rx::AnyPublisher<ScheduledDepartures, AnyError>
NetworkManager::fetchScheduledDepartures(const QString& pointOfInterestId, const QStringList& routeIds,
                                         qint64 limit) {
    return decoded<ScheduledDepartures>(
        d->get(OrvelApi::pointOfInterestDeparturesUrl(pointOfInterestId, routeIds, limit), 1, kDetailAnswer),
        &decodeScheduledDepartures);
}

rx::AnyPublisher<DepartureTimetable, AnyError> NetworkManager::fetchDepartureTimetable(const QString& path) {
    // The path is appended as it stands, so the slash between the two must already be in one of
    // them.
    return decoded<DepartureTimetable>(d->get(OrvelApi::baseUrlString() + path, 1, kDetailAnswer),
                                       &decodeDepartureTimetable);
}

rx::AnyPublisher<QByteArray, AnyError>
NetworkManager::searchDestinationsData(const QString& searchText,
                                       const std::optional<Coordinate>& proximity) {
    const QString address = OrvelApi::locationSearch(searchText, proximity);
    print(redactedAddress(address));
    return d->get(address, 1, kDetailAnswer);
}

rx::AnyPublisher<QByteArray, AnyError> NetworkManager::searchPlaceData(const Coordinate& coordinate) {
    const QString address = OrvelApi::placeSearch(coordinate);
    print(redactedAddress(address));
    return d->get(address, 1, kDetailAnswer);
}

rx::AnyPublisher<JourneyRoutes, AnyError>
NetworkManager::searchJourneyPlanner(const Coordinate& fromCoordinate, const Coordinate& toCoordinate,
                                     const QString& transportTypes,
                                     const std::optional<QDateTime>& departingAt,
                                     const std::optional<QDateTime>& arrivingBy, SortType sortType) {
    const DateFormatter format = OrvelDateFormatters::API::requestOut();
    // An absent time stays absent rather than becoming an empty text, which is what the check
    // below relies on.
    const std::optional<QString> departAt =
        departingAt ? std::optional<QString>(format.string(*departingAt)) : std::nullopt;
    const std::optional<QString> arriveBy =
        arrivingBy ? std::optional<QString>(format.string(*arrivingBy)) : std::nullopt;
    const QString address = OrvelApi::journeySearch(fromCoordinate, toCoordinate, transportTypes, departAt,
                                                    arriveBy, profileOf(sortType));
    print(redactedAddress(address));
    // Tested after the address is built so that the log and the error can carry it; nothing is
    // sent.
    if (!departAt && !arriveBy)
        return rx::Fail<JourneyRoutes, AnyError>(APIError::invalidURL(address));
    return decoded<JourneyRoutes>(d->get(address, 1, kJourneyAnswer), &decodeJourneyRoutes);
}

rx::AnyPublisher<QByteArray, AnyError> NetworkManager::trackUserLocation(const LocationBatch& locationBatch) {
    // The order of the batch is kept. An empty batch is still posted, with an empty breadcrumbs
    // array.
    QJsonArray breadcrumbs;
    for (const QJsonObject& location : locationBatch.locations)
        breadcrumbs.append(location);
    const QJsonObject body{{QStringLiteral("routeId"), locationBatch.routeId},
                           {QStringLiteral("rerouteIndex"), locationBatch.reRouteIndex},
                           {QStringLiteral("breadcrumbs"), breadcrumbs}};
    return d->postTracking(OrvelApi::locationTracking(locationBatch.mainRouteId), body);
}

rx::AnyPublisher<QByteArray, AnyError> NetworkManager::feedback(int score, const QString& code,
                                                                const QString& comment) {
    // An absent route id and an empty one are treated alike.
    const QString routeId = d->userStore.mainRouteId.value_or(QString());
    if (routeId.isEmpty()) {
        // Without a trip there is no address to post to; the caller learns it instead of losing
        // the feedback silently.
        const QString address = OrvelApi::feedback(routeId);
        print(redactedAddress(address));
        return rx::Fail<QByteArray, AnyError>(APIError::invalidURL(address));
    }
    const QJsonObject body{{QStringLiteral("score"), score},
                           {QStringLiteral("code"), code},
                           {QStringLiteral("comments"), comment}};
    return d->postTracking(OrvelApi::feedback(routeId), body);
}

rx::AnyPublisher<QByteArray, AnyError> NetworkManager::fetchFavourites() {
    const QString address = OrvelApi::favouritesUrl();
    const auto url = OrvelApi::parseUrl(address);
    if (!url)
        return rx::Fail<QByteArray, AnyError>(APIError::invalidURL(address));
    // The other headers are fixed here, while the bearer is added inside secured() once it is
    // known.
    return d->secured(Impl::makeRequest(*url, "GET", d->securedHeaders(), kDetailAnswer));
}

rx::AnyPublisher<QByteArray, AnyError>
NetworkManager::saveFavourites(const std::vector<Favouritable>& favourites) {
    const QString address = OrvelApi::favouritesUrl();
    const auto url = OrvelApi::parseUrl(address);
    if (!url)
        return rx::Fail<QByteArray, AnyError>(APIError::invalidURL(address));
    // An empty list of favourites is sent as an empty array, not skipped.
    QJsonArray list;
    for (const Favouritable& favourite : favourites) {
        const QJsonObject object = toJson(favourite);
        // Qt would write a non-finite number as null, so the check comes before the list is turned
        // into text. One such favourite fails the whole save, and nothing is sent.
        if (!isSerialisable(object))
            return rx::Fail<QByteArray, AnyError>(APIError::badData()); // JSON cannot hold it
        list.append(object);
    }
    // Serves just as a holder for the headers, because setHeader() belongs to the request;
    // makeRequest() then builds the one that is sent.
    net::HttpRequest request;
    request.headers = d->securedHeaders();
    request.setHeader(kContentTypeHeaderKey, kContentTypeHeaderJSONUTF8Value);
    return d->secured(Impl::makeRequest(*url, "PUT", request.headers, kDetailAnswer,
                                        QJsonDocument(list).toJson(QJsonDocument::Indented)));
}

} // namespace orvel
