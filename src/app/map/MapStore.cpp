/*
 * Holds the observable state of a map and fills it with stops or parking places as the region or
 * filter changes. Changes pass through a debounced pipeline, a test whether the map has moved far
 * enough, and then one of two fetches. Each fetch keeps its request in a cancellable, so a new one
 * replaces the old; answers come back on the scheduler, are decoded there and set the annotations
 * before the loading state. The fetches write m_lastQueriedMapRegion, which the movement test and
 * the refetch after a new parking time read. reset() ends requests and subscriptions alike.
 */
#include "MapStore.h"

#include "app/backend/LaunchConfigurationStore.h"
#include "app/backend/MapDataSource.h"
#include "app/backend/OrvelApi.h"
#include "app/common/DebugLog.h"
#include "app/common/OrvelConstants.h"
#include "app/common/OrvelDateFormatters.h"
#include "app/common/OrvelStaticContent.h"
#include "app/common/UserLocationDataSource.h"
#include "app/favourites/FavouriteManager.h"
#include "app/map/OfferDiscountStore.h"
#include "app/model/OpeningHoursStatus.h"
#include "app/parking/ParkingTimeStore.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/GeoCoordinate.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Uuid.h"
#include "platform/reactive/Scheduler.h"
#include "platform/reactive/WeakOwner.h"

#include <QPointer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <tuple>

