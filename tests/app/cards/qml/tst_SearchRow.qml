import QtQuick
import QtTest
import Orvel.Kit
import Orvel.Search

// A search row's kind circle: its colour and the icon's tint per kind, in light and dark, so the
// white station and airport icons stand on a coloured circle in both.
TestCase {
    id: test
    name: "SearchRow"
    width: 430
    height: 100
    visible: true
    when: windowShown

    Component {
        id: rowComponent
        SearchDestinationListItemView {
            width: 430
            name: "Flinders Street"
            address: ""
            hasAddress: false
            distance: "1.2 km"
            kind: SearchDestinationListModel.Kind.Location
        }
    }

    function cleanup() { Theme.appearanceOverride = ""; }

    function test_kindCircle_data() {
        const cases = [];
        for (const appearance of ["light", "dark"]) {
            cases.push({ tag: "location " + appearance, appearance: appearance,
                         kind: SearchDestinationListModel.Kind.Location,
                         circle: "Map_Search_distanceIconBg", tint: "blue" });
            cases.push({ tag: "airport " + appearance, appearance: appearance,
                         kind: SearchDestinationListModel.Kind.Airport,
                         circle: "Transport_airport", tint: "" });
            cases.push({ tag: "station " + appearance, appearance: appearance,
                         kind: SearchDestinationListModel.Kind.Train,
                         circle: "Transport_trainStation", tint: "" });
        }
        return cases;
    }

    function test_kindCircle(data) {
        Theme.appearanceOverride = data.appearance;
        const row = createTemporaryObject(rowComponent, test, { kind: data.kind });
        verify(row !== null);
        const circle = findChild(row, "kindCircle");
        verify(Qt.colorEqual(circle.color, Theme.colors[data.circle]), data.tag + ": " + circle.color);
        const icon = circle.children[0];
        const tint = data.tint === "" ? "white" : Theme.colors[data.tint];
        verify(Qt.colorEqual(icon.tint, tint));
        // A white icon never sits on a white or near-white circle.
        if (data.tint === "")
            verify(circle.color.hslLightness < 0.85, data.tag + ": " + circle.color);
    }
}
