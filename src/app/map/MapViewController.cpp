#include "MapViewController.h"

#include "app/backend/OrvelApi.h"
#include "app/common/AnalyticsManager.h"
#include "app/common/DashboardGeometry.h"
#include "app/common/DebugLog.h"
#include "app/common/OrvelConstants.h"
#include "app/common/OrvelLocationManager.h"
#include "app/map/MapLayerBuilders.h"
#include "app/map/MapSdkLocationManagerProxy.h"
#include "app/map/MapSourceFeatures.h"
#include "app/map/MapStyleImages.h"
#include "app/model/Geometry.h"
#include "app/model/LocationSearchResult.h"
#include "platform/foundation/GeoCoordinate.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/NumberText.h"

#include "platform/reactive/WeakOwner.h"

#include <QSet>
#include <QStringBuilder>

#include <algorithm>
#include <cmath>

namespace orvel {

namespace {

using namespace std::chrono_literals;

const QString kPinOnMapManagerId = QStringLiteral("pinOnMap");
const QString kStopManagerId = QStringLiteral("POIShapeSourceIdentifier");
const QString kSearchResultManagerId = QStringLiteral("searchDestinationResult");
const QString kJourneyRouteManagerId = QStringLiteral("journeyRoute");
const QString kFavouriteItemManagerId = QStringLiteral("favouriteItem");
// The screen height the region keeps clear for the cards when none are measured yet.
constexpr double kReservedCardHeight = 200.0;
// Beyond this distance from the camera to a corner no enlargement is needed.
constexpr double kEnlargementReferenceMetres = 800.0;
constexpr double kMaxEnlargement = 1.6;
constexpr double kNorthToleranceDegrees = 1.0;
constexpr double kInlineIconMinZoom = 15.0;
// The logo sits just above the docked dashboard at its least visible height, less 4; with a trip
// shown it sits at 140. Those heights reach 4 px into the card below, and the mark is drawn to the
// edge of its box: the box rises 8 px more, so the mark clears the card's edge and shadow.
constexpr double kLogoHeightAboveDashboard = kMinDashboardVisibleHeight - 4.0;
constexpr double kLogoHeightWithTrip = 140.0;
constexpr double kLogoClearance = 8.0;
constexpr double kLogoMarginX = 8.0;
constexpr double kEdgeInset = 20.0;
// The padded area the camera centres in never shrinks below this height.
constexpr double kMinPaddedHeight = 40.0;
// A trip's end pins hang above their points and the cards' round back button covers the window's
// top left (its bottom edge 54 below the top): framing a trip keeps the points a pin's height and
// a gap below that edge, so both pins show whole and clear of the button.
constexpr double kTripTopPadding = 54.0 + MapViewController::highlightPinSize.height() + 12.0;
constexpr double kSelectedStopIconOffset = -0.5 * MapViewController::highlightPinSize.height();
constexpr auto kSearchResultCameraDelay = 300ms;

const std::array<double, 2> kNoIconOffset{0, 0};
const std::array<double, 2> kSelectedIconOffset{0, kSelectedStopIconOffset};

bool hasRoutes(const MapStore& store) {
    const auto& routes = store.polylineRoutes.get();
    return routes && !routes->empty();
}

double surfaceDistance(const map::LatLng& a, const map::LatLng& b) {
    return distanceMeters({a.latitude, a.longitude}, {b.latitude, b.longitude}).value_or(0.0);
}

std::optional<AnalyticsConstants::NamedEvent> stopTapEvent(PointOfInterestType type) {
    using E = AnalyticsConstants::NamedEvent;
    switch (type) {
    case PointOfInterestType::train_station:
        return E::train_poi_tapped;
    case PointOfInterestType::tram_stop:
        return E::tram_poi_tapped;
    case PointOfInterestType::bus_stop:
        return E::bus_poi_tapped;
    case PointOfInterestType::ferry_stop:
        return E::ferry_poi_tapped;
    case PointOfInterestType::night_bus_stop:
        return E::night_bus_poi_tapped;
    case PointOfInterestType::tarni_station:
        return E::tarni_station_poi_tapped;
    }
    return std::nullopt;
}

// Same set of annotations by identifier, in any order.
template <class T>
bool sameAnnotationSet(const std::vector<std::shared_ptr<T>>& previous,
                       const std::vector<std::shared_ptr<T>>& next) {
    if (previous.size() != next.size())
        return false;
    QSet<QString> ids;
    for (const auto& a : next)
        if (a)
            ids.insert(a->pointAnnotation.id);
    return std::all_of(previous.begin(), previous.end(),
                       [&](const auto& a) { return a && ids.contains(a->pointAnnotation.id); });
}

// What a parking list puts on the map for one place: two lists that draw the same thing are
// repeats; a change of pin state, price, availability, position or line kind is not.
QString drawnState(const POIParkingAnnotation& p) {
    const OffStreetPin pin = offStreetPin(p);
    return p.pointID % QLatin1Char('|') % toRaw(p.type) % QLatin1Char('|') % pin.pinName % QLatin1Char('|') %
           pin.priceText % QLatin1Char('|') % toRaw(p.parkingAvailabilityType) % QLatin1Char('|') %
           (p.isMultiline ? QLatin1Char('m') : QLatin1Char('s')) % QLatin1Char('|') % p.reuseIdentifier() %
           QLatin1Char('|') % shortestDecimalText(static_cast<double>(p.cost));
}

bool sameDrawnParking(const MapStore::ParkingList& previous, const MapStore::ParkingList& next) {
    if (previous.size() != next.size())
        return false;
    // Places are matched by id first: a list of other places (every new region) is told apart
    // without building the drawn state of any place, and mostly by its first place alone, before
    // any table of ids is made.
    if (!previous.empty()) {
        const auto& first = previous.front();
        if (!first || std::none_of(next.begin(), next.end(), [&](const auto& p) {
                return p && p->pointAnnotation.id == first->pointAnnotation.id;
            }))
            return false;
    }
    QHash<QString, const POIParkingAnnotation*> byId;
    byId.reserve(static_cast<qsizetype>(next.size()));
    for (const auto& p : next)
        if (p)
            byId.insert(p->pointAnnotation.id, p.get());
    return std::all_of(previous.begin(), previous.end(), [&](const auto& p) {
        if (!p)
            return false;
        const auto it = byId.constFind(p->pointAnnotation.id);
        return it != byId.cend() && (*it == p.get() || drawnState(**it) == drawnState(*p));
    });
}

// A parking list split into its off-street places and its street segments, in list order. Each
// part is sized once: a list of thousands would otherwise grow each vector a dozen times.
std::pair<MapStore::ParkingList, MapStore::ParkingList> splitByKind(const MapStore::ParkingList& parking) {
    const auto offStreetCount = static_cast<std::size_t>(std::count_if(
        parking.begin(), parking.end(), [](const auto& p) { return p->type == POIParkingType::off_street; }));
    std::pair<MapStore::ParkingList, MapStore::ParkingList> split;
    split.first.reserve(offStreetCount);
    split.second.reserve(parking.size() - offStreetCount);
    for (const auto& p : parking)
        (p->type == POIParkingType::off_street ? split.first : split.second).push_back(p);
    return split;
}

} // namespace

MapViewController::MapViewController(rx::Scheduler& scheduler, OrvelLocationManager& locationManager,
                                     AnalyticsUseCase* analytics, NotificationCenter* notificationCenter,
                                     QObject* parent)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_locationManager(locationManager)
    , m_analytics(analytics)
    , m_notificationCenter(notificationCenter) {}

MapViewController::~MapViewController() {
    m_deferred.clear();
    m_mapEventHandlers.clear();
    m_cancellables.clear();
    // The managers belong to the map view, which goes with us (the loading-error panel replaces
    // the map): the store must not keep them.
    if (m_store && m_mapView) {
        for (map::PointAnnotationManager** kept :
             {&m_store->poiParkingAnnotationManager, &m_store->pointAnnotationManager,
              &m_store->pinOnMapAnnotationManager, &m_store->searchDestinationResultAnnotationManager,
              &m_store->journeyRouteAnnotationManager, &m_store->favouriteItemAnnotationManager})
            for (const QString& id : {kPinOnMapManagerId, kStopManagerId, kSearchResultManagerId,
                                      kJourneyRouteManagerId, kFavouriteItemManagerId})
                if (*kept && *kept == m_mapView->annotationManager(id))
                    *kept = nullptr;
    }
    if (m_mapView) {
        m_mapView->setGestureDelegate(nullptr);
        m_mapView->setLongPressHandler({});
        for (const QString& id : {kPinOnMapManagerId, kStopManagerId, kSearchResultManagerId,
                                  kJourneyRouteManagerId, kFavouriteItemManagerId})
            if (auto* manager = m_mapView->annotationManager(id); manager && manager->delegate() == this)
                manager->setDelegate(nullptr);
    }
}

// ------------------------------------------------------------------------------------------ Set-up

void MapViewController::viewDidLoad(map::MapView& mapView) {
    m_mapView = &mapView;
    createMapView();
    if (m_store) {
        if (const QUrl style = m_store->styleURLFor(m_dark ? InterfaceStyle::dark : InterfaceStyle::light);
            !style.isEmpty())
            m_mapView->loadStyleUri(style);
    }
    if (const auto latest = m_mapView->location().latestLocation())
        easeTo(latest->coordinate);
    setupSubscribers();
}

void MapViewController::createMapView() {
    map::MapView& view = *m_mapView;
    // Initial camera by flavour; an unknown flavour keeps the map's own camera.
    std::optional<map::LatLng> centre;
    if (m_flavour == QLatin1String("pell") || m_flavour == QLatin1String("orvel"))
        centre = map::LatLng{-37.8124517, 144.9595111};
    else if (m_flavour == QLatin1String("zelvi"))
        centre = map::LatLng{-33.8688, 151.2093};
    if (centre)
        view.setCamera({.center = centre, .padding = currentEdgeInset(), .zoom = defaultZoomLevel()});

    m_locationProvider = std::make_shared<MapSdkLocationManagerProxy>(m_locationManager);
    view.location().overrideLocationProvider(m_locationProvider);
    map::LocationOptions options = view.location().options();
    options.puckType = map::PuckType::Puck2D;
    options.showsAccuracyRing = false;
    view.location().setOptions(options);
    options.activityType = map::ActivityType::AutomotiveNavigation;
    view.location().setOptions(options);
    m_cameraLocationConsumer = std::make_shared<CameraLocationConsumer>(&view);

    view.setGestureDelegate(this);
    view.setLongPressHandler(
        [guard = QPointer<MapViewController>(this)](map::LongPressState state, QPointF point) {
            if (guard)
                guard->handleMapLongPressed(state, point);
        });

    map::Ornaments ornaments = view.ornaments();
    ornaments.compass.visible = false;
    ornaments.scaleBar.position = map::OrnamentPosition::BottomLeading;
    // The map's mark names the flavour's own map ("zelvi map").
    if (!m_flavour.isEmpty())
        ornaments.logoText = m_flavour + QStringLiteral(" map");
    view.setOrnaments(ornaments);

    auto& pins = view.makePointAnnotationManager(kPinOnMapManagerId);
    auto& stops = view.makePointAnnotationManager(kStopManagerId);
    auto& searchResult = view.makePointAnnotationManager(kSearchResultManagerId);
    auto& journey = view.makePointAnnotationManager(kJourneyRouteManagerId);
    auto& favourites = view.makePointAnnotationManager(kFavouriteItemManagerId);
    pins.setDelegate(this);
    stops.setDelegate(this);
    favourites.setDelegate(this);
    if (m_store) {
        m_store->pinOnMapAnnotationManager = &pins;
        m_store->pointAnnotationManager = &stops;
        m_store->searchDestinationResultAnnotationManager = &searchResult;
        m_store->journeyRouteAnnotationManager = &journey;
        m_store->favouriteItemAnnotationManager = &favourites;
    }
    adjustMapLogoPos();
}

void MapViewController::setupSubscribers() {
    NotificationCenter& center =
        m_notificationCenter ? *m_notificationCenter : NotificationCenter::defaultCenter();
    center.publisher(QString(NotificationName::willEnterForegroundNotification))
        .receiveOn(m_scheduler)
        .sink(rx::weakly(this, [](MapViewController& self,
                                  const Notification&) { self.applicationWillEnterForeground(); }))
        .store(m_cancellables);
    setupPOIAnnotationsSubscribers();
    setupSelectedParkingAnnotationSubscribers();
    setupPOIParkingAnnotationsSubscribers();
    setupSelectedAnnotationSubscribers();
    setupJourneyRoutesSubscribers();
    setupFilterPOISubscribers();
    setupPinOnMapAnnotationsSubscribers();
    setupFavouritePinOnMapAnnotationsSubscribers();
    setupRepositionSubscribers();
    setupNearestParkingSubscribers();
    if (m_store && m_store->mapType.get() == MapStoreType::cycling)
        refreshMapStyleFromStoreIfRequired();
    registerMapEvents();
}

void MapViewController::registerMapEvents() {
    map::MapView& view = *m_mapView;
    const QPointer<MapViewController> guard(this);
    m_mapEventHandlers.push_back(view.onNext(map::MapEvent::StyleDataLoaded, [guard] {
        if (!guard)
            return;
        print(QStringLiteral("Map style data loaded Finished"));
        if (const auto latest = guard->m_mapView->location().latestLocation())
            guard->easeTo(latest->coordinate);
    }));
    m_mapEventHandlers.push_back(view.onEvery(map::MapEvent::MapLoaded, [guard] {
        if (guard)
            guard->onMapLoaded();
    }));
    m_mapEventHandlers.push_back(view.onEvery(map::MapEvent::CameraChanged, [guard] {
        if (guard)
            guard->onCameraChanged();
    }));
    m_mapEventHandlers.push_back(view.onEvery(map::MapEvent::MapIdle, [guard] {
        if (guard)
            guard->updateNorthFlag();
    }));
    // A style or source that cannot be loaded leaves nothing to draw: the screen shows its
    // loading-error panel, whose retry makes the map again.
    m_mapEventHandlers.push_back(view.onEvery(map::MapEvent::MapLoadingError, [guard] {
        if (guard && guard->m_events.mapLoadingError)
            guard->m_events.mapLoadingError->send(
                AnyError(net::UrlError(net::UrlError::Kind::unknown, guard->m_mapView->lastError())));
    }));
}

void MapViewController::onMapLoaded() {
    print(QStringLiteral("Map loaded Finished"));
    sendLoadingCleared();
    updateForMapRegionChanges();
    registerStyleImages();
    std::vector<PolylineRoute> routes;
    if (m_store && m_store->polylineRoutes.get())
        routes = *m_store->polylineRoutes.get();
    addPolylineRoutes(routes);
    if (m_store && m_store->filterActive.get() == FilterPOIType::parking)
        reloadPOIParking();
    isRegionChanging = false;
}

void MapViewController::registerStyleImages() {
    if (!m_mapView)
        return;
    registerPointImages(m_mapView->style(), m_dark);
    registerFavouriteStopImages(m_mapView->style(), m_dark);
}

void MapViewController::sendLoadingCleared() {
    if (m_events.mapLoadingError)
        m_events.mapLoadingError->send(std::nullopt);
}

// ------------------------------------------------------------------------------------ Host updates

void MapViewController::setDarkAppearance(bool dark) {
    if (dark == m_dark)
        return;
    m_dark = dark;
    if (!m_mapView)
        return; // the first style load picks the appearance up
    userInterfaceStyleIdentifier = dark ? QStringLiteral("_dark") : QStringLiteral("_light");
    refreshMapStyleFromStoreIfRequired();
}

void MapViewController::refreshMapStyleFromStoreIfRequired() {
    if (!m_store || !m_mapView)
        return;
    const QUrl style = m_store->styleURLFor(m_dark ? InterfaceStyle::dark : InterfaceStyle::light);
    if (style.isEmpty() || m_mapView->styleUri().toString() == style.toString())
        return;
    m_mapView->loadStyleUri(style);
    sendLoadingCleared();
}

double MapViewController::defaultZoomLevel() const {
    return m_store ? m_store->defaultZoomLevel() : 14.0;
}

map::EdgeInsets MapViewController::currentEdgeInset() const {
    const double height = m_mapView ? m_mapView->height() : 0.0;
    const double topInset = 0.0; // a window has no safe-area inset
    map::EdgeInsets insets;
    insets.top = topInset + kEdgeInset;
    insets.left = kEdgeInset + m_cardColumnWidth;
    insets.right = kEdgeInset;
    // Without a measured card height the whole view counts as covered; the padded area still keeps
    // a strip at the top for the camera's centre.
    const double bottom = height - m_availableTopSpace.value_or(0.0) - topInset + kEdgeInset;
    insets.bottom = std::clamp(bottom, 0.0, std::max(0.0, height - insets.top - kMinPaddedHeight));
    return insets;
}

map::EdgeInsets MapViewController::pinEdgeInset() const {
    map::EdgeInsets insets = currentEdgeInset();
    const double height = m_mapView ? m_mapView->height() : 0.0;
    insets.top += highlightPinSize.height();
    insets.left += highlightPinSize.width() / 2;
    insets.right += highlightPinSize.width() / 2;
    insets.bottom = std::clamp(insets.bottom, 0.0, std::max(0.0, height - insets.top - kMinPaddedHeight));
    return insets;
}

map::EdgeInsets MapViewController::tripEdgeInset() const {
    map::EdgeInsets insets = pinEdgeInset();
    const double height = m_mapView ? m_mapView->height() : 0.0;
    insets.top = std::max(insets.top, kTripTopPadding);
    insets.bottom = std::clamp(insets.bottom, 0.0, std::max(0.0, height - insets.top - kMinPaddedHeight));
    return insets;
}

void MapViewController::adjustMapLogoPos() {
    if (!m_mapView)
        return;
    const double bottomInset = 0.0; // a window has no safe-area inset
    const double height = m_store && hasRoutes(*m_store) ? kLogoHeightWithTrip : kLogoHeightAboveDashboard;
    map::Ornaments ornaments = m_mapView->ornaments();
    ornaments.logo.position = map::OrnamentPosition::BottomLeading;
    ornaments.logo.margins = QPointF(kLogoMarginX, height - bottomInset + kLogoClearance);
    m_mapView->setOrnaments(ornaments);
}

void MapViewController::setAvailableTopSpace(std::optional<double> availableTopSpace) {
    const auto old = m_availableTopSpace;
    m_availableTopSpace = availableTopSpace;
    if (availableTopSpace)
        reframeForAvailableTopSpace(old);
}

void MapViewController::reframeForAvailableTopSpace(std::optional<double> oldValue) {
    if (!m_store || !m_mapView)
        return;
    // A trip card that opens or changes its height leaves another part of the map open.
    if (!m_tripEnds.empty()) {
        if (!oldValue || *oldValue != *m_availableTopSpace)
            frameTrip(true);
        return;
    }
    if (const auto& stop = m_store->selectedAnnotation.get()) {
        easeTo(toLatLng(stop->pointAnnotation.point));
        return;
    }
    if (const auto& parking = m_store->selectedParkingAnnotation.get()) {
        if (parking->multiPolygonPoints) {
            std::vector<map::LatLng> points;
            for (const auto& ring : *parking->multiPolygonPoints)
                for (const Coordinate& c : ring)
                    points.push_back(toLatLng(c));
            const map::CameraOptions camera = m_mapView->cameraFor(points, currentEdgeInset());
            m_mapView->cancelAnimations();
            m_mapView->ease(camera, kCameraEaseDuration, map::AnimationCurve::EaseInOut);
        } else {
            easeTo(toLatLng(parking->pointAnnotation.point));
        }
        return;
    }
    if (const auto& result = m_store->selectedSearchResult.get()) {
        if (!oldValue || *oldValue != *m_availableTopSpace) {
            const Geometry g = result->geometry();
            easeTo({g.latitude, g.longitude});
        }
    }
}

void MapViewController::applicationWillEnterForeground() {
    if (!m_store)
        return;
    if (m_store->selectedAnnotation.get() || m_store->selectedParkingAnnotation.get() ||
        m_store->selectedSearchResult.get())
        return;
    m_store->repositionWithUsersLocation();
}

// ------------------------------------------------------------------------------- Camera and region

void MapViewController::easeTo(map::LatLng center, std::optional<double> zoom, std::optional<double> bearing,
                               map::AnimationCurve curve) {
    if (!m_mapView)
        return;
    map::CameraOptions camera;
    camera.center = center;
    camera.padding = currentEdgeInset();
    camera.zoom = zoom;
    camera.bearing = bearing;
    m_mapView->cancelAnimations();
    m_mapView->ease(camera, kCameraEaseDuration, curve);
}

void MapViewController::onCameraChanged() {
    updateForMapRegionChanges();
    if (m_events.mapRegionChanging)
        m_events.mapRegionChanging->send();
    if (!m_store || !m_mapView)
        return;
    updateNorthFlag();
    if (m_store && m_store->filterActive.get() == FilterPOIType::parking) {
        const bool visible = m_mapView->zoom() > kInlineIconMinZoom;
        map::Style& style = m_mapView->style();
        const auto current = style.layerVisibility(kInlineIconLayerId);
        if (!current) {
            print(QStringLiteral("Layer Parking update when change camera failed: ") + current.error());
        } else if (current.value() != visible) {
            if (auto set = style.setLayerVisibility(kInlineIconLayerId, visible); !set)
                print(QStringLiteral("Layer Parking update when change camera failed: ") + set.error());
        }
    }
}

void MapViewController::updateNorthFlag() {
    if (m_store && m_mapView)
        m_store->isMapOnNorth = m_mapView->bearing() <= kNorthToleranceDegrees;
}

void MapViewController::updateForMapRegionChanges() {
    if (!m_mapView)
        return;
    const map::MapView& view = *m_mapView;
    const double w = view.width();
    const double h = view.height();
    const double left = std::min(m_cardColumnWidth, w);
    const double visibleHeight = std::max(h - kReservedCardHeight, m_availableTopSpace.value_or(0.0));
    // The part of the window the traveller sees: above the cards and beside the card column.
    const QRectF visible(left, 0, w - left, visibleHeight);

    const double cornerDistance =
        surfaceDistance(view.cameraState().center, view.pointToCoordinate(visible.topLeft()));
    const double scale = cornerDistance > 0
                             ? std::clamp(kEnlargementReferenceMetres / cornerDistance, 1.0, kMaxEnlargement)
                             : kMaxEnlargement;
    const QRectF enlarged(visible.center().x() - scale * visible.width() / 2,
                          visible.center().y() - scale * visible.height() / 2, scale * visible.width(),
                          scale * visible.height());
    MapRegion region(toCoordinate(view.pointToCoordinate(visible.center())),
                     visuableCoordinateBounds(view, visible), visuableCoordinateBounds(view, enlarged),
                     view.zoom(), visibleCoordinatePolygon(view, visible),
                     visibleCoordinatePolygon(view, enlarged));
    if (m_store)
        m_store->mapRegion = std::move(region);
}

// ----------------------------------------------------------------------------------- Subscriptions

void MapViewController::setupPOIAnnotationsSubscribers() {
    if (!m_store)
        return;
    // The trip flag is part of what counts as a repeat, so the stops come back as soon as a trip
    // closes, even when the same stops are listed again (or no new list arrives at all).
    using Key = std::pair<MapStore::PointOfInterestList, bool>;
    m_store->pointAnnotations.publisher()
        .combineLatest(m_store->filterActive.publisher(), m_store->polylineRoutes.publisher())
        .map([](const std::tuple<std::optional<MapStore::PointOfInterestList>, FilterPOIType,
                                 std::optional<std::vector<PolylineRoute>>>& value) {
            const auto& [stops, filter, routes] = value;
            print(QStringLiteral("filterType ") + toRaw(filter));
            MapStore::PointOfInterestList shown;
            if (filter == FilterPOIType::public_transport && stops)
                shown = *stops;
            return Key{std::move(shown), routes && !routes->empty()};
        })
        .removeDuplicates([](const Key& previous, const Key& next) {
            return previous.second == next.second && sameAnnotationSet(previous.first, next.first);
        })
        .receiveOn(m_scheduler)
        .receiveOn(m_scheduler)
        .sink(rx::weakly(
            this, [](MapViewController& self, const Key& value) { self.stopListChanged(value.first); }))
        .store(m_cancellables);
}

void MapViewController::setupSelectedParkingAnnotationSubscribers() {
    if (!m_store)
        return;
    using Value = std::shared_ptr<POIParkingAnnotation>;
    m_store->selectedParkingAnnotation.publisher()
        .withPrevious()
        .receiveOn(m_scheduler)
        .sink(rx::weakly(this,
                         [](MapViewController& self, const std::pair<std::optional<Value>, Value>& pair) {
                             self.selectedParkingChanged(pair.first.value_or(nullptr), pair.second);
                         }))
        .store(m_cancellables);
}

void MapViewController::setupPOIParkingAnnotationsSubscribers() {
    if (!m_store)
        return;
    m_store->pOIParkingAnnotations.publisher()
        .combineLatest(m_store->filterActive.publisher())
        // One shared copy of the list travels on: the repeat check keeps the last one and the
        // delivery carries it without copying thousands of places again.
        .map([](const std::tuple<std::optional<MapStore::ParkingList>, FilterPOIType>& value) {
            const auto& [parking, filter] = value;
            if (filter == FilterPOIType::parking && parking)
                return std::make_shared<const MapStore::ParkingList>(*parking);
            return std::make_shared<const MapStore::ParkingList>();
        })
        .removeDuplicates([](const std::shared_ptr<const MapStore::ParkingList>& previous,
                             const std::shared_ptr<const MapStore::ParkingList>& next) {
            return sameDrawnParking(*previous, *next);
        })
        .receiveOn(m_scheduler)
        .sink(rx::weakly(
            this,
            [](MapViewController& self, const std::shared_ptr<const MapStore::ParkingList>& parking) {
                self.parkingListChanged(parking);
            }))
        .store(m_cancellables);
}

void MapViewController::setupSelectedAnnotationSubscribers() {
    if (!m_store)
        return;
    using Value = std::shared_ptr<PointOfInterestAnnotation>;
    m_store->selectedAnnotation.publisher()
        .withPrevious()
        .receiveOn(m_scheduler)
        .sink(rx::weakly(this,
                         [](MapViewController& self, const std::pair<std::optional<Value>, Value>& pair) {
                             self.selectedStopChanged(pair.first.value_or(nullptr), pair.second);
                         }))
        .store(m_cancellables);
}

void MapViewController::setupJourneyRoutesSubscribers() {
    if (!m_store)
        return;
    using ResultPin = std::shared_ptr<SearchDestinationResultAnnotation>;
    m_store->selectedSearchResult.publisher()
        .receiveOn(m_scheduler)
        .map([](const std::shared_ptr<const LocationSearchResult>& result) {
            return SearchDestinationResultAnnotation::create(result.get());
        })
        .withPrevious()
        .sink(rx::weakly(
            this,
            [](MapViewController& self, const std::pair<std::optional<ResultPin>, ResultPin>& pair) {
                self.searchResultPinChanged(pair.second);
            }))
        .store(m_cancellables);

    using Ends = std::optional<
        std::pair<std::shared_ptr<JourneyRouteAnnotation>, std::shared_ptr<JourneyRouteAnnotation>>>;
    const QPointer<MapViewController> guard(this);
    m_store->fromToCoordinates.publisher()
        .map([guard](const std::optional<FromToCoordinates>& ends) -> Ends {
            if (!guard || !ends || !ends->from || !ends->to)
                return std::nullopt;
            const auto places = guard->m_favourites.favouritePlaces ? guard->m_favourites.favouritePlaces()
                                                                    : std::vector<FavouriteItem>{};
            const auto stops = guard->m_favourites.favouriteStops ? guard->m_favourites.favouriteStops()
                                                                  : std::vector<PointOfInterest>{};
            auto from =
                JourneyRouteAnnotation::create(ends->from.get(), JourneyRouteAnnotation::PointType::from,
                                               guard->userInterfaceStyleIdentifier, places, stops);
            auto to = JourneyRouteAnnotation::create(ends->to.get(), JourneyRouteAnnotation::PointType::to,
                                                     guard->userInterfaceStyleIdentifier, places, stops);
            if (!from || !to)
                return std::nullopt;
            return std::make_pair(std::move(from), std::move(to));
        })
        .withPrevious()
        .receiveOn(m_scheduler)
        .sink(rx::weakly(this,
                         [](MapViewController& self, const std::pair<std::optional<Ends>, Ends>& pair) {
                             self.journeyEndsChanged(pair.second);
                         }))
        .store(m_cancellables);

    using Routes = std::optional<std::vector<PolylineRoute>>;
    m_store->polylineRoutes.publisher()
        .receiveOn(m_scheduler)
        .withPrevious()
        .sink(rx::weakly(this,
                         [](MapViewController& self, const std::pair<std::optional<Routes>, Routes>& pair) {
                             const Routes previous = pair.first.value_or(std::nullopt);
                             self.routesChanged(previous.value_or(std::vector<PolylineRoute>{}),
                                                pair.second.value_or(std::vector<PolylineRoute>{}));
                         }))
        .store(m_cancellables);
}

void MapViewController::setupFilterPOISubscribers() {
    if (!m_store)
        return;
    m_store->filterActive.publisher()
        .receiveOn(m_scheduler)
        .sink(rx::weakly(this, [](MapViewController& self, FilterPOIType) { self.filterChanged(); }))
        .store(m_cancellables);
}

void MapViewController::setupPinOnMapAnnotationsSubscribers() {
    if (!m_store)
        return;
    using Pins = std::vector<std::shared_ptr<PinOnMapAnnotation>>;
    m_store->pinOnMapAnnotations.publisher()
        .removeDuplicates(
            [](const Pins& previous, const Pins& next) { return sameAnnotationSet(previous, next); })
        .receiveOn(m_scheduler)
        .sink(rx::weakly(this, [](MapViewController& self, const Pins& pins) { self.pinsChanged(pins); }))
        .store(m_cancellables);
}

void MapViewController::setupFavouritePinOnMapAnnotationsSubscribers() {
    if (!m_store)
        return;
    m_store->favouriteItemsAnnotations.publisher()
        .sink(rx::weakly(this,
                         [](MapViewController& self,
                            const std::vector<std::shared_ptr<FavouriteItemAnnotation>>& favourites) {
                             self.favouritePlacesChanged(favourites);
                         }))
        .store(m_cancellables);
}

void MapViewController::setupRepositionSubscribers() {
    if (!m_store)
        return;
    m_store->repositionMapForUsersLocationPublisher.receiveOn(m_scheduler)
        .sink(rx::weakly(this, [](MapViewController& self,
                                  const RepositionRequest& request) { self.repositionRequested(request); }))
        .store(m_cancellables);
    m_store->overlayControlsViewSize.publisher()
        .receiveOn(m_scheduler)
        .sink(rx::weakly(this,
                         [](MapViewController& self, const QSizeF& size) {
                             print(QStringLiteral("Update Controls"));
                             if (!self.m_mapView)
                                 return;
                             map::Ornaments ornaments = self.m_mapView->ornaments();
                             ornaments.compass.margins = QPointF(kLogoMarginX, size.height());
                             self.m_mapView->setOrnaments(ornaments);
                         }))
        .store(m_cancellables);
}

void MapViewController::setupNearestParkingSubscribers() {
    if (!m_store)
        return;
    m_store->makeNearestParkingVisible.publisher()
        .sink(rx::weakly(this,
                         [](MapViewController& self, bool requested) {
                             if (requested)
                                 self.makeNearestParkingVisible();
                         }))
        .store(m_cancellables);
}

// ---------------------------------------------------------------------------------- Stops and sinks

QSet<QString> MapViewController::favouriteStopIds() const {
    QSet<QString> ids;
    if (m_favourites.favouriteStops)
        for (const PointOfInterest& stop : m_favourites.favouriteStops())
            ids.insert(stop.id);
    return ids;
}

void MapViewController::stopListChanged(const MapStore::PointOfInterestList& stops) {
    if (!m_store)
        return;
    map::PointAnnotationManager* manager = m_store->pointAnnotationManager;
    if (hasRoutes(*m_store)) {
        if (manager)
            manager->setAnnotations({});
        return;
    }
    const auto selection =
        m_store->filterActive.get() == FilterPOIType::cycling ? nullptr : m_store->selectedAnnotation.get();
    // The favourite flags follow the favourites as they are now, in both directions.
    const QSet<QString> favourites = favouriteStopIds();
    std::vector<map::PointAnnotation> annotations;
    annotations.reserve(stops.size() + 1);
    for (const auto& stop : stops) {
        stop->isFavourited = favourites.contains(stop->pointID);
        stop->pointAnnotation.iconImage =
            toRaw(stop->type) + (stop->isFavourited ? QStringLiteral("_favourited") : QString());
        annotations.push_back(toMapAnnotation(stop->pointAnnotation));
    }
    std::shared_ptr<PointOfInterestAnnotation> rebound;
    if (selection) {
        const bool listed =
            std::any_of(stops.begin(), stops.end(), [&](const auto& s) { return *s == *selection; });
        if (!listed) {
            selection->isFavourited = favourites.contains(selection->pointID);
            annotations.push_back(toMapAnnotation(selection->pointAnnotation));
        }
        const auto it = std::find_if(stops.begin(), stops.end(),
                                     [&](const auto& s) { return s->pointID == selection->pointID; });
        if (it != stops.end()) {
            auto& highlighted = annotations[static_cast<std::size_t>(it - stops.begin())];
            highlighted.iconImage =
                toRaw((*it)->type) +
                ((*it)->isFavourited ? QStringLiteral("_selected_favourited") : QStringLiteral("_selected"));
            highlighted.iconOffset = kSelectedIconOffset;
            if (*it != selection)
                rebound = *it;
        }
    }
    if (manager)
        manager->setAnnotations(std::move(annotations));
    // The selection follows its stop into the new list, so the card and the map agree.
    if (rebound) {
        rebound->isOnEditing = selection->isOnEditing;
        m_store->selectedAnnotation = rebound;
    }
}

void MapViewController::selectedStopChanged(const std::shared_ptr<PointOfInterestAnnotation>& oldValue,
                                            const std::shared_ptr<PointOfInterestAnnotation>& newValue) {
    map::PointAnnotationManager* manager = m_store ? m_store->pointAnnotationManager : nullptr;
    const QSet<QString> favourites = favouriteStopIds();
    auto moveToEnd = [manager](const QString& id, map::PointAnnotation annotation) {
        std::vector<map::PointAnnotation> list = manager->annotations();
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const map::PointAnnotation& a) { return a.id == id; }),
                   list.end());
        list.push_back(std::move(annotation));
        manager->setAnnotations(std::move(list));
    };
    if (oldValue) {
        const QString id = oldValue->pointAnnotation.id;
        const bool shown =
            manager && std::any_of(manager->annotations().begin(), manager->annotations().end(),
                                   [&](const map::PointAnnotation& a) { return a.id == id; });
        oldValue->isFavourited = favourites.contains(oldValue->pointID);
        oldValue->pointAnnotation.iconOffset = kNoIconOffset;
        oldValue->pointAnnotation.iconImage =
            toRaw(oldValue->type) + (oldValue->isFavourited ? QStringLiteral("_favourited") : QString());
        if (!(newValue && newValue->pointID == oldValue->pointID))
            oldValue->isOnEditing = false;
        if (shown)
            moveToEnd(id, toMapAnnotation(oldValue->pointAnnotation));
        if (m_store && m_store->selectedSearchResult.get() && !newValue) {
            const Geometry g = m_store->selectedSearchResult.get()->geometry();
            easeTo({g.latitude, g.longitude});
        }
    }
    if (newValue && manager) {
        const QString id = newValue->pointAnnotation.id;
        const auto& list = manager->annotations();
        const auto found =
            std::find_if(list.begin(), list.end(), [&](const map::PointAnnotation& a) { return a.id == id; });
        if (found == list.end())
            return;
        map::PointAnnotation highlighted = *found;
        const bool favourite = favourites.contains(newValue->pointID);
        newValue->isFavourited = favourite;
        highlighted.iconImage = toRaw(newValue->type) + (favourite || newValue->isOnEditing
                                                             ? QStringLiteral("_selected_favourited")
                                                             : QStringLiteral("_selected"));
        highlighted.iconOffset = kSelectedIconOffset;
        moveToEnd(id, std::move(highlighted));
    }
}

