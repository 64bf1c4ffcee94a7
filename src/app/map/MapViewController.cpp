/*
 * Connects a map view to the app's store: it sets up the camera, location, ornaments and
 * annotation managers, then turns store changes into handler calls that update pins, parking and
 * routes. viewDidLoad runs this in order: managers first, then the style, then subscriptions and
 * map events. Store values pass through repeat checks or the scheduler, where a stream needs them,
 * before they reach a handler. Each finished map load puts images, routes and parking back, since
 * a new style starts without them. The inset methods build on one another to keep framed points
 * clear of cards, pins and controls.
 */
#include "MapViewController.h"

#include "app/common/DashboardGeometry.h"
#include "app/common/DebugLog.h"
#include "app/common/OrvelConstants.h"
#include "app/common/OrvelLocationManager.h"
#include "app/map/MapSdkLocationManagerProxy.h"
#include "app/map/MapSourceFeatures.h"
#include "app/map/MapStyleImages.h"
#include "app/model/Geometry.h"
#include "app/model/LocationSearchResult.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/NumberText.h"
#include "platform/reactive/WeakOwner.h"

#include <QSet>
#include <QStringBuilder>

#include <algorithm>

namespace orvel {

namespace {

using namespace std::chrono_literals;

// The managers are created under these ids and the destructor finds them again by the same ids, so
// a new manager has to be added in both places.
const QString kPinOnMapManagerId = QStringLiteral("pinOnMap");
const QString kSearchResultManagerId = QStringLiteral("searchDestinationResult");
const QString kJourneyRouteManagerId = QStringLiteral("journeyRoute");
const QString kFavouriteItemManagerId = QStringLiteral("favouriteItem");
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
// top left (it stands the top edge's clearance below the top, 38 high): framing a trip keeps the
// points a pin's height and a gap below the button's foot, so both pins show whole and clear of it.
constexpr double kBackButtonHeight = 40.0 - 2.0;
constexpr double kTripPinGap = 12.0;
// Over a map under cards that span the window, the map's round controls (40 points wide, 10 in
// from the window's trailing edge) stand above the trip card: framing a trip keeps its points the
// framing's padding (and half a pin) in from the controls' leading edge, so no end pin lies under
// them, wherever they stand over the open map.
constexpr double kMapControlsWidth = 10.0 + 40.0;

// Same set of annotations by identifier, in any order.
template <class T>
bool sameAnnotationSet(const std::vector<std::shared_ptr<T>>& previous,
                       const std::vector<std::shared_ptr<T>>& next) {
    // With equal sizes and distinct ids, finding each previous id in the next list is enough to
    // prove the sets equal. A null entry in the previous list makes the lists differ, so such a
    // list is passed on rather than dropped as a repeat.
    if (previous.size() != next.size())
        return false;
    // Only ids are compared: an annotation that changes its position or picture but keeps its id
    // still counts as the same.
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
    // The separators keep neighbouring fields apart: without them "1" followed by "23" would read
    // the same as "12" followed by "3". With QStringBuilder the % operator gathers the parts and
    // allocates the result once, which matters for lists of thousands of places.
    return p.pointID % QLatin1Char('|') % toRaw(p.type) % QLatin1Char('|') % pin.pinName % QLatin1Char('|') %
           pin.priceText % QLatin1Char('|') % toRaw(p.parkingAvailabilityType) % QLatin1Char('|') %
           (p.isMultiline ? QLatin1Char('m') : QLatin1Char('s')) % QLatin1Char('|') % p.reuseIdentifier() %
           QLatin1Char('|') % shortestDecimalText(static_cast<double>(p.cost));
}

// Decides whether a new parking list may be dropped as a repeat, going from cheap tests to dear
// ones: size, first place, then each place by id. Two empty lists are the same. A null entry in
// the previous list makes them differ.
bool sameDrawnParking(const MapStore::ParkingList& previous, const MapStore::ParkingList& next) {
    if (previous.size() != next.size())
        return false;
    // Places are matched by id first: a list of other places (every new region) is told apart
    // without building the drawn state of any place, and mostly by its first place alone, before
    // any table of ids is made.
    if (!previous.empty()) {
        const auto& first = previous.front();
        // When the first place is gone from the next list the answer is already known. Moving to
        // another region usually ends here, after one pass that only compares ids.
        if (!first || std::none_of(next.begin(), next.end(), [&](const auto& p) {
                return p && p->pointAnnotation.id == first->pointAnnotation.id;
            }))
            return false;
    }
    // The table borrows raw pointers from the next list, which outlives this call. Order does not
    // matter, since each previous place is looked up by id.
    QHash<QString, const POIParkingAnnotation*> byId;
    byId.reserve(static_cast<qsizetype>(next.size()));
    for (const auto& p : next)
        if (p)
            byId.insert(p->pointAnnotation.id, p.get());
    return std::all_of(previous.begin(), previous.end(), [&](const auto& p) {
        if (!p)
            return false;
        const auto it = byId.constFind(p->pointAnnotation.id);
        // The same object on both sides is taken as unchanged without building any text;
        // drawnState is compared only when a place has come back as a new object with a known id.
        return it != byId.cend() && (*it == p.get() || drawnState(**it) == drawnState(*p));
    });
}

} // namespace

// Only keeps its collaborators; nothing reaches a map until viewDidLoad. The scheduler and the
// location manager are held by reference and must outlive the controller. The notification center
// may be null, in which case setupSubscribers uses the default one.
MapViewController::MapViewController(rx::Scheduler& scheduler, OrvelLocationManager& locationManager,
                                     AnalyticsUseCase* analytics, NotificationCenter* notificationCenter,
                                     QObject* parent)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_locationManager(locationManager)
    , m_analytics(analytics)
    , m_notificationCenter(notificationCenter) {}

// Pending work, map event handlers and subscriptions go first, so none of them can call in while
// the store and the map are being unhooked below.
MapViewController::~MapViewController() {
    m_deferred.clear();
    m_mapEventHandlers.clear();
    m_cancellables.clear();
    // The managers belong to the map view, which goes with us (the loading-error panel replaces
    // the map): the store must not keep them.
    if (m_store && m_mapView) {
        // Each pointer the store keeps is compared with this map's own managers and cleared only
        // on a match. If another controller has already put its managers into the store, those
        // stay.
        for (map::PointAnnotationManager** kept :
             {&m_store->poiParkingAnnotationManager, &m_store->pointAnnotationManager,
              &m_store->pinOnMapAnnotationManager, &m_store->searchDestinationResultAnnotationManager,
              &m_store->journeyRouteAnnotationManager, &m_store->favouriteItemAnnotationManager})
            for (const QString& id : {kPinOnMapManagerId, kStopSourceId, kSearchResultManagerId,
                                      kJourneyRouteManagerId, kFavouriteItemManagerId})
                if (*kept && *kept == m_mapView->annotationManager(id))
                    *kept = nullptr;
    }
    if (m_mapView) {
        // The map view may still be there after this object, so it must not keep a delegate or
        // handler that leads back here. A manager's delegate is cleared only while it is still
        // this controller.
        m_mapView->setGestureDelegate(nullptr);
        m_mapView->setLongPressHandler({});
        for (const QString& id : {kPinOnMapManagerId, kStopSourceId, kSearchResultManagerId,
                                  kJourneyRouteManagerId, kFavouriteItemManagerId})
            if (auto* manager = m_mapView->annotationManager(id); manager && manager->delegate() == this)
                manager->setDelegate(nullptr);
    }
}

// No value and an empty list both mean that no trip is drawn.
bool MapViewController::hasRoutes(const MapStore& store) {
    const auto& routes = store.polylineRoutes.get();
    return routes && !routes->empty();
}

// ------------------------------------------------------------------------------------------ Set-up

void MapViewController::viewDidLoad(map::MapView& mapView) {
    // Set before createMapView, which works through this pointer. The store and the flavour have
    // to be in place by now as well: without a store the managers are not handed over and the
    // store subscriptions are skipped.
    m_mapView = &mapView;
    createMapView();
    if (m_store) {
        if (const QUrl style = m_store->styleURLFor(m_dark ? InterfaceStyle::dark : InterfaceStyle::light);
            !style.isEmpty())
            m_mapView->loadStyleUri(style);
    }
    // With a known location the camera leaves the flavour's starting centre at once; otherwise it
    // stays there until something else moves it.
    if (const auto latest = m_mapView->location().latestLocation())
        easeTo(latest->coordinate);
    setupSubscribers();
}

void MapViewController::createMapView() {
    // Sets up everything on the view that does not depend on a loaded style: camera, location,
    // gestures, ornaments and managers. It runs once per map, before any subscription, because the
    // handlers find their managers through the store.
    map::MapView& view = *m_mapView;
    // Initial camera by flavour; an unknown flavour keeps the map's own camera.
    std::optional<map::LatLng> centre;
    // Two flavours share the first centre. The centre also serves as the sign that a camera should
    // be set at all, so a new flavour needs its own branch here or it opens on the map's default
    // view.
    if (m_flavour == QLatin1String("pell") || m_flavour == QLatin1String("orvel"))
        centre = map::LatLng{-37.8124517, 144.9595111};
    else if (m_flavour == QLatin1String("zelvi"))
        centre = map::LatLng{-33.8688, 151.2093};
    if (centre)
        view.setCamera({.center = centre, .padding = currentEdgeInset(), .zoom = defaultZoomLevel()});

    // Location updates come from the app's own location manager through this proxy, so the puck
    // and latestLocation() follow the same source as the rest of the app.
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
    // The handler is stored in the view and could be called after this object is gone; the guarded
    // pointer turns such a call into nothing.
    view.setLongPressHandler(
        [guard = QPointer<MapViewController>(this)](map::LongPressState state, QPointF point) {
            if (guard)
                guard->handleMapLongPressed(state, point);
        });

    // Ornaments are read, changed and written back whole, here and in the later updates, so
    // settings made elsewhere are kept.
    map::Ornaments ornaments = view.ornaments();
    ornaments.compass.visible = false;
    ornaments.scaleBar.position = map::OrnamentPosition::BottomLeading;
    // The map's mark names the flavour's own map ("zelvi map").
    if (!m_flavour.isEmpty())
        ornaments.logoText = m_flavour + QStringLiteral(" map");
    view.setOrnaments(ornaments);

    auto& pins = view.makePointAnnotationManager(kPinOnMapManagerId);
    auto& stops = view.makePointAnnotationManager(kStopSourceId);
    auto& searchResult = view.makePointAnnotationManager(kSearchResultManagerId);
    auto& journey = view.makePointAnnotationManager(kJourneyRouteManagerId);
    auto& favourites = view.makePointAnnotationManager(kFavouriteItemManagerId);
    // The search result and trip end managers are given no delegate here. Any delegate set here is
    // taken off again in the destructor.
    pins.setDelegate(this);
    stops.setDelegate(this);
    favourites.setDelegate(this);
    // The store only borrows these pointers; the managers belong to the map view, and the
    // destructor clears them from the store.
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
    // All subscriptions go into m_cancellables, which the destructor clears, and each sink holds
    // this object weakly, so a delivery already queued on the scheduler does nothing once the
    // controller is gone.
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
    // viewDidLoad has already asked for the store's style, and the refresh skips a style that is
    // already set, so this loads again only when the two addresses differ.
    if (m_store && m_store->mapType.get() == MapStoreType::cycling)
        refreshMapStyleFromStoreIfRequired();
    registerMapEvents();
}

void MapViewController::registerMapEvents() {
    map::MapView& view = *m_mapView;
    const QPointer<MapViewController> guard(this);
    // Taken for the next style data only: the first style recentres on the traveller, while a
    // later change of look leaves the camera where the user put it.
    m_mapEventHandlers.push_back(view.onNext(map::MapEvent::StyleDataLoaded, [guard] {
        if (!guard)
            return;
        print(QStringLiteral("Map style data loaded Finished"));
        if (const auto latest = guard->m_mapView->location().latestLocation())
            guard->easeTo(latest->coordinate);
    }));
    // Taken every time, because each new style, such as after a switch to dark, needs its images
    // and layers added again.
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
        // The map's last error text travels inside a UrlError of unknown kind. The same channel
        // carries an empty value from sendLoadingCleared when the map loads or a new style is
        // requested.
        if (guard && guard->m_events.mapLoadingError)
            guard->m_events.mapLoadingError->send(
                AnyError(net::UrlError(net::UrlError::Kind::unknown, guard->m_mapView->lastError())));
    }));
}

