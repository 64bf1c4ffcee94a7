import QtQuick
import QtTest
import Orvel.Kit

// Art asked for in a box of another shape keeps its own aspect ratio: a wide window gets the
// splash art uncut in shape (the view then fits or crops it), never stretched.
Item {
    id: host
    width: 430
    height: 900

    Component {
        id: art
        Image {
            fillMode: Image.PreserveAspectCrop
            source: Images.url("zelvi_swirl", false)
        }
    }

    TestCase {
        name: "ImageArt"
        when: windowShown

        function test_artKeepsItsAspectRatioInAnyBox() {
            const wide = createTemporaryObject(art, host,
                                               { width: 400, height: 100, sourceSize: Qt.size(400, 100) });
            const tall = createTemporaryObject(art, host,
                                               { width: 100, height: 400, sourceSize: Qt.size(100, 400) });
            tryCompare(wide, "status", Image.Ready);
            tryCompare(tall, "status", Image.Ready);
            const wideRatio = wide.implicitWidth / wide.implicitHeight;
            const tallRatio = tall.implicitWidth / tall.implicitHeight;
            verify(Math.abs(wideRatio - tallRatio) < 0.02, wideRatio + " vs " + tallRatio);
            verify(wide.implicitWidth >= 400 - 1 && wide.implicitHeight >= 100 - 1, "the art covers its box");
            verify(tall.implicitWidth >= 100 - 1 && tall.implicitHeight >= 400 - 1, "the art covers its box");
        }
    }
}
