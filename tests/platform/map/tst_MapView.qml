import QtQuick
import QtTest
import Orvel.Map

TestCase {
    id: testCase
    name: "MapView"
    width: 400
    height: 400
    visible: true
    when: windowShown

    Component {
        id: mapComponent
        MapView {
            width: 400
            height: 400
        }
    }

    SignalSpy {
        id: loadedSpy
        signalName: "mapLoaded"
    }

    SignalSpy {
        id: cameraSpy
        signalName: "cameraChanged"
    }

    function test_loadsAStyleAndPansWithTheMouse() {
        const map = createTemporaryObject(mapComponent, testCase)
        verify(map)
        loadedSpy.target = map
        cameraSpy.target = map
        map.styleUri = Qt.resolvedUrl("../../fixtures/map/base-style.json")
        map.latitude = 48.85
        map.longitude = 2.35
        map.zoom = 14
        loadedSpy.wait(5000)
        compare(loadedSpy.count, 1)
        compare(String(map.styleUri), String(Qt.resolvedUrl("../../fixtures/map/base-style.json")))

        const before = map.longitude
        const changes = cameraSpy.count
        mousePress(map, 200, 200, Qt.LeftButton)
        mouseMove(map, 230, 200, -1, Qt.LeftButton)
        mouseMove(map, 260, 200, -1, Qt.LeftButton)
        mouseRelease(map, 260, 200, Qt.LeftButton)
        verify(cameraSpy.count > changes)
        // The content follows the pointer: 60 pixels east is this many degrees of longitude.
        const degrees = 60 * 360 / (512 * Math.pow(2, map.zoom))
        fuzzyCompare(before - map.longitude, degrees, degrees * 0.02)
        fuzzyCompare(map.latitude, 48.85, 1e-9)
        compare(map.zoom, 14)
    }

    function test_aMissingStyleReportsAnError() {
        const map = createTemporaryObject(mapComponent, testCase)
        const errorSpy = createTemporaryObject(spyComponent, testCase, {target: map})
        map.styleUri = Qt.resolvedUrl("../../fixtures/map/no-such-style.json")
        errorSpy.wait(5000)
        verify(String(errorSpy.signalArguments[0][0]).indexOf("no-such-style.json") >= 0)
    }

    Component {
        id: spyComponent
        SignalSpy {
            signalName: "mapLoadingError"
        }
    }
}
