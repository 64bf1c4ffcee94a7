/*
 * Supplies the map screen's controls: which filter chips appear, how each looks, and what the
 * legend and locate buttons do. Filters cross to the interface as plain integers, which the chip
 * methods cast back to FilterPOIType. Opening a legend publishes a modal, while closing one is
 * left to the LegendFlags member, which works on the same user defaults. Changes in the launch
 * configuration and the stored legend flag are passed on as signals.
 */
#include "MapChrome.h"

#include "MapStore.h"
#include "app/backend/LaunchConfigurationStore.h"
#include "app/common/AnalyticsManager.h"
#include "app/common/LocalizedString.h"
#include "app/common/ModalPresenter.h"
#include "app/common/OrvelConstants.h"
#include "app/kit/OrvelColors.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/MainLoopScheduler.h"

#include <QPointer>

#include <algorithm>

namespace orvel {

MapChrome::MapChrome(QObject* parent)
    : MapChrome(LaunchConfigurationStore::sharedInstance(), UserDefaults::sharedInstance(),
                rx::MainLoopScheduler::shared(), parent) {}

MapChrome::MapChrome(LaunchConfigurationStore& configuration, UserDefaults& defaults,
                     rx::Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , m_configuration(configuration)
    , m_defaults(defaults)
    , m_legendFlags(defaults, scheduler) {
    // parkingEnabled() keeps no copy and asks the configuration each time, so forwarding the
    // signal is enough to refresh it.
    connect(&m_configuration, &LaunchConfigurationStore::hasCompletedChanged, this,
            &MapChrome::parkingEnabledChanged);
    // The callback holds a QPointer, not `this`, so a value delivered after this object is
    // destroyed finds null and does nothing.
    QPointer<MapChrome> self(this);
    m_flagSubscription =
        OrvelUserDefaults::isShownParkingLegendPublisher(m_defaults).sink([self](qint64 value) {
            if (!self || self->m_parkingLegendFlag == value)
                return;
            // Stored before the signal, so a listener that reads the flag at once gets the new
            // value.
            self->m_parkingLegendFlag = static_cast<int>(value);
            Q_EMIT self->parkingLegendFlagChanged();
        });
}

MapChrome::~MapChrome() = default;

bool MapChrome::parkingEnabled() const {
    return m_configuration.isParkingEnabled();
}

// The flavour decides only the order of the first two; parking, when enabled, comes last. Petrol
// and none are not offered as chips.
QList<FilterPOIType> MapChrome::filters(const QString& flavour, bool parkingEnabled) {
    QList<FilterPOIType> list;
    if (flavour == QLatin1String("zelvi"))
        list = {FilterPOIType::cycling, FilterPOIType::public_transport};
    else
        list = {FilterPOIType::public_transport, FilterPOIType::cycling};
    if (parkingEnabled)
        list.append(FilterPOIType::parking);
    return list;
}

QVariantList MapChrome::filterList(const QString& flavour, bool parkingEnabled) const {
    QVariantList list;
    // Cast to int in the enum's declaration order, so public transport, cycling and parking become
    // 4, 1 and 2. Reordering the enum changes these numbers.
    for (FilterPOIType filter : filters(flavour, parkingEnabled))
        list.append(static_cast<int>(filter));
    return list;
}

// Up to two chips share the width left after 30 for spacing; with more, each takes a third but at
// least 140. At width 390, two chips get 180 each, while three get 140, since a third is only 130,
// and together exceed the width.
double MapChrome::filterChipWidth(double width, int totalFilters) {
    if (totalFilters <= 2)
        return (width - 30.0) * 0.5;
    return std::max(140.0, width / 3.0);
}

QString MapChrome::chipIcon(int filter) const {
    switch (static_cast<FilterPOIType>(filter)) {
    case FilterPOIType::public_transport:
        return QStringLiteral("map_filter_public_transport_icon");
    case FilterPOIType::cycling:
        return QStringLiteral("map_filter_bike_icon");
    case FilterPOIType::parking:
        return QStringLiteral("map_filter_parking_icon");
    default:
        return {};
    }
}

double MapChrome::chipIconWidth(int filter) const {
    // The parking icon is narrower than the others.
    return static_cast<FilterPOIType>(filter) == FilterPOIType::parking ? 22.0 : 24.0;
}

QString MapChrome::chipTitle(int filter) const {
    switch (static_cast<FilterPOIType>(filter)) {
    case FilterPOIType::public_transport:
        return LocalizedString::Map::FilterPOI::public_transport();
    case FilterPOIType::cycling:
        return LocalizedString::Map::FilterPOI::cycling();
    case FilterPOIType::parking:
        return LocalizedString::Map::FilterPOI::parking();
    case FilterPOIType::petrol:
        return LocalizedString::Map::FilterPOI::petrol();
    case FilterPOIType::none:
        return {};
    }
    // For integers that match no filter; the switch has no default, which lets the compiler warn
    // when a new filter lacks a title.
    return {};
}

// Falls back in steps: the named asset, then the app's text colour, then black, so an unknown name
// still gives a usable colour.
QColor MapChrome::namedColor(const QString& asset, bool dark) const {
    if (const auto color = kit::OrvelColors::named(asset))
        return color->resolved(dark);
    const auto text = kit::OrvelColors::member("appTextColor", false);
    return text ? text->resolved(dark) : QColor(Qt::black);
}

// Has to list the same filters as the switch in presentLegendSheet; a filter added only here would
// offer a legend that doesn't open.
bool MapChrome::hasLegend(int filter) const {
    const auto type = static_cast<FilterPOIType>(filter);
    return type == FilterPOIType::public_transport || type == FilterPOIType::cycling ||
           type == FilterPOIType::parking;
}

void MapChrome::presentLegendSheet(FilterPOIType filter) {
    QString sheet;
    switch (filter) {
    case FilterPOIType::public_transport:
        sheet = QStringLiteral("PublicTransportLegendView");
        break;
    case FilterPOIType::cycling:
        sheet = QStringLiteral("BikingLegendView");
        break;
    case FilterPOIType::parking:
        sheet = QStringLiteral("ParkingLegendView");
        break;
    default:
        // Leaves before a modal is built, so a filter without a legend publishes nothing.
        return;
    }
    Modal modal;
    // The sheet name becomes the file name in the resource path, so renaming a legend's QML file
    // means changing the string above too.
    modal.view = QUrl(QStringLiteral("qrc:/qt/qml/Orvel/AppMap/qml/%1.qml").arg(sheet));
    modal.presentationStyle = ModalPresentationStyle::OverCurrentContext;
    modal.transitionStyle = ModalTransitionStyle::CrossDissolve;
    ModalPresenter::presentModalPublisher().send(modal);
}

void MapChrome::closeLegend(bool parking) {
    m_legendFlags.closeLegend(parking);
}

void MapChrome::locateMe(MapStore* store) const {
    // Without a store neither the move nor the analytics event happens, so the event counts only
    // taps passed to a store.
    if (!store)
        return;
    store->repositionWithUsersLocation();
    AnalyticsManager::sharedInstance().trackEvent(AnalyticsConstants::NamedEvent::user_locator_tapped,
                                                  std::nullopt);
}

} // namespace orvel

#include "moc_MapChrome.cpp"