// ------------------------------------------------------------------------------------------ Parking

std::optional<QString> MapViewController::selectedParkingPointID() const {
    if (m_store && m_store->selectedParkingAnnotation.get())
        return m_store->selectedParkingAnnotation.get()->pointID;
    return std::nullopt;
}

void MapViewController::parkingListChanged(const std::shared_ptr<const MapStore::ParkingList>& list) {
    if (!m_store)
        return;
    // The previous list is often the last owner of thousands of places: the map frees it after
    // the frame that draws this one.
    if (auto previous = std::exchange(m_drawnParking, list); previous && m_mapView)
        m_mapView->releaseAfterFrame(std::move(previous));
    const MapStore::ParkingList& parking = *list;
    if (m_store->filterActive.get() != FilterPOIType::parking) {
        addPOIs({});
        m_store->onStreetLayers.clear();
        addOnStreetLines({});
        return;
    }
    auto [offStreet, onStreet] = splitByKind(parking);
    addPOIs(offStreet);
    // The current list replaces the last one: the street layers draw this region only.
    m_store->onStreetLayers = onStreet;
    addOnStreetLines(onStreet);
}

void MapViewController::selectedParkingChanged(const std::shared_ptr<POIParkingAnnotation>& oldValue,
                                               const std::shared_ptr<POIParkingAnnotation>& newValue) {
    if (!m_store)
        return;
    if (oldValue && m_store->selectedSearchResult.get() && !newValue) {
        const Geometry g = m_store->selectedSearchResult.get()->geometry();
        easeTo({g.latitude, g.longitude});
    }
    if (m_store->filterActive.get() == FilterPOIType::parking)
        reloadPOIParking();
}

