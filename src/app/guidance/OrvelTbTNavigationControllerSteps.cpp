/*
 * Decides, for the position handed in, where the traveller is on a guided journey.
 * updateDirectionViewBaseOn reads the steps and the passed count from the store, tests arrival,
 * then leaving the route, then whether the current step is behind, and writes the step and the
 * remaining distance and time back. Two flags keep an instruction from being repeated until the
 * next step or a replaced journey sets them again. Separately, updatePassedOutPolyline snaps the
 * position to the route line and extends the travelled trace. Both paths ask for a new route
 * through raiseReroute.
 */
#include "guidance/OrvelTbTNavigationController.h"

#include "app/common/OrvelDateFormatters.h"
#include "app/model/LocationSearchResult.h"
#include "guidance/GuidanceMapSurface.h"
#include "guidance/OrvelSpeech.h"
#include "guidance/TurnByTurnNavigationStore.h"
#include "planner/JourneyDetailItem.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/GeoCoordinate.h"
#include "platform/foundation/NumberText.h"

#include <algorithm>
#include <cmath>
#include <limits>

// The step logic of a guided trip: which step is current, what is left, what is said, arrival,
// leaving the route and the travelled trace.

namespace orvel {

namespace {

Coordinate stepPoint(const Direction& step) {
    return Coordinate{step.lat, step.lon};
}

} // namespace

// Gives infinity when the distance cannot be measured, so such a coordinate can never pass a
// "nearer than" test such as arrival.
double OrvelTbTNavigationController::distance(const Coordinate& a, const Coordinate& b) {
    return distanceMeters(GeoCoordinate{a.latitude, a.longitude}, GeoCoordinate{b.latitude, b.longitude})
        .value_or(std::numeric_limits<double>::infinity());
}

double OrvelTbTNavigationController::distance(const Coordinate& a, const Direction& step) {
    return distance(a, stepPoint(step));
}

// ---- the per-position pass ----------------------------------------------------------------------

void OrvelTbTNavigationController::updateDirectionViewBaseOn(const Coordinate& position) {
    TurnByTurnNavigationStore* store = m_store;
    if (!store || !store->directions.get())
        return;
    // Both lists are copied, so V and the indexes below stay valid if a call in this pass changes
    // the store. ids must run parallel to D.
    const std::vector<Direction> D = *store->directions.get();
    const std::vector<quint64> ids = store->directionIds;
    if (D.empty())
        return;
    if (store->isReroute.get() || store->isRerouting.get() || store->isFinished.get())
        return;
    // The number of steps behind is also the index of the current step. The recount must come
    // before userDirection is read below, because it may replace it.
    int k = store->passedPoint.get();
    int i = updatePassedCountAfterReroutingIfNeeded(D, position, k);
    // Every step behind: the last one stays current and arrival keeps being tested.
    const int count = static_cast<int>(D.size());
    const bool allPassed = i >= count;
    i = std::min(i, count - 1);
    Direction C = D[static_cast<std::size_t>(i)];
    const quint64 cId = ids[static_cast<std::size_t>(i)];

    // Tested before anything that may raise a reroute, so a traveller inside the destination limit
    // finishes instead of getting a new route.
    if (showArrivedViewWarningIfReachDestination(position)) {
        store->isFinished = true;
        return;
    }
    if (allPassed) {
        updateRemainDistance();
        return;
    }
    const Direction* V = i > 0 ? &D[static_cast<std::size_t>(i - 1)] : nullptr;
    const double d = distance(position, C);
    // C is a local copy: this distance goes into the spoken "In ..." text, while the store keeps
    // the closest approach.
    C.setDistanceForward(d);
    const std::optional<Direction> O = store->userDirection.get();
    const bool sameStep = O && store->userDirectionId == cId;
    // A step whose distance was never measured (no position when the trip started) has no
    // closest approach yet: it cannot count as passed on this position.
    const bool closestKnown = O && !O->distanceForwardString.isEmpty();
    const double closest = O ? O->distanceForward : 0;

    // With i at 0 there is no previous step and the later tests cannot report a deviation, so the
    // first segment is tested here. On a deviation the step and the remaining texts stay
    // unchanged.
    if (i <= 1 && D.size() >= 2) {
        if (shouldRerouteOrWrongDirectionWarning(position, D[1], &D[0]))
            return;
    }
    // A step counts as passed once the traveller, having come near its point, moves away from it
    // again. Moving away from a point never come near (a route that bends away first) is not
    // passing it: that would make the next segment's test send a needless reroute.
    const bool cameNear = closest <= store->settings().reroutingDeviationMeters();
    // The 2 m margin keeps jitter from counting as moving away. After a closest approach of 6 m
    // inside the limit, a distance of 7.5 m keeps the step (5.5 is not above 6), while 9 m passes
    // it (7 is above 6).
    if (sameStep && closestKnown && cameNear && d - 2 > closest) {
        if (!shouldRerouteOrWrongDirectionWarning(position, C, V)) {
            // A step close behind the one before can be reached and left between two positions
            // that each saw the one before as current: come within the announcement distance of
            // it, it is announced now, before the next one, rather than never.
            announceEnterStepPointRangeIfNeeded(closest, C);
            // Set again for the step that becomes current. If passedPoint reaches count here, the
            // next pass takes the allPassed branch.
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
            // Keeps the smallest distance seen, which the passing test uses. Storing plain d would
            // let it grow along with a slow traveller, who would then never exceed it by 2 m.
            current.setDistanceForward(closestKnown ? std::min(d, current.distanceForward) : d);
            store->userDirection = current;
        } else {
            store->setUserDirection(static_cast<std::size_t>(i), d);
        }
    }
    updateRemainTime(position, D, i);
    updateRemainDistance();
}

// Finds the current step of a replaced journey from the position alone, since the old count does
// not fit the new list. It takes the nearest step, then decides whether that point is ahead or
// behind. Without the store's flag, k comes back unchanged.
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
            // Being nearer to the segment after step n means n is behind. With n = 3, 12 m to the
            // segment before and 4 m to the one after give 4; the reverse gives 3.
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
            // remaining counts down to the destination, so the difference is the segment's length:
            // 1000 m less 800 m is 200 m, and a traveller within 200 m of D[1] is taken to be past
            // D[0].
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
    if (i == 0)
        return;
    TurnByTurnNavigationStore* store = m_store;
    const Direction& C = D[static_cast<std::size_t>(i)];
    const Direction& V = D[static_cast<std::size_t>(i - 1)];
    const double seg = V.remaining.distanceMeters.value_or(0) - C.remaining.distanceMeters.value_or(0);
    // A zero-length segment would divide by zero, so it counts as wholly ahead. The cap holds the
    // time at V's value for a traveller farther away.
    const double f = seg == 0 ? 1.0 : std::min(1.0, distance(P, C) / std::abs(seg));
    const double cTime = static_cast<double>(C.remaining.timeInSec.value_or(0));
    const double vTime = static_cast<double>(V.remaining.timeInSec.value_or(0));
    const double t = cTime + std::abs(vTime - cTime) * f;
    store->remainTime = remainTimeText(t);
    store->arrivalTime = OrvelDateFormatters::Output::timeOutHmm(
        store->clock().now().addMSecs(t > 0 ? static_cast<qint64>(t * 1000) : 0), deviceTimeZone());
}

