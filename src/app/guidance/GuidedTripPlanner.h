#pragma once

#include "app/common/Coordinate.h"
#include "platform/foundation/Result.h"
#include "platform/reactive/AnyCancellable.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

namespace orvel {

class JourneySearchDataSource;
class JourneyDetailItem;

// Plans a cycling journey between two places, favouring quiet streets, and gives the trip that
// guidance follows: the first cycling journey of the answer, from the traveller's place to a
// destination called `destinationName`. A failed request or an answer without a cycling journey
// gives an error text. The trip replay starts guidance with it, without the planner screens.
[[nodiscard]] rx::AnyCancellable
planCyclingTrip(JourneySearchDataSource& source, const Coordinate& from, const Coordinate& to,
                const QDateTime& departAt, const QString& destinationName,
                std::function<void(Result<std::shared_ptr<JourneyDetailItem>, QString>)> done);

} // namespace orvel