// Rebuilds what a fresh style lacks. The images go in before the routes and parking, whose layers
// name them. It runs on every load, so each step here must bear being repeated.
void MapViewController::onMapLoaded() {
    print(QStringLiteral("Map loaded Finished"));
    sendLoadingCleared();
    updateForMapRegionChanges();
    registerStyleImages();
    // Without a trip the list stays empty and is still passed on, so the route drawing is told
    // that there is nothing to show.
    std::vector<PolylineRoute> routes;
    if (m_store && m_store->polylineRoutes.get())
        routes = *m_store->polylineRoutes.get();
    addPolylineRoutes(routes);
    // Only needed under the parking filter; with any other filter the parking list shown is empty.
    if (m_store && m_store->filterActive.get() == FilterPOIType::parking)
        reloadPOIParking();
    isRegionChanging = false;
}

void MapViewController::registerStyleImages() {
    if (!m_mapView)
        return;
    // Pins drawn ahead are used up by the first load in their appearance; later loads draw theirs
    // on this thread.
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
    // Stored before the style is refreshed, since the choice of style and the images registered
    // after its load both read m_dark.
    m_dark = dark;
    if (!m_mapView)
        return; // the first style load picks the appearance up
    userInterfaceStyleIdentifier = dark ? QStringLiteral("_dark") : QStringLiteral("_light");
    refreshMapStyleFromStoreIfRequired();
    // A trip on screen keeps its place and framing; its end pins take the new look's pictures,
    // under the new look's names.
    if (m_store && m_store->journeyRouteAnnotationManager && !m_tripEnds.empty())
        if (const JourneyEnds ends = makeJourneyEnds(m_store->fromToCoordinates.get()))
            m_store->journeyRouteAnnotationManager->setAnnotations(
                {toMapAnnotation(ends->first->pointAnnotation), toMapAnnotation(ends->second->pointAnnotation)});
}