// Adds the distance to the step point and the distance from there to the destination, such as 150
// + 600 = 750 m. As the store holds the closest approach, the figure does not rise while the
// traveller moves off the same point.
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
        return printfText(format.toLatin1().constData(), x / 1000.0);
    }
    // Goes to the nearest ten, halves upwards: 344 gives 340 and 345 gives 350.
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

// Says what comes next once a step is left behind. distanceToSP is measured to the previous step
// point, and direction must already carry the distance measured for this position.
void OrvelTbTNavigationController::announceLeaveStepPointRangeIfNeeded(double distanceToSP,
                                                                       double distanceBetweenSP,
                                                                       const Direction& direction) {
    TurnByTurnNavigationStore* store = m_store;
    if (!store)
        return;
    const double completed = store->settings().stepCompletedDistanceMeters();
    const double announce = store->settings().announcementDistanceMeters();
    // On a short segment the announcement at its end would follow too closely. With 20 m for
    // completed and 50 m for announce, a 60 m segment is skipped and a 200 m one is announced.
    if (distanceToSP < completed || !(announce + completed < distanceBetweenSP) ||
        !isNeedReadLeaveStepRangeDirection)
        return;
    const QString text = QStringLiteral("In ") + roundUpAnnoumentDistance(direction.distanceForward) +
                         QLatin1Char(' ') + direction.instruction;
    // Returns with the flag still set, so a later position tries again with a fresh distance.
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
    // An empty chain counts as arrival even without a position.
    if (trip && trip->journeyTripChain.empty()) {
        showArrivedViewWarning();
        return true;
    }
    return false;
}

