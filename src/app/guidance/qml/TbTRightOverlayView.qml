import QtQuick
import Orvel.Kit
import Orvel.Guidance

// The controls at the right of the guidance map, top to bottom: the locate button (only while the
// traveller's position is known; outlined while the map is turned away from north) and the sound
// switch. The column's size goes to the trip's map store.
Column {
    id: root

    required property TurnByTurnNavigationStore store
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
        readonly property bool outlined: root.mapStore !== null && !root.mapStore.isMapOnNorth
        icon: Images.member(outlined ? "Journey.locationIconOutline" : "Journey.locationIcon")
        iconShift: Qt.point(-1, 1)
        accessibleName: Strings.text("accessibility_reposition_location")
        onClicked: root.recenterTapped()
    }
    ControlDisc {
        objectName: "tbtSoundButton"
        icon: Images.member(root.store.isPlaySoundOpen ? "TbTNavigation.icn_audio_on"
                                                       : "TbTNavigation.icn_audio_off")
        accessibleName: Strings.text(root.store.isPlaySoundOpen ? "accessibility_sound_on"
                                                                : "accessibility_sound_off")
        onClicked: { root.store.dismissSpeechNotice(); root.store.toggleSound(); }

        // Speech that cannot be heard is told once, beside the sound button, until a click.
        Rectangle {
            objectName: "tbtSpeechNotice"
            visible: root.store.speechUnavailableNotice
            anchors.right: parent.left
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(260, notice.implicitWidth + 24)
            height: notice.implicitHeight + 16
            radius: 10
            color: Theme.colors.appSystemBackground
            Accessible.role: Accessible.AlertMessage
            Accessible.name: notice.text
            CardShadow { anchors.fill: parent; radius: parent.radius; z: -1 }
            PointerStop {}
            Text {
                id: notice
                objectName: "tbtSpeechNoticeText"
                anchors.centerIn: parent
                width: Math.min(implicitWidth, 260 - 24)
                text: Strings.text("guidance_speech_unavailable")
                wrapMode: Text.WordWrap
                font: Theme.font(14, Font.Medium)
                color: Theme.colors.appTextColor
            }
            MouseArea {
                anchors.fill: parent
                onClicked: root.store.dismissSpeechNotice()
            }
        }
    }

    // A 40-point disc over the map with its icon, pressed by click, Enter or Space.
    component ControlDisc: GuidanceButton {
        id: disc
        property string icon
        property point iconShift: Qt.point(0, 0)
        width: 40
        height: 40
        implicitWidth: 40
        implicitHeight: 40
        ControlShadow {
            objectName: disc.objectName + "Shadow"
            anchors.fill: parent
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