// Gives both end pins or nothing, so a trip is never shown with a single end. Favourites are read
// afresh on each call through optional callbacks; an unset callback counts as an empty list.
// Either end failing to become an annotation also gives nothing.
MapViewController::JourneyEnds MapViewController::makeJourneyEnds(const std::optional<FromToCoordinates>& ends) const {
    if (!ends || !ends->from || !ends->to)
        return std::nullopt;
    const auto places =
        m_favourites.favouritePlaces ? m_favourites.favouritePlaces() : std::vector<FavouriteItem>{};
    const auto stops =
        m_favourites.favouriteStops ? m_favourites.favouriteStops() : std::vector<PointOfInterest>{};
    auto from = JourneyRouteAnnotation::create(ends->from.get(), JourneyRouteAnnotation::PointType::from,
                                               userInterfaceStyleIdentifier, places, stops);
    auto to = JourneyRouteAnnotation::create(ends->to.get(), JourneyRouteAnnotation::PointType::to,
                                             userInterfaceStyleIdentifier, places, stops);
    if (!from || !to)
        return std::nullopt;
    return std::make_pair(std::move(from), std::move(to));
}

// Loads the store's style for the current look, but only when it differs from the one in use:
// loading the same style again would throw away the images and layers just added. An empty address
// keeps the current style.
void MapViewController::refreshMapStyleFromStoreIfRequired() {
    if (!m_store || !m_mapView)
        return;
    const QUrl style = m_store->styleURLFor(m_dark ? InterfaceStyle::dark : InterfaceStyle::light);
    if (style.isEmpty() || m_mapView->styleUri().toString() == style.toString())
        return;
    m_mapView->loadStyleUri(style);
    // A loading error from the previous style no longer applies once another one has been
    // requested.
    sendLoadingCleared();
}

