#pragma once

#include "app/model/JourneyRoutes.h"
#include "planner/JourneySearchVocabulary.h"
#include "planner/JourneyTripChainLegItem.h"
#include "platform/reactive/Published.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace orvel {

// The row model of one planned trip: the journey with its answer's routes and disruptions, and
// everything a result row shows of it. Shared between the store's lists, the row and guidance;
// only routeConditions changes after creation (the cycling merge rewrites the badges).
// Main thread.
class JourneyListItem : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the journey search")
    Q_PROPERTY(QString itemId READ id CONSTANT)
    Q_PROPERTY(QString departingTime READ departingTimeText CONSTANT)
    Q_PROPERTY(QString arrivingTime READ arrivingTimeText CONSTANT)
    Q_PROPERTY(QString duration READ durationText CONSTANT)
    Q_PROPERTY(QString timesText READ timesText CONSTANT)
    Q_PROPERTY(QString timesAccessibilityLabel READ timesAccessibilityLabel CONSTANT)
    Q_PROPERTY(QString referenceTag READ referenceTag CONSTANT)
    Q_PROPERTY(QVariantList tripChain READ tripChain CONSTANT)
    Q_PROPERTY(bool showsExternalLink READ showsExternalLink CONSTANT)
    Q_PROPERTY(QString distanceText READ distanceText CONSTANT)
    Q_PROPERTY(QVariantList badges READ badges NOTIFY routeConditionsChanged)
    Q_PROPERTY(bool showsElevation READ showsElevation CONSTANT)
    Q_PROPERTY(QString ascentText READ ascentText CONSTANT)
    Q_PROPERTY(QString descentText READ descentText CONSTANT)
    Q_PROPERTY(int rowHeight READ rowHeight NOTIFY routeConditionsChanged)

public:
    JourneyListItem(Journey journey, std::vector<Route> routes, std::vector<Disruption> disruptions,
                    QObject* parent = nullptr);

    const Journey journey;
    const std::vector<Route> routes;
    const std::vector<Disruption> disruptions;
    rx::Published<QString> departingTime;
    rx::Published<QString> arrivingTime;
    rx::Published<QString> duration;
    rx::Published<std::vector<JourneyTripChainLegItem>> journeyTripChain;
    rx::Published<std::vector<RouteCondition>> routeConditions;

    // "<order>_<type>_<seconds>_<legs>_<departure UTC>_<arrival UTC>", dates as
    // "2023-05-01 08:15:00 +0000"; the second key leaves out the order index.
    QString id() const;
    QString idWithNoOrderIndex() const;
    // The same trip: equal `id` texts, whatever else the two items hold.
    friend bool operator==(const JourneyListItem& a, const JourneyListItem& b) { return a.id() == b.id(); }

    QString departingTimeText() const { return departingTime.get(); }
    QString arrivingTimeText() const { return arrivingTime.get(); }
    QString durationText() const { return duration.get(); }
    QString timesText() const;
    QString timesAccessibilityLabel() const;
    // The last two characters of the route id, the seconds and the leg count: "ab|1860|3".
    QString referenceTag() const;
    QVariantList tripChain() const;
    bool showsExternalLink() const { return journey.isViewNativeMapOnly(); }
    // The distance of a one-leg cycling trip ("850m", "12.3km"), else empty.
    QString distanceText() const;
    QVariantList badges() const;
    bool showsElevation() const;
    QString ascentText() const;
    QString descentText() const;
    // 85 without badges, 100 with.
    int rowHeight() const { return routeConditions.get().empty() ? 85 : 100; }

Q_SIGNALS:
    void routeConditionsChanged();
};

// A date in the keys' form, always UTC: "2023-05-01 08:15:00 +0000".
QString keyDateText(const QDateTime& date);
// The slots of a chain as the views draw them: at most `maxTripChain`; a longer chain shows its
// first `maxTripChain - 1` legs and a count slot ("+N", isCount) for the rest. No pill is handed a
// distance: each shows its own leg's minutes.
QVariantList tripChainPills(const std::vector<JourneyTripChainLegItem>& chain, std::size_t maxTripChain);
// A badge list as the views draw it: condition, title, icon, colour member.
QVariantList badgeList(const std::vector<RouteCondition>& conditions);

} // namespace orvel
