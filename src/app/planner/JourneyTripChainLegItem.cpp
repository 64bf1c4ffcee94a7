/*
 * Turns the legs of a planned trip into what the screens draw: texts and minutes for a row,
 * settings for a pill and coloured lines for the map. make builds one item from one leg, and the
 * remaining functions read finished items without changing them. viewConfigForItem copies an item
 * into a pill's settings, while tripChainNumber and tripChainAccessibilityLabel supply the number
 * and the spoken label.
 */
#include "planner/JourneyTripChainLegItem.h"

#include "app/common/DurationFormatter.h"
#include "app/common/HexColor.h"
#include "app/common/LocalizedString.h"
#include "app/kit/OrvelColors.h"
#include "platform/foundation/NumberText.h"
#include "platform/foundation/Polyline.h"
#include "platform/foundation/Text.h"

#include <cmath>

namespace orvel {

qint64 wholeMinutes(qint64 durationSec) {
    // Catches zero and negative durations as well as short ones: 29 s would otherwise round to 0.
    // From 60 s on the nearest minute wins, so 89 s gives 1 and 90 s gives 2.
    if (durationSec < 60)
        return 1;
    return static_cast<qint64>(std::llround(static_cast<double>(durationSec) / 60.0));
}

std::vector<PolylineRoute> polylineRoutes(const std::vector<JourneyTripChainLegItem>& chain,
                                          bool darkAppearance) {
    std::vector<PolylineRoute> routes;
    routes.reserve(chain.size());
    for (const JourneyTripChainLegItem& legItem : chain) {
        PolylineRoute route;
        route.id = legItem.id;
        route.type = legItem.type;
        // A leg whose shape does not decode is still drawn as a (empty) line of its own.
        if (auto decoded = decodePolyline(legItem.leg.encodedPolyline, 5); decoded.ok()) {
            for (const GeoCoordinate& point : decoded.value())
                route.coordinates.push_back(Coordinate{point.latitude, point.longitude});
        }
        // darkAppearance matters just for legs without a route; a route's own colour is the same
        // in light and dark.
        route.lineColor = legItem.route ? colorFromHex(legItem.route->hexColor)
                                        : kit::OrvelColors::routeColor(legItem.type).resolved(darkAppearance);
        routes.push_back(std::move(route));
    }
    return routes;
}

namespace {

// Ferry counts here, so it gets departure texts, although viewConfigForItem leaves it out of
// displayPTRoute.
bool isPublicTransport(JourneyLegType type) {
    return type == JourneyLegType::train || type == JourneyLegType::tram || type == JourneyLegType::bus ||
           type == JourneyLegType::ferry;
}

} // namespace

JourneyTripChainLegItem JourneyTripChainLegItem::make(int id, JourneyLeg leg, std::optional<Route> route,
                                                      std::vector<Disruption> disruptions,
                                                      std::optional<double> upElevation,
                                                      std::optional<double> downElevation) {
    JourneyTripChainLegItem item;
    item.id = id;
    item.type = leg.type;
    item.durationMins = wholeMinutes(leg.durationSec);
    // The qualifier is needed: inside this member function a plain title would name the item's own
    // field.
    const QString modeTitle = capitalized(orvel::title(leg.type));
    if (isPublicTransport(leg.type)) {
        // When either is missing, title, accessibilityTitle and subtitle all stay unset, which is
        // different from the empty subtitle set below.
        if (leg.departure && route) {
            const JourneyDeparture& departure = *leg.departure;
            item.title = departure.departureDescription;
            item.accessibilityTitle = LocalizedString::Journey::take_the() + u' ' + route->name + u' ' +
                                      modeTitle + QStringLiteral(",  ") + departure.departureDescription;
            if (departure.departureArea && departure.routeDescription)
                item.subtitle =
                    *departure.departureArea + QStringLiteral(" • ") + *departure.routeDescription;
            else if (departure.departureArea)
                item.subtitle = *departure.departureArea;
            else if (departure.routeDescription)
                item.subtitle = *departure.routeDescription;
            else
                item.subtitle = QString(QLatin1String(""));
        }
    } else {
        // The text uses the minutes rounded above, so it agrees with the pill's number: 1490 s
        // becomes 25 in both.
        const QString text = modeTitle + u' ' + LocalizedString::Shared::for_() + u' ' +
                             DurationFormatter::formatAsHoursMins(item.durationMins);
        item.title = text;
        item.accessibilityTitle = text;
        // back() on an empty list is undefined, so a leg without steps keeps its subtitle unset.
        if (!leg.steps.empty())
            item.subtitle = capitalized(LocalizedString::Shared::to()) + u' ' + leg.steps.back().name;
    }
    // The moves come last because the branches above still read leg and route.
    item.leg = std::move(leg);
    item.route = std::move(route);
    item.disruptions = std::move(disruptions);
    item.upElevation = upElevation;
    item.downElevation = downElevation;
    return item;
}

JourneyTripChainItemConfig viewConfigForItem(const std::vector<JourneyTripChainLegItem>& chain,
                                             std::size_t index) {
    // at() throws std::out_of_range for an index outside the chain, which includes any index into
    // an empty one.
    const JourneyTripChainLegItem& leg = chain.at(index);
    JourneyTripChainItemConfig config;
    config.tripChainLeg = leg;
    config.hasNextTripChain = index + 1 < chain.size();
    const JourneyLegType mode = leg.leg.type;
    // Ferry is not in this list, so a ferry leg never asks for the route display even when it has
    // a route.
    config.displayPTRoute =
        (mode == JourneyLegType::train || mode == JourneyLegType::tram || mode == JourneyLegType::bus) &&
        leg.route.has_value();
    // A trip of a single leg hides the leg's duration: a walk shows it in a chain of three but not
    // alone.
    config.displayTripDuration =
        chain.size() != 1 && (leg.type == JourneyLegType::walk || leg.type == JourneyLegType::cycle ||
                              leg.type == JourneyLegType::drive);
    return config;
}

QString formatDistance(double meters) {
    // Written as a negation so that NaN, which fails every comparison, also returns the empty
    // text.
    if (!(meters > 0))
        return {};
    if (meters < 1000)
        return printfText("%.0fm", meters);
    return printfText("%.1fkm", meters / 1000.0);
}

QString tripChainNumber(const JourneyTripChainLegItem& leg, std::optional<double> totalDistanceMeters) {
    // Zero, negative and NaN distances fall through to the minutes; formatDistance would return an
    // empty text for them.
    if (totalDistanceMeters && *totalDistanceMeters > 0)
        return formatDistance(*totalDistanceMeters);
    return QString::number(leg.durationMins);
}

QString tripChainAccessibilityLabel(const JourneyTripChainLegItem& leg, bool hasNextTripChain) {
    // The fuller spoken sentence is preferred; for walk, cycle and drive legs built by make both
    // texts are the same.
    QString label = leg.accessibilityTitle.value_or(leg.title.value_or(QString()));
    if (hasNextTripChain)
        label += QStringLiteral(", ") + LocalizedString::Shared::then();
    return label;
}

} // namespace orvel