double MapViewController::defaultZoomLevel() const {
    return m_store ? m_store->defaultZoomLevel() : 14.0;
}

void MapViewController::setCardColumnWidth(double width) {
    // A negative width counts as no column. tripEdgeInset also reads zero as cards that span the
    // window.
    const double next = std::max(0.0, width);
    if (next == m_cardColumnWidth)
        return;
    m_cardColumnWidth = next;
    // The same centre is set again with the new padding, which moves it to the middle of the part
    // left open. Zoom is left out and so stays as it is. A column 300 wide gives a left padding of
    // 320.
    if (m_mapView)
        m_mapView->setCamera({.center = m_mapView->cameraState().center, .padding = currentEdgeInset()});
}

double MapViewController::tripTopPadding() const {
    // With a top clearance of 10 this comes to 10 + 38 + 12 = 60 plus the height of a pin.
    return m_topEdgeClearance + kBackButtonHeight + highlightPinSize.height() + kTripPinGap;
}

// The base padding for all camera moves, worked out from the window height, the card column and
// the space above the card. It is computed anew on each call, so a changed width or top space must
// be stored before calling it.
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
    // In a 600 high window with 300 free above the card, bottom is 600 - 300 + 20 = 320, which
    // leaves 260 open. With no measured space it would be 620 and is cut to 600 - 20 - 40 = 540,
    // leaving a strip 40 high. The inner max keeps the upper limit from falling below zero in a
    // very low window, where std::clamp would have no defined result.
    insets.bottom = std::clamp(bottom, 0.0, std::max(0.0, height - insets.top - kMinPaddedHeight));
    return insets;
}

