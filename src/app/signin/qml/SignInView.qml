import QtQuick
import QtQuick.Layouts
import Orvel
import Orvel.Kit

// The sign-in sheet. Its phone-number and code steps come with the sign-in screens; until then
// it says what signing in is for and offers its way out.
Item {
    id: root
    objectName: "signInSheet"

    required property SignInViewState viewState

    Rectangle {
        anchors.fill: parent
        color: Theme.colors.appSystemBackground
    }
    OrvelIcon {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: 8
        name: "icnHandle_inactive"
        width: 36
        height: 5
        fillMode: Image.Stretch
    }
    OrvelIcon {
        objectName: "signInClose"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: 22
        anchors.rightMargin: 22
        name: "close_icon"
        size: 18
        tint: Theme.colors.appTextColor
        Accessible.role: Accessible.Button
        Accessible.name: root.viewState.closeText
        MouseArea {
            anchors.fill: parent
            anchors.margins: -14
            onClicked: root.viewState.close()
        }
    }
    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: 96
        anchors.leftMargin: 28
        anchors.rightMargin: 28
        spacing: 12

        Rectangle {
            Layout.preferredWidth: 64
            Layout.preferredHeight: 64
            radius: 20
            color: Theme.colors.listViewBackground
            OrvelIcon {
                anchors.centerIn: parent
                name: "icn-call"
                size: 30
                tint: Theme.colors.highlightLinkColor
            }
        }
        Text {
            Layout.fillWidth: true
            Layout.topMargin: 12
            text: root.viewState.title
            font: Theme.font(28, Font.Bold)
            color: Theme.colors.appTextColor
            wrapMode: Text.WordWrap
        }
        Text {
            Layout.fillWidth: true
            text: root.viewState.subtitle
            font: Theme.font(16, Font.Normal)
            color: Theme.colors.secondaryAppTextColor
            wrapMode: Text.WordWrap
        }
    }
}