void MapViewController::reloadPOIParking() {
    if (!m_store || !m_store->pOIParkingAnnotations.get() || !m_mapView)
        return;
    if (m_store->filterActive.get() != FilterPOIType::parking)
        return;
    auto [offStreet, onStreet] = splitByKind(*m_store->pOIParkingAnnotations.get());
    addPOIs(offStreet);
    m_store->onStreetLayers = onStreet;
    addOnStreetLines(onStreet);
    if (m_store->onStreetLayers.empty())
        return;
    // A second drawing on the next turn, unless the picked segment already has a layer of its own
    // (the street layers are shared, so it never has).
    std::uniform_int_distribution<std::size_t> pick(0, m_store->onStreetLayers.size() - 1);
    const auto& probe = m_store->onStreetLayers[pick(m_random)];
    const QString probeId = QStringLiteral("onstreet_") + probe->reuseIdentifier();
    if (m_mapView->style().layerExists(probeId))
        return;
    defer([this] { addOnStreetLines(m_store ? m_store->onStreetLayers : MapStore::ParkingList{}); });
}

void MapViewController::addPOIs(const MapStore::ParkingList& offStreet) {
    if (!m_mapView)
        return;
    map::Style& style = m_mapView->style();
    map::FeatureList features = offStreetFeatures(offStreet, selectedParkingPointID());
    if (!style.sourceExists(kParkingSourceId)) {
        configMapSource(style, features, true, m_dark);
        return;
    }
    if (auto updated = style.updateGeoJsonSource(kParkingSourceId, std::move(features)); !updated)
        print(QStringLiteral("UpdateGEOJSONSource Error: ") + updated.error());
}

