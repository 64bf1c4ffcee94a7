import QtQuick
import Orvel.Kit

// A trip's condition badges in a row, each a small icon beside its title, both in the badge's
// colour: the same row in the trip list and on the trip's card.
Row {
    id: root

    // The badges as the trip gives them: {icon, title, colorPath}.
    required property var badges

    spacing: 16

    Repeater {
        model: root.badges
        delegate: Row {
            required property var modelData
            spacing: 4
            OrvelIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: modelData.icon
                size: 10
                tint: Theme.color(modelData.colorPath)
            }
            Text {
                text: modelData.title
                font: Theme.font(12, Font.Normal)
                color: Theme.color(modelData.colorPath)
            }
        }
    }
}
