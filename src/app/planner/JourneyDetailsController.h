#pragma once

#include "planner/JourneyDetailItem.h"

#include <QObject>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

Q_DECLARE_METATYPE(std::shared_ptr<orvel::JourneyDetailItem>)

namespace orvel {

// The rows of a manoeuvre list (JourneyDirectionCell): the trip's origin (`first`) or destination
// row with its place, and the row of one step with its manoeuvre and distance.
QVariantMap directionPlaceRow(bool first, const std::shared_ptr<const LocationSearchResult>& place);
QVariantMap directionStepRow(const Direction& step);

// What the trip details card shows of one chosen trip: the cycling header (duration, distance and
// arrival, elevation, start of guidance) and its directions list, or the other header
// (destination, arrival, chain, badges) and the leg timeline. The card's actions go out as
// signals; the host turns them into card events.
// Main thread.
class JourneyDetailsController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The trip, as the card store hands it over (a shared JourneyDetailItem in a QVariant).
    Q_PROPERTY(QVariant item READ itemHandle WRITE setItemHandle NOTIFY itemChanged)
    Q_PROPERTY(bool hasItem READ hasItem NOTIFY itemChanged)
    Q_PROPERTY(bool isCycleJourney READ isCycleJourney NOTIFY itemChanged)
    Q_PROPERTY(QString durationText READ durationText NOTIFY itemChanged)
    Q_PROPERTY(QString distanceArrivalText READ distanceArrivalText NOTIFY itemChanged)
    Q_PROPERTY(bool showsElevation READ showsElevation NOTIFY itemChanged)
    Q_PROPERTY(QString ascentText READ ascentText NOTIFY itemChanged)
    Q_PROPERTY(QString descentText READ descentText NOTIFY itemChanged)
    Q_PROPERTY(bool showsStartButton READ showsStartButton NOTIFY itemChanged)
    Q_PROPERTY(QString destinationName READ destinationName NOTIFY itemChanged)
    Q_PROPERTY(QString destinationAddress READ destinationAddress NOTIFY itemChanged)
    Q_PROPERTY(QString arrivalText READ arrivalText NOTIFY itemChanged)
    Q_PROPERTY(QVariantList tripChain READ tripChain NOTIFY itemChanged)
    Q_PROPERTY(QVariantList badges READ badges NOTIFY itemChanged)
    Q_PROPERTY(QVariantList directionRows READ directionRows NOTIFY itemChanged)
    Q_PROPERTY(QVariantList timelineRows READ timelineRows NOTIFY itemChanged)

public:
    explicit JourneyDetailsController(QObject* parent = nullptr);

    QVariant itemHandle() const { return QVariant::fromValue(m_item); }
    void setItemHandle(const QVariant& handle);
    void setItem(std::shared_ptr<JourneyDetailItem> item);
    const std::shared_ptr<JourneyDetailItem>& item() const { return m_item; }
    // Whether guidance can start at all; by default the launch configuration's turn-by-turn switch.
    void setTurnByTurnAvailable(std::function<bool()> available) {
        m_turnByTurnAvailable = std::move(available);
    }
    // Replaces the default for every controller made afterwards (view tests); empty restores it.
    static void setDefaultTurnByTurnAvailableForTesting(std::function<bool()> available);

    bool hasItem() const { return m_item != nullptr; }
    bool isCycleJourney() const { return m_item && m_item->isCycleJourney; }
    QString durationText() const;
    QString distanceArrivalText() const;
    bool showsElevation() const;
    QString ascentText() const;
    QString descentText() const;
    bool showsStartButton() const;
    QString destinationName() const;
    QString destinationAddress() const;
    QString arrivalText() const;
    QVariantList tripChain() const;
    QVariantList badges() const;
    QVariantList directionRows() const;
    QVariantList timelineRows() const;

    // "1 hr 20 mins" -> "1hr 20mins", "25 mins" -> "25mins".
    static QString getDurationText(const QString& text);
    // The cycling header's distance: kilometres with one decimal above 1000 m, else metres.
    static QString distanceText(double meters);

    // Logs the screen view of the card.
    Q_INVOKABLE void screenShown();
    Q_INVOKABLE void startGuidance();
    // The disruption button of the timeline row at that position: presents the shared
    // disruption sheet with the leg's alerts.
    Q_INVOKABLE void disruptionsTapped(int row);

Q_SIGNALS:
    void itemChanged();
    // The traveller asked to start guidance of the trip shown.
    void startGuidanceRequested(const QVariant& item);

private:
    std::shared_ptr<JourneyDetailItem> m_item;
    std::function<bool()> m_turnByTurnAvailable;
};

} // namespace orvel
