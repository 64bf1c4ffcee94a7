#include "guidance/OrvelTbTNavigationController.h"

#include "app/common/DebugLog.h"
#include "app/common/LocalizedString.h"
#include "app/common/OrvelAlert.h"
#include "app/common/OrvelDateFormatters.h"
#include "app/common/OrvelLocationManager.h"
#include "app/kit/OrvelImages.h"
#include "app/map/MapStore.h"
#include "app/model/LocationSearchResult.h"
#include "guidance/GuidanceMapSurface.h"
#include "guidance/OrvelSpeech.h"
#include "guidance/TurnByTurnNavigationStore.h"
#include "planner/JourneyDetailItem.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/GeoCoordinate.h"
#include "platform/foundation/NumberText.h"
#include "platform/reactive/Scheduler.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvel {

using namespace std::chrono_literals;

namespace {

map::LatLng latLng(const Coordinate& c) {
    return map::LatLng{c.latitude, c.longitude};
}
Coordinate stepPoint(const Direction& step) {
    return Coordinate{step.lat, step.lon};
}

QJsonArray interpolate(double z1, double w1, double z2, double w2) {
    return QJsonArray{QStringLiteral("interpolate"),
                      QJsonArray{QStringLiteral("linear")},
                      QJsonArray{QStringLiteral("zoom")},
                      z1,
                      w1,
                      z2,
                      w2};
}

QJsonObject lineLayerJson(const QString& id, const QJsonArray& width, const QColor& color,
                          const std::optional<QJsonArray>& dash) {
    QJsonObject paint{{QStringLiteral("line-color"), color.name(QColor::HexRgb)},
                      {QStringLiteral("line-width"), width}};
    if (dash)
        paint.insert(QStringLiteral("line-dasharray"), *dash);
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("type"), QStringLiteral("line")},
        {QStringLiteral("source"), id},
        {QStringLiteral("layout"), QJsonObject{{QStringLiteral("line-cap"), QStringLiteral("round")},
                                               {QStringLiteral("line-join"), QStringLiteral("round")}}},
        {QStringLiteral("paint"), paint}};
}

// The traveller's own marker: the catalogue's art, drawn at twice its size for sharp pixels.
constexpr double kMarkerPixelRatio = 2;
QImage markerImage(bool dark) {
    const QString asset = kit::OrvelImages::member("Map.tbt_user_location", false).value_or(QString());
    const QSize size = kit::OrvelImages::naturalSize(asset) * kMarkerPixelRatio;
    return kit::OrvelImages::render(asset, size, QColor(), dark);
}

} // namespace

double OrvelTbTNavigationController::distance(const Coordinate& a, const Coordinate& b) {
    return distanceMeters(GeoCoordinate{a.latitude, a.longitude}, GeoCoordinate{b.latitude, b.longitude})
        .value_or(std::numeric_limits<double>::infinity());
}

double OrvelTbTNavigationController::distance(const Coordinate& a, const Direction& step) {
    return distance(a, stepPoint(step));
}

