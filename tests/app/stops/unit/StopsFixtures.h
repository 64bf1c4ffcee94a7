/*
 * Lets a test decide when and how each backend request ends. A fetch call appends a Pending record
 * to the deque of its kind and returns a publisher made from that record; the test then takes the
 * record from the deque and calls respond or fail on it. The flags are shared between the record
 * and its publishers, so the test can see afterwards whether a subscription was dropped early. The
 * builders count their times from one fixed start, which is also where the virtual clock begins.
 */
#pragma once
// Fakes and builders for the stop stores: a backend whose every request waits for the test's
// answer and reports whether it was cancelled, and departures built in a few words.

#include "app/backend/DepartureTimetableDataSource.h"
#include "app/backend/PointOfInterestDetailsDataSource.h"
#include "app/backend/ScheduledDeparturesDataSource.h"
#include "platform/foundation/Clock.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/VirtualScheduler.h"

#include <QTimeZone>

#include <deque>
#include <memory>

namespace orvel::test {

// One request waiting for the test's answer.
template <class T>
struct Pending {
    QString what;
    QStringList routeIds;
    qint64 limit = 0;
    rx::PassthroughSubject<T, AnyError> answer;
    // Shared pointers, because the publisher's closures hold copies: a plain bool copied there
    // would never show its change to the record.
    std::shared_ptr<bool> finished = std::make_shared<bool>(false);
    std::shared_ptr<bool> cancelled = std::make_shared<bool>(false);

    // The closures take copies of the members instead of `this`, so a publisher does not depend on
    // the record staying where it is.
    rx::AnyPublisher<T, AnyError> publisher() const {
        auto subject = answer;
        auto done = finished;
        auto dropped = cancelled;
        return rx::AnyPublisher<T, AnyError>::create([subject, done,
                                                      dropped](rx::Subscriber<T, AnyError> subscriber) {
            auto inner = std::make_shared<rx::AnyCancellable>(
                subject.sink([subscriber](rx::Completion<AnyError> c) { subscriber.complete(std::move(c)); },
                             [subscriber](const T& value) { subscriber.send(value); }));
            return rx::AnyCancellable([inner, done, dropped] {
                // Only a cancel that comes before the answer counts as cancelled; teardown after
                // respond or fail leaves the flag false.
                if (!*done)
                    *dropped = true;
                inner->cancel();
            });
        });
    }
    // The finished flag is set before anything is sent, since a subscriber may drop its
    // subscription while the value is being delivered, and that must not be recorded as a
    // cancellation.
    void respond(const T& value) const {
        *finished = true;
        answer.send(value);
        answer.complete(rx::Completion<AnyError>::finished());
    }
    void fail(const AnyError& error) const {
        *finished = true;
        answer.complete(rx::Completion<AnyError>::failed(error));
    }
};

class ManualStopBackend final : public PointOfInterestDetailsDataSource,
                                public ScheduledDeparturesDataSource,
                                public DepartureTimetableDataSource {
public:
    rx::AnyPublisher<QByteArray, AnyError> fetchPointOfInterestDetails(const QString& id) override {
        details.push_back({id});
        return details.back().publisher();
    }
    rx::AnyPublisher<ScheduledDepartures, AnyError>
    fetchScheduledDepartures(const QString& id, const QStringList& routeIds, qint64 limit) override {
        departures.push_back({id, routeIds, limit});
        return departures.back().publisher();
    }
    rx::AnyPublisher<DepartureTimetable, AnyError> fetchDepartureTimetable(const QString& path) override {
        timetables.push_back({path});
        return timetables.back().publisher();
    }

    // Deques, because push_back leaves references to earlier elements valid: a test may hold one
    // pending request while further ones arrive.
    std::deque<Pending<QByteArray>> details;
    std::deque<Pending<ScheduledDepartures>> departures;
    std::deque<Pending<DepartureTimetable>> timetables;
};

inline const QTimeZone& testZone() {
    static const QTimeZone zone(QByteArrayLiteral("UTC"));
    return zone;
}

// 2026-03-02 10:00:00 UTC, the moment every test starts at.
inline QDateTime startTime() {
    return QDateTime(QDate(2026, 3, 2), QTime(10, 0), testZone());
}

inline Route route(const QString& id, const QString& name = QString(), const QString& colour = "#1C2F5E") {
    return Route{id, name.isEmpty() ? id : name, colour, false};
}

inline Disruption disruption(const QString& id) {
    return Disruption{id, QStringLiteral("Title ") + id, QStringLiteral("About ") + id, std::nullopt};
}

// A departure leaving `inSec` seconds after the start, expected `lateSec` seconds late.
inline ScheduledDeparture departure(const QString& id, const QString& routeId, qint64 inSec,
                                    qint64 lateSec = 0, std::vector<QString> disruptionIds = {}) {
    ScheduledDeparture d;
    d.departureId = id;
    d.routeId = routeId;
    d.runUri = QStringLiteral("/runs/") + id;
    d.disruptionIds = std::move(disruptionIds);
    d.scheduledDepartureTime = {startTime().addSecs(inSec), testZone()};
    d.estimatedDepartureTime = {startTime().addSecs(inSec + lateSec), testZone()};
    // The countdown includes the delay: with inSec 600 and lateSec 120 the schedule says 10:10:00,
    // the estimate 10:12:00 and this field 720.
    d.departingInSec = inSec + lateSec;
    return d;
}

inline AnyError statusError(qint64 status) {
    return APIError::statusCodeError(StatusCodeError{status, std::nullopt, std::nullopt});
}

// Virtual time with a clock that moves with it.
struct VirtualTime {
    // Declared before the clock, which keeps a pointer to it: the scheduler must be built first
    // and destroyed last.
    rx::VirtualScheduler scheduler;
    FakeClock clock{startTime(), &scheduler};
};

} // namespace orvel::test