map::EdgeInsets MapViewController::pinEdgeInset() const {
    map::EdgeInsets insets = currentEdgeInset();
    const double height = m_mapView ? m_mapView->height() : 0.0;
    // A pin stands above its point and spreads half its width to either side, so the top grows by
    // a whole pin and the sides by half of one.
    insets.top += highlightPinSize.height();
    insets.left += highlightPinSize.width() / 2;
    insets.right += highlightPinSize.width() / 2;
    // Limited again because the top has grown. For a pin 40 high in a 600 high window the top is
    // 60, so the bottom may now be at most 500 instead of 540.
    insets.bottom = std::clamp(insets.bottom, 0.0, std::max(0.0, height - insets.top - kMinPaddedHeight));
    return insets;
}

map::EdgeInsets MapViewController::tripEdgeInset() const {
    map::EdgeInsets insets = pinEdgeInset();
    const double height = m_mapView ? m_mapView->height() : 0.0;
    // Both values contain the pin's height; without it the comparison is 20 against the top
    // clearance plus 50, so the back button decides for any clearance of zero or more.
    insets.top = std::max(insets.top, tripTopPadding());
    // Only when the cards span the window do the controls need room: the right padding then
    // becomes 20 + 50 = 70 plus half a pin.
    if (m_cardColumnWidth <= 0)
        insets.right += kMapControlsWidth;
    // A trip starts where the traveller is, and the traveller's disc is drawn round that point: its
    // lower half keeps the padding below it too (beside a card column the padding is the window's
    // foot).
    insets.bottom += map::kPuckRadius;
    // Limited a third time, since both the top and the bottom have changed since pinEdgeInset
    // applied its own limit.
    insets.bottom = std::clamp(insets.bottom, 0.0, std::max(0.0, height - insets.top - kMinPaddedHeight));
    return insets;
}

