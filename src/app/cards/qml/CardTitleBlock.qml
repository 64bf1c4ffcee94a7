import QtQuick
import Orvel.Kit

// A card's title and optional subtitle under its header row.
Column {
    id: root

    property string title: ""
    property string subtitle: ""

    width: parent ? parent.width : 0
    leftPadding: 20
    rightPadding: 20
    bottomPadding: 16
    spacing: 4

    Text {
        width: root.width - 40
        text: root.title
        font: Theme.font(20, Font.DemiBold)
        color: Theme.colors.appTextColor
        elide: Text.ElideRight
    }
    Text {
        visible: root.subtitle !== ""
        width: root.width - 40
        text: root.subtitle
        font: Theme.font(14, Font.Normal)
        color: Theme.colors.secondaryAppTextColor
        wrapMode: Text.WordWrap
        maximumLineCount: 2
        elide: Text.ElideRight
    }
}
