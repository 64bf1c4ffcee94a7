import QtQuick
import QtTest
import Orvel.Stops

// One timetable row: where its circle sits, when it is filled, and what fades before boarding.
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
            { tag: "first: filled, nothing above", props: { isFirst: true }, upper: false, lower: true, filled: true },
            { tag: "between: hollow", props: {}, upper: true, lower: true, filled: false },
            { tag: "last: filled, nothing below", props: { isLast: true }, upper: true, lower: false, filled: true },
            { tag: "first and last: a first row", props: { isFirst: true, isLast: true }, upper: false, lower: true, filled: true },
            { tag: "between, filled by the caller", props: { fillCircle: 1 }, upper: true, lower: true, filled: true },
            { tag: "last, hollow by the caller", props: { isLast: true, fillCircle: 0 }, upper: true, lower: false, filled: false },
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
}
