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
        id: requestSpy
        signalName: "expandRequested"
    }

    // An expand row whose flag its owner keeps: the row shows the owner's flag and asks it to turn.
    Component {
        id: ownedExpandRow
        Item {
            property bool expanded: false
            readonly property alias row: row
            TimetableStepView {
                id: row
                width: 400
                title: "7 stops"
                lineColor: "#ff0000"
                isExpandButton: true
                isExpandable: true
                isExpanded: parent.expanded
                onExpandRequested: expanded => parent.expanded = expanded
            }
        }
    }

    function test_expand_button_asks_its_owner_and_logs_each_click() {
        const owner = createTemporaryObject(ownedExpandRow, test);
        const row = owner.row;
        requestSpy.target = row;
        requestSpy.clear();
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
        compare(requestSpy.count, 1);
        compare(requestSpy.signalArguments[0][0], true);
        compare(owner.expanded, true);
        compare(row.isExpanded, true);
        compare(named(row, "expandChevron").rotation, 180);
        compare(StopsTestSupport.loggedEvents.length, events + 1);
        compare(StopsTestSupport.loggedEvents[events], "PT_see_trip_details_tapped");
        compare(StopsTestSupport.lastEventLabel(), "7 stops");

        // The owner folds the stops itself: the row follows its flag still.
        owner.expanded = false;
        compare(row.isExpanded, false);
        compare(named(row, "expandChevron").rotation, 0);

        // The keyboard presses it as well, twice: up, then down again.
        named(row, "expandButton").forceActiveFocus();
        keyClick(Qt.Key_Space);
        compare(owner.expanded, true);
        compare(named(row, "expandChevron").rotation, 180);
        keyClick(Qt.Key_Space);
        compare(owner.expanded, false);
        compare(requestSpy.count, 3);
        compare(named(row, "expandChevron").rotation, 0);
        compare(StopsTestSupport.loggedEvents.length, events + 3);
    }

    // A click only asks: an owner that keeps its flag as it is keeps the row as it was.
    function test_expand_button_does_not_turn_a_flag_its_owner_keeps() {
        const row = createTemporaryObject(rowComponent, test,
                                          { title: "7 stops", isExpandButton: true, isExpandable: true });
        requestSpy.target = row;
        requestSpy.clear();
        mouseClick(named(row, "expandButton"));
        compare(requestSpy.count, 1);
        compare(requestSpy.signalArguments[0][0], true);
        compare(row.isExpanded, false);
        compare(named(row, "expandChevron").rotation, 0);
    }

    // The expand button's label starts where a stop's name starts: 8 past the line column, in a
    // list row (16 in) and as a plain row alike.
    function test_expand_label_lines_up_with_the_stop_names_data() {
        return [{ tag: "plain row", isListItem: false }, { tag: "list row", isListItem: true }];
    }

    function test_expand_label_lines_up_with_the_stop_names(data) {
        const stop = createTemporaryObject(rowComponent, test, { isListItem: data.isListItem });
        const button = createTemporaryObject(rowComponent, test,
                                             { title: "7 stops", isExpandButton: true, isExpandable: true,
                                               isListItem: data.isListItem });
        const name = named(stop, "stopName");
        const label = named(button, "expandLabel");
        compare(name.mapToItem(stop, 0, 0).x, (data.isListItem ? 16 : 0) + 12 + 8);
        compare(label.mapToItem(button, 0, 0).x, name.mapToItem(stop, 0, 0).x);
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
        requestSpy.target = row;
        requestSpy.clear();
        verify(!part(row, "stopCircle").visible);
        verify(named(row, "stopTexts").visible);
        compare(named(row, "stopName").text, "7 stops");
        compare(named(row, "stopTime").text, "10:05am");
        verify(!named(row, "expandButton").visible);
        const events = StopsTestSupport.loggedEvents.length;
        mouseClick(row);
        compare(row.isExpanded, false);
        compare(requestSpy.count, 0);
        compare(StopsTestSupport.loggedEvents.length, events);
    }
}
