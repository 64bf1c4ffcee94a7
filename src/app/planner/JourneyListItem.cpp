/*
 * Builds the display data of one planned trip and turns it into texts, badges and pill maps for
 * the views. The constructor does the joining once: it formats the times, sets the badges and
 * resolves the route and disruptions of each leg into the trip chain. The accessors then read
 * those stored values or format journey fields when called. The key built by id() decides
 * equality, so JourneyListModel depends on it to match rows between two lists.
 */
#include "planner/JourneyListItem.h"

#include "app/common/DistanceFormatter.h"
#include "app/common/DurationFormatter.h"
#include "app/common/HexColor.h"
#include "app/common/LocalizedString.h"
#include "app/common/OrvelDateFormatters.h"
#include "platform/foundation/Text.h"

#include <QTimeZone>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace orvel {

QString keyDateText(const QDateTime& date) {
    // The conversion to UTC comes first, which is what makes the fixed suffix true: 10:15 at
    // +02:00 becomes "08:15:00 +0000".
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
}

JourneyListItem::JourneyListItem(Journey journeyValue, std::vector<Route> routesValue,
                                 std::vector<Disruption> disruptionsValue, QObject* parent)
    : QObject(parent)
    , journey(std::move(journeyValue))
    , routes(std::move(routesValue))
    , disruptions(std::move(disruptionsValue)) {
    // Hooked up before the first assignment below, so changes that routeConditions reports go out
    // as routeConditionsChanged, the signal that refreshes both badges and rowHeight.
    routeConditions.setNotify([this] { Q_EMIT routeConditionsChanged(); });

    departingTime =
        OrvelDateFormatters::Output::timeOut(journey.departingTime.date, journey.departingTime.timeZone);
    arrivingTime =
        OrvelDateFormatters::Output::timeOut(journey.arrivingTime.date, journey.arrivingTime.timeZone);
    duration = DurationFormatter::formatAsHoursMins(wholeMinutes(journey.durationSec));

    // One leg with a disruption id is enough for the badge, hence the break. The id need not match
    // an entry in disruptions: such a trip still gets the badge, but the chain below has no
    // details for that id.
    for (const JourneyLeg& leg : journey.legs) {
        if (leg.departure && !leg.departure->disruptionIds.empty()) {
            routeConditions = std::vector<RouteCondition>{RouteCondition::possibleDelays};
            break;
        }
    }

    std::vector<JourneyTripChainLegItem> chain;
    chain.reserve(journey.legs.size());
    int position = 0;
    for (const JourneyLeg& leg : journey.legs) {
        std::optional<Route> route;
        std::vector<Disruption> legDisruptions;
        if (leg.departure) {
            // The first route with the departure's id wins. Without a match the leg keeps an empty
            // route, and tripChainPills then leaves out the name, colour and night flag.
            const auto match = std::find_if(routes.begin(), routes.end(),
                                            [&](const Route& r) { return r.id == leg.departure->routeId; });
            if (match != routes.end())
                route = *match;
            const auto& ids = leg.departure->disruptionIds;
            // Walking the disruptions rather than the ids keeps the order of the trip's list and
            // drops ids that have no entry.
            for (const Disruption& disruption : disruptions) {
                if (std::find(ids.begin(), ids.end(), disruption.id) != ids.end())
                    legDisruptions.push_back(disruption);
            }
        }
        chain.push_back(JourneyTripChainLegItem::make(
            position++, leg, std::move(route), std::move(legDisruptions), journey.ascent, journey.descent));
    }
    journeyTripChain = std::move(chain);
}

QString JourneyListItem::id() const {
    // The order index is part of the key, so the same trip at another index compares unequal and
    // JourneyListModel treats it as a different row. Use idWithNoOrderIndex to match regardless of
    // position.
    return QString::number(journey.orderIndex) + u'_' + idWithNoOrderIndex();
}

QString JourneyListItem::idWithNoOrderIndex() const {
    return toRaw(journey.transportType) + u'_' + QString::number(journey.durationSec) + u'_' +
           QString::number(journey.legs.size()) + u'_' + keyDateText(journey.departingTime.date) + u'_' +
           keyDateText(journey.arrivingTime.date);
}

QString JourneyListItem::timesText() const {
    return departingTime.get() + QStringLiteral(" - ") + arrivingTime.get();
}

QString JourneyListItem::timesAccessibilityLabel() const {
    return LocalizedString::Journey::depart_at() + u' ' + departingTime.get() + QStringLiteral(", ") +
           LocalizedString::Journey::arrive_by() + u' ' + arrivingTime.get();
}

QString JourneyListItem::referenceTag() const {
    const QString routeId = journey.routeId.value_or(QString());
    // Counted in graphemes, so an accented letter or emoji made of several code units is not cut
    // in half. The prefix of count - 2 graphemes is measured in code units for mid(): "route-ab"
    // has 8, the head is "route-" and the tail "ab".
    const qsizetype count = graphemeCount(routeId);
    QString tail;
    if (count <= 2) {
        tail = routeId;
    } else {
        const QString head = graphemePrefix(routeId, count - 2);
        tail = routeId.mid(head.size());
    }
    return tail + u'|' + QString::number(journey.durationSec) + u'|' + QString::number(journey.legs.size());
}

