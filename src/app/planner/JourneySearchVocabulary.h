#pragma once

#include "app/backend/SortType.h"
#include "app/model/JourneyRoutes.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <string_view>
#include <vector>

namespace orvel {

// The small vocabulary the planner's store, rows and screens share.

// "time", "safety", "flat"; reading is exact and case-sensitive.
QString toRaw(SortType type);
std::optional<SortType> sortTypeFromRaw(QStringView raw);
// The sort sheet's row title (localised).
QString title(SortType type);
// The name of the case, for the debug lines ("sortByFastest").
QString caseName(SortType type);

// The sort choice under its own names in the planner's views (SortType.SortType.sortBySafest):
// each name stands for the backend's value of the same name.
namespace SortTypesInViews {
Q_NAMESPACE
QML_NAMED_ELEMENT(SortType)
enum class SortType {
    sortByFastest = int(orvel::SortType::sortByFastest),
    sortBySafest = int(orvel::SortType::sortBySafest),
    sortByLeastEffort = int(orvel::SortType::sortByLeastEffort),
};
Q_ENUM_NS(SortType)
} // namespace SortTypesInViews

// Whether the chosen time is a departure or an arrival.
namespace DateSelectionTypes {
Q_NAMESPACE
QML_NAMED_ELEMENT(DateSelectionType)
enum class DateSelectionType { departAt, arriveBy };
Q_ENUM_NS(DateSelectionType)
} // namespace DateSelectionTypes
using DateSelectionType = DateSelectionTypes::DateSelectionType;
const std::vector<DateSelectionType>& allDateSelectionTypes();
QString title(DateSelectionType type);

// The planner's mode when it opens.
namespace JourneySearchTypes {
Q_NAMESPACE
QML_NAMED_ELEMENT(JourneySearchType)
enum class JourneySearchType { publicTransport, cycle, all };
Q_ENUM_NS(JourneySearchType)
} // namespace JourneySearchTypes
using JourneySearchType = JourneySearchTypes::JourneySearchType;

// A badge marking a trip with a condition of its route.
enum class RouteCondition { possibleDelays, leastEffort, leastCongested, fastest };
QString title(RouteCondition condition);
// The colour member the badge is tinted with ("Map.Search.RouteCondition.fastest"); its asset
// falls back to the label colour.
std::string_view tintColorPath(RouteCondition condition);
// The badge's icon asset.
QString iconName(RouteCondition condition);
// A stable name for views ("fastest").
QString caseName(RouteCondition condition);

// The transport pills, in display order.
const std::vector<JourneyTransportType>& transportFilters();
// A pill's icon asset (none for all and unknown) and its title (localised; empty for unknown).
std::optional<QString> filterImage(JourneyTransportType type);
QString filterTitle(JourneyTransportType type);

} // namespace orvel
