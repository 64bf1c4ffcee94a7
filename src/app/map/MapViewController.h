#pragma once

#include "app/backend/AnyError.h"
#include "app/map/MapCameraFitting.h"
#include "app/map/MapStore.h"
#include "app/model/PinAnnotations.h"
#include "platform/map/MapView.h"
#include "platform/reactive/AnyCancellable.h"
#include "platform/reactive/PassthroughSubject.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSizeF>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <vector>

namespace orvel {

class AnalyticsUseCase;
class NotificationCenter;
class OrvelLocationManager;
class MapSdkLocationManagerProxy;

// What the map reports to the cards: a tapped stop, car park or on-street place, a dropped or
// tapped pin, a tapped favourite place, every camera change and the map's loading state.
struct MapViewControllerEvents {
    std::optional<rx::PassthroughSubject<std::shared_ptr<PointOfInterestAnnotation>>>
        selectedPointOfInterestAnnotation;
    std::optional<rx::PassthroughSubject<std::shared_ptr<POIParkingAnnotation>>> selectedPOIParkingAnnotation;
    std::optional<rx::PassthroughSubject<PinOnMapRequest>> selectedPinOnMapAnnotation;
    std::optional<rx::PassthroughSubject<std::shared_ptr<FavouriteItemAnnotation>>>
        selectedFavouriteItemAnnotation;
    std::optional<rx::PassthroughSubject<Unit>> mapRegionChanging;
    std::optional<rx::PassthroughSubject<std::optional<AnyError>>> mapLoadingError;
};

// The favourites the map reads at the moment it draws: the saved stops (for the favourite stop
// pins) and the saved places (for the journey-end pins).
struct MapFavouritesSource {
    std::function<std::vector<PointOfInterest>()> favouriteStops;
    std::function<std::vector<FavouriteItem>()> favouritePlaces;
};

// Drives the main map from the map store and turns the map's events and touches into card events.
// It never opens a card itself and never selects anything in the store: the card coordinator does.
//
// - Set-up (viewDidLoad): initial camera by flavour, the app's location service as the map's
//   location provider, the five annotation managers (kept in the store), ornaments, the style the
//   store chooses, then the subscriptions in a fixed order and the map event handlers.
// - Every camera change publishes the visible region (the part of the window above the cards and
//   beside the card column) and one mapRegionChanging event.
// - Every map load (also after a style reload) re-registers the pin images and redraws parking and
//   journey lines.
// Main thread only; all deferred work takes its time from the injected scheduler.
class MapViewController : public QObject,
                          private map::GestureManagerDelegate,
                          private map::PointAnnotationInteractionDelegate {
    Q_OBJECT

public:
    // `locationManager` feeds the map's location provider and the nearest-parking framing; the
    // analytics and notification centre default to the shared ones. None is owned.
    MapViewController(rx::Scheduler& scheduler, OrvelLocationManager& locationManager,
                      AnalyticsUseCase* analytics = nullptr, NotificationCenter* notificationCenter = nullptr,
                      QObject* parent = nullptr);
    ~MapViewController() override;

    // ---- set by the host before viewDidLoad (the store and the events are never replaced) -------
    void setStore(MapStore* store) { m_store = store; }
    MapStore* store() const { return m_store.data(); }
    void setEvents(MapViewControllerEvents events) { m_events = std::move(events); }
    void setFavouritesSource(MapFavouritesSource source) { m_favourites = std::move(source); }
    // The build's flavour text: "orvel" and "pell" start over Melbourne, "zelvi" over Sydney, any
    // other keeps the map's own camera.
    void setAppFlavour(const QString& flavour) { m_flavour = flavour; }
    // The appearance. A change after set-up picks the matching style when it differs.
    void setDarkAppearance(bool dark);
    bool isDarkAppearance() const { return m_dark; }

    // Sets the map up: `mapView` (not owned) is the item the host made to fill its area.
    void viewDidLoad(map::MapView& mapView);
    map::MapView* mapView() const { return m_mapView.data(); }

    // ---- updated by the host -----------------------------------------------------------------
    // The height above the cards. While a trip is shown, a changed height frames the trip again.
    // Otherwise every assignment of a value (also an unchanged one) re-centres the camera on the
    // selected stop or parking place, and on a search result when it changed.
    void setAvailableTopSpace(std::optional<double> availableTopSpace);
    std::optional<double> availableTopSpace() const { return m_availableTopSpace; }
    // The width of the card column at the left of a wide window (0 when the cards span the window).
    // A new width (the window was narrowed or widened across the two layouts) moves the camera's
    // padding with it and keeps the camera's centre, so the place at the centre of the free map
    // stays there.
    void setCardColumnWidth(double width);
    double cardColumnWidth() const { return m_cardColumnWidth; }
    // How far below the window's top the cards' back button stands (the kit's top-edge clearance):
    // a trip's framing keeps its pins below the button's foot. Taken at the next framing.
    void setTopEdgeClearance(double clearance) { m_topEdgeClearance = clearance; }
    // The least top padding of a trip's framing: the back button's foot, a pin's height and a gap.
    double tripTopPadding() const;
    bool showMapLogoAndAttribution = true; // written by the host; the logo is always shown

    // Places the logo above the dashboard, or lower while a trip is shown.
    void adjustMapLogoPos();
    // Loads the style the store chooses when it differs (as text) from the loaded one.
    void refreshMapStyleFromStoreIfRequired();
    // The padding of every camera move: clear of the cards below and of the card column.
    map::EdgeInsets currentEdgeInset() const;
    // The padding that frames places drawn as pins: room above each point for its pin and beside
    // it for half the pin's width.
    map::EdgeInsets pinEdgeInset() const;
    // The padding that frames a trip: a pin's room and a taller top, clear of the back button.
    map::EdgeInsets tripEdgeInset() const;
    double defaultZoomLevel() const;

    // ---- state the Parts of the map share -------------------------------------------------------
    QString userInterfaceStyleIdentifier; // "_dark" or "_light" once the appearance changed
    bool isRegionChanging = true;         // until the first map load; long presses wait for it
    std::shared_ptr<PinOnMapAnnotation> lastPinnedAnnotation;
    double selectedPOIZoomLevel = 15.0;
    static constexpr QSizeF highlightPinSize{43, 51};

    // ---- touches (also reachable from tests) --------------------------------------------------
    // The end of a single tap at `point`: looks for parking under it.
    void handleMapTapped(QPointF point);
    // A long press (a right click on a desktop) drops a pin.
    void handleMapLongPressed(map::LongPressState state, QPointF point);
    // Runs the annotation-tap handling as if `manager` reported `annotations` as tapped.
    void annotationsTapped(map::PointAnnotationManager& manager,
                           const std::vector<map::PointAnnotation>& annotations) {
        annotationManagerDidDetectTappedAnnotations(manager, annotations);
    }

    // The map's gesture manager reports the end of a gesture (public so a test can end one).
    void gestureManagerDidEnd(map::GestureType type, bool willAnimate) override;

    // The place of the last parking list of kind `type` whose pointID is `pointId`.
    std::shared_ptr<POIParkingAnnotation> getPOIParking(POIParkingType type, const QString& pointId) const;

    // The app came back to the foreground (also delivered by the default notification centre).
    void applicationWillEnterForeground();

    // Redraws every parking source from the store's list (parking filter only).
    void reloadPOIParking();

private:
    // GestureManagerDelegate
    void gestureManagerDidBegin(map::GestureType type) override;
    void gestureManagerDidEndAnimating(map::GestureType) override {}
    // PointAnnotationInteractionDelegate
    void annotationManagerDidDetectTappedAnnotations(
        map::PointAnnotationManager& manager, const std::vector<map::PointAnnotation>& annotations) override;

    // True while the store shows a planned trip's routes.
    static bool hasRoutes(const MapStore& store);
    void createMapView();
    void setupSubscribers();
    void setupPOIAnnotationsSubscribers();
    void setupSelectedParkingAnnotationSubscribers();
    void setupPOIParkingAnnotationsSubscribers();
    void setupSelectedAnnotationSubscribers();
    void setupJourneyRoutesSubscribers();
    void setupFilterPOISubscribers();
    void setupPinOnMapAnnotationsSubscribers();
    void setupFavouritePinOnMapAnnotationsSubscribers();
    void setupRepositionSubscribers();
    void setupNearestParkingSubscribers();
    void registerMapEvents();

    void onMapLoaded();
    void onCameraChanged();
    void updateForMapRegionChanges();
    void updateNorthFlag();
    void reframeForAvailableTopSpace(std::optional<double> oldValue);
    // Fits the camera to the shown trip: both end pins and every point of its route lines.
    void frameTrip(bool animated);

    void stopListChanged(const MapStore::PointOfInterestList& stops);
    void parkingListChanged(const std::shared_ptr<const MapStore::ParkingList>& parking);
    void selectedStopChanged(const std::shared_ptr<PointOfInterestAnnotation>& oldValue,
                             const std::shared_ptr<PointOfInterestAnnotation>& newValue);
    void selectedParkingChanged(const std::shared_ptr<POIParkingAnnotation>& oldValue,
                                const std::shared_ptr<POIParkingAnnotation>& newValue);
    void filterChanged();
    void pinsChanged(const std::vector<std::shared_ptr<PinOnMapAnnotation>>& pins);
    void searchResultPinChanged(const std::shared_ptr<SearchDestinationResultAnnotation>& pin);
    void favouritePlacesChanged(const std::vector<std::shared_ptr<FavouriteItemAnnotation>>& favourites);
    using JourneyEnds = std::optional<
        std::pair<std::shared_ptr<JourneyRouteAnnotation>, std::shared_ptr<JourneyRouteAnnotation>>>;
    // The end pins of a trip between `ends`, in the current look; none unless both can be made.
    JourneyEnds makeJourneyEnds(const std::optional<FromToCoordinates>& ends) const;
    void journeyEndsChanged(const JourneyEnds& ends);
    void routesChanged(const std::vector<PolylineRoute>& previous, const std::vector<PolylineRoute>& routes);
    void repositionRequested(const RepositionRequest& request);
    void makeNearestParkingVisible();

    // The end points of the trip on the map, empty while none is shown.
    std::vector<map::LatLng> m_tripEnds;

    void addPOIs(const MapStore::ParkingList& offStreet);
    void addOnStreetLines(const MapStore::ParkingList& onStreet);
    void addPolylineRoutes(const std::vector<PolylineRoute>& routes);
    void registerStyleImages();

    void tapQueryAnswered(const std::vector<map::QueriedFeature>& features);
    void easeTo(map::LatLng center, std::optional<double> zoom = std::nullopt,
                std::optional<double> bearing = std::nullopt,
                map::AnimationCurve curve = map::AnimationCurve::EaseInOut);
    // Runs `work` on a later turn of the scheduler (after `delay`), only while this controller lives.
    void defer(std::function<void()> work, rx::Scheduler::Duration delay = rx::Scheduler::Duration::zero());
    void sendLoadingCleared();

    QSet<QString> favouriteStopIds() const;
    map::PointAnnotation toMapAnnotation(const PointAnnotation& annotation);
    std::optional<QString> selectedParkingPointID() const;

    rx::Scheduler& m_scheduler;
    OrvelLocationManager& m_locationManager;
    AnalyticsUseCase* m_analytics;
    NotificationCenter* m_notificationCenter;
    QPointer<MapStore> m_store;
    MapViewControllerEvents m_events;
    MapFavouritesSource m_favourites;
    QString m_flavour;
    bool m_dark = false;
    std::optional<double> m_availableTopSpace;
    double m_cardColumnWidth = 0;
    double m_topEdgeClearance = 0;

    QPointer<map::MapView> m_mapView;
    std::shared_ptr<MapSdkLocationManagerProxy> m_locationProvider;
    std::shared_ptr<CameraLocationConsumer> m_cameraLocationConsumer;
    rx::CancellableSet m_cancellables;
    std::vector<rx::AnyCancellable> m_mapEventHandlers;
    std::map<quint64, rx::AnyCancellable> m_deferred;
    quint64 m_nextDeferredId = 1;
    QHash<QString, QImage> m_annotationImages; // by asset and appearance
    std::mt19937 m_random{20240611u};
    // The parking list drawn last. It holds the places until a new list is drawn, so they are
    // freed after that frame rather than inside it.
    std::shared_ptr<const MapStore::ParkingList> m_drawnParking;
};

} // namespace orvel
