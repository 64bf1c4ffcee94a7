import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Orvel
import Orvel.Kit

// The three-page first-run walkthrough. Skip (any page) and the last page's button end it.
Rectangle {
    id: root
    objectName: "walkthrough"

    required property WalkthroughContent content
    signal finished()

    color: Theme.colors.appSystemBackground

    SwipeView {
        id: pages
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: footer.top
        clip: true

        Repeater {
            model: root.content.headlines
            delegate: Item {
                id: page
                required property int index
                required property string modelData

                Rectangle {
                    id: art
                    anchors.top: parent.top
                    anchors.topMargin: 72
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(parent.width - 48, 340)
                    height: width * 0.92
                    radius: 28
                    color: Theme.colors.listViewBackground
                    OrvelIcon {
                        anchors.centerIn: parent
                        name: root.content.images[page.index]
                        width: parent.width * 0.86
                        height: parent.height * 0.86
                    }
                }
                Column {
                    anchors.top: art.bottom
                    anchors.topMargin: 32
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.leftMargin: 32
                    anchors.rightMargin: 32
                    spacing: 12
                    Text {
                        width: parent.width
                        text: page.modelData
                        font: Theme.font(28, Font.Bold)
                        color: Theme.colors.appTextColor
                        wrapMode: Text.WordWrap
                        horizontalAlignment: Text.AlignHCenter
                    }
                    Text {
                        width: parent.width
                        text: root.content.bodies[page.index]
                        font: Theme.font(17, Font.Normal)
                        color: Theme.colors.secondaryAppTextColor
                        wrapMode: Text.WordWrap
                        horizontalAlignment: Text.AlignHCenter
                        lineHeight: 1.2
                    }
                }
            }
        }
    }

    Text {
        objectName: "walkthroughSkip"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: 22
        anchors.rightMargin: 24
        visible: pages.currentIndex < pages.count - 1
        text: root.content.skipText
        font: Theme.font(16, Font.Medium)
        color: Theme.colors.highlightLinkColor
        Accessible.role: Accessible.Button
        Accessible.name: text
        MouseArea {
            anchors.fill: parent
            anchors.margins: -12
            onClicked: root.finished()
        }
    }

    Column {
        id: footer
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 40
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 28

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8
            Accessible.name: root.content.pageCountText(pages.currentIndex)
            Repeater {
                model: pages.count
                Rectangle {
                    required property int index
                    width: index === pages.currentIndex ? 22 : 8
                    height: 8
                    radius: 4
                    color: index === pages.currentIndex ? Theme.colors.highlightLinkColor : Theme.colors.searchbarBackground
                    Behavior on width { NumberAnimation { duration: 150 } }
                }
            }
        }
        LargeRoundedButton {
            objectName: pages.currentIndex < pages.count - 1 ? "walkthroughNext" : "walkthroughDone"
            anchors.horizontalCenter: parent.horizontalCenter
            width: parent.width - 64
            text: pages.currentIndex < pages.count - 1 ? root.content.nextText : root.content.doneText
            foregroundColor: "white"
            foregroundColorDark: "#0D1014"
            backgroundColor: Theme.colors.highlightLinkColor
            backgroundColorDark: Theme.colors.highlightLinkColor
            boarderColor: "transparent"
            boarderColorDark: "transparent"
            onClicked: {
                if (pages.currentIndex < pages.count - 1)
                    pages.incrementCurrentIndex();
                else
                    root.finished();
            }
        }
    }
}
