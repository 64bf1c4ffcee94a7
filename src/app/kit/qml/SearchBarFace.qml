import QtQuick
import QtQuick.Layouts
import Orvel.Kit

// The search bar's box as it shows when nothing is typed into it: the rounded ground, the
// magnifier and the text (or, without one, the placeholder) where the field stands. SearchBarView
// lays its field and clear button over it (`showsText` off); a bar that only opens the search (the
// home card's) shows the face alone, so it makes no text field and its start-up loads no controls.
// The text's font and colours are the ones the bar gives its field.
Rectangle {
    id: root

    property string text: ""
    property string placeholderText: ""
    // Off where a field in the face draws the text itself.
    property bool showsText: true
    readonly property font textFont: Theme.font(16, Font.Medium)
    readonly property color textColor: Theme.colors.appTextColor
    readonly property color placeholderTextColor: Qt.rgba(textColor.r, textColor.g, textColor.b, 0.77)
    // What the face holds after the magnifier and its text: the field and its buttons.
    default property alias content: row.data

    implicitHeight: 36
    radius: 8
    color: Theme.colors.searchbarBackground

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        spacing: 8

        OrvelIcon {
            name: "magnifyingglass"
            size: 20
            tint: Theme.colors.secondaryAppTextColor
            Accessible.ignored: true
        }
        // Drawn as the field draws its text and its placeholder.
        Text {
            objectName: "searchBarText"
            visible: root.showsText
            Layout.fillWidth: true
            Layout.fillHeight: true
            text: root.text !== "" ? root.text : root.placeholderText
            font: root.textFont
            color: root.text !== "" ? root.textColor : root.placeholderTextColor
            verticalAlignment: Text.AlignVCenter
            // The placeholder is cut with "…"; a text wider than the field shows its end, as the
            // field scrolls to its cursor.
            readonly property bool overflows: root.text !== "" && implicitWidth > width
            horizontalAlignment: overflows ? Text.AlignRight : Text.AlignLeft
            clip: overflows
            elide: root.text !== "" ? Text.ElideNone : Text.ElideRight
        }
    }
}
