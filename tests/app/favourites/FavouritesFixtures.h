/*
 * Puts the favourites code under a test's control: backend requests become subjects answered by
 * hand, and time and scheduling are virtual. FavouritesWorld hands one HandAnsweredBackend to the
 * FavouriteManager in all its backend roles. A test starts something on the manager, answers or
 * fails the recorded request through the backend, then runs the scheduler so that work queued on
 * it is carried out. The free functions build stop answers and places, and flatten routes and
 * items into strings that compare in one assertion.
 */
#pragma once

#include "app/backend/DepartureTimetableDataSource.h"
#include "app/backend/FavouritesDataSource.h"
#include "app/backend/PointOfInterestDetailsDataSource.h"
#include "app/backend/ScheduledDeparturesDataSource.h"
#include "app/favourites/FavouriteManager.h"
#include "platform/foundation/Clock.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Sources.h"
#include "platform/reactive/VirtualScheduler.h"
#include "stops/ScheduledDeparturesConfiguration.h"
#include "stops/ScheduledDeparturesStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

#include <map>
#include <vector>

namespace orvel::testing {

// The favourites document and stop details, answered by hand: each request is a subject the test
// answers (or leaves open), and every upload keeps the JSON body it would send. Run timetables are
// never answered.
class HandAnsweredBackend final : public FavouritesDataSource,
                                  public PointOfInterestDetailsDataSource,
                                  public ScheduledDeparturesDataSource,
                                  public DepartureTimetableDataSource {
public:
    rx::AnyPublisher<DepartureTimetable, AnyError> fetchDepartureTimetable(const QString&) override {
        // The false asks for a publisher that does not finish either, so a subscriber keeps
        // waiting instead of seeing an end without a value.
        return rx::Empty<DepartureTimetable, AnyError>(false);
    }

    rx::AnyPublisher<ScheduledDepartures, AnyError>
    fetchScheduledDepartures(const QString& id, const QStringList& routeIds, qint64) override {
        // The id and the routes share one string: stop s9 with routes 19 and 57 is logged as
        // "s9:19,57", and with no routes as "s9:".
        departureRequests.push_back(id + QLatin1Char(':') + routeIds.join(QLatin1Char(',')));
        // Each request starts a new subject, so a send on this member answers the latest request
        // and leaves earlier ones open.
        departures = rx::PassthroughSubject<ScheduledDepartures, AnyError>();
        return departures;
    }
    std::vector<QString> departureRequests;
    rx::PassthroughSubject<ScheduledDepartures, AnyError> departures;

    rx::AnyPublisher<QByteArray, AnyError> fetchFavourites() override {
        fetches.emplace_back();
        return fetches.back();
    }
    rx::AnyPublisher<QByteArray, AnyError>
    saveFavourites(const std::vector<Favouritable>& favourites) override {
        // Serialised during the call, so later changes to the favourites cannot alter the recorded
        // upload. uploads and saves grow together: the same index in both means the same request.
        QJsonArray body;
        for (const Favouritable& element : favourites)
            body.append(toJson(element));
        uploads.push_back(body);
        saves.emplace_back();
        return saves.back();
    }
    rx::AnyPublisher<QByteArray, AnyError> fetchPointOfInterestDetails(const QString& id) override {
        detailRequests.push_back(id);
        // Asking again for the same stop replaces its subject, so an answer sent through the map
        // goes to the newest request, while detailRequests still lists both.
        details[id] = rx::PassthroughSubject<QByteArray, AnyError>();
        return details[id];
    }

    // SIZE_MAX stands for the newest fetch. At least one fetch must have been made, because back()
    // needs a non-empty vector; an explicit index out of range makes at() throw.
    void answerFetch(const QByteArray& body, std::size_t index = SIZE_MAX) {
        auto& subject = index == SIZE_MAX ? fetches.back() : fetches.at(index);
        subject.send(body);
        subject.complete(rx::Completion<AnyError>::finished());
    }
    void failFetch(AnyError error) {
        fetches.back().complete(rx::Completion<AnyError>::failed(std::move(error)));
    }
    void answerSave() {
        saves.back().send(QByteArray());
        saves.back().complete(rx::Completion<AnyError>::finished());
    }
    void failSave() {
        saves.back().complete(
            rx::Completion<AnyError>::failed(APIError::statusCodeError(StatusCodeError{503, {}, {}})));
    }

    std::vector<rx::PassthroughSubject<QByteArray, AnyError>> fetches;
    std::vector<rx::PassthroughSubject<QByteArray, AnyError>> saves;
    std::vector<QJsonArray> uploads;
    std::vector<QString> detailRequests;
    std::map<QString, rx::PassthroughSubject<QByteArray, AnyError>> details;
};

inline AnyError statusError(qint64 code) {
    return APIError::statusCodeError(StatusCodeError{code, {}, {}});
}

// A stop-details answer: one stop feature with its routes at a position.
inline QByteArray stopDetails(const QString& id, const QString& name, const QStringList& routeIds,
                              const QString& extra = {}) {
    // Each route's id doubles as its name. The ids 19 and 57 give two objects with one comma
    // between them, and an empty list leaves "routes":[] in the answer.
    QString routes;
    for (const QString& route : routeIds) {
        if (!routes.isEmpty())
            routes += QLatin1Char(',');
        routes +=
            QStringLiteral(R"({"id":"%1","name":"%1","color":"#336699","nightService":false})").arg(route);
    }
    // Values go in unescaped, so ids and names must not hold quotes or backslashes. The extra text
    // lands inside properties straight after another member, so unless empty it has to begin with
    // a comma. Coordinates follow GeoJSON order, longitude first.
    return QStringLiteral(R"({"type":"FeatureCollection","features":[{"type":"Feature",
        "geometry":{"type":"Point","coordinates":[144.96,-37.81]},
        "properties":{"property-identifier":"point_of_interest","id":"%1","name":"%2","type":"tram_stop",
        "point-of-interest-details":{"address":"Swanston St","routes":[%3],"disruptions":[]}%4}}]})")
        .arg(id, name, routes, extra)
        .toUtf8();
}