QVariantList tripChainPills(const std::vector<JourneyTripChainLegItem>& chain, std::size_t maxTripChain) {
    const std::size_t n = chain.size();
    // With 5 legs and a limit of 3, hidden is 5 - 3 + 1 = 3: two legs are drawn and the last slot
    // reads "+3". With 3 legs and a limit of 3 nothing overflows and each leg is drawn. A limit of
    // 0 gives an empty list.
    const bool overflows = n > maxTripChain;
    // The legs the count slot stands for.
    const std::size_t hidden = overflows ? n - maxTripChain + 1 : 0;
    const QString countText = u'+' + QString::number(hidden);
    QVariantList out;
    for (std::size_t i = 0; i < std::min(n, maxTripChain); ++i) {
        QVariantMap slot;
        // Only the last allowed slot gets here. It carries just isCount and countText, so views
        // must test isCount before reading the other keys.
        if (overflows && i + 1 >= maxTripChain) {
            slot.insert(QStringLiteral("isCount"), true);
            slot.insert(QStringLiteral("countText"), countText);
            out.append(slot);
            continue;
        }
        const JourneyTripChainItemConfig config = viewConfigForItem(chain, i);
        slot.insert(QStringLiteral("isCount"), false);
        slot.insert(QStringLiteral("legType"), toRaw(config.tripChainLeg.type));
        // The chain hands no distance to its pills: each shows its own leg's minutes.
        slot.insert(QStringLiteral("number"), tripChainNumber(config.tripChainLeg, std::nullopt));
        slot.insert(QStringLiteral("showsNumber"), config.displayTripDuration);
        // Both are needed: the config may ask for a route on a leg whose route was not found, and
        // there are no route keys to draw then.
        const bool showsRoute = config.displayPTRoute && config.tripChainLeg.route;
        slot.insert(QStringLiteral("showsRoute"), showsRoute);
        if (config.tripChainLeg.route) {
            slot.insert(QStringLiteral("routeName"), config.tripChainLeg.route->name);
            slot.insert(QStringLiteral("routeColor"), colorFromHex(config.tripChainLeg.route->hexColor));
            slot.insert(QStringLiteral("nightService"), config.tripChainLeg.route->nightService);
        }
        slot.insert(QStringLiteral("hasNext"), config.hasNextTripChain);
        slot.insert(QStringLiteral("accessibilityLabel"),
                    tripChainAccessibilityLabel(config.tripChainLeg, config.hasNextTripChain));
        // The pill before the count slot speaks the count; the count slot itself is silent.
        const bool beforeCount = overflows && i + 2 >= maxTripChain;
        slot.insert(QStringLiteral("accessibilityValue"),
                    beforeCount ? QStringLiteral(", ") + countText : QString());
        out.append(slot);
    }
    return out;
}

QVariantList JourneyListItem::tripChain() const {
    // The row gives every leg its slot and lets the strip scroll sideways.
    return tripChainPills(journeyTripChain.get(), journeyTripChain.get().size());
}

QString JourneyListItem::distanceText() const {
    // Checked before the legs, so a map-only trip shows no distance even when it is a single
    // cycling leg.
    if (journey.isViewNativeMapOnly())
        return {};
    if (journey.legs.size() == 1 && journey.legs.front().type == JourneyLegType::cycle)
        return formatDistance(journey.distanceMeters);
    return {};
}

QVariantList badgeList(const std::vector<RouteCondition>& conditions) {
    QVariantList list;
    for (RouteCondition condition : conditions) {
        QVariantMap badge;
        badge.insert(QStringLiteral("condition"), caseName(condition));
        badge.insert(QStringLiteral("title"), title(condition));
        badge.insert(QStringLiteral("icon"), iconName(condition));
        // The length is passed explicitly, so the conversion does not depend on a terminating
        // null.
        QString path =
            QString::fromLatin1(tintColorPath(condition).data(), qsizetype(tintColorPath(condition).size()));
        badge.insert(QStringLiteral("colorPath"), path);
        list.append(badge);
    }
    return list;
}

QVariantList JourneyListItem::badges() const {
    return badgeList(routeConditions.get());
}

bool JourneyListItem::showsElevation() const {
    // A value of -1 for either figure hides both. The two text methods below do not check for it,
    // so views have to ask here first.
    return journey.isOnlyCycle() && journey.descent != -1 && journey.ascent != -1;
}

QString JourneyListItem::ascentText() const {
    return toDistanceString(journey.ascent, 0);
}
QString JourneyListItem::descentText() const {
    return toDistanceString(journey.descent, 0);
}

} // namespace orvel

#include "moc_JourneyListItem.cpp"
