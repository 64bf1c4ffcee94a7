import QtQuick
import Orvel.Kit
import Orvel.AppMap
import Orvel.Cards

// The settings panel's place: it covers the screen on the app's background, with a back button
// that closes it and the settings menu in a scroll view below.
Rectangle {
    id: root

    signal back()

    color: Theme.colors.appSystemBackground
    transform: SlideFromBottom { distance: root.height }
    MouseArea { anchors.fill: parent }

    Column {
        width: parent.width
        topPadding: 20
        spacing: 30

        MapCardBackButton {
            objectName: "settingsBack"
            onClicked: root.back()
        }
        Flickable {
            width: parent.width
            height: root.height - 110
            contentHeight: menu.height
            clip: true
            Column {
                id: menu
                x: 16
                width: parent.width - 32
                spacing: 18
                Text {
                    text: MapChrome.text("tabbar_settings")
                    font: Theme.font(28, Font.Bold)
                    color: Theme.colors.appTextColor
                }
                Repeater {
                    model: ["settings_title_account", "settings_title_about", "settings_faq", "settings_terms", "settings_privacy"]
                    Text {
                        required property string modelData
                        text: MapChrome.text(modelData)
                        font: Theme.font(17, Font.Normal)
                        color: Theme.colors.appTextColor
                    }
                }
            }
        }
    }
}
