import QtQuick
import QtQuick.Layouts
import Orvel.Kit

// The web page sheet. The desktop shows web pages in the traveller's browser, so the sheet hands
// its page over on appearing and keeps its bar: the title, back (while there is a previous page),
// reload (once loading has ended) and close.
Rectangle {
    id: root

    property string title: ""
    required property WebViewState viewState
    readonly property int buttonFrame: 24

    signal closeRequested()
    signal appeared() // each time the sheet's content comes on screen (its analytics screen state)

    color: Theme.colors.appSystemBackground
    implicitWidth: 430
    implicitHeight: 600
    radius: 12

    Component.onCompleted: {
        root.appeared();
        root.viewState.load();
    }

    // The grab bar over the navigation bar.
    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: 4
        width: 36
        height: 5
        radius: 2.5
        z: 1
        color: Theme.colors.Dashboard_grabbarBgColor
    }

    Item {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: 12
        height: 44

        Item {
            id: back
            objectName: "backButton"
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            width: root.buttonFrame
            height: root.buttonFrame
            enabled: root.viewState.canGoBack
            opacity: enabled ? 1 : 0.35
            OrvelIcon { anchors.fill: parent; name: "chevron.left"; tint: Theme.colors.highlightLinkColor }
            MouseArea { anchors.fill: parent; anchors.margins: -8; onClicked: root.viewState.goBack() }
        }

        Text {
            anchors.centerIn: parent
            width: parent.width - 2 * 100
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            text: root.title
            font: Theme.font(16, Font.Normal)
            color: Theme.colors.appTextColor
        }

        Row {
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 16

            Item {
                objectName: "reloadButton"
                width: root.buttonFrame
                height: root.buttonFrame
                enabled: !root.viewState.isLoading
                opacity: enabled ? 1 : 0.35
                OrvelIcon { anchors.fill: parent; anchors.topMargin: -1; anchors.bottomMargin: 1; name: "arrow.clockwise"; tint: Theme.colors.highlightLinkColor }
                MouseArea { anchors.fill: parent; anchors.margins: -8; onClicked: root.viewState.refresh() }
            }
            Item {
                objectName: "closeButton"
                width: root.buttonFrame
                height: root.buttonFrame
                OrvelIcon { anchors.fill: parent; name: "xmark"; tint: Theme.colors.highlightLinkColor }
                MouseArea { anchors.fill: parent; anchors.margins: -8; onClicked: root.closeRequested() }
            }
        }
    }

    Rectangle {
        anchors.top: bar.bottom
        width: parent.width
        height: 1
        color: Theme.colors.Favourite_lineSeparateColor
        opacity: Theme.dark ? 0.15 : 1
    }

    // Where the page would be: the address it was handed to the browser with.
    ColumnLayout {
        anchors.centerIn: parent
        width: parent.width - 64
        spacing: 16
        OrvelIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "icnExternalLink"
            size: 40
            tint: Theme.colors.secondaryAppTextColor
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WrapAnywhere
            text: root.viewState.url.toString()
            font: Theme.font(14, Font.Normal)
            color: Theme.colors.secondaryAppTextColor
        }
        ActivityIndicator {
            Layout.alignment: Qt.AlignHCenter
            visible: root.viewState.isLoading
            isAnimating: root.viewState.isLoading
        }
    }
}