void MapViewController::addOnStreetLines(const MapStore::ParkingList& onStreet) {
    if (!m_mapView)
        return;
    map::Style& style = m_mapView->style();
    map::FeatureList features = onStreetFeatures(onStreet, selectedParkingPointID());
    const map::MapResult written = style.sourceExists(kOnStreetSourceId)
                                       ? style.updateGeoJsonSource(kOnStreetSourceId, std::move(features))
                                       : style.addSource(kOnStreetSourceId, std::move(features));
    if (!written)
        return;
    configStreetLineLayer(style, kOnStreetSourceId, false, m_dark);
    configStreetLineLayer(style, kOnStreetSourceId, true, m_dark);
    configInLineIcon(style, kOnStreetSourceId);
}

// ----------------------------------------------------------------------------- Filter, pins, trips

void MapViewController::filterChanged() {
    if (!m_store)
        return;
    const FilterPOIType filter = m_store->filterActive.get();
    switch (filter) {
    case FilterPOIType::cycling:
        m_store->mapType = MapStoreType::cycling;
        if (m_store)
            m_store->selectedParkingAnnotation = nullptr;
        if (m_store)
            m_store->selectedAnnotation = nullptr;
        break;
    case FilterPOIType::parking:
        m_store->mapType = MapStoreType::publicTransport;
        if (m_store)
            m_store->selectedAnnotation = nullptr;
        break;
    case FilterPOIType::none:
    case FilterPOIType::petrol:
    case FilterPOIType::public_transport:
        m_store->mapType = MapStoreType::publicTransport;
        if (m_store)
            m_store->selectedParkingAnnotation = nullptr;
        break;
    }
    refreshMapStyleFromStoreIfRequired();
}

