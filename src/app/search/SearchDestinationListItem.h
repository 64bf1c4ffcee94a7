#pragma once

#include "app/common/Coordinate.h"
#include "app/model/LocationSearchResult.h"
#include "platform/reactive/Published.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace orvel {

// One row of places in the search card and the recent searches: the place, the position its
// distance was measured from and that distance as text. Shared by reference; the distance is
// rewritten in place when the traveller moves.
class SearchDestinationListItem {
public:
    // The user-defaults key of the recent searches: a list of the rows' stored forms, newest first.
    // The search card writes it; the card store reads it when it starts.
    static constexpr const char* recentSearchItemsKey = "RECENT_SEACH_ITEMS";

    // Measures the distance from `usersLocation` when one is given; without one the distance
    // stays none.
    SearchDestinationListItem(DestinationResult destinationResult, std::optional<Coordinate> usersLocation);

    const DestinationResult destinationResult;
    const QString name;
    const std::optional<QString> address;
    const std::optional<QString> type;
    std::optional<Coordinate> usersLocation;
    rx::Published<std::optional<QString>> distanceFromUser;

    // Whole metres (truncated) from `from` to the place, as the short distance text; none when the
    // distance cannot be measured.
    std::optional<QString> distanceText(const Coordinate& from) const;

    // The row is the place's row: its identity is the place id.
    QString id() const { return destinationResult.id(); }
    // Takes the traveller's latest position when one is known (else keeps the old one) and
    // measures the distance again.
    void refreshDistance(const std::optional<Coordinate>& current);

    // The stored form among the recent searches: "destinationResult" (the place's stored form) and,
    // when a position is known, "usersLocation" {"latitude", "longitude"}.
    QJsonObject toJson() const;

    // The same place measured from the same position (or both without one).
    friend bool operator==(const SearchDestinationListItem& a, const SearchDestinationListItem& b);
};

} // namespace orvel
