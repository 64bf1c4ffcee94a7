import QtQuick
import QtQuick.Layouts
import Orvel.Kit
import Orvel.Guidance

// The end-of-trip rating sheet: Bad, Fine or Perfect. Perfect sends the rating at once; Bad and
// Fine open the reasons. In the reasons the close button (and Escape) skips back to the rating;
// elsewhere it closes the whole sheet.
Rectangle {
    id: root

    required property FeedbackReasonSubmissionViewStore feedbackStore

    signal closeTapped()

    objectName: "endOfTripFeedbackView"
    radius: 20
    color: Theme.colors.appSystemBackground
    // Whether the reasons show instead of the rating.
    property bool showReasons: false
    readonly property bool showThankyou: feedbackStore && feedbackStore.showThankyou

    focus: true
    Keys.onEscapePressed: root.closeOrSkip()

    function closeOrSkip() {
        if (root.showReasons && !root.showThankyou)
            reasons.skipTapped();
        else
            root.closeTapped();
    }

    GuidanceButton {
        objectName: "feedbackCloseButton"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 12
        width: 36; height: 36
        text: "\u2715"
        accessibleName: GuidanceText.text("shared_close")
        z: 2
        onClicked: root.closeOrSkip()
    }

    ColumnLayout {
        objectName: "feedbackRating"
        visible: !root.showReasons && !root.showThankyou
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 24
        anchors.topMargin: 32
        spacing: 12
        Text {
            Layout.fillWidth: true
            text: GuidanceText.text("end_of_trip_title")
            wrapMode: Text.WordWrap
            font: Theme.font(22, Font.Bold)
            color: Theme.colors.appTextColor
        }
        Text {
            Layout.fillWidth: true
            text: GuidanceText.text("end_of_trip_message")
            wrapMode: Text.WordWrap
            font: Theme.font(15, Font.Normal)
            color: Theme.colors.secondaryAppTextColor
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 8
            spacing: 12
            Repeater {
                model: [
                    { name: "feedbackBad", key: "end_of_trip_rate_bad", score: 0, glyph: "\u2639" },
                    { name: "feedbackFine", key: "end_of_trip_rate_fine", score: 5, glyph: "\u263A" },
                    { name: "feedbackPerfect", key: "end_of_trip_rate_perfect", score: 10, glyph: "\u2605" }
                ]
                delegate: GuidanceButton {
                    required property var modelData
                    objectName: modelData.name
                    Layout.fillWidth: true
                    Layout.preferredHeight: 84
                    radius: 16
                    color: Theme.dark ? "#2b2f36" : "#f1f1f2"
                    text: modelData.glyph + "\n" + GuidanceText.text(modelData.key)
                    onClicked: {
                        if (modelData.score === 10) {
                            root.feedbackStore.submitPerfect();
                        } else {
                            root.feedbackStore.feedbackScore = modelData.score;
                            root.showReasons = true;
                        }
                    }
                }
            }
        }
        Text {
            objectName: "feedbackError"
            Layout.fillWidth: true
            visible: text !== "" && !root.showReasons
            text: root.feedbackStore ? root.feedbackStore.submitError : ""
            wrapMode: Text.WordWrap
            font: Theme.font(13, Font.Normal)
            color: "#d93b30"
        }
    }

    EndOfTripFeedbackSubmissionView {
        id: reasons
        visible: root.showReasons && !root.showThankyou
        anchors.fill: parent
        anchors.topMargin: 24
        feedbackStore: root.feedbackStore
        onSkipTapped: root.showReasons = false
    }

    ColumnLayout {
        objectName: "feedbackThankyou"
        visible: root.showThankyou
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 8
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: "\u2714"
            font: Theme.font(44, Font.Bold)
            color: Theme.colors.highlightLinkColor
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: GuidanceText.text("end_of_trip_thankyou_title")
            font: Theme.font(22, Font.Bold)
            color: Theme.colors.appTextColor
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: GuidanceText.text("end_of_trip_thankyou_message")
            wrapMode: Text.WordWrap
            font: Theme.font(15, Font.Normal)
            color: Theme.colors.secondaryAppTextColor
        }
    }
}