void MapViewController::pinsChanged(const std::vector<std::shared_ptr<PinOnMapAnnotation>>& pins) {
    map::PointAnnotationManager* manager = m_store ? m_store->pinOnMapAnnotationManager : nullptr;
    if (manager) {
        std::vector<map::PointAnnotation> annotations;
        for (auto it = pins.rbegin(); it != pins.rend(); ++it)
            annotations.push_back(toMapAnnotation((*it)->pointAnnotation));
        manager->setAnnotations(std::move(annotations));
    }
    if (m_mapView) {
        if (auto moved = m_mapView->style().moveLayerToTop(manager ? manager->layerId() : QString()); !moved)
            print(QStringLiteral("Cannot move layer to top: ") + moved.error());
    }
    if (!m_mapView || pins.empty())
        return;
    if (pins.size() == 1) {
        easeTo(toLatLng(pins.front()->pointAnnotation.point));
        return;
    }
    const bool favouritePin = std::any_of(pins.begin(), pins.end(), [](const auto& pin) {
        return dynamic_cast<const FavouritePinOnMapAnnotation*>(pin.get()) != nullptr;
    });
    if (favouritePin)
        return;
    std::vector<map::PointAnnotation> annotations;
    for (const auto& pin : pins)
        annotations.push_back(toMapAnnotation(pin->pointAnnotation));
    showAnnotations(*m_mapView, annotations, pinEdgeInset(), true);
}

