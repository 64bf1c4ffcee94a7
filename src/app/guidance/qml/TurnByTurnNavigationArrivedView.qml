import QtQuick
import QtQuick.Layouts
import Orvel.Kit
import Orvel.Guidance

// The arrival sheet docked at the bottom: the destination sign, "You have arrived", a divider,
// the destination's name and, when it says more, its address (each at most two lines), and Done.
// A docked card: its top corners are round, its bottom corners square on the window's foot.
// The texts stand in a centred column: each text's block is centred, its lines start at the
// block's leading edge.
Item {
    id: root

    required property TurnByTurnNavigationStore store

    signal doneTapped()

    objectName: "tbtArrivedSheet"
    implicitHeight: column.implicitHeight
    // The sheet takes the keyboard as it shows. Done is its one control: Escape, Enter and Return
    // press it, as they press the default button of an alert.
    focus: true
    onVisibleChanged: if (visible) forceActiveFocus()
    Component.onCompleted: if (visible) forceActiveFocus()
    Keys.onEscapePressed: root.doneTapped()
    Keys.onReturnPressed: root.doneTapped()
    Keys.onEnterPressed: root.doneTapped()

    PointerStop {}
    RoundedCornerRectangle {
        objectName: "tbtArrivedSurface"
        anchors.fill: parent
        radius: 20
        corners: topLeft | topRight
        color: Theme.colors.appSystemBackground
    }

    // The default gaps: between the sheet's items, around the place and around Done.
    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        spacing: Defaults.spacing
        Column {
            objectName: "tbtArrivedHead"
            Layout.fillWidth: true
            topPadding: 20
            spacing: 10
            OrvelIcon {
                objectName: "tbtArrivedIcon"
                anchors.horizontalCenter: parent.horizontalCenter
                size: 24
                name: Images.member("Journey.to_icon")
                Accessible.ignored: true
            }
            SpacedText {
                objectName: "tbtArrivedTitle"
                width: parent.width
                x: (parent.width - Math.min(contentWidth, width)) / 2
                text: Strings.text("turnbyturn_arrived")
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font: Theme.font(20, Font.DemiBold)
                color: Theme.colors.appTextColor
            }
        }
        DividerLine {
            objectName: "tbtArrivedDivider"
            Layout.fillWidth: true
        }
        Column {
            objectName: "tbtArrivedPlace"
            Layout.fillWidth: true
            Layout.margins: Defaults.padding
            spacing: 4
            SpacedText {
                objectName: "tbtArrivedName"
                width: parent.width
                x: (parent.width - Math.min(contentWidth, width)) / 2
                text: root.store.destinationName
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font: Theme.font(17, Font.DemiBold)
                color: Theme.colors.appTextColor
            }
            SpacedText {
                objectName: "tbtArrivedAddress"
                width: parent.width
                x: (parent.width - Math.min(contentWidth, width)) / 2
                visible: text !== ""
                text: root.store.destinationAddress
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font: Theme.font(17, Font.Normal)
                color: Theme.colors.secondaryAppTextColor
            }
        }
        LargeRoundedButton {
            objectName: "tbtArrivedDone"
            Layout.fillWidth: true
            Layout.margins: Defaults.padding
            text: Strings.text("shared_done").toUpperCase()
            foregroundColor: Theme.colors.appSystemBackground
            foregroundColorDark: Theme.colors.appSystemBackground
            backgroundColor: Theme.colors.appTextColor
            backgroundColorDark: Theme.colors.appTextColor
            boarderColor: "transparent"
            boarderColorDark: "white"
            onClicked: root.doneTapped()
        }
        Item { Layout.preferredHeight: 32 }
    }
}
