import QtQuick
import Orvel.Kit
import Orvel.Guidance

// The controls at the right of the guidance map, top to bottom: the locate button (only while the
// traveller's position is known; outlined while the map is turned away from north or no longer
// follows) and the sound switch. The column's size goes to the trip's map store.
Column {
    id: root

    required property TurnByTurnNavigationStore store
    property bool following: true
    readonly property var mapStore: root.store.mapStore

    signal recenterTapped()

    spacing: 15

    onWidthChanged: reportSize()
    onHeightChanged: reportSize()
    Component.onCompleted: reportSize()
    function reportSize() {
        if (root.mapStore)
            root.mapStore.overlayControlsViewSize = Qt.size(root.width, root.height);
    }

    ControlDisc {
        objectName: "tbtLocateButton"
        visible: root.mapStore !== null && root.mapStore.hasUserLocation
        readonly property bool outlined: !root.following || (root.mapStore !== null && !root.mapStore.isMapOnNorth)
        icon: Images.member(outlined ? "Journey.locationIconOutline" : "Journey.locationIcon")
        iconShift: Qt.point(-1, 1)
        accessibleName: GuidanceText.text("accessibility_reposition_location")
        onClicked: root.recenterTapped()
    }
    ControlDisc {
        objectName: "tbtSoundButton"
        icon: Images.member(root.store.isPlaySoundOpen ? "TbTNavigation.icn_audio_on" : "TbTNavigation.icn_audio_off")
        accessibleName: GuidanceText.text(root.store.isPlaySoundOpen ? "accessibility_sound_on" : "accessibility_sound_off")
        onClicked: root.store.toggleSound()
    }

    // A 40-point disc with a soft shadow and its icon, pressed by click, Enter or Space.
    component ControlDisc: GuidanceButton {
        id: disc
        property string icon
        property point iconShift: Qt.point(0, 0)
        width: 40
        height: 40
        implicitWidth: 40
        implicitHeight: 40
        CardShadow {
            anchors.fill: parent
            radius: 20
            z: -1
        }
        OrvelIcon {
            objectName: disc.objectName + "Icon"
            x: (disc.width - width) / 2 + disc.iconShift.x
            y: (disc.height - height) / 2 + disc.iconShift.y
            size: 26
            name: disc.icon
            tint: Theme.colors.appTextColor
        }
    }
}
