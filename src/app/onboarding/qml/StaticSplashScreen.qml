import QtQuick
import Orvel.Kit

// The orvel launch picture, shown until the start-up gate opens: the brand gradient, the mark and
// the wordmark, with a quiet spinner while the app gets ready. Each time it comes on screen it
// says so, for its screen state.
Rectangle {
    id: root
    objectName: "staticSplash"

    signal appeared()
    Component.onCompleted: root.appeared()

    gradient: Gradient {
        GradientStop { position: 0.0; color: Theme.dark ? "#07202F" : "#0B4F6C" }
        GradientStop { position: 1.0; color: Theme.dark ? "#0A3A40" : "#12888F" }
    }

    Column {
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -40
        spacing: 22

        BrandMark {
            anchors.horizontalCenter: parent.horizontalCenter
            size: 112
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Orvel"
            font: Theme.font(44, Font.Bold)
            color: "white"
        }
    }

    ActivityIndicator {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 72
        color: Qt.rgba(1, 1, 1, 0.8)
    }
}