void MapViewController::searchResultPinChanged(
    const std::shared_ptr<SearchDestinationResultAnnotation>& pin) {
    if (!m_store)
        return;
    map::PointAnnotationManager* manager = m_store->searchDestinationResultAnnotationManager;
    if (!pin) {
        // A cleared result never leaves its pin behind, whatever else is on the map.
        if (manager)
            manager->setAnnotations({});
        return;
    }
    if (!m_store->pinOnMapAnnotations.get().empty())
        return; // dropped pins take precedence over the result's pin
    if (manager)
        manager->setAnnotations({toMapAnnotation(pin->pointAnnotation)});
    const map::LatLng target = toLatLng(pin->pointAnnotation.point);
    defer([this, target] { easeTo(target, selectedPOIZoomLevel); }, kSearchResultCameraDelay);
}

void MapViewController::favouritePlacesChanged(
    const std::vector<std::shared_ptr<FavouriteItemAnnotation>>& favourites) {
    if (!m_store)
        return;
    const auto& result = m_store->selectedSearchResult.get();
    std::vector<map::PointAnnotation> annotations;
    for (const auto& favourite : favourites)
        if (!result || favourite->pointId != result->id())
            annotations.push_back(toMapAnnotation(favourite->pointAnnotation));
    if (auto* manager = m_store->favouriteItemAnnotationManager)
        manager->setAnnotations(std::move(annotations));
}

void MapViewController::journeyEndsChanged(
    const std::optional<
        std::pair<std::shared_ptr<JourneyRouteAnnotation>, std::shared_ptr<JourneyRouteAnnotation>>>& ends) {
    map::PointAnnotationManager* manager = m_store ? m_store->journeyRouteAnnotationManager : nullptr;
    if (manager)
        manager->setAnnotations({});
    m_tripEnds.clear();
    if (!ends)
        return;
    std::vector<map::PointAnnotation> annotations{toMapAnnotation(ends->first->pointAnnotation),
                                                  toMapAnnotation(ends->second->pointAnnotation)};
    if (manager)
        manager->setAnnotations(annotations);
    m_tripEnds = {annotations[0].point, annotations[1].point};
    frameTrip(false);
    if (m_store) {
        if (auto* searchResult = m_store->searchDestinationResultAnnotationManager)
            searchResult->setAnnotations({});
        if (auto* favourites = m_store->favouriteItemAnnotationManager)
            favourites->setAnnotations({});
    }
}

