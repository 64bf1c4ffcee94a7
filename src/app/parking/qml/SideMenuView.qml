import QtQuick
import Orvel.Kit
import Orvel.Parking

// The parking filter's side menu: a panel that slides in from the leading edge over a dimmed
// backdrop. A click on the backdrop, the back button or Escape closes it without applying.
// Place it over the screen and drive it with `menu` (ParkingFilterMenu): open() it from the
// filter button. The filter menu inside sends Apply on `parkingFilterPresenter`, where the host
// listens.
Item {
    id: root
    objectName: "parkingSideMenu"

    required property ParkingFilterMenu menu
    required property parkingFilterPresenter parkingFilterPresenter
    property real panelWidth: Math.min(width * 4 / 5, 360)

    // Shown until the panel is out and the backdrop has faded.
    visible: menu.isOpen || panel.x > -panelWidth || backdrop.opacity > 0
    focus: menu.isOpen
    Keys.onEscapePressed: event => { root.menu.close(); event.accepted = true; }

    Rectangle {
        id: backdrop
        objectName: "parkingSideMenuBackdrop"
        anchors.fill: parent
        color: Qt.rgba(0.5, 0.5, 0.5, 0.3)
        opacity: root.menu.isOpen ? 1 : 0
        // The dimming eases in or out a quarter of a second after the menu opens or closes.
        Behavior on opacity {
            SequentialAnimation {
                PauseAnimation { duration: 250 }
                NumberAnimation { duration: Defaults.animationDuration; easing.type: Easing.InQuad }
            }
        }
        PointerStop {}
        MouseArea {
            anchors.fill: parent
            enabled: root.menu.isOpen
            onClicked: root.menu.close()
        }
    }
    Loader {
        id: panel
        objectName: "parkingFilterPanel"
        width: root.panelWidth
        height: root.height
        x: root.menu.isOpen ? 0 : -root.panelWidth
        Behavior on x { DefaultAnimation {} }
        active: root.menu.workingCopy !== null
        // By address, so the filter's views load when it first opens, not with the map screen.
        Component.onCompleted: setSource(Qt.resolvedUrl("ParkingFilterView.qml"),
                                                 { menu: root.menu, presenter: root.parkingFilterPresenter })
        // Keeps presses and wheel turns on the panel off the backdrop.
        PointerStop { z: -1 }
    }
}
