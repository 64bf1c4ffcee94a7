/*
 * Records what the planner asks for and lets a test decide when and how each question is answered.
 * A call to the journey source adds a JourneyRequest and returns a publisher tied to that
 * request's subject; the test then finds it with last() and ends it with succeed() or fail().
 * Subject and flags are shared between copies of a request, so the test, the recorded list and the
 * running subscription see the same state. The small builders below supply places, times, legs and
 * answers with fixed, predictable values.
 */
#pragma once
// Fakes and journey builders for the planner's tests: a journey data source whose requests are
// answered one by one by the test, a hand-driven position, and small journeys.

#include "NoFavouritesBackend.h"
#include "app/backend/FavouritesDataSource.h"
#include "app/backend/JourneySearchDataSource.h"
#include "app/backend/SearchDestinationDataSource.h"
#include "app/common/UserLocationDataSource.h"
#include "app/model/Favourites.h"
#include "app/model/JourneyRoutes.h"
#include "app/model/LocationSearchResult.h"
#include "platform/reactive/CurrentValueSubject.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Sources.h"

#include <QTimeZone>

#include <memory>
#include <optional>
#include <vector>

namespace orvel::test {

// Copies are cheap handles to one request: answering through a copy reaches the same subscriber,
// and flags set later show in it too.
struct JourneyRequest {
    QString transportTypes;
    std::optional<QDateTime> departingAt;
    std::optional<QDateTime> arrivingBy;
    // Tells the cycling profiles apart, since they all send the same transport value.
    SortType sortType = SortType::sortByFastest;
    std::shared_ptr<rx::PassthroughSubject<JourneyRoutes, AnyError>> answer;
    std::shared_ptr<bool> subscribed = std::make_shared<bool>(false);
    // Set when the subscription's token is cancelled; succeed() and fail() leave it alone.
    std::shared_ptr<bool> cancelled = std::make_shared<bool>(false);

    // Sends the value before completing, as a finished stream can carry no more. It is const
    // because only the shared subject is used, which lets it be called on what last() returns.
    void succeed(const JourneyRoutes& routes) const {
        answer->send(routes);
        answer->complete(rx::Completion<AnyError>::finished());
    }
    void fail(const AnyError& error) const { answer->complete(rx::Completion<AnyError>::failed(error)); }
};

class ManualJourneySource final : public JourneySearchDataSource {
public:
    // The request is recorded when this is called, not when the result is subscribed to. Both
    // coordinates are ignored, so tests cannot check them here.
    rx::AnyPublisher<JourneyRoutes, AnyError>
    searchJourneyPlanner(const Coordinate&, const Coordinate&, const QString& transportTypes,
                         const std::optional<QDateTime>& departingAt,
                         const std::optional<QDateTime>& arrivingBy, SortType sortType) override {
        // Only the first five fields are given; the two flags come from their initialisers, a
        // fresh pair for each request.
        JourneyRequest request{transportTypes, departingAt, arrivingBy, sortType,
                               std::make_shared<rx::PassthroughSubject<JourneyRoutes, AnyError>>()};
        requests.push_back(request);
        // The closure takes its own shared handles, not a reference into the list, whose elements
        // move as it grows.
        auto subject = request.answer;
        auto subscribed = request.subscribed;
        auto cancelled = request.cancelled;
        return rx::AnyPublisher<JourneyRoutes, AnyError>::create(
            [subject, subscribed, cancelled](rx::Subscriber<JourneyRoutes, AnyError> down) {
                *subscribed = true;
                auto inner = rx::AnyPublisher<JourneyRoutes, AnyError>(*subject).subscribe(down);
                // Held by shared pointer so the cancel closure can be copied while the
                // subscription keeps a single owner.
                auto shared = std::make_shared<rx::AnyCancellable>(std::move(inner));
                return rx::AnyCancellable([shared, cancelled] {
                    *cancelled = true;
                    shared->cancel();
                });
            });
    }

    // The transport values of the requests sent since `from`, in order; cycling profiles read
    // "bicycle/<sort>".
    QStringList sent(std::size_t from = 0) const {
        QStringList out;
        for (std::size_t i = from; i < requests.size(); ++i) {
            const auto& r = requests[i];
            // Matches the whole value, so "public_transport,bicycle" is printed as it is and only
            // the cycling profiles get a sort number.
            if (r.transportTypes == QLatin1String("bicycle"))
                out.append(QStringLiteral("bicycle/") + QString::number(int(r.sortType)));
            else
                out.append(r.transportTypes);
        }
        return out;
    }
    // Searches from the newest request back, so after a repeated search it finds the current one.
    // The reference holds only until another request is recorded; copy it to keep it longer.
    const JourneyRequest& last(const QString& transportTypes, SortType sort = SortType::sortByFastest) const {
        for (auto it = requests.rbegin(); it != requests.rend(); ++it) {
            if (it->transportTypes == transportTypes && it->sortType == sort)
                return *it;
        }
        // A request that was not sent fails the test here, with no reference to return.
        throw std::runtime_error("no such request");
    }

