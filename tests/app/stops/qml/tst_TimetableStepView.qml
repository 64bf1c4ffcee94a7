import QtQuick
import QtTest
import Orvel.Stops
import Orvel.StopsTest

// One timetable row: where its circle sits, when it is filled, and what fades before boarding;
// the expand-button variant with and without an owner keeping its flag.
TestCase {
    id: test
    name: "TimetableStepView"
    width: 400
    height: 100
    visible: true
    when: windowShown

    Component {
        id: rowComponent
        TimetableStepView {
            width: 400
            title: "Carrum"
            time: "10:05am"
            lineColor: "#ff0000"
        }
    }

    function part(row, objectName) {
        const line = row.children[1];
        for (let i = 0; i < line.children.length; ++i)
            if (line.children[i].objectName === objectName)
                return line.children[i];
        return null;
    }

    function test_positions_and_fill_data() {
        return [
            { tag: "first: filled, nothing above", props: { isFirst: true }, upper: false, lower: true,
              filled: true },
            { tag: "between: hollow", props: {}, upper: true, lower: true, filled: false },
            { tag: "last: filled, nothing below", props: { isLast: true }, upper: true, lower: false,
              filled: true },
            { tag: "first and last: a first row", props: { isFirst: true, isLast: true }, upper: false,
              lower: true, filled: true },
            { tag: "between, filled by the caller", props: { fillCircle: 1 }, upper: true, lower: true,
              filled: true },
            { tag: "last, hollow by the caller", props: { isLast: true, fillCircle: 0 }, upper: true,
              lower: false, filled: false },
        ];
    }

    function test_positions_and_fill(data) {
        const row = createTemporaryObject(rowComponent, test, data.props);
        compare(part(row, "upperBar").visible, data.upper);
        compare(part(row, "lowerBar").visible, data.lower);
        compare(part(row, "stopCircle").color.a > 0, data.filled);
        // The line reaches one point past the row at each end.
        compare(row.children[1].height, row.rowHeight + 2);
    }

    function test_fading() {
        const past = createTemporaryObject(rowComponent, test, { isInPast: true, isPreviousInPast: false });
        fuzzyCompare(part(past, "lowerBar").color.a, 0.3, 0.01);
        fuzzyCompare(part(past, "upperBar").color.a, 0.3, 0.01);
        fuzzyCompare(part(past, "stopCircle").border.color.a, 0.3, 0.01);

        const boarding = createTemporaryObject(rowComponent, test, { isPreviousInPast: true, fillCircle: 1 });
        fuzzyCompare(part(boarding, "upperBar").color.a, 0.3, 0.01);
        compare(part(boarding, "lowerBar").color.a, 1);
        compare(part(boarding, "stopCircle").color.a, 1);
    }

    function named(item, objectName) {
        if (item.objectName === objectName)
            return item;
        for (let i = 0; i < item.children.length; ++i) {
            const found = named(item.children[i], objectName);
            if (found)
                return found;
        }
        return null;
    }

    SignalSpy {
        id: toggledSpy
        signalName: "expandToggled"
    }

    function test_expand_button_turns_its_flag_and_logs_each_click() {
        const row = createTemporaryObject(rowComponent, test,
                                          { title: "7 stops", time: "", isExpandButton: true,
                                            isExpandable: true });
        toggledSpy.target = row;
        toggledSpy.clear();
        // No circle: the line runs through the row in two halves.
        verify(!part(row, "stopCircle").visible);
        verify(part(row, "upperBar").visible);
        verify(part(row, "lowerBar").visible);
        compare(part(row, "upperBar").height, row.rowHeight / 2 + 1);
        compare(part(row, "lowerBar").y, row.rowHeight / 2 + 1);
        // The label and the chevron in the route's colour, the chevron pointing down.
        verify(!named(row, "stopTexts").visible);
        compare(named(row, "expandLabel").color, row.lineColor);
        compare(named(row, "expandChevron").rotation, 0);

        const events = StopsTestSupport.loggedEvents.length;
        mouseClick(named(row, "expandButton"));
        compare(row.isExpanded, true);
        compare(toggledSpy.count, 1);
        compare(toggledSpy.signalArguments[0][0], true);
        compare(named(row, "expandChevron").rotation, 180);
        compare(StopsTestSupport.loggedEvents.length, events + 1);
        compare(StopsTestSupport.loggedEvents[events], "PT_see_trip_details_tapped");
        compare(StopsTestSupport.lastEventLabel(), "7 stops");

        // The keyboard presses it as well; the chevron points down again.
        named(row, "expandButton").forceActiveFocus();
        keyClick(Qt.Key_Space);
        compare(row.isExpanded, false);
        compare(toggledSpy.count, 2);
        compare(named(row, "expandChevron").rotation, 0);
        compare(StopsTestSupport.loggedEvents.length, events + 2);
    }

    function test_faded_expand_button() {
        const row = createTemporaryObject(rowComponent, test,
                                          { title: "7 stops", isExpandButton: true, isExpandable: true,
                                            isInPast: true });
        fuzzyCompare(named(row, "expandButton").opacity, 0.3, 0.01);
        fuzzyCompare(part(row, "upperBar").color.a, 0.3, 0.01);
        fuzzyCompare(part(row, "lowerBar").color.a, 0.3, 0.01);
    }

    function test_expand_button_without_an_owner_is_a_stop_row_without_a_circle() {
        const row = createTemporaryObject(rowComponent, test, { title: "7 stops", isExpandButton: true });
        toggledSpy.target = row;
        toggledSpy.clear();
        verify(!part(row, "stopCircle").visible);
        verify(named(row, "stopTexts").visible);
        compare(named(row, "stopName").text, "7 stops");
        compare(named(row, "stopTime").text, "10:05am");
        verify(!named(row, "expandButton").visible);
        const events = StopsTestSupport.loggedEvents.length;
        mouseClick(row);
        compare(row.isExpanded, false);
        compare(toggledSpy.count, 0);
        compare(StopsTestSupport.loggedEvents.length, events);
    }
}
