import QtQuick
import QtTest
import Orvel.Kit

Item {
    id: host
    width: 430
    height: 900

    Component {
        id: measured
        Rectangle {
            id: box
            property var reported: []
            width: 120
            height: 40
            ViewSizeGetter { onUpdateValue: (value) => box.reported = box.reported.concat([value]) }
        }
    }

    TestCase {
        name: "ViewSizeGetter"
        when: windowShown

        function test_reportsEverySizeOfTheMeasuredView() {
            const box = createTemporaryObject(measured, host);
            tryVerify(function () { return box.reported.length > 0; });
            compare(box.reported[box.reported.length - 1], Qt.size(120, 40));
            const before = box.reported.length;
            box.width = 200;
            compare(box.reported.length, before + 1);
            compare(box.reported[box.reported.length - 1], Qt.size(200, 40));
            box.width = 200; // no change, nothing reported
            compare(box.reported.length, before + 1);
        }
    }
}
