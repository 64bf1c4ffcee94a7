import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Orvel.Kit
import Orvel.Guidance

// The reasons for a lower rating: one row per configured reason with a tick on the chosen one,
// a free-text box for the last (catch-all) reason, and Submit. A failed send shows why and keeps
// everything for another try.
Item {
    id: root

    required property FeedbackReasonSubmissionViewStore feedbackStore

    signal skipTapped()

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        anchors.bottomMargin: 24
        spacing: 8
        Text {
            Layout.fillWidth: true
            text: GuidanceText.text("end_of_trip_submission_title")
            wrapMode: Text.WordWrap
            font: Theme.font(20, Font.Bold)
            color: Theme.colors.appTextColor
        }
        Text {
            Layout.fillWidth: true
            text: GuidanceText.text("end_of_trip_submission_message")
            wrapMode: Text.WordWrap
            font: Theme.font(15, Font.Normal)
            color: Theme.colors.secondaryAppTextColor
        }
        ListView {
            objectName: "feedbackReasonList"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(contentHeight, 54 * 5)
            clip: true
            interactive: contentHeight > height
            model: root.feedbackStore ? root.feedbackStore.reasonList : []
            delegate: Rectangle {
                id: row
                required property var modelData
                required property int index
                objectName: "feedbackReason" + index
                width: ListView.view.width
                height: 54
                color: "transparent"
                activeFocusOnTab: true
                readonly property bool chosen: root.feedbackStore.reasonID === modelData.code
                Keys.onReturnPressed: root.feedbackStore.updateFocusReasonId(modelData.code)
                Keys.onSpacePressed: root.feedbackStore.updateFocusReasonId(modelData.code)
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.left: parent.left
                    anchors.right: tick.left
                    text: row.modelData.codeDescription
                    elide: Text.ElideRight
                    font: Theme.font(16, row.chosen ? Font.DemiBold : Font.Normal)
                    color: Theme.colors.appTextColor
                }
                Text {
                    id: tick
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.chosen ? "\u2714" : ""
                    font: Theme.font(18, Font.Bold)
                    color: Theme.colors.highlightLinkColor
                }
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width; height: 1
                    color: Theme.colors.secondaryAppTextColor
                    opacity: 0.2
                }
                Rectangle {
                    anchors.fill: parent
                    visible: row.activeFocus && Theme.keyboardFocusVisible
                    color: "transparent"
                    border.width: 2
                    border.color: Theme.colors.highlightLinkColor
                    radius: 6
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.feedbackStore.updateFocusReasonId(row.modelData.code)
                }
            }
        }
        TextArea {
            id: otherText
            objectName: "feedbackOtherText"
            Layout.fillWidth: true
            Layout.preferredHeight: 88
            visible: root.feedbackStore && root.feedbackStore.showOtherReasonInput
            placeholderText: GuidanceText.text("end_of_trip_submission_reason_other_placeholder")
            wrapMode: TextEdit.Wrap
            font: Theme.font(15, Font.Normal)
            color: Theme.colors.appTextColor
            background: Rectangle { radius: 10; color: Qt.rgba(0.45, 0.45, 0.5, 0.08) }
            // Written only on a real change, so the cursor stays where the traveller left it.
            onTextChanged: if (root.feedbackStore && text !== root.feedbackStore.otherText)
                               root.feedbackStore.updateOrderReasonText(text)
        }
        Text {
            objectName: "feedbackSubmitError"
            Layout.fillWidth: true
            visible: text !== ""
            text: root.feedbackStore ? root.feedbackStore.submitError : ""
            wrapMode: Text.WordWrap
            font: Theme.font(13, Font.Normal)
            color: "#d93b30"
        }
        Item { Layout.fillHeight: true }
        GuidanceButton {
            objectName: "feedbackSubmit"
            Layout.fillWidth: true
            // Never disabled: a tap always sends (the store ignores it while a send is on its way);
            // the strength of its colours only tells whether the chosen reason is complete.
            readonly property bool strong: root.feedbackStore && root.feedbackStore.ableToSubmit
            readonly property real strength: strong ? 1 : 0.3
            text: root.feedbackStore && root.feedbackStore.submitError !== ""
                  ? GuidanceText.retryTitle() : GuidanceText.text("end_of_trip_btn_submit")
            color: { const c = Theme.colors.appTextColor; return Qt.rgba(c.r, c.g, c.b, strength); }
            textColor: { const c = Theme.colors.appSystemBackground; return Qt.rgba(c.r, c.g, c.b, strength); }
            onClicked: root.feedbackStore.submit()
        }
    }
}
