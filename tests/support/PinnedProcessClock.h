#pragma once

// Starts the clock of every sample backend and app process a test starts while it lives at an
// instant the test chooses (through ORVEL_TEST_CLOCK, which those processes read), whatever clock
// the whole run was given; the run's own value comes back when it goes.
#include <QByteArray>

namespace orvel::test {

// An ordinary weekday morning in every flavour's region (Wednesday 10:00 in Melbourne and in
// Sydney): every line runs, every car park is open.
inline constexpr char kWeekdayMorning[] = "2026-03-04T10:00:00+11:00";

class PinnedProcessClock {
public:
    explicit PinnedProcessClock(const char* start = kWeekdayMorning)
        : m_hadValue(qEnvironmentVariableIsSet(kVariable))
        , m_previous(qgetenv(kVariable)) {
        qputenv(kVariable, start);
    }
    ~PinnedProcessClock() {
        if (m_hadValue)
            qputenv(kVariable, m_previous);
        else
            qunsetenv(kVariable);
    }
    PinnedProcessClock(const PinnedProcessClock&) = delete;
    PinnedProcessClock& operator=(const PinnedProcessClock&) = delete;

private:
    static constexpr const char* kVariable = "ORVEL_TEST_CLOCK";
    bool m_hadValue;
    QByteArray m_previous;
};

} // namespace orvel::test