inline Route routeId(const char* id) {
    return Route{QString::fromLatin1(id), {}, {}, false};
}

inline std::vector<QString> idsOf(const std::vector<Route>& routes) {
    std::vector<QString> ids;
    for (const Route& route : routes)
        ids.push_back(route.id);
    return ids;
}

inline std::vector<QString> namesOf(const std::vector<FavouriteItem>& items) {
    std::vector<QString> names;
    for (const FavouriteItem& item : items)
        names.push_back(item.name() + QLatin1Char('/') + toRaw(item.type()));
    return names;
}

// The id is derived from the position alone, so two places at the same coordinates share an id
// whatever their names.
inline FavouriteItem place(const char* name, FavouriteType type, double lat, double lng) {
    return FavouriteItem(coordinateId(lat, lng), QString::fromUtf8(name), QString::fromUtf8(name),
                         QStringLiteral("1 Main St"), lat, lng, type, Geometry::fromPosition(lat, lng));
}

// The manager is declared last because its initialiser uses the members above it; it is therefore
// also destroyed first, while they still exist.
struct FavouritesWorld {
    rx::VirtualScheduler scheduler;
    HandAnsweredBackend backend;
    FixedDeparturesConfiguration departuresConfiguration;
    FakeClock clock{QDateTime(QDate(2024, 6, 3), QTime(8, 30), QTimeZone::utc()), &scheduler};
    FavouriteManager manager{backend, FavouriteStopServices{backend, backend, departuresConfiguration, clock},
                             scheduler};

    // Reads `document` as the traveller's favourites.
    void load(const QByteArray& document) {
        // The token holds the subscription until the function returns, past both the answer and
        // the scheduler run. The fetch must have reached the backend by the next statement, since
        // answerFetch takes the newest one.
        auto token = manager.fetchFavouritesFromServer().sink([](const rx::Completion<AnyError>&) {},
                                                              [](const Unit&) {});
        backend.answerFetch(document);
        scheduler.runUntilIdle();
    }
};

} // namespace orvel::testing