// Can be called again after the finish: the last instruction is not repeated, because isFinished
// is set after the speech, but the arrival signal is sent again.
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

// Compares the distances to both ends of a segment with its length. For 200 m and a limit of 30 m,
// standing 50 m beyond U and 250 m from V is off the route; 100 m from each end is not. True means
// a reroute was raised, so the caller must not count the step as passed.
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

// Projects P onto the line through A and B in degrees, keeps the foot Q if it falls between them
// and otherwise takes the nearer end.
SnappedPoint OrvelTbTNavigationController::snapToRoad(const Coordinate& P, const Coordinate& A,
                                                      const Coordinate& B) {
    const double dLat = B.latitude - A.latitude;
    const double dLon = B.longitude - A.longitude;
    const double length2 = dLat * dLat + dLon * dLon;
    // A segment whose ends coincide has no direction: its end is the match.
    if (length2 == 0)
        return SnappedPoint{B, distance(P, B)};
    const double t = ((P.latitude - A.latitude) * dLat + (P.longitude - A.longitude) * dLon) / length2;
    // When the foot is one of the ends, atan2 below would get two zeros and give no usable
    // direction.
    if (t == 0)
        return SnappedPoint{A, distance(P, A)};
    if (t == 1)
        return SnappedPoint{B, distance(P, B)};
    const Coordinate Q{A.latitude + t * dLat, A.longitude + t * dLon};
    // alpha is the angle at Q between the directions to B and A. At t = 0.5 they are opposite and
    // it is 180, so Q is on the segment; at t = 1.2 they coincide, it is near 0 or 360, and B is
    // taken.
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

// Tells whether P lies behind S as seen towards N. With N due north and P due south of S, alpha is
// 180 and the result is true. Steps under 2 m apart give no reliable heading.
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
            // Stopping at the first segment that is no nearer keeps a route that later returns to
            // the same road from jumping ahead.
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
    // Catches straying sideways between two step points, which the step test does not see while
    // both are nearer than the segment is long.
    if (best.distance > store->settings().reroutingDeviationMeters() && !isPublicTransportTrip())
        raiseReroute();
}

// m_traceKept falls to the shortest prefix left unchanged over successive edits, so a later,
// smaller edit cannot hide an earlier one.
void OrvelTbTNavigationController::editTrace(std::size_t keep, const std::vector<Coordinate>& added) {
    TurnByTurnNavigationStore* store = m_store;
    if (!store)
        return;
    m_traceKept = std::min(m_traceKept, keep);
    store->passedLocation.modify([&](std::vector<Coordinate>& trace) {
        // The min stops resize from padding the trace with default points when keep exceeds its
        // size.
        trace.resize(std::min(trace.size(), keep));
        trace.insert(trace.end(), added.begin(), added.end());
    });
}

} // namespace orvel
