import QtQuick
import Orvel.Kit
import Orvel.AppMap

// The round close button of a card's header.
ChromeButton {
    id: root

    implicitWidth: 28
    implicitHeight: 28
    accessibleName: Strings.text("shared_close")

    OrvelIcon {
        anchors.centerIn: parent
        name: "xmark.circle.fill"
        size: 20
        tint: Theme.colors.Favourite_unFavoritedColor
    }
}
