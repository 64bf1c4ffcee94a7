import QtQuick
import QtQuick.Layouts
import Orvel.Kit
import Orvel.Guidance

// The end-of-trip rating sheet over the dimmed window: a card at the bottom asking how the trip
// went, with Bad, Fine and Perfect. Perfect sends the rating and, once the backend has it, shows
// the thank-you at once; Bad and Fine slide the reasons up over the card. In the reasons the close
// button (and Escape) slides them back down; elsewhere it closes the whole sheet.
Item {
    id: root

    required property FeedbackReasonSubmissionViewStore feedbackStore

    // Width of the column the cards keep in a wide window (the whole width otherwise); the
    // dimming covers the whole sheet.
    property real cardWidth: width
    // The on-screen keyboard's frame, for the reasons' comment field.
    property KeyboardObserver keyboardObserver: null

    signal closeTapped()

    objectName: "endOfTripFeedbackView"
    // Whether the reasons cover the rating card.
    property bool showReasons: false
    readonly property bool showThankyou: feedbackStore !== null && feedbackStore.showThankyou
    // How far below its place the reason screen waits: the sheet's height while hidden.
    property real submissionViewOffSet: height

    // The sheet takes the keyboard as it comes: Tab goes through its controls.
    focus: true
    Component.onCompleted: forceActiveFocus()
    Keys.onEscapePressed: root.closeOrSkip()

    function closeOrSkip() {
        if (root.showReasons && !root.showThankyou)
            reasons.skipTapped();
        else
            root.closeTapped();
    }
    function openReasons(score) {
        root.feedbackStore.feedbackScore = score;
        root.showReasons = true;
        slide.to = 0;
        slide.restart();
    }

    onHeightChanged: {
        if (!root.showReasons && !root.showThankyou && !slide.running)
            submissionViewOffSet = height;
    }
    // The thank-you of a top rating comes without a slide.
    onShowThankyouChanged: if (root.showThankyou) { slide.stop(); submissionViewOffSet = 0; }

    DefaultAnimation {
        id: slide
        target: root
        property: "submissionViewOffSet"
    }

    FeedbackOverlay { objectName: "feedbackOverlay" }

    Rectangle {
        id: ratingCard
        objectName: "feedbackRating"
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        width: Math.min(root.cardWidth, root.width)
        height: ratingColumn.implicitHeight
        radius: 8
        color: (Theme.dark, Theme.color("TurnByTurn.Feedback.backgroundColor"))
        // Only the top corners are round.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.radius
            color: parent.color
        }
        MouseArea {
            anchors.fill: parent
            onWheel: wheel => wheel.accepted = true
        }

        ColumnLayout {
            id: ratingColumn
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 0
            SpacedText {
                id: ratingTitle
                objectName: "feedbackRatingTitle"
                Layout.fillWidth: true
                Layout.topMargin: 32
                Layout.leftMargin: 24
                Layout.rightMargin: 24 + 40
                Layout.bottomMargin: 14
                // Two lines at most: a longer title is drawn smaller (down to half) before it is cut.
                // (Whole points, as the layout gives them.)
                Layout.maximumHeight: Math.ceil(2 * ratingTitle.fullLineHeight + ratingTitle.lineSpacing)
                text: Strings.text("end_of_trip_title")
                font: Theme.font(33, Font.DemiBold)
                color: Theme.colors.appTextColor
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
                lineSpacing: 6
                fontSizeMode: Text.VerticalFit
                minimumPixelSize: 17
            }
            SpacedText {
                objectName: "feedbackRatingMessage"
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                text: Strings.text("end_of_trip_message")
                font: Theme.font(20, Font.Normal)
                color: Theme.colors.appTextColor
                wrapMode: Text.WordWrap
                lineSpacing: 7
            }
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 32
                Layout.bottomMargin: root.feedbackStore && root.feedbackStore.submitError !== "" ? 16 : 76
                spacing: 44
                Repeater {
                    model: [
                        { name: "feedbackBad", key: "end_of_trip_rate_bad",
                          score: FeedbackScore.FeedbackScore.bad,
                          art: "TbTNavigation.Feedback.icn_rating_bad" },
                        { name: "feedbackFine", key: "end_of_trip_rate_fine",
                          score: FeedbackScore.FeedbackScore.fine,
                          art: "TbTNavigation.Feedback.icn_rating_fine" },
                        { name: "feedbackPerfect", key: "end_of_trip_rate_perfect",
                          score: FeedbackScore.FeedbackScore.perfect,
                          art: "TbTNavigation.Feedback.icn_rating_perfect" }
                    ]
                    delegate: Item {
                        id: rating
                        required property var modelData
                        objectName: modelData.name
                        implicitWidth: Math.max(57, label.implicitWidth)
                        implicitHeight: 57 + 10 + label.implicitHeight
                        activeFocusOnTab: true
                        Accessible.role: Accessible.Button
                        Accessible.name: label.text
                        Keys.onReturnPressed: choose()
                        Keys.onEnterPressed: choose()
                        Keys.onSpacePressed: choose()
                        function choose() {
                            if (modelData.score === FeedbackScore.FeedbackScore.perfect)
                                root.feedbackStore.submitPerfect();
                            else
                                root.openReasons(modelData.score);
                        }
                        FeedbackBadge {
                            objectName: rating.modelData.name + "Badge"
                            anchors.horizontalCenter: parent.horizontalCenter
                            art: Images.member(rating.modelData.art)
                        }
                        SpacedText {
                            id: label
                            objectName: rating.modelData.name + "Label"
                            anchors.horizontalCenter: parent.horizontalCenter
                            y: 57 + 10
                            text: Strings.text(rating.modelData.key)
                            font: Theme.font(17, Font.Normal)
                            color: Theme.colors.appTextColor
                            lineSpacing: 5
                        }
                        FocusRing {
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 65; height: 65; radius: 32.5
                            y: -4
                            visible: rating.activeFocus && Theme.keyboardFocusVisible
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: { rating.forceActiveFocus(); rating.choose(); }
                        }
                    }
                }
            }
            // A top rating that could not be sent: why, in the app's words, and another try.
            Text {
                objectName: "feedbackError"
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                visible: text !== ""
                text: root.feedbackStore && !root.showReasons ? root.feedbackStore.submitError : ""
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                font: Theme.font(15, Font.Normal)
                color: Theme.colors.red
            }
            GuidanceButton {
                objectName: "feedbackRetry"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 8
                Layout.bottomMargin: 44
                visible: root.feedbackStore !== null && root.feedbackStore.submitError !== ""
                         && !root.showReasons
                text: Strings.capitalized("shared_retry")
                color: Theme.colors.appTextColor
                textColor: Theme.colors.appSystemBackground
                onClicked: root.feedbackStore.submitPerfect()
            }
        }

        FeedbackCloseButton {
            objectName: "feedbackRatingCloseButton"
            anchors.top: parent.top
            anchors.right: parent.right
            onClicked: root.closeTapped()
        }
    }

    EndOfTripFeedbackSubmissionView {
        id: reasons
        width: root.width
        height: root.height
        cardWidth: root.cardWidth
        y: root.submissionViewOffSet
        visible: root.showReasons || root.showThankyou || slide.running
        feedbackStore: root.feedbackStore
        keyboardObserver: root.keyboardObserver
        onSkipTapped: {
            root.showReasons = false;
            slide.to = root.height;
            slide.restart();
        }
        onCloseTapped: root.closeTapped()
    }
}
