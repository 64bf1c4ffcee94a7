#pragma once
// What the time picker's Done leaves behind: a window that still means "now" and follows the
// clock, or the traveller's own window, kept. Shared by the tests of each place that brings the
// window up to date (the map's parking search, the picker opening, the car park's details).
#include "app/parking/ParkingSearchTimePickerState.h"
#include "app/parking/ParkingTimeStore.h"
#include "platform/foundation/Clock.h"

#include <QDateTime>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace orvel::parkingtest {

struct WindowScenario {
    const char* name;
    // A window 11:00 to 12:00 (an hour after the clock) chosen before the picker opens.
    bool chosenBefore;
    // What the traveller does in the picker before Done; the picker is open on the window.
    std::function<void(ParkingSearchTimePickerState&)> edit;
    bool followsClock;
};

inline std::vector<WindowScenario> windowScenarios() {
    using namespace std::chrono_literals;
    const auto nothing = [](ParkingSearchTimePickerState&) {};
    return {
        {"Done unchanged keeps following the clock", false, nothing, true},
        {"Now then Done", true, [](ParkingSearchTimePickerState& picker) { picker.now(); }, true},
        {"Now then Done on a window never chosen", false,
         [](ParkingSearchTimePickerState& picker) { picker.now(); }, true},
        {"Done unchanged keeps a chosen window", true, nothing, false},
        {"an arrival moved is kept", false,
         [](ParkingSearchTimePickerState& picker) { picker.stepPickerDate(0, 1, 0); }, false},
        {"a departure moved is kept", false,
         [](ParkingSearchTimePickerState& picker) {
             picker.selectSide(ParkingDateTimeSelectionType::leaving);
             picker.stepPickerDate(0, 1, 0);
         },
         false},
    };
}

struct ExpectedWindow {
    QDateTime start;
    QDateTime end;
};

// Plays a scenario a minute after `window` was made: its window chosen before, the picker opened
// by `openPicker` (as the place under test opens it), the edit, Done 20 seconds later and
// `closePicker`; then moves the clock a quarter of an hour on. Gives the window the next update
// must leave: from the present moment for 30 minutes when it follows the clock, else as Done left it.
inline ExpectedWindow playToDone(const WindowScenario& scenario, ParkingTimeStore& window, FakeClock& clock,
                                 const std::function<ParkingSearchTimePickerState&()>& openPicker,
                                 const std::function<void()>& closePicker) {
    using namespace std::chrono_literals;
    if (scenario.chosenBefore) {
        window.startDate = clock.now().addSecs(3600);
        window.endDate = clock.now().addSecs(7200);
    }
    clock.advance(70s);
    ParkingSearchTimePickerState& picker = openPicker();
    scenario.edit(picker);
    clock.advance(20s);
    picker.done();
    closePicker();
    const ExpectedWindow kept{window.startDate.get(), window.endDate.get()};
    clock.advance(15min);
    if (!scenario.followsClock)
        return kept;
    return {clock.now(), clock.now().addSecs(1800)};
}

// Opens the picker on the window as the map screen's host does: showing and editing the arrival.
inline std::unique_ptr<ParkingSearchTimePickerState> pickerOn(ParkingTimeStore& window) {
    window.refreshUnchosenWindow();
    auto picker = std::make_unique<ParkingSearchTimePickerState>(window.startDate.get(),
                                                                 window.startDate.get(), window.endDate.get(),
                                                                 ParkingDateTimeSelectionType::arriving);
    picker->setWindow(&window);
    return picker;
}

} // namespace orvel::parkingtest