    // In sending order and not cleared between searches, which is why tests remember its size and
    // pass it to sent().
    std::vector<JourneyRequest> requests;
};

class NoPlaceSearch final : public SearchDestinationDataSource {
public:
    // Counts the call and delivers no places, so typing in the search field never produces
    // results.
    rx::AnyPublisher<QByteArray, AnyError> searchDestinationsData(const QString&,
                                                                  const std::optional<Coordinate>&) override {
        ++searches;
        return rx::Empty<QByteArray, AnyError>(false);
    }
    int searches = 0;
};

// Two saved places: "Home" and "Gym".
inline std::vector<FavouriteItem> homeAndGym() {
    return {FavouriteItem(QStringLiteral("home"), QStringLiteral("Home"), QStringLiteral("12 High St"),
                          QStringLiteral("12 High St"), -37.82, 144.97, FavouriteType::home,
                          Geometry::fromPosition(-37.82, 144.97)),
            FavouriteItem(QStringLiteral("gym"), QStringLiteral("Gym"), QStringLiteral("3 Low Rd"),
                          QStringLiteral("3 Low Rd"), -37.9, 145.1, FavouriteType::other,
                          Geometry::fromPosition(-37.9, 145.1))};
}

class ManualLocation final : public UserLocationDataSource {
public:
    const rx::CurrentValueSubject<std::optional<Coordinate>>& usersLocation() const override {
        return location;
    }
    bool hasLocationPermissions() const override { return true; }
    // Starts with no position although permission is granted; a test sends a coordinate to provide
    // one.
    rx::CurrentValueSubject<std::optional<Coordinate>> location{std::nullopt};
};

inline std::shared_ptr<const LocationSearchResult> place(const QString& id, double latitude,
                                                         double longitude) {
    // The name derives from the id, "b" becoming "b name", so tests can predict the text shown for
    // a place.
    return std::make_shared<DestinationResult>(id, Geometry::fromPosition(latitude, longitude),
                                               id + QStringLiteral(" name"), std::nullopt, std::nullopt);
}

inline QDateTime utc(int hour, int minute, int second = 0) {
    // The date is fixed and the zone is UTC, so results do not depend on the machine's clock or
    // zone.
    return QDateTime(QDate(2023, 5, 1), QTime(hour, minute, second), QTimeZone::utc());
}

inline JourneyLeg leg(JourneyLegType type, qint64 seconds,
                      std::optional<JourneyDeparture> departure = std::nullopt) {
    // Without a departure the leg carries no route and no disruptions.
    JourneyLeg l;
    l.type = type;
    l.durationSec = seconds;
    l.departure = std::move(departure);
    return l;
}

// A journey leaving at 08:00 + `departMinute` and taking `minutes`; the legs default to one leg
// of the journey's own kind.
inline Journey journey(JourneyTransportType type, int departMinute, int minutes,
                       std::vector<JourneyLeg> legs = {}, qint64 orderIndex = 0) {
    Journey j;
    j.orderIndex = orderIndex;
    j.transportType = type;
    // With departMinute 5 and minutes 40 the trip runs from 08:05 to 08:45 and lasts 2400 seconds.
    j.departingTime = DateTimeZone{utc(8, 0).addSecs(departMinute * 60), QTimeZone::utc()};
    j.arrivingTime = DateTimeZone{utc(8, 0).addSecs((departMinute + minutes) * 60), QTimeZone::utc()};
    j.durationSec = minutes * 60;
    if (legs.empty()) {
        // Walking is also the fallback for kinds not handled below.
        JourneyLegType legType = JourneyLegType::walk;
        if (type == JourneyTransportType::cycle)
            legType = JourneyLegType::cycle;
        else if (type == JourneyTransportType::drive)
            legType = JourneyLegType::drive;
        else if (type == JourneyTransportType::publicTransport)
            legType = JourneyLegType::bus;
        legs.push_back(leg(legType, j.durationSec));
    }
    // Given legs are taken as they are, without comparing their sum to the duration; callers keep
    // them in step, as 600 + 2400 seconds for a 50-minute trip.
    j.legs = std::move(legs);
    return j;
}

// An empty list makes a successful answer without journeys, which the store treats differently
// from a failure.
inline JourneyRoutes answerOf(std::vector<Journey> journeys) {
    JourneyRoutes routes;
    routes.journeys = std::move(journeys);
    return routes;
}

} // namespace orvel::test
