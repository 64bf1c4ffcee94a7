#pragma once

#include "app/backend/AnyError.h"
#include "app/backend/FeaturesConfiguration.h"
#include "app/backend/POIQueryToleranceConfiguration.h"
#include "app/backend/ZoomLevelConfiguration.h"
#include "app/common/Coordinate.h"
#include "app/map/FilterPOIType.h"
#include "app/model/MapRegion.h"
#include "app/model/POIParkingAnnotation.h"
#include "app/model/PinAnnotations.h"
#include "app/model/PointAnnotations.h"
#include "app/parking/ParkingFilterStore.h"
#include "platform/reactive/AnyCancellable.h"
#include "platform/reactive/CurrentValueSubject.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"
#include "platform/reactive/Subscriber.h"

#include <QObject>
#include <QSizeF>
#include <QTimeZone>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

Q_MOC_INCLUDE("app/parking/ParkingTimeStore.h")
Q_MOC_INCLUDE("app/map/OfferDiscountStore.h")

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvel {

class Clock;
class FavouriteManager;
class JourneyDetailItem;
class LaunchConfigurationStore;
class LocationSearchResult;
class MapDataSource;
class ParkingTimeStore;
class OfferDiscountStore;
class UserDefaults;
class UserLocationDataSource;
namespace rx {
class Scheduler;
}
namespace map {
class PointAnnotationManager;
}

// The kind of map a store serves: made as the main screen's public-transport map or the cycling
// map of a guided trip, it follows the map's filter from then on (setActiveMap).
namespace MapStoreTypes {
Q_NAMESPACE
QML_NAMED_ELEMENT(MapStoreType)
enum class MapStoreType { publicTransport, cycling };
Q_ENUM_NS(MapStoreType)
} // namespace MapStoreTypes
using MapStoreType = MapStoreTypes::MapStoreType;

// The state of the latest stop or parking fetch.
namespace LoadingStates {
Q_NAMESPACE
QML_NAMED_ELEMENT(LoadingState)
enum class LoadingState { loading, loaded, error };
Q_ENUM_NS(LoadingState)
} // namespace LoadingStates
using LoadingState = LoadingStates::LoadingState;

// Light or dark, as the window's appearance says; an unspecified appearance counts as light.
enum class InterfaceStyle { unspecified, light, dark };

// What the map reads of the launch configuration, held as one value: the feature switches, the
// query padding and re-query tolerance, and the default zoom.
template <class Configuration>
concept MapStoreConfiguration = std::derived_from<Configuration, FeaturesConfiguration> &&
    std::derived_from<Configuration, POIQueryToleranceConfiguration> &&
    std::derived_from<Configuration, ZoomLevelConfiguration>;

// Origin and destination of the trip shown on the map.
struct FromToCoordinates {
    std::shared_ptr<const LocationSearchResult> from;
    std::shared_ptr<const LocationSearchResult> to;
};

// A request to frame the traveller's position together with `points` (possibly none).
struct RepositionRequest {
    Coordinate user;
    std::vector<Coordinate> points;
};

// The state of the map screen: which stops, parking places, pins, favourites and trip lines are
// on the map, which point-of-interest filter is active, the visible region, the parking filter and
// time window, and the flags the card layer sets for the map. The map view controller, the filter
// bar, the overlay controls and the cards read and write it; QML binds to the properties below.
//
// Every published member notifies its publisher() subscribers before the value is stored (on every
// assignment, equal values included) and emits its Qt NOTIFY signal after.
//
// Pipelines it runs on its own:
// - region changes: the latest `mapRegion` with the latest `filterActive`, only while the filter is
//   public transport or parking, debounced 200 ms, duplicates dropped, gated by distance and zoom
//   (shouldProceedWithPOIQueryOnMapRegionUpdate), then a stop fetch when `lastFilterActive` is
//   public transport and a parking fetch otherwise;
// - `hasUserLocation` follows the location source;
// - a new parking-time preset refetches parking for the last queried region while the traveller's
//   filter is parking;
// - the first choice of the parking filter asks for the parking legend once
//   (presentParkingLegendPublisher) and records it in the user defaults.
// Main thread only. Destroying the store (or reset()) cancels everything it started.
class MapStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the map screen's owner")
    Q_PROPERTY(orvel::FilterPOITypes::FilterPOIType filterActive READ filterActiveValue WRITE setFilterActive
                   NOTIFY filterActiveChanged)
    Q_PROPERTY(orvel::FilterPOITypes::FilterPOIType lastFilterActive READ lastFilterActiveValue WRITE
                   setLastFilterActive NOTIFY lastFilterActiveChanged)
    Q_PROPERTY(
        orvel::LoadingStates::LoadingState loadingState READ loadingStateValue NOTIFY loadingStateChanged)
    Q_PROPERTY(orvel::MapStoreTypes::MapStoreType mapType READ mapTypeValue NOTIFY mapTypeChanged)
    Q_PROPERTY(bool isCyclingMap READ isCyclingMap NOTIFY mapTypeChanged)
    Q_PROPERTY(double defaultZoomLevel READ defaultZoomLevel CONSTANT)
    Q_PROPERTY(bool hasUserLocation READ hasUserLocationValue NOTIFY hasUserLocationChanged)
    Q_PROPERTY(bool isMapOnNorth READ isMapOnNorthValue WRITE setIsMapOnNorth NOTIFY isMapOnNorthChanged)
    Q_PROPERTY(QSizeF overlayControlsViewSize READ overlayControlsViewSizeValue WRITE
                   setOverlayControlsViewSize NOTIFY overlayControlsViewSizeChanged)
    Q_PROPERTY(bool showNoParkingThisArea READ showNoParkingThisAreaValue NOTIFY showNoParkingThisAreaChanged)
    Q_PROPERTY(bool makeNearestParkingVisible READ makeNearestParkingVisibleValue WRITE
                   setMakeNearestParkingVisible NOTIFY makeNearestParkingVisibleChanged)
    Q_PROPERTY(bool shouldShowZoomingToViewParkings READ shouldShowZoomingToViewParkingsValue WRITE
                   setShouldShowZoomingToViewParkings NOTIFY shouldShowZoomingToViewParkingsChanged)
    Q_PROPERTY(orvel::ParkingFilterStore* filterParkingState READ filterParkingStateObject NOTIFY
                   filterParkingStateChanged)
    Q_PROPERTY(orvel::ParkingTimeStore* parkingTimeStore READ parkingTimeStoreObject CONSTANT)
    Q_PROPERTY(orvel::OfferDiscountStore* offerDiscountStore READ offerDiscountStoreObject CONSTANT)

public:
    using PointOfInterestList = std::vector<std::shared_ptr<PointOfInterestAnnotation>>;
    using ParkingList = std::vector<std::shared_ptr<POIParkingAnnotation>>;

    // `flavour` is the build's flavour text ("orvel", "zelvi", "pell"): in "zelvi" both filters start
    // as cycling. `timeZone` is the device's zone, in which the parking window goes out.
    // `configuration`, `parkingTimeStore`, `offerDiscountStore` (the home card's partner offers) and
    // the services are shared with the creator and must outlive the store.
    template <MapStoreConfiguration Configuration>
    MapStore(MapDataSource& dataSource, const UserLocationDataSource& usersLocationDataSource,
             const Configuration& configuration, MapStoreType mapType, ParkingTimeStore& parkingTimeStore,
             OfferDiscountStore& offerDiscountStore, FavouriteManager& favouriteManager,
             UserDefaults& userDefaults, rx::Scheduler& scheduler, const Clock& clock, const QString& flavour,
             const QTimeZone& timeZone = QTimeZone::systemTimeZone(), QObject* parent = nullptr)
        : MapStore(dataSource, usersLocationDataSource,
                   static_cast<const ZoomLevelConfiguration&>(configuration),
                   static_cast<const POIQueryToleranceConfiguration&>(configuration),
                   static_cast<const FeaturesConfiguration&>(configuration), mapType, parkingTimeStore,
                   offerDiscountStore, favouriteManager, userDefaults, scheduler, clock, flavour, timeZone,
                   parent) {}
    ~MapStore() override;

    // ---- published state ---------------------------------------------------------------------
    rx::Published<std::shared_ptr<PointOfInterestAnnotation>> selectedAnnotation;
    rx::Published<std::shared_ptr<POIParkingAnnotation>> selectedParkingAnnotation;
    rx::Published<std::shared_ptr<const LocationSearchResult>> selectedSearchResult;
    rx::Published<LoadingState> loadingState{LoadingState::loading};
    rx::Published<std::optional<PointOfInterestList>> pointAnnotations;
    rx::Published<std::optional<ParkingList>> pOIParkingAnnotations;
    // The off-street places of the latest parking fetch, sorted by the filter's sort key.
    rx::Published<std::optional<ParkingList>> pOIAreaOffstreetParkingAnnotations;
    rx::Published<std::vector<std::shared_ptr<PinOnMapAnnotation>>> pinOnMapAnnotations;
    rx::Published<std::vector<std::shared_ptr<FavouriteItemAnnotation>>> favouriteItemsAnnotations;
    rx::Published<std::optional<FromToCoordinates>> fromToCoordinates;
    rx::Published<std::optional<std::vector<PolylineRoute>>> polylineRoutes;
    // The filter the map shows, and the filter the traveller last chose (which decides whether
    // region changes fetch stops or parking).
    rx::Published<FilterPOIType> filterActive{FilterPOIType::public_transport};
    rx::Published<FilterPOIType> lastFilterActive{FilterPOIType::public_transport};
    rx::Published<std::optional<MapRegion>> mapRegion;
    rx::Published<QSizeF> overlayControlsViewSize{QSizeF(0, 0)};
    rx::Published<bool> hasUserLocation{false};
    rx::Published<bool> isMapOnNorth{true};
    // The applied parking filter. Replaced (not edited) when a new filter is applied.
    rx::Published<std::shared_ptr<ParkingFilterStore>> filterParkingState;
    rx::Published<MapStoreType> mapType;
    rx::Published<std::shared_ptr<JourneyDetailItem>> journeyDetailsItem;
    rx::Published<bool> showNoParkingThisArea{false};
    // Set to true by every fetch around the traveller that finds off-street places; each true
    // makes the map frame the nearest of them. Nothing sets it back to false.
    rx::Published<bool> makeNearestParkingVisible{false};
    rx::Published<bool> shouldShowZoomingToViewParkings{false};

    // ---- plain state -------------------------------------------------------------------------
    // On-street places kept for the street-line layers; the map view controller writes it.
    ParkingList onStreetLayers;
    // Annotation managers of the map view, kept here so other components can reach them. Not
    // owned: the map view controller sets them when it creates its map view.
    map::PointAnnotationManager* poiParkingAnnotationManager = nullptr;
    map::PointAnnotationManager* pointAnnotationManager = nullptr;
    map::PointAnnotationManager* pinOnMapAnnotationManager = nullptr;
    map::PointAnnotationManager* searchDestinationResultAnnotationManager = nullptr;
    map::PointAnnotationManager* journeyRouteAnnotationManager = nullptr;
    map::PointAnnotationManager* favouriteItemAnnotationManager = nullptr;
    // Trips to be drawn on the cycling style on a public-transport map.
    bool preferCycleStyle = false;
    bool isLegend = true;
    // Long presses on the map are ignored while false.
    bool shouldAllowLongPress = true;

    // ---- subjects ----------------------------------------------------------------------------
    rx::PassthroughSubject<RepositionRequest> repositionMapForUsersLocationPublisher;
    // A place to show at the default zoom, north up (a page's link to the map). It is no position
    // of the traveller's, so nothing that follows the traveller takes it.
    rx::PassthroughSubject<Coordinate> showPlacePublisher;
    // The traveller began moving the map by hand: a drag, a wheel turn, a pinch or a rotation.
    rx::PassthroughSubject<Unit> travellerMovedMapPublisher;
    // Fetch failures for the map host; nil withdraws a shown error (a new fetch starts with nil).
    rx::CurrentValueSubject<std::optional<AnyError>> presentErrorAlertPublisher{std::nullopt};
    // Sent once, the first time the traveller chooses the parking filter: show the parking legend.
    rx::PassthroughSubject<Unit> presentParkingLegendPublisher;

    // ---- derived -----------------------------------------------------------------------------
    bool isCyclingMap() const { return mapType.get() == MapStoreType::cycling; }
    // The configured default zoom (14 when not configured).
    double defaultZoomLevel() const;
    // The map style for this store and appearance: cycling styles on a cycling map or when
    // preferCycleStyle is set, public-transport styles otherwise; dark for a dark appearance.
    QUrl styleURLFor(InterfaceStyle style) const;
    std::optional<MapRegion> lastQueriedMapRegion() const { return m_lastQueriedMapRegion; }
    ParkingTimeStore& parkingTimeStore() const { return m_parkingTimeStore; }
    // The traveller's favourites this map shows.
    FavouriteManager& favouriteManager() const { return m_favouriteManager; }

    // ---- operations --------------------------------------------------------------------------
    // The map for a point-of-interest filter: the cycling map for cycling, the public-transport map
    // for any other.
    virtual void setActiveMap(FilterPOIType filter);
    // The movement gate of the region pipeline: false under the cycling filter; true without a
    // last queried region or after any zoom change; otherwise true when the centre moved at least
    // 50 m (parking) or searchRadius x search padding x re-query tolerance (stops).
    bool shouldProceedWithPOIQueryOnMapRegionUpdate(const MapRegion& region) const;

    // Stops every fetch and subscription of the store; cannot be undone. Explicit operations
    // (retries, filter updates) still work afterwards.
    Q_INVOKABLE void reset();
    // Fetches stops for the current region, bypassing the gate; nothing without a region.
    Q_INVOKABLE void retryFetchPointsOfInterest();
    // Fetches parking for the current region; nothing without a region. `searchResult`, when
    // given, is the place the request is centred on instead of `selectedSearchResult` (a handler
    // that runs while a new place is being assigned passes the new one, which is not stored yet).
    void retryFetchPOIParking(
        bool shouldUseUserPosition, bool forceReload,
        std::optional<std::shared_ptr<const LocationSearchResult>> searchResult = std::nullopt);
    // Applies a filter from the parking filter menu: nothing when it equals the applied one (types
    // and height; the sort key is not compared); otherwise stores it and refetches parking for the
    // current region (a selected car park still blocks that refetch).
    void updateParkingFilter(std::shared_ptr<ParkingFilterStore> filter);
    // Re-sorts the off-street list with the current sort key (a nil list becomes empty).
    Q_INVOKABLE void resortParking();
    // The off-street order: by distance (then price), or open places with a known price cheapest
    // first, then every other place nearest first. Stable: places equal on every key keep their order.
    ParkingList sortParking(ParkingList places) const;

    // Asks the map to frame the traveller together with the selected stop, else the selected search
    // result, else the shown trip's two ends. Clears showNoParkingThisArea. The off-street list is
    // emptied only when `parkingRefetchFollows` (the caller fetches parking right after), so the
    // parking list never goes empty while the places stay on the map.
    void repositionWithUsersLocation(bool parkingRefetchFollows);
    Q_INVOKABLE void repositionWithUsersLocation() { repositionWithUsersLocation(false); }

    // Builds the favourite-place markers afresh (new identifiers) from the favourites store.
    Q_INVOKABLE void rebuildFavouriteAnnotationsItem();
    // Publishes the same favourite markers again as a new list, so every observer runs again.
    Q_INVOKABLE void reloadFavouriteAnnotations();

    // QML-facing accessors.
    FilterPOIType filterActiveValue() const { return filterActive.get(); }
    void setFilterActive(FilterPOIType value) { filterActive = value; }
    FilterPOIType lastFilterActiveValue() const { return lastFilterActive.get(); }
    void setLastFilterActive(FilterPOIType value) { lastFilterActive = value; }
    LoadingState loadingStateValue() const { return loadingState.get(); }
    MapStoreType mapTypeValue() const { return mapType.get(); }
    bool hasUserLocationValue() const { return hasUserLocation.get(); }
    bool isMapOnNorthValue() const { return isMapOnNorth.get(); }
    void setIsMapOnNorth(bool value) { isMapOnNorth = value; }
    QSizeF overlayControlsViewSizeValue() const { return overlayControlsViewSize.get(); }
    void setOverlayControlsViewSize(const QSizeF& value) { overlayControlsViewSize = value; }
    bool showNoParkingThisAreaValue() const { return showNoParkingThisArea.get(); }
    bool makeNearestParkingVisibleValue() const { return makeNearestParkingVisible.get(); }
    void setMakeNearestParkingVisible(bool value) { makeNearestParkingVisible = value; }
    bool shouldShowZoomingToViewParkingsValue() const { return shouldShowZoomingToViewParkings.get(); }
    void setShouldShowZoomingToViewParkings(bool value) { shouldShowZoomingToViewParkings = value; }
    ParkingFilterStore* filterParkingStateObject() const { return filterParkingState.get().get(); }
    ParkingTimeStore* parkingTimeStoreObject() const { return &m_parkingTimeStore; }
    OfferDiscountStore* offerDiscountStoreObject() const { return &m_offerDiscountStore; }

Q_SIGNALS:
    void selectedAnnotationChanged();
    void selectedParkingAnnotationChanged();
    void selectedSearchResultChanged();
    void loadingStateChanged();
    void pointAnnotationsChanged();
    void pOIParkingAnnotationsChanged();
    void pOIAreaOffstreetParkingAnnotationsChanged();
    void pinOnMapAnnotationsChanged();
    void favouriteItemsAnnotationsChanged();
    void fromToCoordinatesChanged();
    void polylineRoutesChanged();
    void filterActiveChanged();
    void lastFilterActiveChanged();
    void mapRegionChanged();
    void overlayControlsViewSizeChanged();
    void hasUserLocationChanged();
    void isMapOnNorthChanged();
    void filterParkingStateChanged();
    void mapTypeChanged();
    void journeyDetailsItemChanged();
    void showNoParkingThisAreaChanged();
    void makeNearestParkingVisibleChanged();
    void shouldShowZoomingToViewParkingsChanged();

private:
    MapStore(MapDataSource& dataSource, const UserLocationDataSource& usersLocationDataSource,
             const ZoomLevelConfiguration& zoomConfiguration,
             const POIQueryToleranceConfiguration& toleranceConfiguration,
             const FeaturesConfiguration& featuresConfiguration, MapStoreType mapType,
             ParkingTimeStore& parkingTimeStore, OfferDiscountStore& offerDiscountStore,
             FavouriteManager& favouriteManager, UserDefaults& userDefaults, rx::Scheduler& scheduler,
             const Clock& clock, const QString& flavour, const QTimeZone& timeZone, QObject* parent);
    // A failed fetch (not a cancelled one) is logged, sent to the host and shown in the loading
    // state; true when it was reported.
    bool reportFetchFailure(const rx::Completion<AnyError>& completion);
    void refetchPOISubscriber();
    void fetchPointsOfInterest(const MapRegion& region);
    void fetchPointsOfInterestParking(
        const MapRegion& region, bool shouldUseUserPosition, bool forceReload,
        std::shared_ptr<ParkingFilterStore> filterState,
        std::optional<std::shared_ptr<const LocationSearchResult>> searchResult = std::nullopt);
    void applyParkingLegendRule();
    // The parking window as the request sends it: the request time format in the device's zone,
    // percent-encoded with "+" escaped as "%2b".
    QString requestTimeText(const QDateTime& date) const;

    MapDataSource& m_dataSource;
    const UserLocationDataSource& m_usersLocationDataSource;
    // What the map reads of the launch configuration.
    const ZoomLevelConfiguration& m_zoomConfiguration;
    const POIQueryToleranceConfiguration& m_toleranceConfiguration;
    const FeaturesConfiguration& m_featuresConfiguration;
    ParkingTimeStore& m_parkingTimeStore;
    OfferDiscountStore& m_offerDiscountStore;
    FavouriteManager& m_favouriteManager;
    UserDefaults& m_userDefaults;
    rx::Scheduler& m_scheduler;
    const Clock& m_clock;
    QTimeZone m_timeZone;

    std::optional<MapRegion> m_lastQueriedMapRegion;
    bool m_onInitialParkingFetching = false;
    rx::CancellableSet m_cancellables;
    rx::AnyCancellable m_fetchPointsOfInterestCancellable;
    rx::AnyCancellable m_fetchPOIParkingCancellable;
};

// Makes the map store of one guided trip: a cycling map of its own over the given services, with
// a parking window and partner offers of its own that live as long as it does. The services must
// outlive every store it makes.
using GuidanceMapStoreFactory = std::function<std::shared_ptr<MapStore>()>;
GuidanceMapStoreFactory guidanceMapStoreFactory(MapDataSource& dataSource,
                                                const UserLocationDataSource& usersLocationDataSource,
                                                const LaunchConfigurationStore& configuration,
                                                FavouriteManager& favouriteManager,
                                                UserDefaults& userDefaults, rx::Scheduler& scheduler,
                                                const Clock& clock, const QString& flavour);

} // namespace orvel
