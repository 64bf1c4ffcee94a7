import QtQuick
import Orvel.Kit
import Orvel.AppMap
import Orvel.Planner

// One transport pill: the mode's icon (its title for "all"), filled while the mode is chosen.
ChromeButton {
    id: pill

    // The pill's mode: raw (its filter value), title and icon.
    required property var filterItem
    // The raw values of the chosen filters.
    required property var currentSelectedTypes

    // A tap hands on the pill's mode; the owner decides the new selection.
    signal activeFilterChanged(string raw)

    function handleTapOnPill() { pill.activeFilterChanged(pill.filterItem.raw); }

    width: Math.max(60, face.implicitWidth + 20)
    height: 36
    radius: 18
    accessibleName: pill.filterItem.title
    Accessible.checkable: true
    Accessible.checked: pill.selected
    onClicked: pill.handleTapOnPill()

    readonly property bool selected: pill.currentSelectedTypes.indexOf(pill.filterItem.raw) >= 0
    readonly property color content: pill.selected ? Theme.colors.appSystemBackground
                                                        : Theme.colors.appTextColor
    // The pill's shadow: the text colour at 0.15, radius 6, not offset.
    CardShadow {
        objectName: "pillShadow"
        anchors.fill: parent
        radius: pill.radius
        shadowRadius: 6
        offsetY: 0
        color: Qt.rgba(Theme.colors.appTextColor.r, Theme.colors.appTextColor.g,
                       Theme.colors.appTextColor.b, 0.15)
    }
    Rectangle {
        anchors.fill: parent
        radius: pill.radius
        color: pill.selected ? Theme.colors.appTextColor : Theme.colors.appSystemBackground
    }
    // The border lies over the pill and casts its own shadow, black at 0.15, radius 6, not offset:
    // beyond the pill's edge and inwards over its fill.
    CardShadow {
        objectName: "pillBorderShadow"
        anchors.fill: parent
        radius: pill.radius
        strokeWidth: outline.border.width
        shadowRadius: 6
        offsetY: 0
        color: Qt.rgba(0, 0, 0, 0.15)
    }
    Rectangle {
        id: outline
        anchors.fill: parent
        radius: pill.radius
        color: "transparent"
        border.width: 1
        border.color: pill.selected ? Theme.colors.appTextColor : Theme.colors.appSystemBackground
    }
    Item {
        id: face
        anchors.centerIn: parent
        implicitWidth: pill.filterItem.icon !== "" ? icon.width : title.implicitWidth
        implicitHeight: 20
        width: implicitWidth
        height: implicitHeight
        OrvelIcon {
            id: icon
            visible: pill.filterItem.icon !== ""
            anchors.centerIn: parent
            name: pill.filterItem.icon
            size: 20
            tint: pill.content
        }
        Text {
            id: title
            visible: pill.filterItem.icon === ""
            anchors.centerIn: parent
            text: pill.filterItem.title
            font: Theme.font(15, Font.DemiBold)
            color: pill.content
        }
    }
}
