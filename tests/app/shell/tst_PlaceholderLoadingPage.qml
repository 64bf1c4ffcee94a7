import QtQuick
import QtTest
import Orvel
import Orvel.Kit

// The pell placeholder is the pell launch picture as it is: the dark look draws it as the light
// look does, with nothing laid over it.
Item {
    id: host
    width: 430
    height: 900

    Component {
        id: placeholder
        PlaceholderLoadingPage {
            anchors.fill: parent
            flavour: "pell"
        }
    }

    TestCase {
        name: "PlaceholderLoadingPage"
        when: windowShown

        property string appearanceBefore
        function initTestCase() { appearanceBefore = Theme.appearanceOverride; }
        function cleanup() { Theme.appearanceOverride = appearanceBefore; }

        function grab(look) {
            Theme.appearanceOverride = look;
            const view = createTemporaryObject(placeholder, host);
            const picture = findChild(view, "placeholderPicture");
            tryCompare(picture, "status", Image.Ready);
            waitForRendering(view);
            return grabImage(view);
        }

        function test_theDarkLookDrawsThePictureAsTheLightLookDoes() {
            // Points on the picture clear of the logos: near the top, at the sides, low down.
            const points = [[20, 20], [215, 120], [410, 450], [30, 700], [215, 880]];
            const light = grab("light");
            const dark = grab("dark");
            const scale = light.width / host.width;
            for (const [x, y] of points) {
                const a = light.pixel(Math.floor(x * scale), Math.floor(y * scale));
                const b = dark.pixel(Math.floor(x * scale), Math.floor(y * scale));
                verify(Qt.colorEqual(a, b), "at " + x + "," + y + ": light " + a + ", dark " + b);
            }
        }
    }
}
