import QtQuick
import QtQuick.Layouts
import Orvel.Kit
import Orvel.Guidance

// The controls at the right of the guidance map: the sound switch and the locate button (an
// outlined locate sign while the map is turned away from north or not following).
ColumnLayout {
    id: root

    required property TurnByTurnNavigationStore store
    property bool following: true

    signal recenterTapped()

    spacing: 12

    GuidanceButton {
        objectName: "tbtSoundButton"
        Layout.alignment: Qt.AlignRight
        Layout.preferredHeight: 48
        text: root.store.isPlaySoundOpen ? "\u266A On" : "\u266A Off"
        fontSize: 14
        textColor: root.store.isPlaySoundOpen ? Theme.colors.highlightLinkColor : Theme.colors.secondaryAppTextColor
        accessibleName: root.store.isPlaySoundOpen ? "Spoken instructions on" : "Spoken instructions off"
        onClicked: root.store.toggleSound()
    }
    GuidanceButton {
        objectName: "tbtLocateButton"
        Layout.alignment: Qt.AlignRight
        Layout.preferredWidth: 48
        Layout.preferredHeight: 48
        readonly property bool outlined: !root.following || (root.store.mapStore && !root.store.mapStore.isMapOnNorth)
        text: outlined ? "\u25CE" : "\u25C9"
        fontSize: 22
        textColor: Theme.colors.highlightLinkColor
        accessibleName: GuidanceText.text("accessibility_reposition_location")
        onClicked: root.recenterTapped()
    }
}