namespace orvel {

namespace {

using namespace std::chrono_literals;

// A decoded answer as a fetch result: a document that cannot be read fails the fetch.
template <class T>
Result<T, AnyError> decodedOrError(json::Decoded<T> decoded) {
    if (!decoded.ok())
        return Result<T, AnyError>::failure(AnyError(decoded.error()));
    return Result<T, AnyError>::success(std::move(decoded).value());
}

// The region must rest this long before it is queried: a pan that reports a region every 50 ms
// leads to one query decision, after its last report.
constexpr auto regionDebounce = 200ms;
// Below this zoom the backend is asked as if at this zoom.
constexpr double minimumQueryZoom = 10.5;
// A parking query moves with the map only after a pan of this many metres.
constexpr double parkingRequeryDistance = 50.0;
// The search radius of a parking fetch around the traveller.
constexpr qint64 userPositionParkingRadius = 800;
// Passed as the radius of a parking search that is not made around the traveller.
constexpr qint64 noRadius = -1;

// Never gives parking. The legend subscription in the constructor relies on this when it skips the
// first value.
FilterPOIType initialFilter(const QString& flavour) {
    return appFlavourFromRaw(flavour) == APP_FLAVOUR::zelvi ? FilterPOIType::cycling
                                                            : FilterPOIType::public_transport;
}

// A NaN coordinate fails these comparisons too, so it counts as invalid without a test of its own.
bool isValidCentre(const Coordinate& centre) {
    return centre.latitude >= -90.0 && centre.latitude <= 90.0 && centre.longitude >= -180.0 &&
           centre.longitude <= 180.0;
}

// `radius` enlarged by `padding` of itself, the added part truncated toward zero. A padding that
// gives no finite whole number of metres adds nothing.
qint64 paddedRadius(int radius, double padding) {
    // A radius of 1005 with a padding of 0.25 adds 251.25, cut to 251, which gives 1256.
    const double added = std::trunc(static_cast<double>(radius) * padding);
    constexpr double limit = 1e15;
    // Converting a double that does not fit into an integer is undefined behaviour, so the range
    // is checked before the cast. A NaN would pass both comparisons, hence the separate test for a
    // finite value.
    if (!std::isfinite(added) || added > limit || added < -limit)
        return radius;
    return static_cast<qint64>(radius) + static_cast<qint64>(added);
}

Coordinate coordinateOf(const LocationSearchResult& place) {
    const Geometry geometry = place.geometry();
    return Coordinate{geometry.latitude, geometry.longitude, -1, -1};
}

// The distance a parking sort reads: the estimate's metres, 0 without one (a negative distance is
// no distance).
double sortDistance(const POIParkingAnnotation& place) {
    // Because a missing estimate counts as 0, such a place sorts ahead of those with a measured
    // distance.
    if (place.eta && place.eta->distance && *place.eta->distance >= 0)
        return static_cast<double>(*place.eta->distance);
    return 0.0;
}

} // namespace

MapStore::MapStore(MapDataSource& dataSource, const UserLocationDataSource& usersLocationDataSource,
                   const ZoomLevelConfiguration& zoomConfiguration,
                   const POIQueryToleranceConfiguration& toleranceConfiguration,
                   const FeaturesConfiguration& featuresConfiguration, MapStoreType type,
                   ParkingTimeStore& parkingTimeStore, OfferDiscountStore& offerDiscountStore,
                   FavouriteManager& favouriteManager, UserDefaults& userDefaults, rx::Scheduler& scheduler,
                   const Clock& clock, const QString& flavour, const QTimeZone& timeZone, QObject* parent)
    : QObject(parent)
    , filterActive(initialFilter(flavour))
    , lastFilterActive(initialFilter(flavour))
    , filterParkingState(std::make_shared<ParkingFilterStore>())
    , mapType(type)
    , m_dataSource(dataSource)
    , m_usersLocationDataSource(usersLocationDataSource)
    , m_zoomConfiguration(zoomConfiguration)
    , m_toleranceConfiguration(toleranceConfiguration)
    , m_featuresConfiguration(featuresConfiguration)
    , m_parkingTimeStore(parkingTimeStore)
    , m_offerDiscountStore(offerDiscountStore)
    , m_favouriteManager(favouriteManager)
    , m_userDefaults(userDefaults)
    , m_scheduler(scheduler)
    , m_clock(clock)
    , m_timeZone(timeZone) {
    // The handlers are attached after the initialiser list has set the starting filter and map
    // type, so those values emit no signal.
    selectedAnnotation.setNotify([this] { Q_EMIT selectedAnnotationChanged(); });
    selectedParkingAnnotation.setNotify([this] { Q_EMIT selectedParkingAnnotationChanged(); });
    selectedSearchResult.setNotify([this] { Q_EMIT selectedSearchResultChanged(); });
    loadingState.setNotify([this] { Q_EMIT loadingStateChanged(); });
    pointAnnotations.setNotify([this] { Q_EMIT pointAnnotationsChanged(); });
    pOIParkingAnnotations.setNotify([this] { Q_EMIT pOIParkingAnnotationsChanged(); });
    pOIAreaOffstreetParkingAnnotations.setNotify(
        [this] { Q_EMIT pOIAreaOffstreetParkingAnnotationsChanged(); });
    pinOnMapAnnotations.setNotify([this] { Q_EMIT pinOnMapAnnotationsChanged(); });
    favouriteItemsAnnotations.setNotify([this] { Q_EMIT favouriteItemsAnnotationsChanged(); });
    fromToCoordinates.setNotify([this] { Q_EMIT fromToCoordinatesChanged(); });
    polylineRoutes.setNotify([this] { Q_EMIT polylineRoutesChanged(); });
    filterActive.setNotify([this] { Q_EMIT filterActiveChanged(); });
    lastFilterActive.setNotify([this] { Q_EMIT lastFilterActiveChanged(); });
    mapRegion.setNotify([this] { Q_EMIT mapRegionChanged(); });
    overlayControlsViewSize.setNotify([this] { Q_EMIT overlayControlsViewSizeChanged(); });
    hasUserLocation.setNotify([this] { Q_EMIT hasUserLocationChanged(); });
    isMapOnNorth.setNotify([this] { Q_EMIT isMapOnNorthChanged(); });
    filterParkingState.setNotify([this] { Q_EMIT filterParkingStateChanged(); });
    mapType.setNotify([this] { Q_EMIT mapTypeChanged(); });
    journeyDetailsItem.setNotify([this] { Q_EMIT journeyDetailsItemChanged(); });
    showNoParkingThisArea.setNotify([this] { Q_EMIT showNoParkingThisAreaChanged(); });
    makeNearestParkingVisible.setNotify([this] { Q_EMIT makeNearestParkingVisibleChanged(); });
    shouldShowZoomingToViewParkings.setNotify([this] { Q_EMIT shouldShowZoomingToViewParkingsChanged(); });

    refetchPOISubscriber();

    // Straight from the source, no hop: the current position is known before the constructor ends.
    m_usersLocationDataSource.usersLocation()
        .sink(rx::weakly(this,
                         [](MapStore& self, const std::optional<Coordinate>& location) {
                             self.hasUserLocation = location.has_value();
                         }))
        .store(m_cancellables);

    // A new parking-time preset refetches the last queried region, but only while the traveller
    // looks at parking: under another filter the refetch would draw nothing and cost a request.
    // The preset current at creation is no change; taking it on the next turn would replace a
    // fetch started in the store's first turn by a copy of itself.
    m_parkingTimeStore.parkingTimeType.publisher()
        .dropFirst()
        .receiveOn(m_scheduler)
        .sink(rx::weakly(
            this,
            [](MapStore& self, ParkingTimeType) {
                if (!self.m_lastQueriedMapRegion || self.lastFilterActive.get() != FilterPOIType::parking)
                    return;
                // Copied out first, because the fetch takes its region by reference and assigns
                // m_lastQueriedMapRegion itself.
                const MapRegion region = *self.m_lastQueriedMapRegion;
                // The reload is not forced, so a new preset sends no request while a car park is
                // open.
                self.fetchPointsOfInterestParking(region, false, false, self.filterParkingState.get());
            }))
        .store(m_cancellables);

    // The parking legend rule runs here once per choice of the parking filter, however many views
    // show the filter. The value current at subscription is never parking, and is skipped.
    filterActive.publisher()
        .dropFirst()
        .sink(rx::weakly(this,
                         [](MapStore& self, FilterPOIType filter) {
                             if (filter == FilterPOIType::parking)
                                 self.applyParkingLegendRule();
                         }))
        .store(m_cancellables);
}

MapStore::~MapStore() {
    // Cancels while the members the callbacks use still exist.
    reset();
    print(QStringLiteral("deinit MapStore"));
}

void MapStore::setActiveMap(FilterPOIType filter) {
    // Only cycling has a base map of its own; parking is shown on the public transport map.
    mapType = filter == FilterPOIType::cycling ? MapStoreType::cycling : MapStoreType::publicTransport;
}

double MapStore::defaultZoomLevel() const {
    return m_zoomConfiguration.defaultZoomLevel();
}

QUrl MapStore::styleURLFor(InterfaceStyle style) const {
    // preferCycleStyle gives the cycling style even on a map of another type. Cycling in dark mode
    // ends in "/map/styles/cycling-dark.json" after the origin.
    const bool cycling = isCyclingMap() || preferCycleStyle;
    const QString name = QString(cycling ? QStringLiteral("cycling") : QStringLiteral("public-transport")) +
                         (style == InterfaceStyle::dark ? QStringLiteral("-dark") : QStringLiteral("-light"));
    return QUrl(OrvelApi::origin() + QStringLiteral("/map/styles/") + name + QStringLiteral(".json"));
}

// Pairs the latest region with the latest filter, so a change of either restarts the debounce.
// Only the region leaves compactMap: switching between public transport and parking on an unmoved
// map therefore counts as a duplicate and fetches nothing from here. A call adds a subscription
// without ending an earlier one, so two calls in a row would run each query decision twice.
void MapStore::refetchPOISubscriber() {
    // The filter step captures no plain this, since it may be called once the store is gone; a
    // cleared pointer simply stops the region.
    QPointer<MapStore> guard(this);
    mapRegion.publisher()
        .combineLatest(filterActive.publisher())
        .compactMap(
            [](const std::tuple<std::optional<MapRegion>, FilterPOIType>& pair) -> std::optional<MapRegion> {
                const auto& [region, filter] = pair;
                // Under the cycling filter nothing passes, and a region not yet set is dropped by
                // compactMap as well.
                if (filter == FilterPOIType::public_transport || filter == FilterPOIType::parking)
                    return region;
                return std::nullopt;
            })
        .debounce(regionDebounce, m_scheduler)
        .removeDuplicates()
        .filter([guard](const MapRegion& region) {
            return guard && guard->shouldProceedWithPOIQueryOnMapRegionUpdate(region);
        })
        .sink(rx::weakly(this,
                         [](MapStore& self, const MapRegion& region) {
                             // Such a region is dropped without a trace: m_lastQueriedMapRegion
                             // keeps the last region really asked for.
                             if (!isValidCentre(region.centerCoordinate))
                                 return;
                             // filterActive decides whether a region gets this far, but
                             // lastFilterActive, read when the debounce has ended, decides what is
                             // fetched. Code that changes the filter has to bring both in step
                             // before then.
                             if (self.lastFilterActive.get() == FilterPOIType::public_transport)
                                 self.fetchPointsOfInterest(region);
                             else
                                 self.fetchPointsOfInterestParking(region, false, false,
                                                                   self.filterParkingState.get());
                         }))
        .store(m_cancellables);
}

// Decides whether a region is different enough from the last queried one to be worth a request. It
// changes no state, so a refused region does not move the point from which the distance is
// measured, and several small pans add up until one passes.
bool MapStore::shouldProceedWithPOIQueryOnMapRegionUpdate(const MapRegion& region) const {
    const FilterPOIType filter = lastFilterActive.get();
    if (filter == FilterPOIType::cycling)
        return false;
    // The first query and any change of zoom go ahead whatever the distance. The zoom levels are
    // compared exactly, so even a tiny change counts.
    if (!m_lastQueriedMapRegion || m_lastQueriedMapRegion->zoomLevel != region.zoomLevel)
        return true;
    const Coordinate& from = m_lastQueriedMapRegion->centerCoordinate;
    const Coordinate& to = region.centerCoordinate;
    const std::optional<double> moved = distanceMeters(GeoCoordinate{from.latitude, from.longitude},
                                                       GeoCoordinate{to.latitude, to.longitude});
    // A centre that is no position cannot be measured; the dispatch ignores such a region anyway.
    if (!moved)
        return true;
    // Stops are fetched for a circle larger than the region by this padding, so a short pan stays
    // inside what is already loaded. With a radius of 1000, a padding share of 0.2 and a tolerance
    // of 0.5 the padding is 200 and the required distance 100: a pan of 99 metres is refused, one
    // of 100 goes ahead.
    const double padding =
        static_cast<double>(region.searchRadius) * m_toleranceConfiguration.searchPaddingPercent();
    const double required = m_toleranceConfiguration.requeryPaddingTolerancePercent() * padding;
    // Parking ignores the computed distance. Away from the traveller its query sends the visible
    // bounds without padding, so a fixed and short pan is enough to ask again.
    const bool parking = filter == FilterPOIType::parking;
    const double threshold = parking ? parkingRequeryDistance : required;
    const bool proceed = *moved >= threshold;
    print(QString());
    print(QStringLiteral("Distance Moved   : ") + textualRepresentation(*moved));
    print(QStringLiteral("Radius           : ") +
          textualRepresentation(static_cast<qint64>(region.searchRadius)));
    print(QStringLiteral("Padding          : ") + textualRepresentation(padding));
    print(QStringLiteral("Dist Reqired     : ") + textualRepresentation(required));
    print(QStringLiteral("Trigger fetching ") + (parking ? QStringLiteral("parking") : QString()) +
          QStringLiteral(" : ") + textualRepresentation(proceed));
    return proceed;
}

void MapStore::fetchPointsOfInterest(const MapRegion& region) {
    // The state and the cleared alert go out before the request, so an error left from an earlier
    // fetch is gone while this one runs.
    loadingState = LoadingState::loading;
    presentErrorAlertPublisher.send(std::nullopt);
    // Written when the request starts, not when it succeeds. After a failure a small pan at the
    // same zoom therefore does not ask again; the retry methods do, as they skip the movement
    // test.
    m_lastQueriedMapRegion = region;
    const qint64 radius = paddedRadius(region.searchRadius, m_toleranceConfiguration.searchPaddingPercent());
    // Cancelled before the new request is built, so a late answer for the old region cannot
    // replace the stops of the new one.
    m_fetchPointsOfInterestCancellable.cancel();
    m_fetchPointsOfInterestCancellable =
        m_dataSource
            .fetchPointsOfInterest(QStringLiteral("public_transport"), region.centerCoordinate.latitude,
                                   region.centerCoordinate.longitude, radius,
                                   std::max(minimumQueryZoom, region.zoomLevel))
            .receiveOn(m_scheduler)
            // An answer that is not a stop collection at all fails like a failed request, so the
            // stops already shown stay.
            .tryMap([](const QByteArray& body) {
                return decodedOrError(PointOfInterestAnnotation::decodePointAnnotations(body));
            })
            .sink(rx::weakly(this,
                             [](MapStore& self, const rx::Completion<AnyError>& completion) {
                                 self.reportFetchFailure(completion);
                             }),
                  rx::weakly(this, [](MapStore& self, const PointOfInterestList& stops) {
                      // The stops are set before the state, so whoever reacts to loaded already
                      // finds them in place.
                      self.pointAnnotations = stops;
                      self.loadingState = LoadingState::loaded;
                  }));
}

// Shared by both fetches, and returns true only for a real failure. A normal finish or a
// cancellation changes nothing: a cancelled request has usually been replaced by a newer one,
// whose loading state must stand.
bool MapStore::reportFetchFailure(const rx::Completion<AnyError>& completion) {
    if (completion.isFinished() || completion.error().isCancellation())
        return false;
    const AnyError& error = completion.error();
    print(QStringLiteral("Map Store Error : ") + error.description());
    presentErrorAlertPublisher.send(error);
    loadingState = LoadingState::error;
    return true;
}

// Asks for the region the map shows now, which may differ from the one that failed, and bypasses
// the debounce and the movement test. Before the map has reported a region it does nothing.
void MapStore::retryFetchPointsOfInterest() {
    if (const auto region = mapRegion.get())
        fetchPointsOfInterest(*region);
}

// The null filter makes the fetch fall back to the current filterParkingState. The other arguments
// are passed on unchanged, so an open car park still blocks a retry that does not force the
// reload.
void MapStore::retryFetchPOIParking(bool shouldUseUserPosition, bool forceReload,
                                    std::optional<std::shared_ptr<const LocationSearchResult>> searchResult) {
    if (const auto region = mapRegion.get())
        fetchPointsOfInterestParking(*region, shouldUseUserPosition, forceReload, nullptr,
                                     std::move(searchResult));
}

QString MapStore::requestTimeText(const QDateTime& date) const {
    return parkingRequestTimeText(date, m_timeZone);
}

// Starts a parking search and replaces the one still running. The order of the early exits
// matters: an open car park leaves everything untouched, whereas switched-off parking still clears
// the notice and the off-street list before it returns, without a loading state or a request.
void MapStore::fetchPointsOfInterestParking(
    const MapRegion& region, bool shouldUseUserPosition, bool forceReload,
    std::shared_ptr<ParkingFilterStore> filterState,
    std::optional<std::shared_ptr<const LocationSearchResult>> searchResult) {
    // An open car park keeps the map as it is, unless the caller insists.
    if (selectedParkingAnnotation.get() && !forceReload)
        return;
    showNoParkingThisArea = false;
    // Only a list that is already there is emptied; one never filled stays unset.
    if (pOIAreaOffstreetParkingAnnotations.get())
        pOIAreaOffstreetParkingAnnotations = ParkingList{};
    if (!m_featuresConfiguration.isParkingEnabled())
        return;
    loadingState = LoadingState::loading;
    presentErrorAlertPublisher.send(std::nullopt);
    m_lastQueriedMapRegion = region;
    const std::shared_ptr<ParkingFilterStore> filter = filterState ? filterState : filterParkingState.get();

    // A window the traveller never set means now, whenever the search runs.
    m_parkingTimeStore.refreshUnchosenWindow();
    const QString startTime = requestTimeText(m_parkingTimeStore.startDate.get());
    const QString endTime = requestTimeText(m_parkingTimeStore.endDate.get());

    // The flag is set below and cleared by an answer or a real failure. A search that replaces an
    // unfinished one around the traveller thus stays around the traveller, even if its caller did
    // not ask for that. Without a known position the search always goes by the visible region.
    const bool aroundUser = (shouldUseUserPosition || m_onInitialParkingFetching) && hasUserLocation.get();
    CoordinateBounds bounds = region.visibleCoordinateBounds;
    std::vector<QPointF> polygon = region.visiblePolygon;
    qint64 radius = noRadius;
    // Around the traveller the wider bounds and polygon go with the fixed radius of 800 metres.
    // The three belong together: the polygon is also handed to the decoder of the answer.
    if (aroundUser) {
        bounds = region.enLargeVisibleCoordinateBounds;
        polygon = region.visibleEnlargePolygon;
        radius = userPositionParkingRadius;
        m_onInitialParkingFetching = true;
    }
    const bool nearest = aroundUser;

    // The search point is the place if there is one, then the traveller's position, then the
    // centre of the region. The bounds stay those of the region whichever is taken.
    Coordinate location = region.centerCoordinate;
    // An argument left out means the selected search result, while an argument holding a null
    // pointer means no place at all, even if one is selected.
    const std::shared_ptr<const LocationSearchResult> place =
        searchResult ? *searchResult : selectedSearchResult.get();
    if (place)
        location = coordinateOf(*place);
    else if (const auto& user = m_usersLocationDataSource.usersLocation().value())
        location = *user;

    m_fetchPOIParkingCancellable.cancel();
    QPointer<MapStore> guard(this);
    m_fetchPOIParkingCancellable =
        m_dataSource
            .fetchPOIParking(startTime, endTime, location.latitude, location.longitude, radius,
                             OrvelApi::Bounds{bounds.ne, bounds.sw},
                             std::max(minimumQueryZoom, region.zoomLevel), filter->heightValue.get())
            .receiveOn(m_scheduler)
            .tryMap([guard, polygon](const QByteArray& body) -> Result<ParkingList, AnyError> {
                // The window is read now, so an answer is judged against the window of the moment.
                if (!guard)
                    return Result<ParkingList, AnyError>::success({});
                // The polygon was captured by value when the request was made, so the answer is
                // matched with the area it was asked for, even if the map has moved since.
                const ParkingTimeStore& window = guard->m_parkingTimeStore;
                // An answer that is not a parking collection at all fails like a failed request,
                // so the places already shown stay.
                return decodedOrError(POIParkingAnnotation::decodePOIParkingAnnotations(
                    body, polygon, window.startDate.get(), window.endDate.get(), guard->m_clock.now()));
            })
            .sink(rx::weakly(this,
                             [](MapStore& self, const rx::Completion<AnyError>& completion) {
                                 // A cancelled search leaves the flag set, which is how its
                                 // replacement knows to stay around the traveller.
                                 if (self.reportFetchFailure(completion))
                                     self.m_onInitialParkingFetching = false;
                             }),
                  rx::weakly(this, [nearest, types = filter->getListFilterType()](MapStore& self,
                                                                                  ParkingList places) {
                      // The backend answers with every kind of parking; the map and the list keep
                      // the kinds the filter has selected.
                      std::erase_if(places, [&](const auto& p) { return !types.contains(toRaw(p->type)); });
                      // The selected kinds were read when the request was made, so a filter
                      // changed meanwhile does not affect this answer. The list is copied and not
                      // moved, as the steps below still read it.
                      self.pOIParkingAnnotations = places;
                      const auto isOffStreet = [](const auto& p) {
                          return p->type == POIParkingType::off_street;
                      };
                      ParkingList offStreet;
                      offStreet.reserve(
                          static_cast<std::size_t>(std::count_if(places.begin(), places.end(), isOffStreet)));
                      std::copy_if(places.begin(), places.end(), std::back_inserter(offStreet), isOffStreet);
                      offStreet = self.sortParking(std::move(offStreet));
                      // Taken before the next line moves the list away; afterwards its content is
                      // unspecified.
                      const bool foundOffStreet = !offStreet.empty();
                      self.pOIAreaOffstreetParkingAnnotations = std::move(offStreet);
                      // Judged by every kind that was kept: an area with on-street parking alone
                      // shows no notice, though its off-street list is empty.
                      self.showNoParkingThisArea = places.empty();
                      // Only a search around the traveller asks the map to bring the nearest car
                      // park into view; a search after a pan leaves the camera where the user put
                      // it.
                      if (!self.showNoParkingThisArea.get() && foundOffStreet && nearest)
                          self.makeNearestParkingVisible = true;
                      // A car park can be open here after a forced reload, or because it was
                      // opened while the request ran. It is swapped for the new object with the
                      // same id, so its details follow the answer; if the answer lacks it, the old
                      // object stays.
                      if (const auto selected = self.selectedParkingAnnotation.get()) {
                          const auto fresh = std::find_if(places.begin(), places.end(), [&](const auto& p) {
                              return p->pointID == selected->pointID;
                          });
                          if (fresh != places.end())
                              self.selectedParkingAnnotation = *fresh;
                      }
                      // Set last, so that lists, notice and selection already agree when observers
                      // see loaded.
                      self.loadingState = LoadingState::loaded;
                      self.m_onInitialParkingFetching = false;
                  }));
}

// Computes the sort keys once for each place and sorts those, so the comparisons never work out an
// opening status again. The places are moved into the keys and back out, so the result holds the
// same objects in a new order.
MapStore::ParkingList MapStore::sortParking(ParkingList places) const {
    struct Keyed {
        std::shared_ptr<POIParkingAnnotation> place;
        double distance;
        float cost;
        bool openWithPrice;
    };
    const bool byPrice = filterParkingState.get()->isSortBy.get() == ParkingSortType::price;
    std::optional<OpeningHoursWindow> window;
    // Opening hours matter only to the price order, so the window stays unset for the distance
    // order and no status is worked out below.
    if (byPrice)
        window.emplace(m_parkingTimeStore.startDate.get(), m_parkingTimeStore.endDate.get(), m_clock.now());
    std::vector<Keyed> keyed;
    keyed.reserve(places.size());
    for (auto& place : places) {
        // The keys are read before the place is moved into its entry, which leaves the pointer
        // null.
        const float cost = place->cost;
        const bool open = window && cost >= 0 && window->status(place->openingHours) == OpenTimeStatus::open;
        const double distance = sortDistance(*place);
        keyed.push_back(Keyed{std::move(place), distance, cost, open && cost >= 0});
    }
    // Strict orders: ties on every key stay in their order (stable sort).
    if (byPrice) {
        // Open places with a price come first, cheapest first, and all others follow by distance
        // alone. Take A open at cost 3, B open at cost 2, C closed at cost 1 and 50 metres, and D
        // without a price at 20 metres: the order is B, A, D, C. The low cost of C plays no part
        // because it is closed.
        std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
            if (a.openWithPrice != b.openWithPrice)
                return a.openWithPrice;
            if (a.openWithPrice && a.cost != b.cost)
                return a.cost < b.cost;
            return a.distance < b.distance;
        });
    } else {
        // Cost only breaks ties here. Places without an estimate share the distance 0, so they
        // lead the list and are ordered among themselves by cost, where -1 comes before 0.
        std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
            if (a.distance != b.distance)
                return a.distance < b.distance;
            return a.cost < b.cost;
        });
    }
    ParkingList sorted;
    sorted.reserve(keyed.size());
    for (auto& entry : keyed)
        sorted.push_back(std::move(entry.place));
    return sorted;
}

