/*
 * Runs one cycling search and turns the first usable journey of the answer into a detail item for
 * `done`. The value and completion callbacks share one flag, so the first to arrive answers and
 * later ones are ignored.
 */
#include "guidance/GuidedTripPlanner.h"

#include "app/backend/JourneySearchDataSource.h"
#include "app/model/LocationSearchResult.h"
#include "guidance/TurnByTurnNavigationStore.h"
#include "planner/JourneyDetailItem.h"
#include "platform/reactive/AnyPublisher.h"

namespace orvel {

rx::AnyCancellable
planCyclingTrip(JourneySearchDataSource& source, const Coordinate& from, const Coordinate& to,
                const QDateTime& departAt, const QString& destinationName,
                std::function<void(Result<std::shared_ptr<JourneyDetailItem>, QString>)> done) {
    using Answer = Result<std::shared_ptr<JourneyDetailItem>, QString>;
    auto origin = UserLocationResult::fromUsersLocation(from);
    // When no location result can be made from `from`, the start stays null and the item is built
    // without one.
    std::shared_ptr<const LocationSearchResult> start =
        origin ? std::make_shared<UserLocationResult>(*origin) : nullptr;
    std::shared_ptr<const LocationSearchResult> end = std::make_shared<DestinationResult>(
        QStringLiteral("guided-trip-destination"), Geometry::fromPosition(to.latitude, to.longitude),
        destinationName, std::nullopt, std::nullopt);
    // The flag lives on the heap because each lambda holds its own copy of the captures and both
    // must see the same state.
    auto answered = std::make_shared<bool>(false);
    return source
        .searchJourneyPlanner(from, to, toRaw(JourneyTransportType::cycle), departAt, std::nullopt,
                              SortType::sortBySafest)
        .sink(
            [done, answered](const rx::Completion<AnyError>& completion) {
                // The flag is set before `done` runs, so a completion that follows a value ends
                // here. One that arrives without a value still reports a failure, with or without
                // an error.
                if (std::exchange(*answered, true))
                    return;
                done(Answer::failure(completion.failure ? completion.failure->description()
                                                        : QStringLiteral("no journey was answered")));
            },
            [done, answered, start, end](const JourneyRoutes& answer) {
                if (std::exchange(*answered, true))
                    return;
                // The order of the answer decides. Given a journey of another type, a cycling one
                // without directions and a cycling one with twelve, the third is taken.
                for (const Journey& journey : answer.journeys) {
                    if (journey.transportType == JourneyTransportType::cycle && !journey.directions.empty()) {
                        done(Answer::success(makeJourneyDetailItem(journey, answer, start, end)));
                        return;
                    }
                }
                done(Answer::failure(QStringLiteral("the answer holds no cycling journey with directions")));
            });
}

} // namespace orvel
