import QtQuick
import QtQuick.Layouts
import Orvel.Kit

// The rounded search field: magnifier, text field and an optional clear button in the box, and a
// cancel button that slides in beside it while the field edits (only when the caller handles
// cancel). `searchText` changes as the traveller types.
Item {
    id: root

    property string searchText: ""
    required property string placeholderText
    required property string cancelText
    property string clearAccessibleName: ""
    property bool hasClearButton: true
    property bool hasCancelAction: false
    property bool shouldShowKeyboard: false
    property alias isResponder: field.isResponder
    readonly property bool isSearching: _searching
    property bool _searching: false

    signal editingChanged(bool editing)
    signal cancelTriggered()

    implicitWidth: 320
    implicitHeight: 36

    onSearchTextChanged: if (field.text !== root.searchText) field.text = root.searchText

    // The bar edits while the keyboard is in its field or on its clear or cancel button, so Tab
    // from the field reaches both before editing ends.
    function _setEditing(editing) {
        if (root._searching === editing)
            return;
        root._searching = editing;
        root.editingChanged(editing);
    }
    function _focusLeftControl() {
        Qt.callLater(function () {
            root._setEditing(field.activeFocus || clearButton.activeFocus || cancelBox.activeFocus);
        });
    }
    function _clear() {
        root.searchText = "";
        field.forceActiveFocus();
    }
    function _cancel() {
        root.cancelTriggered();
        // The keyboard leaves the bar: editing ends.
        field.focus = false;
        clearButton.focus = false;
        cancelBox.focus = false;
    }

    RowLayout {
        anchors.fill: parent
        spacing: cancelBox.width > 0 ? Defaults.spacing : 0

        SearchBarFace {
            id: box
            Layout.fillWidth: true
            Layout.preferredHeight: 36
            Layout.maximumHeight: 36
            showsText: false

            OrvelTextField {
                id: field
                objectName: "searchField"
                Layout.fillWidth: true
                Layout.fillHeight: true
                text: root.searchText
                placeholderText: root.placeholderText
                font: box.textFont
                color: box.textColor
                placeholderTextColor: box.placeholderTextColor
                shouldShowKeyboard: root.shouldShowKeyboard
                inputMethodHints: Qt.ImhNoPredictiveText
                onTextEdited: root.searchText = field.text
                onEditingChanged: editing => root._setEditing(
                                      editing || clearButton.activeFocus || cancelBox.activeFocus)
            }
            OrvelIcon {
                id: clearButton
                objectName: "clearButton"
                visible: root.hasClearButton
                name: "xmark.circle.fill"
                size: 18
                tint: Theme.colors.secondaryAppTextColor
                opacity: root.searchText === "" ? 0 : 1
                Accessible.role: Accessible.Button
                Accessible.name: root.clearAccessibleName
                Accessible.ignored: root.searchText === ""
                Accessible.onPressAction: root._clear()
                activeFocusOnTab: root.hasClearButton && root.searchText !== ""
                Keys.onReturnPressed: root._clear()
                Keys.onEnterPressed: root._clear()
                Keys.onSpacePressed: root._clear()
                onActiveFocusChanged: if (!activeFocus) root._focusLeftControl()
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -8
                    onClicked: root.searchText = ""
                }
                FocusRing {
                    anchors.fill: parent
                    anchors.margins: -3
                    radius: width / 2
                    visible: clearButton.activeFocus && Theme.keyboardFocusVisible
                }
            }
        }

        // Slides in from the trailing edge while editing.
        Item {
            id: cancelBox
            objectName: "cancelButton"
            readonly property bool shown: root._searching && root.hasCancelAction
            Layout.preferredWidth: shown ? cancelLabel.implicitWidth : 0
            Layout.fillHeight: true
            visible: Layout.preferredWidth > 0
            activeFocusOnTab: shown
            Accessible.role: Accessible.Button
            Accessible.name: root.cancelText
            Accessible.onPressAction: root._cancel()
            Keys.onReturnPressed: root._cancel()
            Keys.onEnterPressed: root._cancel()
            Keys.onSpacePressed: root._cancel()
            onActiveFocusChanged: if (!activeFocus) root._focusLeftControl()
            Behavior on Layout.preferredWidth {
                NumberAnimation { duration: 200; easing.type: Easing.InOutQuad }
            }
            Text {
                id: cancelLabel
                anchors.verticalCenter: parent.verticalCenter
                text: root.cancelText
                font: Theme.font(16, Font.Normal)
                color: Theme.colors.highlightLinkColor
            }
            MouseArea {
                anchors.fill: parent
                onClicked: root._cancel()
            }
            FocusRing {
                anchors.margins: 0
                anchors.fill: parent
                radius: 4
                visible: cancelBox.activeFocus && Theme.keyboardFocusVisible
            }
        }
    }
}