void MapViewController::routesChanged(const std::vector<PolylineRoute>& previous,
                                      const std::vector<PolylineRoute>& routes) {
    if (m_mapView) {
        QSet<QString> kept;
        for (const PolylineRoute& route : routes)
            kept.insert(route.reuseIdentifier());
        map::Style& style = m_mapView->style();
        for (const PolylineRoute& old : previous) {
            const QString id = old.reuseIdentifier();
            if (kept.contains(id))
                continue;
            if (style.layerExists(id)) {
                if (auto removed = style.removeLayer(id); !removed) {
                    print(QStringLiteral("remove polyline error: ") + removed.error());
                    continue;
                }
            }
            if (style.sourceExists(id)) {
                if (auto removed = style.removeSource(id); !removed)
                    print(QStringLiteral("remove polyline error: ") + removed.error());
            }
        }
    }
    addPolylineRoutes(routes);
    refreshMapStyleFromStoreIfRequired();
    adjustMapLogoPos();
    if (!routes.empty())
        frameTrip(false);
}

void MapViewController::frameTrip(bool animated) {
    if (!m_mapView || m_tripEnds.empty())
        return;
    // The route may lead far from the straight line between its ends (a tram leg round a bay):
    // the whole of it is framed, not only the two pins.
    std::vector<map::LatLng> points = m_tripEnds;
    if (m_store) {
        if (const auto& routes = m_store->polylineRoutes.get())
            for (const PolylineRoute& route : *routes)
                for (const Coordinate& c : route.coordinates)
                    points.push_back(toLatLng(c));
    }
    showCoordinates(*m_mapView, points, tripEdgeInset(), animated);
}

void MapViewController::addPolylineRoutes(const std::vector<PolylineRoute>& routes) {
    if (!m_mapView)
        return;
    map::Style& style = m_mapView->style();
    const bool cyclingMap =
        m_store && (m_store->mapType.get() == MapStoreType::cycling || m_store->preferCycleStyle);
    std::optional<QString> journeyPinLayer;
    if (m_store && m_store->journeyRouteAnnotationManager)
        journeyPinLayer = m_store->journeyRouteAnnotationManager->layerId();
    for (const PolylineRoute& route : routes) {
        if (route.coordinates.empty())
            continue;
        const QString id = route.reuseIdentifier();
        std::vector<map::LatLng> line;
        line.reserve(route.coordinates.size());
        for (const Coordinate& c : route.coordinates)
            line.push_back(toLatLng(c));
        map::Feature feature;
        feature.identifier = id;
        feature.geometry = map::Geometry::lineString(line);
        map::MapResult step = style.sourceExists(id)
                                  ? style.updateGeoJsonSource(id, map::FeatureList{feature})
                                  : style.addSource(id, map::FeatureList{feature});
        if (step && style.layerExists(id))
            step = style.removeLayer(id);
        if (step)
            step =
                style.addLayer(routeLineLayer(route, cyclingMap), routeLayerPosition(style, journeyPinLayer));
        if (!step) {
            print(QStringLiteral("addPolylineRoutes Error: ") + step.error());
            break;
        }
    }
    for (const QString& id : style.allLayerIdentifiers())
        print(id);
}

// --------------------------------------------------------------------------------------- Framing

void MapViewController::repositionRequested(const RepositionRequest& request) {
    if (!m_mapView)
        return;
    if (!request.points.empty()) {
        std::vector<Coordinate> coordinates{request.user};
        coordinates.insert(coordinates.end(), request.points.begin(), request.points.end());
        setVisibleCoordinates(*m_mapView, coordinates, static_cast<unsigned>(coordinates.size()),
                              currentEdgeInset(), 0.0, std::nullopt, map::AnimationCurve::Linear);
        return;
    }
    easeTo(toLatLng(request.user), defaultZoomLevel(), 0.0);
}

void MapViewController::makeNearestParkingVisible() {
    if (!m_mapView || !m_store)
        return;
    const auto user = m_locationManager.usersLocation().value();
    if (!user)
        return;
    MapStore::ParkingList places =
        m_store->pOIAreaOffstreetParkingAnnotations.get().value_or(MapStore::ParkingList{});
    const map::LatLng userPoint = toLatLng(*user);
    std::stable_sort(places.begin(), places.end(), [&](const auto& a, const auto& b) {
        return surfaceDistance(userPoint, toLatLng(a->pointAnnotation.point)) <
               surfaceDistance(userPoint, toLatLng(b->pointAnnotation.point));
    });
    const QRectF bounds(0, 0, m_mapView->width(), m_mapView->height());
    for (const auto& place : places)
        if (bounds.contains(m_mapView->coordinateToPoint(toLatLng(place->pointAnnotation.point))))
            return; // a car park is on screen already
    if (places.empty()) {
        // Nothing to frame with the traveller: centre on them at the default zoom.
        easeTo(userPoint, defaultZoomLevel(), std::nullopt, map::AnimationCurve::Linear);
        return;
    }
    map::EdgeInsets padding = currentEdgeInset();
    padding.top += 100;
    std::vector<Coordinate> coordinates{*user};
    for (const auto& place : places)
        coordinates.push_back(place->pointAnnotation.point);
    setVisibleCoordinates(*m_mapView, coordinates, static_cast<unsigned>(coordinates.size()), padding,
                          std::nullopt, std::nullopt, map::AnimationCurve::Linear);
}

// ------------------------------------------------------------------------------------------ Touches

void MapViewController::gestureManagerDidEnd(map::GestureType type, bool /*willAnimate*/) {
    // Only a single tap looks for parking, and only where that tap was: the end of a pan or a pinch
    // must never open a card for whatever lies under an old tap point.
    if (type != map::GestureType::SingleTap || !m_mapView)
        return;
    if (const auto point = m_mapView->lastSingleTapLocation())
        handleMapTapped(*point);
}

void MapViewController::handleMapTapped(QPointF point) {
    if (!m_mapView)
        return;
    m_mapView->queryRenderedFeatures(point, [guard = QPointer<MapViewController>(this)](
                                                Result<std::vector<map::QueriedFeature>, QString> answer) {
        if (!guard)
            return;
        if (!answer) {
            print(QStringLiteral("Query error: ") + answer.error());
            return;
        }
        guard->tapQueryAnswered(answer.value());
    });
}

std::shared_ptr<POIParkingAnnotation> MapViewController::getPOIParking(const QString& pointId) const {
    if (!m_store || !m_store->pOIParkingAnnotations.get())
        return nullptr;
    for (const auto& p : *m_store->pOIParkingAnnotations.get())
        if (p->type == POIParkingType::on_street && p->pointID == pointId)
            return p;
    return nullptr;
}

std::shared_ptr<POIParkingAnnotation> MapViewController::getOffStreetParking(const QString& pointId) const {
    if (!m_store || !m_store->pOIParkingAnnotations.get())
        return nullptr;
    for (const auto& p : *m_store->pOIParkingAnnotations.get())
        if (p->type == POIParkingType::off_street && p->pointID == pointId)
            return p;
    return nullptr;
}

