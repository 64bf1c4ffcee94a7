import QtQuick
import Orvel.Kit

// The caption over each section of the settings menu: its title upper-cased over a divider.
Column {
    id: root

    required property string title

    spacing: 8

    Text {
        text: root.title.toUpperCase()
        font: Theme.font(13, Font.Normal)
        color: Theme.colors.secondaryAppTextColor
    }
    DividerLine { width: root.width }
}