// Applies the current sort choice to the list at hand without a request. An unset list becomes an
// empty one.
void MapStore::resortParking() {
    pOIAreaOffstreetParkingAnnotations =
        sortParking(pOIAreaOffstreetParkingAnnotations.get().value_or(ParkingList{}));
}

void MapStore::updateParkingFilter(std::shared_ptr<ParkingFilterStore> filter) {
    // Pass a separate object for a changed filter: the current one edited in place would be
    // compared with itself and fetch nothing. The new object is kept, not copied, so the caller's
    // pointer and the store share it from here on.
    if (!filter || filter->hasSameFilter(*filterParkingState.get()))
        return;
    filterParkingState = filter;
    if (const auto region = mapRegion.get())
        fetchPointsOfInterestParking(*region, false, false, filterParkingState.get());
}

// Sends the traveller's position together with the points the map should show beside it.
void MapStore::repositionWithUsersLocation(bool parkingRefetchFollows) {
    showNoParkingThisArea = false;
    // The list is emptied only when a refetch will fill it again; otherwise it would stay empty.
    // This happens even if no position is known and nothing is sent below.
    if (parkingRefetchFollows && pOIAreaOffstreetParkingAnnotations.get())
        pOIAreaOffstreetParkingAnnotations = ParkingList{};
    const std::optional<Coordinate> user = m_usersLocationDataSource.usersLocation().value();
    if (!user)
        return;
    std::vector<Coordinate> points;
    // The first match wins: a selected stop hides a search result, and that hides the trip. A trip
    // gives up to two points, as either end may be missing. With nothing selected the request
    // carries the traveller's position alone.
    if (const auto& stop = selectedAnnotation.get()) {
        const Coordinate& at = stop->pointAnnotation.point;
        points.push_back(Coordinate{at.latitude, at.longitude, -1, -1});
    } else if (const auto& result = selectedSearchResult.get()) {
        points.push_back(coordinateOf(*result));
    } else if (const auto& trip = fromToCoordinates.get()) {
        if (trip->from)
            points.push_back(coordinateOf(*trip->from));
        if (trip->to)
            points.push_back(coordinateOf(*trip->to));
    }
    repositionMapForUsersLocationPublisher.send(RepositionRequest{*user, std::move(points)});
}

