/*
 * Keeps a place row's distance text in step with the traveller's position. The constructor and
 * refreshDistance both go through distanceText, while the place and the fields copied from it stay
 * constant. The stored form and the comparison use the position and leave out the text, which can
 * be measured again.
 */
#include "search/SearchDestinationListItem.h"

#include "app/common/DistanceFormatter.h"
#include "platform/foundation/GeoCoordinate.h"

#include <cmath>
#include <limits>

namespace orvel {

// The fields read from the destinationResult member, not from result, which has been moved from by
// then. This relies on destinationResult being declared before them.
SearchDestinationListItem::SearchDestinationListItem(DestinationResult result,
                                                     std::optional<Coordinate> location)
    : destinationResult(std::move(result))
    , name(destinationResult.name())
    , address(destinationResult.address())
    , type(destinationResult.type())
    , usersLocation(location) {
    if (usersLocation)
        distanceFromUser = distanceText(*usersLocation);
}

std::optional<QString> SearchDestinationListItem::distanceText(const Coordinate& from) const {
    const Geometry place = destinationResult.geometry();
    const auto meters = distanceMeters(GeoCoordinate{from.latitude, from.longitude},
                                       GeoCoordinate{place.latitude, place.longitude});
    // A distance that is not a finite whole number of metres has no text.
    if (!meters || !std::isfinite(*meters) ||
        std::abs(*meters) > double(std::numeric_limits<qint64>::max() / 2))
        return std::nullopt;
    // Truncates towards zero, so 850.9 m counts as 850. The bound checked above keeps the cast
    // within qint64.
    return DistanceFormatter::formatCleanDistance(static_cast<qint64>(std::trunc(*meters)));
}

void SearchDestinationListItem::refreshDistance(const std::optional<Coordinate>& current) {
    if (current)
        usersLocation = current;
    distanceFromUser = usersLocation ? distanceText(*usersLocation) : std::nullopt;
}

QJsonObject SearchDestinationListItem::toJson() const {
    QJsonObject json{{QStringLiteral("destinationResult"), destinationResult.toJson()}};
    if (usersLocation)
        json.insert(QStringLiteral("usersLocation"),
                    QJsonObject{{QStringLiteral("latitude"), usersLocation->latitude},
                                {QStringLiteral("longitude"), usersLocation->longitude}});
    return json;
}

bool operator==(const SearchDestinationListItem& a, const SearchDestinationListItem& b) {
    // Once both sides are known to agree on having a position, testing a alone is enough before b
    // is read below. Coordinates are compared exactly, so the slightest move makes two rows
    // unequal.
    if (a.id() != b.id() || a.usersLocation.has_value() != b.usersLocation.has_value())
        return false;
    return !a.usersLocation || (a.usersLocation->latitude == b.usersLocation->latitude &&
                                a.usersLocation->longitude == b.usersLocation->longitude);
}

} // namespace orvel
