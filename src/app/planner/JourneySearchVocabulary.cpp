/*
 * Turns the planner's enum values into raw strings, localised titles, colour paths, asset names
 * and case names, and provides two fixed, ordered lists. The switches have no default branch,
 * which lets a compiler with switch warnings on point at an enumerator added later without a case.
 * The return after a switch serves a value outside its cases, such as a bad cast from an int, and
 * gives an empty result.
 */
#include "planner/JourneySearchVocabulary.h"

#include "app/common/LocalizedString.h"

namespace orvel {

// These strings are also what sortTypeFromRaw matches, so changing one changes what can be read
// back.
QString toRaw(SortType type) {
    switch (type) {
    case SortType::sortByFastest:
        return QStringLiteral("time");
    case SortType::sortBySafest:
        return QStringLiteral("safety");
    case SortType::sortByLeastEffort:
        return QStringLiteral("flat");
    }
    return {};
}

// Tries the types in turn against toRaw, so writing and reading share one spelling: "flat" misses
// "time" and "safety" and matches the third, while "Flat" or an empty view gives nullopt. A new
// sort type must be added to this list by hand, since no switch warning covers it.
std::optional<SortType> sortTypeFromRaw(QStringView raw) {
    for (SortType type : {SortType::sortByFastest, SortType::sortBySafest, SortType::sortByLeastEffort}) {
        if (raw == toRaw(type))
            return type;
    }
    return std::nullopt;
}

QString title(SortType type) {
    switch (type) {
    case SortType::sortByFastest:
        return LocalizedString::Map::SortType::sort_by_fastest();
    case SortType::sortBySafest:
        return LocalizedString::Map::SortType::sort_by_safest();
    case SortType::sortByLeastEffort:
        return LocalizedString::Map::SortType::sort_by_least_effort();
    }
    return {};
}

// Not localised, and distinct from toRaw: sortByFastest is "sortByFastest" here but "time" there.
QString caseName(SortType type) {
    switch (type) {
    case SortType::sortByFastest:
        return QStringLiteral("sortByFastest");
    case SortType::sortBySafest:
        return QStringLiteral("sortBySafest");
    case SortType::sortByLeastEffort:
        return QStringLiteral("sortByLeastEffort");
    }
    return {};
}

// Built on the first call and kept until the program ends, so the returned reference stays valid.
// JourneyTimePickerState::segments follows this order.
const std::vector<DateSelectionType>& allDateSelectionTypes() {
    static const std::vector<DateSelectionType> all{DateSelectionType::departAt, DateSelectionType::arriveBy};
    return all;
}

// Tests one kind only, so a third kind would get the arrive-by title until it had its own branch.
QString title(DateSelectionType type) {
    return type == DateSelectionType::departAt ? LocalizedString::Journey::depart_at()
                                               : LocalizedString::Journey::arrive_by();
}

QString title(RouteCondition condition) {
    switch (condition) {
    case RouteCondition::possibleDelays:
        return LocalizedString::Disruptions::possible_delays();
    case RouteCondition::leastEffort:
        return LocalizedString::Map::RouteCondition::driving_condition_least_effort();
    case RouteCondition::leastCongested:
        return LocalizedString::Map::RouteCondition::driving_condition_least_congested();
    case RouteCondition::fastest:
        return LocalizedString::Map::RouteCondition::driving_condition_fastest();
    }
    return {};
}

// The views point at string literals, which live as long as the program, so a caller may keep one
// without copying the text.
std::string_view tintColorPath(RouteCondition condition) {
    switch (condition) {
    case RouteCondition::possibleDelays:
        return "Map.Search.RouteCondition.possibleDelays";
    case RouteCondition::leastEffort:
        return "Map.Search.RouteCondition.leastEffort";
    case RouteCondition::leastCongested:
        return "Map.Search.RouteCondition.leastCongested";
    case RouteCondition::fastest:
        return "Map.Search.RouteCondition.fastest";
    }
    return {};
}

QString iconName(RouteCondition condition) {
    switch (condition) {
    case RouteCondition::possibleDelays:
        return QStringLiteral("info.circle.fill");
    case RouteCondition::leastEffort:
        return QStringLiteral("least-effort_ic");
    case RouteCondition::leastCongested:
        return QStringLiteral("least_congested");
    case RouteCondition::fastest:
        return QStringLiteral("fastest_ic");
    }
    return {};
}

QString caseName(RouteCondition condition) {
    switch (condition) {
    case RouteCondition::possibleDelays:
        return QStringLiteral("possibleDelays");
    case RouteCondition::leastEffort:
        return QStringLiteral("leastEffort");
    case RouteCondition::leastCongested:
        return QStringLiteral("leastCongested");
    case RouteCondition::fastest:
        return QStringLiteral("fastest");
    }
    return {};
}

// The unknown type is left out, so the list holds no type that filterTitle leaves untitled.
const std::vector<JourneyTransportType>& transportFilters() {
    static const std::vector<JourneyTransportType> filters{
        JourneyTransportType::all, JourneyTransportType::publicTransport, JourneyTransportType::cycle,
        JourneyTransportType::drive, JourneyTransportType::walk};
    return filters;
}

std::optional<QString> filterImage(JourneyTransportType type) {
    switch (type) {
    case JourneyTransportType::publicTransport:
        return QStringLiteral("Train_Icon");
    case JourneyTransportType::walk:
        return QStringLiteral("Walk_Icon");
    case JourneyTransportType::cycle:
        return QStringLiteral("Cycle_Icon");
    case JourneyTransportType::drive:
        return QStringLiteral("Car_Icon");
    // These two end in nullopt, which tells a caller there is no icon, where an empty string could
    // pass for an asset name.
    case JourneyTransportType::all:
    case JourneyTransportType::unknown:
        break;
    }
    return std::nullopt;
}

QString filterTitle(JourneyTransportType type) {
    switch (type) {
    case JourneyTransportType::all:
        return LocalizedString::Map::FilterTransport::all();
    case JourneyTransportType::publicTransport:
        return LocalizedString::Map::FilterTransport::public_trans();
    case JourneyTransportType::walk:
        return LocalizedString::Map::FilterTransport::walk();
    case JourneyTransportType::cycle:
        return LocalizedString::Map::FilterTransport::bike();
    case JourneyTransportType::drive:
        return LocalizedString::Map::FilterTransport::car();
    case JourneyTransportType::unknown:
        break;
    }
    return {};
}

} // namespace orvel

#include "moc_JourneySearchVocabulary.cpp"