void MapViewController::adjustMapLogoPos() {
    if (!m_mapView)
        return;
    const double bottomInset = 0.0; // a window has no safe-area inset
    // With a trip the margin comes to 140 + 8 = 148. The choice depends on the routes in the
    // store, so this has to run again whenever a trip appears or closes.
    const double height = m_store && hasRoutes(*m_store) ? kLogoHeightWithTrip : kLogoHeightAboveDashboard;
    map::Ornaments ornaments = m_mapView->ornaments();
    ornaments.logo.position = map::OrnamentPosition::BottomLeading;
    ornaments.logo.margins = QPointF(kLogoMarginX, height - bottomInset + kLogoClearance);
    m_mapView->setOrnaments(ornaments);
}

void MapViewController::setAvailableTopSpace(std::optional<double> availableTopSpace) {
    const auto old = m_availableTopSpace;
    // Stored before reframing because the insets read it. Clearing the value is stored as well but
    // moves nothing, so reframeForAvailableTopSpace may rely on a value being present.
    m_availableTopSpace = availableTopSpace;
    if (availableTopSpace)
        reframeForAvailableTopSpace(old);
}

// Brings the item on show back into the open part of the map after the card has changed. The first
// match wins: trip, stop, parking, then search result. Requires m_availableTopSpace to hold a
// value, which setAvailableTopSpace makes sure of.
void MapViewController::reframeForAvailableTopSpace(std::optional<double> oldValue) {
    if (!m_store || !m_mapView)
        return;
    // A trip card that opens or changes its height leaves another part of the map open.
    if (!m_tripEnds.empty()) {
        // A first measurement counts as a change; repeating the same height leaves the camera
        // alone, so a trip the user has panned does not jump back.
        if (!oldValue || *oldValue != *m_availableTopSpace)
            frameTrip(true);
        return;
    }
    // Unlike the trip and the search result, a selected stop or parking place is eased to on every
    // report, even at an unchanged height.
    if (const auto& stop = m_store->selectedAnnotation.get()) {
        easeTo(toLatLng(stop->pointAnnotation.point));
        return;
    }
    if (const auto& parking = m_store->selectedParkingAnnotation.get()) {
        // A place drawn as areas is framed whole: the corners of all its rings go into one list
        // for the camera to fit, instead of centring on its single point.
        if (parking->multiPolygonPoints) {
            std::vector<map::LatLng> points;
            for (const auto& ring : *parking->multiPolygonPoints)
                for (const Coordinate& c : ring)
                    points.push_back(toLatLng(c));
            const map::CameraOptions camera = m_mapView->cameraFor(points, currentEdgeInset());
            // A camera movement still running would compete with the new one, so it is stopped
            // first.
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
    // An open stop, parking place or search result keeps the camera where it is; otherwise coming
    // back to the app asks for the user's location again.
    if (m_store->selectedAnnotation.get() || m_store->selectedParkingAnnotation.get() ||
        m_store->selectedSearchResult.get())
        return;
    m_store->repositionWithUsersLocation();
}

// ----------------------------------------------------------------------------------- Subscriptions

void MapViewController::setupPOIAnnotationsSubscribers() {
    if (!m_store)
        return;
    // The trip flag is part of what counts as a repeat, so the stops come back as soon as a trip
    // closes, even when the same stops are listed again (or no new list arrives at all).
    using Key = std::pair<MapStore::PointOfInterestList, bool>;
    // Any change to the stops, the filter or the routes runs the whole chain, and the repeat check
    // then decides whether stopListChanged hears of it.
    m_store->pointAnnotations.publisher()
        .combineLatest(m_store->filterActive.publisher(), m_store->polylineRoutes.publisher())
        .map([](const std::tuple<std::optional<MapStore::PointOfInterestList>, FilterPOIType,
                                 std::optional<std::vector<PolylineRoute>>>& value) {
            const auto& [stops, filter, routes] = value;
            print(QStringLiteral("filterType ") + toRaw(filter));
            MapStore::PointOfInterestList shown;
            // Under any other filter the list is empty, which is how the stops leave the map when
            // the user switches to parking.
            if (filter == FilterPOIType::public_transport && stops)
                shown = *stops;
            return Key{std::move(shown), routes && !routes->empty()};
        })
        .removeDuplicates([](const Key& previous, const Key& next) {
            // When a trip closes over unchanged stops the flag goes from true to false, the pair
            // counts as new and the same stops are delivered again. Only the list travels on; the
            // flag serves this check alone.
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
    // withPrevious pairs each selection with the one before, so the handler can undo the old one
    // as it shows the new. The first delivery has no predecessor and passes null, just like a
    // cleared selection.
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
            // With another filter, or before any list has arrived, an empty list is sent. A list
            // is made on both paths, so the repeat check and the handler can dereference it
            // without a null test.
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
    // Works like the parking selection: old and new arrive together, and null stands for no
    // selection on either side.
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
    // receiveOn stands before map here, so the pin is built on the scheduler. A cleared search
    // passes a null pointer to create, and the resulting pin still goes to the handler so that it
    // can take the old one away.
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

    const QPointer<MapViewController> guard(this);
    // The guard is needed because this step is not wrapped by weakly as the sink is. It stands
    // before receiveOn, so the pins are built at once when the store changes, with the favourites
    // and look of that moment.
    m_store->fromToCoordinates.publisher()
        .map([guard](const std::optional<FromToCoordinates>& ends) -> JourneyEnds {
            return guard ? guard->makeJourneyEnds(ends) : std::nullopt;
        })
        .withPrevious()
        .receiveOn(m_scheduler)
        .sink(rx::weakly(this,
                         [](MapViewController& self,
                            const std::pair<std::optional<JourneyEnds>, JourneyEnds>& pair) {
                             self.journeyEndsChanged(pair.second);
                         }))
        .store(m_cancellables);

    using Routes = std::optional<std::vector<PolylineRoute>>;
    m_store->polylineRoutes.publisher()
        .receiveOn(m_scheduler)
        .withPrevious()
        .sink(rx::weakly(this,
                         [](MapViewController& self, const std::pair<std::optional<Routes>, Routes>& pair) {
                             // The outer optional is empty on the first delivery, the inner one
                             // when the store holds no routes. Both become an empty list, so
                             // routesChanged compares two plain lists.
                             const Routes previous = pair.first.value_or(std::nullopt);
                             self.routesChanged(previous.value_or(std::vector<PolylineRoute>{}),
                                                pair.second.value_or(std::vector<PolylineRoute>{}));
                         }))
        .store(m_cancellables);
}

void MapViewController::setupFilterPOISubscribers() {
    if (!m_store)
        return;
    // The new filter value is not handed on and repeats are not dropped here, so filterChanged
    // runs on every delivery.
    m_store->filterActive.publisher()
        .receiveOn(m_scheduler)
        .sink(rx::weakly(this, [](MapViewController& self, FilterPOIType) { self.filterChanged(); }))
        .store(m_cancellables);
}

void MapViewController::setupPinOnMapAnnotationsSubscribers() {
    if (!m_store)
        return;
    using Pins = std::vector<std::shared_ptr<PinOnMapAnnotation>>;
    // Pins are compared by id alone, so a list with the same ids in another order does not reach
    // pinsChanged.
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
    // There is no receiveOn here: favouritePlacesChanged runs inside the call that changes the
    // store, unlike the neighbouring pin streams.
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
    // Requests to recentre and to show a place arrive as separate streams; the second also returns
    // the map to the default zoom, so a far zoomed-out map still shows the place closely.
    m_store->repositionMapForUsersLocationPublisher.receiveOn(m_scheduler)
        .sink(rx::weakly(this, [](MapViewController& self,
                                  const RepositionRequest& request) { self.repositionRequested(request); }))
        .store(m_cancellables);
    m_store->showPlacePublisher.receiveOn(m_scheduler)
        .sink(rx::weakly(this,
                         [](MapViewController& self, const Coordinate& place) {
                             self.easeTo(toLatLng(place), self.defaultZoomLevel(), 0.0);
                         }))
        .store(m_cancellables);
    m_store->overlayControlsViewSize.publisher()
        .receiveOn(m_scheduler)
        .sink(rx::weakly(this,
                         [](MapViewController& self, const QSizeF& size) {
                             print(QStringLiteral("Update Controls"));
                             if (!self.m_mapView)
                                 return;
                             // Only the compass margins change with the size of the overlay
                             // controls; the rest of the copy, such as the logo's place, is
                             // written back untouched.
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
                             // A false value, including the one the store may start with, asks for
                             // nothing. Like the favourites, this runs directly inside the store's
                             // change.
                             if (requested)
                                 self.makeNearestParkingVisible();
                         }))
        .store(m_cancellables);
}

// ------------------------------------------------------------------------------------------ Helpers

void MapViewController::defer(std::function<void()> work, rx::Scheduler::Duration delay) {
    // Each delayed job is kept under its own number, so several can wait at once and the
    // destructor can drop them all by clearing the map.
    const quint64 id = m_nextDeferredId++;
    m_deferred[id] = m_scheduler.scheduleAfter(delay, [guard = QPointer<MapViewController>(this), id, work] {
        if (!guard)
            return;
        // The entry leaves the map before work runs, so work may defer again or clear the map. The
        // token lives on in a local until the end, which keeps the running job's handle from being
        // destroyed in the middle of its own call. After work() no member is read, so work may
        // also end the controller.
        auto token = std::move(guard->m_deferred[id]);
        guard->m_deferred.erase(id);
        work();
        (void)token;
    });
}

// Turns an app annotation into the map's own type. The id is carried over unchanged, which lets
// the rest of the code match the two sides by it.
map::PointAnnotation MapViewController::toMapAnnotation(const PointAnnotation& annotation) {
    map::PointAnnotation out(toLatLng(annotation.point), annotation.id);
    if (annotation.userInfo)
        out.userInfo = QJsonObject::fromVariantMap(*annotation.userInfo);
    out.iconImage = annotation.iconImage;
    if (annotation.image) {
        // Pictures are cached by asset and look, as "name|dark" and "name|light", so switching the
        // appearance back and forth draws each one once. The look must be part of the key, or a
        // dark map would get light pins.
        const QString key =
            annotation.image->asset + (m_dark ? QStringLiteral("|dark") : QStringLiteral("|light"));
        auto it = m_annotationImages.find(key);
        if (it == m_annotationImages.end())
            it = m_annotationImages.insert(key, mapPinImage(annotation.image->asset, m_dark));
        // QImage shares its pixels between copies, so many annotations with one asset hold a
        // single picture. The image name comes from the annotation, not from the cache key.
        out.image = *it;
        out.imageName = annotation.image->name;
    }
    // Any anchor other than bottom is treated as the centre.
    out.iconAnchor =
        annotation.iconAnchor == IconAnchor::bottom ? QStringLiteral("bottom") : QStringLiteral("center");
    out.iconOffset = annotation.iconOffset;
    return out;
}

} // namespace orvel

#include "moc_MapViewController.cpp"