// Builds a new marker for each favourite and replaces the whole list, so a favourite that was
// removed loses its marker too.
void MapStore::rebuildFavouriteAnnotationsItem() {
    std::vector<std::shared_ptr<FavouriteItemAnnotation>> markers;
    for (const FavouriteItem& item : m_favouriteManager.favouriteItems.get()) {
        // The marker's own identifier is new on every rebuild. To find a favourite again across
        // rebuilds, compare pointId, which holds the favourite's id.
        auto marker = std::make_shared<FavouriteItemAnnotation>(uuidString(),
                                                                Coordinate{item.lat(), item.lng(), -1, -1});
        marker->pointId = item.id();
        marker->name = item.name();
        marker->address = item.address().value_or(QString());
        marker->locationType = LocationType::location;
        marker->favourited = true;
        marker->setFavType(item.type());
        markers.push_back(std::move(marker));
    }
    favouriteItemsAnnotations = std::move(markers);
}

// Assigns the same marker objects back, so their identifiers stay, unlike a rebuild, which makes
// new ones.
void MapStore::reloadFavouriteAnnotations() {
    favouriteItemsAnnotations = favouriteItemsAnnotations.get();
}

// Presents the legend on the first choice of parking and counts on from there. A stored 0 presents
// it and becomes 1; the next choice turns 1 into 2, and from then on it stays 2. The value is
// stored in the user defaults, so the rule looks beyond the life of one store.
void MapStore::applyParkingLegendRule() {
    const QString key = OrvelUserDefaults::isShownParkingLegendKey;
    if (m_userDefaults.integer(key) != 0) {
        m_userDefaults.setValue(key, QVariant(qint64{2}));
        return;
    }
    presentParkingLegendPublisher.send();
    m_userDefaults.setValue(key, QVariant(qint64{1}));
}

