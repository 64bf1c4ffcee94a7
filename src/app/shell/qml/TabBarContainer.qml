import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Orvel
import Orvel.Kit

// Two tabs, the journey planner and the settings, with a tab bar the controller keeps below the
// screen. The pages are given by the owner.
Item {
    id: root

    // The name UI automation finds the tab container by.
    readonly property string accessibilityIdentifier: "TabBarController"
    required property TabBarController controller
    property Component plannerPage: null
    property Component settingsPage: null

    StackLayout {
        anchors.fill: parent
        currentIndex: root.controller.selectedIndex
        Loader { sourceComponent: root.plannerPage }
        Loader { sourceComponent: root.settingsPage }
    }

    Rectangle {
        id: bar
        objectName: "tabBar"
        width: root.width
        height: 56
        y: root.controller.tabBarHidden ? root.height : root.height - height
        enabled: root.controller.tabBarInteractive
        color: Theme.colors.cardHeaderViewBackground
        Behavior on y {
            NumberAnimation { duration: root.controller.animationDuration; easing.type: Easing.InOutQuad }
        }

        Row {
            anchors.fill: parent
            Repeater {
                model: root.controller.tabTitles
                delegate: Item {
                    id: tab
                    required property int index
                    required property string modelData
                    width: bar.width / 2
                    height: bar.height
                    Text {
                        anchors.centerIn: parent
                        text: tab.modelData
                        font: Theme.font(13, tab.index === root.controller.selectedIndex
                                             ? Font.DemiBold : Font.Normal)
                        color: tab.index === root.controller.selectedIndex ? Theme.colors.highlightLinkColor
                                                                          : Theme.colors.grayTextColor
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: root.controller.tabBarDidSelect(tab.index)
                    }
                }
            }
        }
    }
}