OrvelTbTNavigationController::OrvelTbTNavigationController(
    TurnByTurnNavigationStore* store, GuidanceMapSurface& map,
    const rx::PassthroughSubject<bool>* showArrivedView, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_map(map)
    , m_showArrivedView(showArrivedView) {
    if (!store)
        return;
    // The camera starts over the first step at the initial zoom; a trip without steps opens over
    // the city centre.
    const auto& steps = store->directions.get();
    map::CameraOptions start;
    start.zoom = store->settings().zoomInitial();
    start.center =
        steps && !steps->empty() ? map::LatLng{steps->front().lat, steps->front().lon} : kDefaultStartCentre;
    m_map.setCamera(start);
    if (steps && !steps->empty())
        store->setUserDirection(0, std::nullopt);
    store->passedPoint = 0;
    store->isFinished = false;
}

OrvelTbTNavigationController::~OrvelTbTNavigationController() {
    if (m_locationManager)
        m_locationManager->setDelegate(nullptr);
}

// ---- the own location feed ----------------------------------------------------------------------

void OrvelTbTNavigationController::startLocationUpdates(std::unique_ptr<LocationManager> manager) {
    if (m_locationManager)
        m_locationManager->setDelegate(nullptr);
    m_locationManager = std::move(manager);
    if (!m_locationManager)
        return;
    m_locationManager->setDesiredAccuracy(LocationAccuracy::best);
    m_locationManager->setDelegate(this);
    m_locationManager->setAllowsBackgroundLocationUpdates(true);
    m_locationManager->requestAlwaysAuthorization();
    m_locationManager->startUpdatingLocation();
}

std::optional<Coordinate> OrvelTbTNavigationController::ownLatestLocation() const {
    if (!m_locationManager)
        return std::nullopt;
    const std::optional<Location> latest = m_locationManager->location();
    if (!latest)
        return std::nullopt;
    return OrvelLocationManager::coordinate(*latest);
}

void OrvelTbTNavigationController::locationManagerDidUpdateLocations(LocationManager&,
                                                                     std::span<const Location>) {
    // The delivered list is not read: the feed's newest position is the one that counts.
    backgroundLocationUpdate(ownLatestLocation());
}

void OrvelTbTNavigationController::locationManagerDidChangeAuthorization(LocationManager& manager,
                                                                         AuthorizationStatus status) {
    switch (status) {
    case AuthorizationStatus::NotDetermined:
        manager.requestAlwaysAuthorization();
        break;
    case AuthorizationStatus::AuthorizedWhenInUse: {
        OrvelAlert::GenericErrorAlertOptions options;
        options.title = LocalizedString::lookup(QStringLiteral("error_location_permission"));
        options.message = QString();
        options.retryActionTitle = LocalizedString::lookup(QStringLiteral("btn_cancel"));
        options.retryAction = [] {};
        options.cancelActionTitle = LocalizedString::lookup(QStringLiteral("tabbar_settings"));
        options.cancelAction = [self = QPointer<OrvelTbTNavigationController>(this)] {
            if (self)
                self->openSetting();
        };
        OrvelAlert::genericErrorAlert(OrvelAlert::OrvelAlertId::mapView, options);
        break;
    }
    default:
        break;
    }
}

void OrvelTbTNavigationController::openSetting() {
    if (openSettingsHandler) {
        openSettingsHandler();
        return;
    }
    print(QStringLiteral("openSetting: the desktop keeps no location permission page for the app"));
}

void OrvelTbTNavigationController::applicationWillEnterForeground() {
    TurnByTurnNavigationStore* store = m_store;
    if (!store)
        return;
    QPointer<OrvelTbTNavigationController> self(this);
    m_foregroundReturn = store->scheduler().scheduleAfter(2000ms, [self] {
        if (self)
            self->returnToForeground(self->ownLatestLocation());
    });
}

// ---- position intake ----------------------------------------------------------------------------

void OrvelTbTNavigationController::speakFirstInstruction(const std::optional<Coordinate>& position) {
    TurnByTurnNavigationStore* store = m_store;
    if (!store)
        return;
    const auto& steps = store->directions.get();
    if (!steps || steps->empty())
        return;
    store->orvelSpeech->textToSpeech(steps->front().instruction, false, false);
    // Otherwise the next position, still that close, would say it again at once.
    if (position && store->passedPoint.get() == 0 &&
        distance(*position, steps->front()) <= store->settings().announcementDistanceMeters())
        isNeedReadEnterStepRangeDirection = false;
}

void OrvelTbTNavigationController::locationUpdate(const Coordinate& newLocation) {
    TurnByTurnNavigationStore* store = m_store;
    if (!m_consuming || !store || !store->directions.get() || store->directions.get()->empty())
        return;
    if (!lastLocation) {
        lastLocation = newLocation;
        speakFirstInstruction(newLocation);
        return;
    }
    if (distance(newLocation, *lastLocation) < store->settings().gpsUpdateDistanceMeters())
        return;
    const double heading = updateHeadingVer2(newLocation, *lastLocation);
    updateDirectionViewBaseOn(newLocation);
    drawPassedOutPolyline(newLocation);
    lastLocation = newLocation;
    updateMarker(newLocation, heading);
}

void OrvelTbTNavigationController::backgroundLocationUpdate(const std::optional<Coordinate>& latest) {
    if (m_appState == GuidanceAppState::active)
        return;
    TurnByTurnNavigationStore* store = m_store;
    if (!store || !store->directions.get() || store->directions.get()->empty())
        return;
    if (lastLocation && latest) {
        if (distance(*latest, *lastLocation) < store->settings().gpsUpdateDistanceMeters())
            return;
        updateDirectionViewBaseOn(*latest);
        if (m_store && !m_store->isReroute.get() && !m_store->isRerouting.get() && !m_store->isFinished.get())
            updatePassedOutPolyline(*latest);
        lastLocation = latest;
        return;
    }
    lastLocation = latest;
    speakFirstInstruction(latest);
}

void OrvelTbTNavigationController::returnToForeground(const std::optional<Coordinate>& latest) {
    TurnByTurnNavigationStore* store = m_store;
    if (store && store->isFinished.get()) {
        showArrivedViewWarning();
        return;
    }
    if (!latest)
        return;
    // Before any accepted position there is no heading to take, but the trace is drawn.
    if (lastLocation)
        updateHeadingVer2(*latest, *lastLocation);
    drawPassedOutPolyline(*latest);
}

double OrvelTbTNavigationController::updateHeadingVer2(const Coordinate& newLocation,
                                                       const Coordinate& oldLocation) {
    double b = bearing(newLocation, oldLocation) + 180.0;
    if (b > 360.0)
        b -= 360.0;
    const double camera = m_map.cameraBearing();
    if (std::abs(b - camera) < 3.0)
        b = camera;
    TurnByTurnNavigationStore* store = m_store;
    if (m_isTracking && m_appState == GuidanceAppState::active && store) {
        map::CameraOptions follow;
        follow.center = latLng(newLocation);
        follow.padding = map::EdgeInsets{300, 0, 0, 0};
        follow.zoom = store->settings().zoom();
        follow.bearing = b;
        follow.pitch = store->settings().tilt();
        QPointer<OrvelTbTNavigationController> self(this);
        m_followEase = store->scheduler().schedule([self, follow] {
            if (self)
                self->m_map.ease(follow, 500ms, map::AnimationCurve::Linear);
        });
    }
    return b;
}

// ---- the per-position pass ----------------------------------------------------------------------

void OrvelTbTNavigationController::updateDirectionViewBaseOn(const Coordinate& position) {
    TurnByTurnNavigationStore* store = m_store;
    if (!store || !store->directions.get())
        return;
    const std::vector<Direction> D = *store->directions.get();
    const std::vector<quint64> ids = store->directionIds;
    if (D.empty())
        return;
    if (store->isReroute.get() || store->isRerouting.get() || store->isFinished.get())
        return;
    int k = store->passedPoint.get();
    int i = updatePassedCountAfterReroutingIfNeeded(D, position, k);
    if (!m_store)
        return;
    // Every step behind: the last one stays current and arrival keeps being tested.
    const int count = static_cast<int>(D.size());
    const bool allPassed = i >= count;
    i = std::clamp(i, 0, count - 1);
    Direction C = D[static_cast<std::size_t>(i)];
    const quint64 cId = ids[static_cast<std::size_t>(i)];

    if (showArrivedViewWarningIfReachDestination(position)) {
        if (m_store)
            m_store->isFinished = true;
        return;
    }
    if (allPassed) {
        updateRemainDistance();
        return;
    }
    const Direction* V = i > 0 ? &D[static_cast<std::size_t>(i - 1)] : nullptr;
    const double d = distance(position, C);
    C.setDistanceForward(d);
    const std::optional<Direction> O = store->userDirection.get();
    const bool sameStep = O && store->userDirectionId == cId;
    // A step whose distance was never measured (no position when the trip started) has no
    // closest approach yet: it cannot count as passed on this position.
    const bool closestKnown = O && !O->distanceForwardString.isEmpty();
    const double closest = O ? O->distanceForward : 0;

    if (i <= 1 && D.size() >= 2) {
        if (shouldRerouteOrWrongDirectionWarning(position, D[1], &D[0]))
            return;
    }
    // A step counts as passed once the traveller, having come near its point, moves away from it
    // again. Moving away from a point never come near (a route that bends away first) is not
    // passing it: that would make the next segment's test send a needless reroute.
    const bool cameNear = closest <= store->settings().reroutingDeviationMeters();
    if (sameStep && closestKnown && cameNear && d - 2 > closest) {
        if (!shouldRerouteOrWrongDirectionWarning(position, C, V)) {
            // A step close behind the one before can be reached and left between two positions
            // that each saw the one before as current: come within the announcement distance of
            // it, it is announced now, before the next one, rather than never.
            announceEnterStepPointRangeIfNeeded(closest, C);
            isNeedReadEnterStepRangeDirection = true;
            isNeedReadLeaveStepRangeDirection = true;
            store->passedPoint = i + 1;
            if (i + 1 < count)
                store->setUserDirection(static_cast<std::size_t>(i + 1),
                                        distance(position, D[static_cast<std::size_t>(i + 1)]));
        }
    } else if (!shouldRerouteOrWrongDirectionWarning(position, C, V)) {
        if (V)
            announceLeaveStepPointRangeIfNeeded(distance(position, *V), distance(stepPoint(*V), stepPoint(C)),
                                                C);
        announceEnterStepPointRangeIfNeeded(d, C);
        if (sameStep) {
            Direction current = *store->userDirection.get();
            current.setDistanceForward(closestKnown ? std::min(d, current.distanceForward) : d);
            store->userDirection = current;
        } else {
            store->setUserDirection(static_cast<std::size_t>(i), d);
        }
        if (store->passedPoint.get() != i)
            store->passedPoint = i;
    }
    updateRemainTime(position, D, i);
    updateRemainDistance();
}

int OrvelTbTNavigationController::updatePassedCountAfterReroutingIfNeeded(const std::vector<Direction>& D,
                                                                          const Coordinate& P, int k) {
    TurnByTurnNavigationStore* store = m_store;
    if (!store || !store->isNeedUpdateAfterRerouting.get())
        return k;
    isNeedReadEnterStepRangeDirection = true;
    isNeedReadLeaveStepRangeDirection = true;
    int result = k;
    if (!D.empty()) {
        std::size_t n = 0;
        double best = distance(P, D[0]);
        for (std::size_t j = 1; j < D.size(); ++j) {
            const double dj = distance(P, D[j]);
            if (dj < best) {
                best = dj;
                n = j;
            }
        }
        if (n > 0) {
            const double d1 = snapToRoad(P, stepPoint(D[n - 1]), stepPoint(D[n])).distance;
            if (n + 1 < D.size()) {
                const double d2 = snapToRoad(P, stepPoint(D[n]), stepPoint(D[n + 1])).distance;
                result = static_cast<int>(d1 > d2 ? n + 1 : n);
            } else {
                result = static_cast<int>(n);
            }
        } else if (isWrongDirection(P, &D[0], D.size() > 1 ? &D[1] : nullptr) || D.size() == 1) {
            result = 0;
        } else {
            const double firstSegment =
                D[0].remaining.distanceMeters.value_or(0) - D[1].remaining.distanceMeters.value_or(0);
            result = distance(P, D[1]) <= firstSegment ? 1 : 0;
        }
        store->setUserDirection(static_cast<std::size_t>(result), std::nullopt);
        // The recount is the traveller's place on the new journey from now on.
        store->passedPoint = result;
    }
    store->isNeedUpdateAfterRerouting = false;
    // At the start of the new journey its first instruction is said, as at the start of a trip;
    // further along, the current step is announced when it is reached.
    if (result <= 1)
        speakFirstInstruction(P);
    return result;
}

void OrvelTbTNavigationController::updateRemainTime(const Coordinate& P, const std::vector<Direction>& D,
                                                    int i) {
    TurnByTurnNavigationStore* store = m_store;
    if (!store || i <= 0 || i >= static_cast<int>(D.size()))
        return;
    const Direction& C = D[static_cast<std::size_t>(i)];
    const Direction& V = D[static_cast<std::size_t>(i - 1)];
    const double seg = V.remaining.distanceMeters.value_or(0) - C.remaining.distanceMeters.value_or(0);
    const double f = seg == 0 ? 1.0 : std::min(1.0, distance(P, C) / std::abs(seg));
    const double cTime = static_cast<double>(C.remaining.timeInSec.value_or(0));
    const double vTime = static_cast<double>(V.remaining.timeInSec.value_or(0));
    const double t = cTime + std::abs(vTime - cTime) * f;
    store->remainTime = remainTimeText(t);
    store->arrivalTime = OrvelDateFormatters::Output::timeOutHmm(
        store->clock().now().addMSecs(t > 0 ? static_cast<qint64>(t * 1000) : 0), deviceTimeZone());
}

void OrvelTbTNavigationController::updateRemainDistance() {
    TurnByTurnNavigationStore* store = m_store;
    if (!store || !store->userDirection.get())
        return;
    const Direction& U = *store->userDirection.get();
    auto [number, unit] = remainDistanceTexts(U.distanceForward + U.remaining.distanceMeters.value_or(0));
    store->remainDistanceLbl = unit;
    store->remainDistance = number;
}

// ---- announcements --------------------------------------------------------------------------------

QString OrvelTbTNavigationController::roundUpAnnoumentDistance(double x) {
    if (x >= 1000) {
        const QString format =
            x >= 2000 ? QStringLiteral("%.1f kilometers") : QStringLiteral("%.1f kilometer");
        return printfFloatText(format.toLatin1().constData(), x / 1000.0);
    }
    const int n = static_cast<int>(std::round(x / 10.0) * 10.0);
    return QString::number(n) + (n >= 2 ? QStringLiteral(" meters") : QStringLiteral(" meter"));
}

void OrvelTbTNavigationController::announceEnterStepPointRangeIfNeeded(double distanceToSP,
                                                                       const Direction& direction) {
    TurnByTurnNavigationStore* store = m_store;
    const double limit = store ? store->settings().announcementDistanceMeters() : 10.0;
    if (distanceToSP > limit || !isNeedReadEnterStepRangeDirection)
        return;
    if (store)
        store->orvelSpeech->textToSpeech(direction.instruction, true, false);
    isNeedReadEnterStepRangeDirection = false;
}

void OrvelTbTNavigationController::announceLeaveStepPointRangeIfNeeded(double distanceToSP,
                                                                       double distanceBetweenSP,
                                                                       const Direction& direction) {
    TurnByTurnNavigationStore* store = m_store;
    if (!store)
        return;
    const double completed = store->settings().stepCompletedDistanceMeters();
    const double announce = store->settings().announcementDistanceMeters();
    if (distanceToSP < completed || !(announce + completed < distanceBetweenSP) ||
        !isNeedReadLeaveStepRangeDirection)
        return;
    const QString text = QStringLiteral("In ") + roundUpAnnoumentDistance(direction.distanceForward) +
                         QLatin1Char(' ') + direction.instruction;
    if (!store->orvelSpeech->speechTextList().isEmpty())
        return;
    store->orvelSpeech->textToSpeech(text, false, false);
    isNeedReadLeaveStepRangeDirection = false;
}

// ---- arrival ----------------------------------------------------------------------------------------

bool OrvelTbTNavigationController::showArrivedViewWarningIfReachDestination(
    const std::optional<Coordinate>& P) {
    TurnByTurnNavigationStore* store = m_store;
    if (!store)
        return false;
    const auto& steps = store->directions.get();
    const auto& trip = store->journeyDetailItem.get();
    const double limit = store->settings().destinationCompleteMeters();
    if (steps && !steps->empty() && P && trip) {
        if (distance(*P, steps->back()) < limit) {
            showArrivedViewWarning();
            return true;
        }
        if (trip->toDestination) {
            const Geometry g = trip->toDestination->geometry();
            if (distance(*P, Coordinate{g.latitude, g.longitude}) < limit) {
                showArrivedViewWarning();
                return true;
            }
        }
    }
    if (trip && trip->journeyTripChain.empty()) {
        showArrivedViewWarning();
        return true;
    }
    return false;
}

void OrvelTbTNavigationController::showArrivedViewWarning() {
    TurnByTurnNavigationStore* store = m_store;
    if (store && store->directions.get() && !store->directions.get()->empty() && !store->isFinished.get()) {
        const std::size_t last = store->directions.get()->size() - 1;
        store->setUserDirection(last, std::nullopt);
        store->orvelSpeech->textToSpeech(store->directions.get()->back().instruction, true, false);
    }
    m_consuming = false;
    m_map.removeLocationConsumer();
    (void)m_map.style().removeLayer(kMarkerId);
    if (m_store)
        m_store->isFinished = true;
    if (m_showArrivedView)
        m_showArrivedView->send(true);
}

// ---- off route ----------------------------------------------------------------------------------

bool OrvelTbTNavigationController::isPublicTransportTrip() const {
    const TurnByTurnNavigationStore* store = m_store;
    return store && store->journeyDetailItem.get() &&
           store->journeyDetailItem.get()->transportType == JourneyTransportType::publicTransport;
}

void OrvelTbTNavigationController::raiseReroute() {
    if (TurnByTurnNavigationStore* store = m_store)
        store->reRouteAction.send(store->reRouteAction.value() + 1);
}

bool OrvelTbTNavigationController::shouldRerouteOrWrongDirectionWarning(const Coordinate& P,
                                                                        const Direction& U,
                                                                        const Direction* V) {
    if (!V)
        return false;
    const double a = distance(P, *V);
    const double b = distance(P, U);
    const double seg =
        std::abs(V->remaining.distanceMeters.value_or(0) - U.remaining.distanceMeters.value_or(0));
    const TurnByTurnNavigationStore* store = m_store;
    const double T = store ? store->settings().reroutingDeviationMeters() : 30.0;
    const bool off = (a > T && b > seg) || (b > T && a > seg);
    if (!off)
        return false;
    if (isPublicTransportTrip())
        return false;
    raiseReroute();
    return true;
}

SnappedPoint OrvelTbTNavigationController::snapToRoad(const Coordinate& P, const Coordinate& A,
                                                      const Coordinate& B) {
    const double dLat = B.latitude - A.latitude;
    const double dLon = B.longitude - A.longitude;
    const double length2 = dLat * dLat + dLon * dLon;
    // A segment whose ends coincide has no direction: its end is the match.
    if (length2 == 0)
        return SnappedPoint{B, distance(P, B)};
    const double t = ((P.latitude - A.latitude) * dLat + (P.longitude - A.longitude) * dLon) / length2;
    if (t == 0)
        return SnappedPoint{A, distance(P, A)};
    if (t == 1)
        return SnappedPoint{B, distance(P, B)};
    const Coordinate Q{A.latitude + t * dLat, A.longitude + t * dLon};
    double alpha = (std::atan2(B.longitude - Q.longitude, B.latitude - Q.latitude) -
                    std::atan2(A.longitude - Q.longitude, A.latitude - Q.latitude)) *
                   180.0 / M_PI;
    if (alpha < 0)
        alpha += 360.0;
    if (alpha > 100 && alpha < 270)
        return SnappedPoint{Q, distance(P, Q)};
    if (distance(Q, B) > distance(Q, A))
        return SnappedPoint{A, distance(P, A)};
    return SnappedPoint{B, distance(P, B)};
}

bool OrvelTbTNavigationController::isWrongDirection(const Coordinate& P, const Direction* S,
                                                    const Direction* N) {
    if (!S || !N || distance(stepPoint(*S), stepPoint(*N)) < 2.0)
        return false;
    const double a = std::atan2(P.longitude - S->lon, P.latitude - S->lat);
    const double r = std::atan2(N->lon - S->lon, N->lat - S->lat);
    double alpha = (a - r) * 57.29577951308232;
    if (alpha < 0)
        alpha += 360.0;
    return alpha > 100 && alpha < 270;
}

void OrvelTbTNavigationController::updatePassedOutPolyline(const Coordinate& P) {
    TurnByTurnNavigationStore* store = m_store;
    if (!store)
        return;
    const std::vector<Coordinate>& R = store->polyLineRoutePointFlat.get();
    const int k = store->flatPassedPoint.get();
    if (k < 0 || k + 1 >= static_cast<int>(R.size()))
        return;
    const int L = static_cast<int>(R.size()) - 1;
    SnappedPoint best = snapToRoad(P, R[static_cast<std::size_t>(k)], R[static_cast<std::size_t>(k + 1)]);
    int b = k;
    // Walks forward while the match improves, up to and including the last segment.
    for (int j = k + 1; j + 1 <= L; ++j) {
        const SnappedPoint next =
            snapToRoad(P, R[static_cast<std::size_t>(j)], R[static_cast<std::size_t>(j + 1)]);
        if (next.distance < best.distance) {
            best = next;
            b = j;
        } else {
            break;
        }
    }
    // The trace starts over at the route's start; otherwise the previous snapped point gives way
    // to the route points passed since and the new snapped point.
    const std::size_t size = store->passedLocation.get().size();
    const std::size_t keep = k == 0 ? 0 : size - (size > 0 ? 1 : 0);
    std::vector<Coordinate> added(R.begin() + k, R.begin() + b + 1);
    added.push_back(best.point);
    editTrace(keep, added);
    store->flatPassedPoint = b;
    if (best.distance > store->settings().reroutingDeviationMeters() && !isPublicTransportTrip())
        raiseReroute();
}

void OrvelTbTNavigationController::editTrace(std::size_t keep, const std::vector<Coordinate>& added) {
    TurnByTurnNavigationStore* store = m_store;
    if (!store)
        return;
    m_traceKept = std::min(m_traceKept, keep);
    store->passedLocation.modify([&](std::vector<Coordinate>& trace) {
        trace.resize(std::min(trace.size(), keep));
        trace.insert(trace.end(), added.begin(), added.end());
    });
}

// ---- drawing --------------------------------------------------------------------------------------

void OrvelTbTNavigationController::addPolylineRoutes(const std::vector<PolylineRoute>& routes) {
    map::Style& style = m_map.style();
    const TurnByTurnNavigationStore* store = m_store;
    const bool cyclingMap =
        store && store->mapStore &&
        (store->mapStore->mapType.get() == MapStoreType::cycling || store->mapStore->preferCycleStyle);
    for (const PolylineRoute& route : routes) {
        if (route.coordinates.empty())
            continue;
        const QString id = route.reuseIdentifier();
        std::vector<map::LatLng> points;
        for (const Coordinate& c : route.coordinates)
            points.push_back(latLng(c));
        map::Feature feature;
        feature.identifier = id;
        feature.geometry = map::Geometry::lineString(points);
        const auto sourced = style.sourceExists(id) ? style.updateGeoJsonSource(id, map::FeatureList{feature})
                                                    : style.addSource(id, map::FeatureList{feature});
        if (!sourced.ok()) {
            print(QStringLiteral("addPolylineRoutes Error: ") + sourced.error());
            return;
        }
        if (style.layerExists(id))
            return;
        QJsonArray width = interpolate(14, 6, 18, 18);
        std::optional<QJsonArray> dash;
        if (route.type == JourneyLegType::walk) {
            width = interpolate(14, 3, 18, 6);
            dash = QJsonArray{3, 2.5};
        } else if (route.type == JourneyLegType::cycle && cyclingMap) {
            width = interpolate(5, 8, 18, 8);
        }
        map::LayerPosition position = map::LayerPosition::top();
        const QStringList layers = style.allLayerIdentifiers();
        // Layers are listed bottom to top; the first road label from the bottom is the one meant.
        for (const QString& layer : layers) {
            if (layer.startsWith(QStringLiteral("road-label"))) {
                position = map::LayerPosition::below(layer);
                break;
            }
        }
        const auto added = style.addLayer(lineLayerJson(id, width, route.lineColor, dash), position);
        if (!added.ok()) {
            print(QStringLiteral("addPolylineRoutes Error: ") + added.error());
            return;
        }
    }
}

void OrvelTbTNavigationController::markRouteAsInvalid() {
    TurnByTurnNavigationStore* store = m_store;
    if (!store)
        return;
    map::Style& style = m_map.style();
    for (const PolylineRoute& route : store->deprecatedPolineRoutes.get()) {
        if (route.coordinates.empty())
            continue;
        const QString id = route.reuseIdentifier();
        if (!style.layerExists(id))
            continue;
        if (const auto removed = style.removeLayer(id); !removed.ok())
            print(QStringLiteral("remove layer error: ") + removed.error());
    }
}

void OrvelTbTNavigationController::drawPassedOutPolyline(const Coordinate& position) {
    TurnByTurnNavigationStore* store = m_store;
    if (store && (store->isReroute.get() || store->isRerouting.get() || store->isFinished.get()))
        return;
    updatePassedOutPolyline(position);
    store = m_store;
    if (!store || store->passedLocation.get().empty())
        return;
    const std::vector<Coordinate>& trace = store->passedLocation.get();
    map::Style& style = m_map.style();
    // The map holds the trace as last drawn: only what changed since goes to it, so a position
    // costs the same at the end of a long ride as at its start.
    map::MapResult sourced = map::MapResult::failure(QString());
    if (style.sourceExists(kTraceId) && m_traceDrawn > 0 && m_traceKept > 0) {
        std::vector<map::LatLng> added;
        for (std::size_t i = m_traceKept; i < trace.size(); ++i)
            added.push_back(latLng(trace[i]));
        sourced = style.extendGeoJsonLine(kTraceId, m_traceDrawn - m_traceKept, added);
    }
    if (!sourced.ok()) {
        std::vector<map::LatLng> points;
        for (const Coordinate& c : trace)
            points.push_back(latLng(c));
        const map::Feature feature{kTraceId, {}, map::Geometry::lineString(points)};
        sourced = style.sourceExists(kTraceId) ? style.updateGeoJsonSource(kTraceId, map::FeatureList{feature})
                                               : style.addSource(kTraceId, map::FeatureList{feature});
    }
    if (!sourced.ok()) {
        m_traceDrawn = 0;
        print(QStringLiteral("ERROR ") + sourced.error());
        return;
    }
    m_traceDrawn = trace.size();
    m_traceKept = trace.size();
    if (style.layerExists(kTraceId))
        return;
    // Under the traveller's marker when it is there (the map's own puck is no style layer).
    const auto placement =
        style.layerExists(kMarkerId) ? map::LayerPosition::below(kMarkerId) : map::LayerPosition::top();
    const auto added = style.addLayer(
        lineLayerJson(kTraceId, interpolate(5, 8, 18, 8), QColor(Qt::gray), std::nullopt), placement);
    if (!added.ok())
        print(QStringLiteral("ERROR ") + added.error());
}

void OrvelTbTNavigationController::trackingUserLocation(bool tracking) {
    const bool changed = m_isTracking != tracking;
    m_isTracking = tracking;
    if (changed)
        Q_EMIT trackingChanged();
    if (!tracking)
        m_followEase.cancel();
    // One sign of the traveller at a time: our turning marker while the camera follows, the map's
    // own puck while the traveller looks elsewhere.
    m_map.setMapPuckVisible(!tracking);
    if (const auto updated = m_map.style().setLayerVisibility(kMarkerId, tracking); !updated.ok())
        print(QStringLiteral("Error: ") + updated.error());
}

void OrvelTbTNavigationController::updateMarker(const Coordinate& position, double heading) {
    if (m_appState != GuidanceAppState::active)
        return;
    map::Style& style = m_map.style();
    const QJsonArray location{position.latitude, position.longitude, 0.0};
    auto updated = style.setLayerProperty(kMarkerId, QStringLiteral("location"), location);
    if (updated.ok())
        updated = style.setLayerProperty(kMarkerId, QStringLiteral("bearing"), heading);
    if (!updated.ok())
        print(QStringLiteral("Error: ") + updated.error());
}

void OrvelTbTNavigationController::mapLoaded() {
    TurnByTurnNavigationStore* store = m_store;
    if (store && store->isFinished.get())
        return;
    if (store)
        store->isRerouting = false;
    if (const auto latest = m_map.latestLocation(); latest && store) {
        map::CameraOptions options;
        options.center = latLng(*latest);
        options.zoom = store->settings().zoomInitial();
        options.bearing = 0;
        options.pitch = store->settings().tiltInitial();
        m_map.ease(options, 2000ms, map::AnimationCurve::EaseInOut);
    }
    if (store && store->poylineRoutes.get())
        addPolylineRoutes(*store->poylineRoutes.get());
    addDestinationMarker();
    const std::optional<Coordinate> position = store ? store->currentPosition() : std::nullopt;
    if (position && m_store)
        editTrace(m_store->passedLocation.get().size(), {Coordinate{position->latitude, position->longitude}});
    showArrivedViewWarningIfReachDestination(position);
    if (m_store && m_store->isFinished.get())
        return;
    map::Style& style = m_map.style();
    if (const auto image = style.addImage(kMarkerImage, markerImage(m_darkAppearance.value_or(false)), false,
                                          kMarkerPixelRatio);
        !image.ok()) {
        print(QStringLiteral("SOME ERROR: ") + image.error());
        return;
    }
    QJsonObject paint{{QStringLiteral("bearing-image"), kMarkerImage}};
    if (position)
        paint.insert(QStringLiteral("location"), QJsonArray{position->latitude, position->longitude, 0.0});
    if (style.layerExists(kMarkerId))
        (void)style.removeLayer(kMarkerId);
    const QJsonObject layer{{QStringLiteral("id"), kMarkerId},
                            {QStringLiteral("type"), QStringLiteral("location-indicator")},
                            {QStringLiteral("paint"), paint}};
    if (const auto added = style.addLayer(layer); !added.ok())
        print(QStringLiteral("SOME ERROR: ") + added.error());
}

void OrvelTbTNavigationController::loadInitialStyle(bool darkAppearance) {
    m_darkAppearance = darkAppearance;
    const TurnByTurnNavigationStore* store = m_store;
    if (!store || !store->mapStore)
        return;
    const QUrl style =
        store->mapStore->styleURLFor(darkAppearance ? InterfaceStyle::dark : InterfaceStyle::light);
    if (!style.isEmpty())
        m_map.loadStyleUri(style);
}

void OrvelTbTNavigationController::traitCollectionDidChange(bool darkAppearance) {
    const bool changed = !m_darkAppearance || *m_darkAppearance != darkAppearance;
    m_darkAppearance = darkAppearance;
    if (!changed)
        return;
    // The lines of legs without a colour of their own take the appearance's colour: they are drawn
    // again in it on the style the change loads.
    if (TurnByTurnNavigationStore* store = m_store; store && store->journeyDetailItem.get())
        store->poylineRoutes =
            polylineRoutes(store->journeyDetailItem.get()->journeyTripChain, darkAppearance);
    refreshMapStyleFromStoreIfRequired();
}

void OrvelTbTNavigationController::refreshMapStyleFromStoreIfRequired() {
    const TurnByTurnNavigationStore* store = m_store;
    if (!store || !store->mapStore)
        return;
    const QUrl style = store->mapStore->styleURLFor(m_darkAppearance.value_or(false) ? InterfaceStyle::dark
                                                                                     : InterfaceStyle::light);
    if (style.isEmpty() || m_map.styleUri().toString() == style.toString())
        return;
    m_map.loadStyleUri(style);
}

void OrvelTbTNavigationController::addDestinationMarker() {
    const TurnByTurnNavigationStore* store = m_store;
    if (!store || !store->journeyDetailItem.get())
        return;
    const auto& destination = store->journeyDetailItem.get()->toDestination;
    // The plain destination pin: the guidance map shows no favourites.
    const auto marker = JourneyRouteAnnotation::create(
        destination.get(), JourneyRouteAnnotation::PointType::to, QString(), {}, {});
    if (marker)
        m_map.setDestinationMarker(marker->pointAnnotation);
}

void OrvelTbTNavigationController::reposition(const Coordinate& user) {
    m_map.cancelAnimations();
    map::CameraOptions options;
    options.center = latLng(user);
    const TurnByTurnNavigationStore* store = m_store;
    options.zoom = store ? store->settings().zoom() : 14.0;
    options.bearing = 0;
    m_map.ease(options, 500ms, map::AnimationCurve::EaseInOut);
    trackingUserLocation(true);
}

void OrvelTbTNavigationController::cameraChanged() {
    if (TurnByTurnNavigationStore* store = m_store; store && store->mapStore)
        store->mapStore->isMapOnNorth = m_map.cameraBearing() <= 1.0;
}

void OrvelTbTNavigationController::applyReroute() {
    TurnByTurnNavigationStore* store = m_store;
    if (!store || !store->isReroute.get())
        return;
    store->isReroute = false;
    markRouteAsInvalid();
    // A new trip without legs has nothing to follow: it counts as arrived.
    showArrivedViewWarningIfReachDestination(std::nullopt);
    if (store->poylineRoutes.get())
        addPolylineRoutes(*store->poylineRoutes.get());
    store->flatPassedPoint = 0;
    editTrace(0, {});
    store->isNeedUpdateAfterRerouting = true;
}

} // namespace orvel

#include "moc_OrvelTbTNavigationController.cpp"
