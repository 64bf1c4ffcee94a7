#pragma once

#include "app/common/ApplicationState.h"
#include "app/common/Coordinate.h"
#include "app/model/Direction.h"
#include "app/model/PointAnnotations.h"
#include "platform/location/LocationManager.h"
#include "platform/map/Geo.h"
#include "platform/reactive/AnyCancellable.h"
#include "platform/reactive/PassthroughSubject.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvel {

class GuidanceMapSurface;
class TurnByTurnNavigationStore;

// Where the app is: guidance takes positions from the map while active, from its own location
// feed otherwise, and moves no camera then.
using GuidanceAppState = ApplicationState;

// A point snapped onto a route segment and the traveller's distance to it (metres).
struct SnappedPoint {
    Coordinate point;
    double distance = 0;
};

// Drives one guided trip from positions: it keeps only moves of at least
// "gpsUpdateDistanceMeters", turns them into a heading, follows the steps, speaks the
// announcements, detects arrival and leaving the route, keeps the travelled trace and draws the
// route, the trace and its own position marker on the guidance map.
//
// Sound behaviour where the plain rules would fail:
// - a step counts as passed only once the traveller came within the reroute distance of its point;
// - once every step is behind (the traveller passed the last step point without coming within
//   the arrival distance), the last step stays current and the arrival test keeps running;
// - the step recount after a reroute is kept: the current step index becomes the recounted one,
//   and a traveller at the start of the new journey hears its first instruction;
// - the travelled trace examines every segment of the route line, the last one included;
// - a position snapped onto a segment end is matched to that end, at its real distance.
//
// Besides the map's feed it keeps a location feed of its own, which goes on while the app is not
// active; it asks that feed for "always" permission and, when only "while in use" is granted,
// tells the traveller where to change it.
// Main thread.
class OrvelTbTNavigationController : public QObject, public LocationManagerDelegate {
    Q_OBJECT

public:
    OrvelTbTNavigationController(TurnByTurnNavigationStore* store, GuidanceMapSurface& map,
                                 const rx::PassthroughSubject<bool>* showArrivedView = nullptr,
                                 QObject* parent = nullptr);
    ~OrvelTbTNavigationController() override;

    // ---- positions --------------------------------------------------------------------------
    // A position from the map's feed (the app in the foreground).
    void locationUpdate(const Coordinate& newLocation);
    // A position from the controller's own feed: used only while the app is not active.
    void backgroundLocationUpdate(const std::optional<Coordinate>& latest);
    void setAppState(GuidanceAppState state) { m_appState = state; }
    GuidanceAppState appState() const { return m_appState; }
    // Back in the foreground: one heading update and one trace draw from the latest position of
    // the controller's own feed, or the arrival sequence again when the trip is over.
    void returnToForeground(const std::optional<Coordinate>& latest);
    // The app is about to be active again: two seconds later, returnToForeground() with the
    // latest position of the controller's own feed.
    void applicationWillEnterForeground();

    // ---- the controller's own location feed ----------------------------------------------------
    // Takes `manager` as its own feed: best accuracy, running in the background too, "always"
    // permission asked, updates started.
    void startLocationUpdates(std::unique_ptr<LocationManager> manager);
    LocationManager* locationManager() const { return m_locationManager.get(); }
    // The feed's newest position, as the app's coordinate.
    std::optional<Coordinate> ownLatestLocation() const;
    void locationManagerDidUpdateLocations(LocationManager& manager,
                                           std::span<const Location> locations) override;
    void locationManagerDidFail(LocationManager&, const LocationError&) override {}
    // Not determined: asks for "always". Only while in use: the alert that leads to the settings.
    void locationManagerDidChangeAuthorization(LocationManager& manager, AuthorizationStatus status) override;
    // What the alert's settings button does; the desktop has no per-app permission page, so by
    // default it only says so in the debug log. Replaceable for tests.
    std::function<void()> openSettingsHandler;
    void openSetting();

