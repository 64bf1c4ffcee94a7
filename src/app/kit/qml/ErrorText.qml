import QtQuick
import Orvel.Kit

// A centred error message with an optional, larger second line.
Column {
    id: root

    required property string text
    property string subtext: ""

    spacing: 8

    SpacedText {
        objectName: "errorTextLine"
        width: root.width
        text: root.text
        font: Theme.font(12, Font.Bold)
        color: Theme.colors.secondaryAppTextColor
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        lineSpacing: 5
    }
    SpacedText {
        objectName: "errorSubtextLine"
        visible: root.subtext !== ""
        width: root.width
        text: root.subtext
        font: Theme.font(16, Font.Normal)
        color: Theme.colors.secondaryAppTextColor
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        lineSpacing: 5
    }
}