void MapViewController::tapQueryAnswered(const std::vector<map::QueriedFeature>& features) {
    const auto found = std::find_if(features.begin(), features.end(), [](const map::QueriedFeature& f) {
        return f.sourceId == kStopSourceId || f.sourceId == kParkingSourceId ||
               f.sourceId == kOnStreetSourceId;
    });
    if (found == features.end())
        return;
    print(QStringLiteral("Tapped Feature : ") + found->description());

    if (m_store && m_store->filterActive.get() == FilterPOIType::parking) {
        for (const map::QueriedFeature& f : features) {
            if (!f.feature.identifier.isString())
                continue;
            const QString id = f.feature.identifier.toString();
            if (!id.contains(QLatin1String("onstreet")))
                continue;
            const QStringList split = id.split(QStringLiteral("onstreet_"));
            if (split.size() <= 1)
                continue;
            if (auto parking = getPOIParking(split.at(1))) {
                if (m_events.selectedPOIParkingAnnotation)
                    m_events.selectedPOIParkingAnnotation->send(parking);
                return;
            }
        }
    }

    const QJsonValue identifier = found->feature.properties.value(QStringLiteral("property-identifier"));
    if (!identifier.isString())
        return;
    const QString kind = identifier.toString();
    if (kind == QLatin1String("point_of_interest")) {
        const QJsonValue id = found->feature.properties.value(QStringLiteral("id"));
        const QJsonValue rawType = found->feature.properties.value(QStringLiteral("type"));
        if (!id.isString() || !rawType.isString())
            return;
        const auto type = pointOfInterestTypeFromRaw(rawType.toString());
        if (!type || found->feature.geometry.type != map::GeometryType::Point ||
            found->feature.geometry.parts.empty() || found->feature.geometry.parts.front().empty())
            return;
        auto stop = std::make_shared<PointOfInterestAnnotation>(*type, id.toString());
        stop->pointAnnotation.point =
            toCoordinate(map::mercator::unproject(found->feature.geometry.parts.front().front()));
        stop->pointAnnotation.iconImage = toRaw(*type) + QStringLiteral("_selected");
        if (m_events.selectedPointOfInterestAnnotation)
            m_events.selectedPointOfInterestAnnotation->send(stop);
        return;
    }
    if (kind == QLatin1String("point_of_interest_parking_offstreet")) {
        // Looked up by the car park's own id among the off-street places: two places at one
        // position (a car park and a street segment's centre) can never be confused.
        const QJsonValue id = found->feature.properties.value(QStringLiteral("id"));
        if (!id.isString())
            return;
        auto parking = getOffStreetParking(id.toString());
        if (!parking)
            return;
        if (m_events.selectedPOIParkingAnnotation)
            m_events.selectedPOIParkingAnnotation->send(parking);
        AnalyticsUseCase& analytics = m_analytics ? *m_analytics : AnalyticsManager::sharedInstance();
        analytics.captureNamedEvent(AnalyticsConstants::NamedEvent::offstreet_poi_tapped);
    }
}

void MapViewController::annotationManagerDidDetectTappedAnnotations(
    map::PointAnnotationManager& manager, const std::vector<map::PointAnnotation>& annotations) {
    if (!m_store || hasRoutes(*m_store) || annotations.empty())
        return;
    const QString tappedId = annotations.front().id;
    const QString managerId = manager.id();
    auto matches = [&](map::PointAnnotationManager* candidate) {
        return candidate && candidate->id() == managerId;
    };
    if (matches(m_store->pointAnnotationManager)) {
        const auto& stops = m_store->pointAnnotations.get();
        if (!stops)
            return;
        const auto it = std::find_if(stops->begin(), stops->end(),
                                     [&](const auto& s) { return s->pointAnnotation.id == tappedId; });
        if (it == stops->end())
            return;
        const auto& stop = *it;
        stop->isFavourited = favouriteStopIds().contains(stop->pointID);
        stop->pointAnnotation.iconImage =
            toRaw(stop->type) +
            (stop->isFavourited ? QStringLiteral("_selected_favourited") : QStringLiteral("_selected"));
        if (m_events.selectedPointOfInterestAnnotation)
            m_events.selectedPointOfInterestAnnotation->send(stop);
        if (const auto event = stopTapEvent(stop->type)) {
            AnalyticsUseCase& analytics = m_analytics ? *m_analytics : AnalyticsManager::sharedInstance();
            analytics.captureNamedEvent(*event);
        }
        return;
    }
    if (matches(m_store->favouriteItemAnnotationManager)) {
        const auto& favourites = m_store->favouriteItemsAnnotations.get();
        const auto it = std::find_if(favourites.begin(), favourites.end(),
                                     [&](const auto& f) { return f->pointAnnotation.id == tappedId; });
        if (it != favourites.end() && m_events.selectedFavouriteItemAnnotation)
            m_events.selectedFavouriteItemAnnotation->send(*it);
        return;
    }
    if (matches(m_store->pinOnMapAnnotationManager)) {
        const auto& pins = m_store->pinOnMapAnnotations.get();
        const auto it = std::find_if(pins.begin(), pins.end(),
                                     [&](const auto& p) { return p->pointAnnotation.id == tappedId; });
        if (it != pins.end() && m_events.selectedPinOnMapAnnotation)
            m_events.selectedPinOnMapAnnotation->send(PinOnMapRequest{*it, true});
    }
}

void MapViewController::handleMapLongPressed(map::LongPressState state, QPointF point) {
    switch (state) {
    case map::LongPressState::Began: {
        // Only a new press is refused while a trip is shown or pins are not wanted; the release
        // below always ends the press, so the state never sticks.
        if (m_store && (hasRoutes(*m_store) || !m_store->shouldAllowLongPress))
            return;
        if (lastPinnedAnnotation || isRegionChanging || !m_mapView)
            return;
        const Coordinate coordinate = toCoordinate(m_mapView->pointToCoordinate(point));
        print(QStringLiteral("tapCoordinate ") +
              redactedPositions(shortestDecimalText(coordinate.latitude) + QLatin1Char(',') +
                                shortestDecimalText(coordinate.longitude)));
        lastPinnedAnnotation = std::make_shared<PinOnMapAnnotation>(coordinate);
        if (m_events.selectedPinOnMapAnnotation)
            m_events.selectedPinOnMapAnnotation->send(PinOnMapRequest{lastPinnedAnnotation, false});
        return;
    }
    case map::LongPressState::Ended:
    case map::LongPressState::Cancelled:
        if (lastPinnedAnnotation) {
            const map::LatLng target = toLatLng(lastPinnedAnnotation->pointAnnotation.point);
            defer([this, target] { easeTo(target); });
        }
        lastPinnedAnnotation.reset();
        return;
    case map::LongPressState::Changed:
        return;
    }
}

// ------------------------------------------------------------------------------------------ Helpers

void MapViewController::defer(std::function<void()> work, rx::Scheduler::Duration delay) {
    const quint64 id = m_nextDeferredId++;
    m_deferred[id] = m_scheduler.scheduleAfter(delay, [guard = QPointer<MapViewController>(this), id, work] {
        if (!guard)
            return;
        auto token = std::move(guard->m_deferred[id]);
        guard->m_deferred.erase(id);
        work();
        (void)token;
    });
}

map::PointAnnotation MapViewController::toMapAnnotation(const PointAnnotation& annotation) {
    map::PointAnnotation out(toLatLng(annotation.point), annotation.id);
    if (annotation.userInfo)
        out.userInfo = QJsonObject::fromVariantMap(*annotation.userInfo);
    out.iconImage = annotation.iconImage;
    if (annotation.image) {
        const QString key =
            annotation.image->asset + (m_dark ? QStringLiteral("|dark") : QStringLiteral("|light"));
        auto it = m_annotationImages.find(key);
        if (it == m_annotationImages.end())
            it = m_annotationImages.insert(key, mapPinImage(annotation.image->asset, m_dark));
        out.image = *it;
        out.imageName = annotation.image->name;
    }
    out.iconAnchor =
        annotation.iconAnchor == IconAnchor::bottom ? QStringLiteral("bottom") : QStringLiteral("center");
    out.iconOffset = annotation.iconOffset;
    return out;
}

} // namespace orvel
