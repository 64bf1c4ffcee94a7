/*
 * Loads the record of one parking place and publishes either the record or the failure to its
 * observers. A load runs from fetchDetails() through the data source and the scheduler into
 * decodeDetails(), and ends in parking or in handleError(), which takes request and decoding
 * failures alike. The constructor starts the first load; the reload action of a failure and the
 * error view's retry both come back through fetchDetails(), so one request at most is current.
 * Between loads, updateParking() can overwrite single figures of the loaded record.
 */
#include "POIParkingDetailsStore.h"

#include "ParkingTimeStore.h"
#include "app/backend/APIError.h"
#include "app/backend/POIParkingDetailsDataSource.h"
#include "app/common/DebugLog.h"
#include "app/common/LocalizedString.h"
#include "app/common/SystemMapsProvider.h"
#include "app/common/UserLocationDataSource.h"
#include "app/common/WebMapsProvider.h"
#include "app/kit/DetailsLoadFailure.h"
#include "app/kit/OrvelBannerStore.h"
#include "app/model/POIParkingAnnotation.h"
#include "platform/foundation/Result.h"
#include "platform/json/Document.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/WeakOwner.h"

#include <QPointer>

namespace orvel {

namespace {

// The body as a parking record: not JSON is the parser's error, JSON that is not an object is
// bad data, an object that is not a record is the decoder's error.
Result<POIParking, AnyError> decodeDetails(const QByteArray& body) {
    auto document = json::Document::parse(body);
    if (!document.ok())
        return Result<POIParking, AnyError>::failure(AnyError(document.error()));
    // A body such as [] or 12 parses without an error, so it has to be stopped here for the
    // decoder to be handed objects only.
    if (!document.value().root().isObject())
        return Result<POIParking, AnyError>::failure(AnyError(APIError::badData()));
    auto decoded = decodePOIParking(document.value().root());
    if (!decoded.ok())
        return Result<POIParking, AnyError>::failure(AnyError(decoded.error()));
    return Result<POIParking, AnyError>::success(decoded.value());
}

} // namespace

// The time store, data source, location source and scheduler are kept as references and not owned,
// so they must outlive this store.
POIParkingDetailsStore::POIParkingDetailsStore(
    QString id, POIParkingType type, ParkingTimeStore& parkingTimeStore,
    POIParkingDetailsDataSource& dataSource, const UserLocationDataSource& usersLocationDataSource,
    rx::Scheduler& scheduler, std::shared_ptr<const LocationSearchResult> searchResult, QObject* parent)
    : QObject(parent)
    , pointOfInterestId(std::move(id))
    , parkingType(type)
    , selectedSearchResult(std::move(searchResult))
    , m_parkingTimeStore(parkingTimeStore)
    , m_dataSource(dataSource)
    , m_usersLocationDataSource(usersLocationDataSource)
    , m_scheduler(scheduler) {
    // The notifiers are set before the first load because fetchDetails() assigns error at once,
    // and a change made earlier would raise no signal.
    parking.setNotify([this] { Q_EMIT parkingChanged(); });
    error.setNotify([this] { Q_EMIT errorChanged(); });
    fetchDetails();
}

POIParkingDetailsStore::~POIParkingDetailsStore() {
    fetchDetailsCancellable.cancel();
    print(QStringLiteral("deinit POIParkingDetailsStore"));
}

QString POIParkingDetailsStore::backendId(const QString& id, POIParkingType type) {
    // Only the first prefix goes: for a type whose raw text is "abc", "abc_abc_7" becomes "abc_7",
    // and an id without the prefix is returned unchanged.
    const QString prefix = toRaw(type) + QLatin1Char('_');
    return id.startsWith(prefix) ? id.mid(prefix.size()) : id;
}

bool POIParkingDetailsStore::isNotConnectedError() const {
    const auto& failure = error.get();
    return failure && failure->urlError() &&
           failure->urlError()->kind == net::UrlError::Kind::notConnectedToInternet;
}

void POIParkingDetailsStore::fetchDetails() {
    error = std::nullopt;
    // The running request is cancelled before the new one is built, so a late answer for the old
    // window cannot replace the record of the new one.
    fetchDetailsCancellable.cancel();
    presentErrorAlertPublisher.send(std::nullopt);
    // This must come before the two dates are read, or the request would carry the times from
    // before the refresh.
    m_parkingTimeStore.refreshUnchosenWindow();
    const QString start = parkingRequestTimeText(m_parkingTimeStore.startDate.get());
    const QString end = parkingRequestTimeText(m_parkingTimeStore.endDate.get());
    std::optional<double> latitude;
    std::optional<double> longitude;
    // The picked place wins even when the traveller's position is known. With neither, both
    // coordinates stay empty and the request is still sent.
    if (selectedSearchResult) {
        latitude = selectedSearchResult->geometry().latitude;
        longitude = selectedSearchResult->geometry().longitude;
    } else if (const auto& user = m_usersLocationDataSource.usersLocation().value()) {
        latitude = user->latitude;
        longitude = user->longitude;
    }
    fetchDetailsCancellable =
        m_dataSource
            .fetchPOIParkingDetails(backendId(pointOfInterestId, parkingType), toRaw(parkingType), start, end,
                                    latitude, longitude)
            .receiveOn(m_scheduler)
            .sink(rx::weakly(this,
                             [](POIParkingDetailsStore& self, const rx::Completion<AnyError>& completion) {
                                 // A completion without a failure needs no work here, since the
                                 // body handler has already dealt with the answer.
                                 if (completion.failure)
                                     self.handleError(*completion.failure);
                             }),
                  rx::weakly(this, [](POIParkingDetailsStore& self, const QByteArray& body) {
                      // A request can succeed and still bring an unusable body. That case joins
                      // the request failures in handleError() and leaves the loaded record
                      // untouched.
                      auto decoded = decodeDetails(body);
                      if (decoded.ok()) {
                          self.parking = decoded.value();
                          return;
                      }
                      self.handleError(decoded.error());
                  }));
}

void POIParkingDetailsStore::handleError(const AnyError& failure) {
    // The action may be pressed after the card has closed; the guarded pointer is null by then and
    // the press does nothing.
    auto reload = [guard = QPointer<POIParkingDetailsStore>(this)] {
        if (guard)
            guard->fetchDetails();
    };
    // The error is published inside the callback and not before the call, because a cancelled
    // request is no failure and must leave both publishers as they are. The same reload serves the
    // alert's action and the banner's retry.
    presentDetailsLoadFailure(
        failure,
        [this](const AnyError& shown) {
            error = shown;
            presentErrorAlertPublisher.send(shown);
        },
        reload, m_alertStore, reload);
}

void POIParkingDetailsStore::updateParking(const POIParkingAnnotation& searchPoi) {
    if (searchPoi.type == POIParkingType::on_street)
        return;
    // Three separate changes, each announced; a figure the marker does not know keeps ours.
    if (parking.get() && searchPoi.cost >= 0) {
        // The change is made on a copy and assigned back, since the assignment is what announces
        // it. A marker with cost 4.5, bays -1 and free bays 0 causes two assignments: the cost and
        // the free bays, as 0 is a known figure.
        POIParking updated = *parking.get();
        updated.cost = searchPoi.cost;
        parking = std::move(updated);
    }
    if (parking.get() && searchPoi.numOfBays >= 0) {
        POIParking updated = *parking.get();
        updated.numOfBays = searchPoi.numOfBays;
        parking = std::move(updated);
    }
    if (parking.get() && searchPoi.freeBays >= 0) {
        POIParking updated = *parking.get();
        updated.freeBays = searchPoi.freeBays;
        parking = std::move(updated);
    }
}

void POIParkingDetailsStore::retryFromErrorView() {
    if (m_alertStore)
        m_alertStore->hideBanner();
    fetchDetails();
}

void POIParkingDetailsStore::openRoute() const {
    const auto& place = parking.get();
    const auto& traveller = m_usersLocationDataSource.usersLocation().value();
    if (!place || !traveller)
        return;
    const Coordinate from{traveller->latitude, traveller->longitude};
    const Coordinate to{place->lat, place->lng};
    const QString name = place->name;
    // The callback uses only copies of the two points and the name, so the fallback does not
    // depend on the record or the store still being there when the browser's result arrives.
    WebMapsProvider::openJourneyRoute(from, to, WebMapsProvider::DirectionsMode::driving, [=](bool opened) {
        if (!opened)
            SystemMapsProvider::openJourneyRoute({LocalizedString::ParkingDetail::current_location(), from},
                                                 {name, to}, SystemMapsProvider::DirectionsMode::driving);
    });
}

} // namespace orvel

#include "moc_POIParkingDetailsStore.cpp"
