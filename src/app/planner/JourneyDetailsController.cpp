/*
 * Turns the chosen trip into the texts, flags and row maps that a details view shows, working them
 * out from m_item at each read. setItem swaps the shared item and emits itemChanged; without an
 * item the getters answer with empty text, empty lists or false. timelineRows and
 * disruptionsTapped are tied by row order, so a tapped index leads back to its leg. Starting
 * guidance leaves through a signal and tapped disruptions through DisruptionAlerts, while
 * AnalyticsManager is told of shown screens and alert taps.
 */
#include "planner/JourneyDetailsController.h"

#include "app/backend/LaunchConfigurationStore.h"
#include "app/common/AnalyticsManager.h"
#include "app/common/HexColor.h"
#include "app/common/LocalizedString.h"
#include "app/common/OrvelDateFormatters.h"
#include "app/common/StringFormat.h"
#include "app/kit/OrvelColors.h"
#include "planner/JourneyListItem.h"
#include "platform/foundation/NumberText.h"
#include "stops/DisruptionAlerts.h"

#include <QVariantMap>

namespace orvel {

namespace {

// Decides both the departure time and the stop list of a timeline leg; other leg types get
// showsTime and showsStops false and an empty step list.
bool hasStopList(JourneyLegType type) {
    return type == JourneyLegType::train || type == JourneyLegType::tram || type == JourneyLegType::bus;
}

QString timelinePlaceText(const std::shared_ptr<const LocationSearchResult>& place) {
    if (!place)
        return {};
    QString text = place->name();
    if (const auto address = place->address())
        text += u'\n' + *address;
    return text;
}

// Leaves out an address equal to the name, so the same text does not fill both lines;
// timelinePlaceText makes no such comparison.
QString directionPlaceText(const std::shared_ptr<const LocationSearchResult>& place) {
    if (!place)
        return {};
    const auto address = place->address();
    if (address && *address != place->name())
        return place->name() + u'\n' + *address;
    return place->name();
}

// Shared by the timeline's button and the analytics event, so the event carries the text the
// traveller tapped.
QString disruptionButtonText(std::size_t count) {
    return titleWithCount(LocalizedString::Disruptions::alerts(), static_cast<qint64>(count));
}

// Formats in the time zone that came with the departure, and serves both the leg row and the
// alert's subtitle so the two agree.
QString legDepartureTime(const JourneyTripChainLegItem& leg) {
    return OrvelDateFormatters::Output::timeOut(leg.leg.departingTime.date, leg.leg.departingTime.timeZone);
}

// Returned by reference so the testing setter can replace the stored function. It starts empty,
// which the constructor takes as the sign to use the launch configuration.
std::function<bool()>& defaultTurnByTurnAvailable() {
    static std::function<bool()> available;
    return available;
}

} // namespace

// Reaches controllers constructed afterwards; existing ones keep the copy they took. Passing an
// empty function brings back the launch configuration check for new controllers.
void JourneyDetailsController::setDefaultTurnByTurnAvailableForTesting(std::function<bool()> available) {
    defaultTurnByTurnAvailable() = std::move(available);
}

JourneyDetailsController::JourneyDetailsController(QObject* parent)
    : QObject(parent)
    , m_turnByTurnAvailable(defaultTurnByTurnAvailable()) {
    if (!m_turnByTurnAvailable)
        m_turnByTurnAvailable = [] {
            // Asked at each call rather than stored, so a configuration that arrives after
            // construction still counts at the next read.
            return LaunchConfigurationStore::sharedInstance().turnByTurn().has_value();
        };
}

// A handle that does not hold a trip, such as an empty variant, clears the current item instead of
// being ignored.
void JourneyDetailsController::setItemHandle(const QVariant& handle) {
    setItem(handle.canConvert<std::shared_ptr<JourneyDetailItem>>()
                ? handle.value<std::shared_ptr<JourneyDetailItem>>()
                : nullptr);
}

void JourneyDetailsController::setItem(std::shared_ptr<JourneyDetailItem> item) {
    // Compares the pointers, not the contents: setting the same object again emits nothing, even
    // if its fields were edited in between.
    if (item == m_item)
        return;
    m_item = std::move(item);
    Q_EMIT itemChanged();
}

// Closes the gap between number and unit but keeps the one between hours and minutes: "1 hr 20
// mins" has four pieces and gives "1hr 20mins", while "45 mins" gives "45mins".
QString JourneyDetailsController::getDurationText(const QString& text) {
    const QStringList pieces = text.split(u' ', Qt::SkipEmptyParts);
    if (pieces.size() == 4)
        return pieces[0] + pieces[1] + u' ' + pieces[2] + pieces[3];
    QString joined = text;
    return joined.remove(u' ');
}

QString JourneyDetailsController::distanceText(double meters) {
    // Exactly 1000 stays in metres; 1234 becomes "1.2" followed by the kilometre unit.
    if (meters > 1000)
        return printfText("%.1f", meters / 1000.0) + LocalizedString::TbTNavigation::unit_km();
    return printfText("%.0f", meters) + LocalizedString::TbTNavigation::unit_m();
}

QString JourneyDetailsController::durationText() const {
    return m_item ? getDurationText(m_item->durationInMins) : QString();
}

QString JourneyDetailsController::distanceArrivalText() const {
    return m_item ? distanceText(m_item->distanceMeter) + QStringLiteral(" • ") + m_item->arrivingTime
                  : QString();
}

// Either value at -1, the mark for unknown, hides the pair, so ascentText and descentText need not
// handle it themselves.
bool JourneyDetailsController::showsElevation() const {
    return m_item && m_item->isOnlyCycleJourney && m_item->ascentValue != -1 && m_item->decentValue != -1;
}

QString JourneyDetailsController::ascentText() const {
    return m_item ? printfText("%.0f", m_item->ascentValue) + LocalizedString::TbTNavigation::unit_m()
                  : QString();
}

QString JourneyDetailsController::descentText() const {
    return m_item ? printfText("%.0f", m_item->decentValue) + LocalizedString::TbTNavigation::unit_m()
                  : QString();
}

bool JourneyDetailsController::showsStartButton() const {
    // The availability function runs last, so it is not called without an item or for a trip that
    // is not by cycle.
    return m_item && m_item->isCycleJourney && m_turnByTurnAvailable && m_turnByTurnAvailable();
}

QString JourneyDetailsController::destinationName() const {
    return m_item && m_item->toDestination ? m_item->toDestination->name() : QString();
}

QString JourneyDetailsController::destinationAddress() const {
    return m_item && m_item->toDestination ? m_item->toDestination->address().value_or(QString()) : QString();
}

QString JourneyDetailsController::arrivalText() const {
    return m_item ? LocalizedString::Journey::arrive_by() + u' ' + m_item->arrivingTime : QString();
}

QVariantList JourneyDetailsController::tripChain() const {
    return m_item ? tripChainPills(m_item->journeyTripChain, m_item->journeyTripChain.size())
                  : QVariantList();
}

QVariantList JourneyDetailsController::badges() const {
    return m_item ? badgeList(m_item->routeConditions) : QVariantList();
}

// Builds either end of the directions list; `first` alone settles the kind, the title and both
// position flags, so the two ends cannot disagree.
QVariantMap directionPlaceRow(bool first, const std::shared_ptr<const LocationSearchResult>& place) {
    QVariantMap row;
    row.insert(QStringLiteral("kind"), first ? QStringLiteral("origin") : QStringLiteral("destination"));
    row.insert(QStringLiteral("isFirst"), first);
    row.insert(QStringLiteral("isLast"), !first);
    row.insert(QStringLiteral("title"), first ? LocalizedString::JourneyPreview::start_on()
                                              : LocalizedString::JourneyPreview::arrive());
    row.insert(QStringLiteral("subtitle"), directionPlaceText(place));
    return row;
}

QVariantMap directionStepRow(const Direction& step) {
    QVariantMap row;
    row.insert(QStringLiteral("kind"), QStringLiteral("manoeuvre"));
    row.insert(QStringLiteral("isFirst"), false);
    row.insert(QStringLiteral("isLast"), false);
    row.insert(QStringLiteral("action"), toRaw(step.action));
    row.insert(QStringLiteral("transportType"), step.transportType);
    row.insert(QStringLiteral("title"), step.instruction);
    // The space in the format separates the number from the unit: 120 gives "120.0 " and then the
    // unit word.
    row.insert(QStringLiteral("subtitle"),
               printfText("%.1f ", step.distanceForward) + LocalizedString::JourneyPreview::meters());
    return row;
}

QVariantList JourneyDetailsController::directionRows() const {
    QVariantList rows;
    // No directions, or none at all in the list: no rows.
    if (!m_item || !m_item->directions || m_item->directions->empty())
        return rows;
    const auto& directions = *m_item->directions;
    rows.append(directionPlaceRow(true, m_item->fromDestination));
    // The first and last directions are not shown as steps, as the place rows stand in for them.
    // Five directions give the origin, steps 1 to 3 and the destination.
    for (std::size_t i = 1; i + 1 < directions.size(); ++i)
        rows.append(directionStepRow(directions[i]));
    // A list of one direction yields the origin row alone.
    if (directions.size() >= 2)
        rows.append(directionPlaceRow(false, m_item->toDestination));
    return rows;
}

// Row order is a contract with disruptionsTapped: the start row comes first, then one row per leg
// in chain order, then the end row. A row added before or between the legs would shift the index
// and open another leg's alerts.
QVariantList JourneyDetailsController::timelineRows() const {
    QVariantList rows;
    if (!m_item)
        return rows;
    QVariantMap start;
    start.insert(QStringLiteral("kind"), QStringLiteral("start"));
    start.insert(QStringLiteral("title"),
                 formatString(LocalizedString::lookup(QStringLiteral("journey_leave_at_from")),
                              {m_item->departingTime}));
    start.insert(QStringLiteral("subtitle"), timelinePlaceText(m_item->fromDestination));
    rows.append(start);
    for (const JourneyTripChainLegItem& leg : m_item->journeyTripChain) {
        QVariantMap row;
        row.insert(QStringLiteral("kind"), QStringLiteral("leg"));
        row.insert(QStringLiteral("legType"), toRaw(leg.type));
        row.insert(QStringLiteral("title"), leg.title.value_or(QString()));
        // The title falls back to an empty string, so this flag is what tells a missing title from
        // an empty one; hasSubtitle does the same below.
        row.insert(QStringLiteral("hasTitle"), leg.title.has_value());
        row.insert(QStringLiteral("accessibleTitle"),
                   leg.accessibilityTitle.value_or(leg.title.value_or(QString())));
        row.insert(QStringLiteral("subtitle"), leg.subtitle.value_or(QString()));
        row.insert(QStringLiteral("hasSubtitle"), leg.subtitle.has_value());
        row.insert(QStringLiteral("hasRoute"), leg.route.has_value());
        // The three route keys exist only on legs with a route, so a reader has to check hasRoute
        // first.
        if (leg.route) {
            row.insert(QStringLiteral("routeName"), leg.route->name);
            row.insert(QStringLiteral("routeColor"), colorFromHex(leg.route->hexColor));
            row.insert(QStringLiteral("nightService"), leg.route->nightService);
        }
        const bool stops = hasStopList(leg.type);
        row.insert(QStringLiteral("showsTime"), stops);
        row.insert(QStringLiteral("scheduledText"), LocalizedString::Departure::scheduled_at());
        row.insert(QStringLiteral("timeText"), legDepartureTime(leg));
        QStringList stepNames;
        if (stops) {
            for (const JourneyLegSteps& step : leg.leg.steps)
                stepNames.append(step.name);
        }
        row.insert(QStringLiteral("showsStops"), stops);
        row.insert(QStringLiteral("steps"), stepNames);
        // Counts the stops ridden, one fewer than the names listed: five names give 4. An empty
        // list would give -1 and is held at 0.
        row.insert(QStringLiteral("expandTitle"),
                   LocalizedString::countedText(QStringLiteral("ride_stops"),
                                                qint64(std::max<qsizetype>(0, stepNames.size() - 1))));
        // The stop list's line: the route's colour, else the colour of the leg's mode.
        const kit::ThemedColor line =
            leg.route ? kit::ThemedColor{colorFromHex(leg.route->hexColor), colorFromHex(leg.route->hexColor)}
                      : kit::OrvelColors::routeColor(leg.type);
        row.insert(QStringLiteral("lineColorLight"), line.light);
        row.insert(QStringLiteral("lineColorDark"), line.dark);
        row.insert(QStringLiteral("disruptionCount"), int(leg.disruptions.size()));
        row.insert(QStringLiteral("disruptionText"), disruptionButtonText(leg.disruptions.size()));
        rows.append(row);
    }
    QVariantMap end;
    end.insert(QStringLiteral("kind"), QStringLiteral("end"));
    end.insert(QStringLiteral("title"), LocalizedString::Journey::arrive());
    end.insert(QStringLiteral("subtitle"), timelinePlaceText(m_item->toDestination));
    rows.append(end);
    return rows;
}

// Reports nothing without an item, so the item has to be set before the screen is announced.
void JourneyDetailsController::screenShown() {
    if (!m_item)
        return;
    AnalyticsManager::sharedInstance().trackScreen(
        m_item->isCycleJourney ? AnalyticsConstants::ScreenName::bike_route_details
                               : AnalyticsConstants::ScreenName::journey_details_home);
}

void JourneyDetailsController::startGuidance() {
    // Sends the shared pointer itself, so the receiver works on the same trip object as this
    // controller.
    if (m_item)
        Q_EMIT startGuidanceRequested(QVariant::fromValue(m_item));
}

// Takes an index into timelineRows. With three legs, rows 1 to 3 are accepted and the end row, 4,
// is ignored, as is a leg without disruptions.
void JourneyDetailsController::disruptionsTapped(int row) {
    // Row 0 is the start row; legs follow.
    if (!m_item || row < 1 || row > int(m_item->journeyTripChain.size()))
        return;
    const JourneyTripChainLegItem& leg = m_item->journeyTripChain[std::size_t(row - 1)];
    if (leg.disruptions.empty())
        return;
    QString subtitle;
    // The route name gets a line of its own above the scheduled time; a leg without a route shows
    // the time alone.
    if (leg.route)
        subtitle = leg.route->name + u'\n';
    subtitle += LocalizedString::Departure::scheduled_at() + u' ' + legDepartureTime(leg);
    DisruptionAlerts::present(LocalizedString::Disruptions::alerts(), subtitle, leg.disruptions);
    AnalyticsManager::sharedInstance().captureNamedEvent(AnalyticsConstants::NamedEvent::route_alerts_tapped,
                                                         disruptionButtonText(leg.disruptions.size()));
}

} // namespace orvel

#include "moc_JourneyDetailsController.cpp"
