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
    Rectangle {
        width: root.width
        height: 1
        color: Theme.colors.Favourite_lineSeparateColor
        // The light grey line would glare on a dark background: a faint one there.
        opacity: Theme.dark ? 0.15 : 1
    }
}