    // ---- map --------------------------------------------------------------------------------
    // The first style: the one the trip's map store names for the appearance (none without a map
    // store: the map keeps what it has).
    void loadInitialStyle(bool darkAppearance);
    // The appearance changed (or was first told): the map store's style for it is loaded when it
    // differs, as text, from the loaded one.
    void traitCollectionDidChange(bool darkAppearance);
    // Every map load: lines, destination, trace start, arrival test, the position marker.
    void mapLoaded();
    void addPolylineRoutes(const std::vector<PolylineRoute>& routes);
    void markRouteAsInvalid();
    // The traveller started a gesture on the map: stop following; the map's own puck stands in
    // for the hidden turning marker until locate-me.
    void userGestureBegan() { trackingUserLocation(false); }
    // The locate button: back to following the traveller.
    void reposition(const Coordinate& user);
    // After every camera change: whether the map points north (bearing at most 1 degree).
    void cameraChanged();
    // The host applies a replaced journey (the store's `isReroute` turned true).
    void applyReroute();
    bool isTracking() const { return m_isTracking; }

Q_SIGNALS:
    // Following the traveller started or stopped.
    void trackingChanged();

public:
    // ---- the per-position pass and its parts (public for tests) -----------------------------
    double updateHeadingVer2(const Coordinate& newLocation, const Coordinate& oldLocation);
    void updateDirectionViewBaseOn(const Coordinate& position);
    int updatePassedCountAfterReroutingIfNeeded(const std::vector<Direction>& directions,
                                                const Coordinate& position, int currentPassedCount);
    void updateRemainTime(const Coordinate& position, const std::vector<Direction>& directions,
                          int passedPoint);
    void updateRemainDistance();
    bool showArrivedViewWarningIfReachDestination(const std::optional<Coordinate>& position);
    void showArrivedViewWarning();
    bool shouldRerouteOrWrongDirectionWarning(const Coordinate& position, const Direction& upcoming,
                                              const Direction* previous);
    void announceEnterStepPointRangeIfNeeded(double distanceToSP, const Direction& direction);
    void announceLeaveStepPointRangeIfNeeded(double distanceToSP, double distanceBetweenSP,
                                             const Direction& direction);
    void updatePassedOutPolyline(const Coordinate& position);

    static SnappedPoint snapToRoad(const Coordinate& position, const Coordinate& a, const Coordinate& b);
    static bool isWrongDirection(const Coordinate& user, const Direction* direction,
                                 const Direction* nextDirection);
    static QString roundUpAnnoumentDistance(double meters);
    static double distance(const Coordinate& a, const Coordinate& b);
    static double distance(const Coordinate& a, const Direction& step);

    bool isNeedReadEnterStepRangeDirection = true;
    bool isNeedReadLeaveStepRangeDirection = true;
    std::optional<Coordinate> lastLocation;

    static inline const QString kTraceId = QStringLiteral("traveled-route");
    static inline const QString kMarkerId = QStringLiteral("current-location-custom");
    static inline const QString kMarkerImage = QStringLiteral("tbt_user_location");
    // Where the camera opens for a trip without steps.
    static constexpr map::LatLng kDefaultStartCentre{-37.8188, 144.95397};

private:
    void drawPassedOutPolyline(const Coordinate& position);
    // The store's trace keeps its first `keep` points and then has `added`; the map learns of it at
    // the next draw.
    void editTrace(std::size_t keep, const std::vector<Coordinate>& added);
    void trackingUserLocation(bool tracking);
    void updateMarker(const Coordinate& position, double heading);
    // Speaks the first step's instruction at the first position. Said within the announcement
    // distance of the first step point, it is that step's arrival announcement too.
    void speakFirstInstruction(const std::optional<Coordinate>& position);
    bool isPublicTransportTrip() const;
    void raiseReroute();
    void refreshMapStyleFromStoreIfRequired();
    void addDestinationMarker();

    QPointer<TurnByTurnNavigationStore> m_store;
    GuidanceMapSurface& m_map;
    const rx::PassthroughSubject<bool>* m_showArrivedView;
    GuidanceAppState m_appState = GuidanceAppState::active;
    bool m_isTracking = true;
    bool m_consuming = true;
    rx::AnyCancellable m_followEase;
    rx::AnyCancellable m_foregroundReturn;
    std::unique_ptr<LocationManager> m_locationManager;
    std::optional<bool> m_darkAppearance;
    // How many points of the store's trace the map's trace source holds (0: to be drawn whole),
    // and how many of them are unchanged since.
    std::size_t m_traceDrawn = 0;
    std::size_t m_traceKept = 0;
};

} // namespace orvel