// Cancels the two requests as well as the subscriptions. Afterwards a moved map or a new filter no
// longer fetches by itself, while a direct call of a fetch method still works.
void MapStore::reset() {
    showNoParkingThisArea = false;
    m_fetchPOIParkingCancellable.cancel();
    m_fetchPointsOfInterestCancellable.cancel();
    m_cancellables.cancelAll();
}

// Gives a function that makes a new cycling map store on each call. Everything but the flavour is
// captured by reference, so those objects must outlive the function and the stores it makes.
GuidanceMapStoreFactory guidanceMapStoreFactory(MapDataSource& dataSource,
                                                const UserLocationDataSource& usersLocationDataSource,
                                                const LaunchConfigurationStore& configuration,
                                                FavouriteManager& favouriteManager,
                                                UserDefaults& userDefaults, rx::Scheduler& scheduler,
                                                const Clock& clock, const QString& flavour) {
    return [&dataSource, &usersLocationDataSource, &configuration, &favouriteManager, &userDefaults,
            &scheduler, &clock, flavour] {
        // Each store gets a parking window and a discount store of its own, so changes made in one
        // do not reach another map.
        auto window = std::make_shared<ParkingTimeStore>(clock);
        auto offers = std::make_shared<OfferDiscountStore>();
        auto* map = new MapStore(dataSource, usersLocationDataSource, configuration, MapStoreType::cycling,
                                 *window, *offers, favouriteManager, userDefaults, scheduler, clock, flavour);
        // The store uses both helpers through references, so the deleter holds them. It releases
        // its captures only after it has run, which keeps them alive through the destructor of the
        // store.
        return std::shared_ptr<MapStore>(map, [window, offers](MapStore* m) { delete m; });
    };
}

} // namespace orvel

#include "moc_MapStore.cpp"
