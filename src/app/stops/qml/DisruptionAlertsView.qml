import QtQuick
import QtQuick.Controls.Basic
import Orvel.Kit
import Orvel.AppMap
import Orvel.Stops

// The disruptions of a stop, a departure or a trip leg in a card centred over the dimmed app: a
// warning header with a title and an optional subtitle, a scrolling list (title, description and,
// for an address the desktop can open, a learn-more link), and an OK button that closes it. The
// card is at most 500 wide and at least 32 in from the sides and 40 from the top and bottom; it is
// as tall as header, list and button need but never less than 200, and the list scrolls beyond
// what the window allows. Escape and Enter press OK (a focused link takes its own Enter first).
Item {
    id: root
    objectName: "disruptionAlertsView"

    property string title: ""
    property string subtitle: ""
    property var disruptions: []

    readonly property string shownTitle: root.title !== "" ? root.title : DisruptionAlerts.defaultTitle()
    readonly property real maxCardHeight: Math.max(0, root.height - 80)
    readonly property real contentNeed: header.y + header.height + entries.implicitHeight
                                        + okButton.height + 2

    focus: true
    Keys.onEscapePressed: DisruptionAlerts.dismiss()
    Keys.onReturnPressed: DisruptionAlerts.dismiss()
    Keys.onEnterPressed: DisruptionAlerts.dismiss()
    Component.onCompleted: {
        forceActiveFocus();
        DisruptionAlerts.logShown();
    }

    Item {
        id: card
        objectName: "disruptionCard"
        width: Math.min(500, root.width - 64)
        height: Math.min(root.maxCardHeight, Math.max(200, root.contentNeed))
        anchors.centerIn: parent

        ModalDropShadow {
            anchors.fill: parent
            radius: 15
        }
        Rectangle {
            anchors.fill: parent
            radius: 15
            color: Theme.colors.appSystemBackground
        }

        Row {
            id: header
            x: 16
            y: 16
            width: card.width - 32
            spacing: 8
            bottomPadding: 16

            OrvelIcon {
                y: 5
                name: Images.member("Disruption.alert")
                size: 18
                tint: Theme.colors.Disruption_orange
            }
            Column {
                width: header.width - 26
                spacing: 4
                Text {
                    objectName: "disruptionTitle"
                    width: parent.width
                    text: root.shownTitle
                    font: Theme.font(17, Font.DemiBold)
                    color: Theme.colors.Disruption_orange
                    wrapMode: Text.WordWrap
                }
                Text {
                    objectName: "disruptionSubtitle"
                    visible: root.subtitle !== ""
                    width: parent.width
                    text: root.subtitle
                    font: Theme.font(13, Font.Bold)
                    color: Theme.colors.appTextColor
                    wrapMode: Text.WordWrap
                }
            }
        }
        Rectangle {
            id: topDivider
            anchors.top: header.bottom
            width: card.width
            height: 1
            color: Theme.colors.gray
            opacity: 0.4
        }

        Flickable {
            id: list
            objectName: "disruptionList"
            anchors.top: topDivider.bottom
            anchors.bottom: bottomDivider.top
            width: card.width
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            contentWidth: width
            contentHeight: entries.implicitHeight
            ScrollBar.vertical: ScrollBar { objectName: "disruptionScrollBar" }

            Column {
                id: entries
                width: list.width
                spacing: 8

                Repeater {
                    model: root.disruptions

                    // The entry and its divider are items of the list's stack: 8 between them too.
                    delegate: Column {
                        id: entry
                        required property var modelData
                        required property int index
                        objectName: "disruptionEntry" + index
                        width: list.width
                        spacing: entries.spacing

                        Column {
                            objectName: "entryContent"
                            x: 16
                            width: parent.width - 32
                            topPadding: 16
                            bottomPadding: 16

                            SpacedText {
                                id: entryTitle
                                objectName: "entryTitle"
                                visible: entry.modelData.title !== undefined
                                width: parent.width
                                text: entry.modelData.title !== undefined ? entry.modelData.title : ""
                                font: Theme.font(16, Font.Bold)
                                color: Theme.colors.appTextColor
                                wrapMode: Text.WordWrap
                            }
                            // 8 under the title.
                            Item { visible: entryTitle.visible; width: 1; height: 8 }
                            SpacedText {
                                objectName: "entryDescription"
                                width: parent.width
                                text: entry.modelData.description !== undefined
                                      ? entry.modelData.description : ""
                                font: Theme.font(13, Font.Normal)
                                color: Theme.colors.appTextColor
                                wrapMode: Text.WordWrap
                            }
                            // Whether the desktop can open the address is asked each time the
                            // entry is drawn.
                            Item {
                                objectName: "learnMoreRow"
                                visible: entry.modelData.url !== undefined
                                         && DisruptionAlerts.canOpen(entry.modelData.url)
                                width: parent.width
                                height: visible ? Defaults.padding + learnMore.height : 0
                                // A plain link: its label's own size, no face (the ring shows its
                                // focus).
                                ChromeButton {
                                    id: learnMore
                                    objectName: "learnMoreButton"
                                    anchors.right: parent.right
                                    anchors.bottom: parent.bottom
                                    width: learnRow.implicitWidth
                                    height: learnRow.implicitHeight
                                    radius: 6
                                    accessibleName: learnText.text
                                    onClicked: DisruptionAlerts.openUrl(entry.modelData.url)
                                    Row {
                                        id: learnRow
                                        spacing: 2
                                        Text {
                                            id: learnText
                                            objectName: "learnMoreLabel"
                                            text: Strings.text("disruption_learn_more")
                                            font: Theme.font(13, Font.Normal)
                                            color: Theme.colors.systemBlue
                                        }
                                        OrvelIcon {
                                            anchors.verticalCenter: parent.verticalCenter
                                            name: Images.member("Shared.external_link")
                                            size: 12
                                            tint: Theme.colors.systemBlue
                                        }
                                    }
                                }
                            }
                        }
                        Rectangle {
                            width: parent.width
                            height: 1
                            color: Theme.colors.gray
                            opacity: 0.4
                        }
                    }
                }
            }
        }

        Rectangle {
            id: bottomDivider
            anchors.bottom: okButton.top
            width: card.width
            height: 1
            color: Theme.colors.gray
            opacity: 0.4
        }
        PressableArea {
            id: okButton
            objectName: "okButton"
            anchors.bottom: parent.bottom
            width: card.width
            height: okLabel.implicitHeight + 32
            radius: 15
            accessibleName: okLabel.text
            onClicked: DisruptionAlerts.dismiss()
            Text {
                id: okLabel
                anchors.centerIn: parent
                text: Strings.upper("shared_ok")
                font: Theme.font(16, Font.Normal)
                color: Theme.colors.systemBlue
            }
        }
    }
}
