#pragma once

#include "platform/location/LocationSource.h"
#include "platform/location/NmeaLog.h"

#include <memory>

namespace orvel {

// A device that moves as a recorded NMEA log says, in the scheduler's time: the first epoch is
// due on the turn after the first start, each later one after the gap between their UTC times.
// Epochs that are due at the same moment arrive as one batch. The recorded world keeps moving
// while nobody listens: a listener that starts again gets the newest fix already due, then the
// rest on time. At the end of the log the device stays where it was last seen.
// Epochs without a position deliver nothing; headings arrive only to heading listeners.
class NmeaReplaySource final : public LocationSource {
public:
    // `loadError`, when not empty, is reported to every listener on start (an unreadable file).
    NmeaReplaySource(rx::Scheduler& scheduler, NmeaLog log, QString loadError = {});

    // Reads the log at `path`; a file that cannot be read gives a source that reports why.
    static std::unique_ptr<NmeaReplaySource> fromFile(rx::Scheduler& scheduler, const QString& path);

    const NmeaLog& log() const { return m_log; }
    bool providesHeading() const override { return m_hasHeading; }

protected:
    void startUpdates() override { updateRunning(); }
    void stopUpdates() override { updateRunning(); }
    void startHeading() override { updateRunning(); }
    void stopHeading() override { updateRunning(); }

private:
    void updateRunning();
    void scheduleNext();
    void deliverDue();

    NmeaLog m_log;
    QString m_loadError;
    bool m_hasHeading = false;
    bool m_running = false;
    bool m_hasOrigin = false;
    std::chrono::nanoseconds m_origin{0}; // scheduler time of the first epoch
    std::size_t m_next = 0;               // first epoch not yet delivered
    rx::AnyCancellable m_timer;
};

} // namespace orvel
