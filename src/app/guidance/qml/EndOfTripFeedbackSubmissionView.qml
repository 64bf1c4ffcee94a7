import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Orvel.Kit
import Orvel.Guidance

// The reasons for a lower rating over the dimmed window: a panel at the bottom with the question,
// one row per configured reason with its tick at the leading side, a free-text box for the last
// (catch-all) reason, and Submit; or, once the backend has the feedback, the thank-you badge and
// texts alone. A failed send says why in the app's words and Submit tries again. A panel taller
// than the window scrolls, so Submit can always be reached.
Item {
    id: root

    required property FeedbackReasonSubmissionViewStore feedbackStore
    // Width of the column the panel keeps in a wide window (the whole width otherwise).
    property real cardWidth: width
    // The on-screen keyboard's frame: the panel moves up by the keyboard's height, so the comment
    // field and Submit stay above it.
    property KeyboardObserver keyboardObserver: null
    readonly property alias kbHeight: keyboard.height

    KeyboardHeight {
        id: keyboard
        observer: root.keyboardObserver
    }

    // Close in the list: back to the rating. Close in the thank-you: the whole sheet ends.
    signal skipTapped()
    signal closeTapped()

    objectName: "feedbackReasons"
    readonly property bool showThankyou: root.feedbackStore !== null && root.feedbackStore.showThankyou
    // The panel keeps this much of the window above it.
    readonly property real topGap: 24
    // How tall what lies under the header is (the layout's implicit height counts wrapped texts on
    // one line). The thank-you holds the gap under the header alone: the list, box and Submit it
    // hid keep their places in the layout's children.
    readonly property real restExtent: root.showThankyou
                                       ? Defaults.spacing + 32
                                       : Math.max(content.implicitHeight, content.childrenRect.height + 79)
    readonly property real contentExtent: header.height + root.restExtent
    // The panel rises with the keyboard, its header always in the window: over a keyboard that
    // leaves less room than the header needs, it rises only as far as the header keeps in the
    // window (what lies under the header scrolls).
    readonly property real lift: Math.max(0, Math.min(root.kbHeight,
                                                       root.height - root.topGap - header.height))

    FeedbackOverlay {}

    Rectangle {
        id: panel
        objectName: "feedbackReasonsPanel"
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.bottomMargin: root.lift
        Behavior on anchors.bottomMargin { DefaultAnimation {} }
        width: Math.min(root.cardWidth, root.width)
        // Over the keyboard the panel keeps to the room left, and what lies under its header scrolls.
        height: Math.max(0, Math.min(root.contentExtent, root.height - root.topGap - anchors.bottomMargin))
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
        // A wheel turn the scrolling leaves over stays with the panel.
        MouseArea {
            anchors.fill: parent
            onWheel: wheel => wheel.accepted = true
        }

        // ---- header: it stays at the top while what lies below it scrolls; tapping it puts the
        // text box's cursor away ----
        Column {
            id: header
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            TapHandler { onTapped: root.forceActiveFocus() }
            Item {
                visible: root.showThankyou
                width: parent.width
                height: 32 + badge.height
                FeedbackBadge {
                    id: badge
                    objectName: "feedbackThankyouBadge"
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 32
                    width: 115
                    color: (Theme.dark, Theme.color("TurnByTurn.Feedback.backgroundIconColor"))
                    art: Images.member("TbTNavigation.Feedback.icn_thankyou")
                    artWidth: 63
                    artHeight: 83
                }
            }
            Item {
                width: parent.width
                height: title.y + title.height + (root.showThankyou ? 8 : 10)
                SpacedText {
                    id: title
                    objectName: "feedbackTitle"
                    x: 30
                    y: root.showThankyou ? 24 : 44
                    width: parent.width - 30 - 40
                    text: Strings.text(root.showThankyou ? "end_of_trip_thankyou_title"
                                                         : "end_of_trip_submission_title")
                    horizontalAlignment: root.showThankyou ? Text.AlignHCenter : Text.AlignLeft
                    font: Theme.font(30, Font.DemiBold)
                    color: Theme.colors.appTextColor
                    wrapMode: Text.WordWrap
                    lineSpacing: 9
                }
            }
            // Its lines are centred; the block itself stands at the leading edge, and in the
            // middle once thanked.
            Item {
                width: parent.width
                height: message.height + (root.showThankyou ? 70 : 0)
                SpacedText {
                    id: message
                    objectName: "feedbackMessage"
                    x: 30
                    width: root.showThankyou ? parent.width - 60 : Math.min(implicitWidth, parent.width - 60)
                    text: Strings.text(root.showThankyou ? "end_of_trip_thankyou_message"
                                                         : "end_of_trip_submission_message")
                    horizontalAlignment: Text.AlignHCenter
                    font: Theme.font(20, Font.Normal)
                    color: Theme.colors.appTextColor
                    wrapMode: Text.WordWrap
                    lineSpacing: 7
                }
            }
        }

        Flickable {
            id: scroller
            objectName: "feedbackReasonsScroll"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: header.bottom
            anchors.bottom: parent.bottom
            contentHeight: root.restExtent
            interactive: contentHeight > height
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: ScrollBar {
                policy: scroller.interactive ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
            }

            // The panel's items stand the default spacing apart, the header and the first of
            // these too (the empty item stands for the header here).
            ColumnLayout {
                id: content
                width: scroller.width
                spacing: Defaults.spacing

                Item { Layout.preferredHeight: 0; Layout.preferredWidth: 1 }

                // ---- the reasons: at most 54 points a reason, scrolling when rows need more ----
                ListView {
                    id: reasonList
                    objectName: "feedbackReasonList"
                    visible: !root.showThankyou
                    Layout.fillWidth: true
                    Layout.topMargin: 20
                    Layout.preferredHeight: count * 54
                    clip: true
                    interactive: contentHeight > height
                    boundsBehavior: Flickable.StopAtBounds
                    // Rows taller than their 54 overflow the list: its indicator shows then.
                    ScrollBar.vertical: ScrollBar {
                        objectName: "feedbackReasonScrollBar"
                        policy: reasonList.interactive ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
                    }
                    model: root.feedbackStore ? root.feedbackStore.reasonList : []
                    delegate: Item {
                        id: row
                        required property var modelData
                        required property int index
                        objectName: "feedbackReason" + index
                        width: ListView.view.width
                        // The description's 11 above and below, at least the tick's cell, and the
                        // divider under the row.
                        height: Math.max(52, description.height + 2 * 11) + 1
                        activeFocusOnTab: true
                        Accessible.role: Accessible.RadioButton
                        Accessible.name: modelData.codeDescription
                        Accessible.checked: chosen
                        readonly property bool chosen: root.feedbackStore.reasonID === modelData.code
                        function choose() {
                            root.feedbackStore.updateFocusReasonId(modelData.code);
                            row.forceActiveFocus();
                        }
                        Keys.onReturnPressed: choose()
                        Keys.onEnterPressed: choose()
                        Keys.onSpacePressed: choose()

                        // The tick: a 22-point circle, filled and ticked when chosen.
                        Item {
                            id: tickCell
                            width: 52; height: 52
                            y: (row.height - 1 - height) / 2
                            Rectangle {
                                objectName: "feedbackTick" + row.index
                                anchors.centerIn: parent
                                width: 22; height: 22; radius: 11
                                color: row.chosen ? Theme.colors.appTextColor : "transparent"
                                border.width: 1
                                border.color: "#DCDCDD"
                                OrvelIcon {
                                    anchors.centerIn: parent
                                    size: 14
                                    visible: row.chosen
                                    name: "check_ic"
                                    tint: Theme.colors.appSystemBackground
                                }
                            }
                        }
                        SpacedText {
                            id: description
                            objectName: "feedbackReasonText" + row.index
                            anchors.left: tickCell.right
                            anchors.right: parent.right
                            anchors.rightMargin: 20
                            y: (row.height - 1 - height) / 2
                            text: row.modelData.codeDescription
                            wrapMode: Text.WordWrap
                            font: Theme.font(17, Font.Normal)
                            color: Theme.colors.appTextColor
                            lineSpacing: 5
                        }
                        DividerLine {
                            anchors.left: parent.left
                            anchors.leftMargin: 16
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                        }
                        FocusRing {
                            anchors.fill: parent
                            anchors.margins: 2
                            visible: row.activeFocus && Theme.keyboardFocusVisible
                            radius: 6
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: row.choose()
                        }
                    }
                }

                // ---- the free text of the catch-all reason ----
                // A box of a fixed height: the text view lies 28 in from its sides and 8 from its
                // top and bottom, and scrolls to keep the line being typed in sight. The typed text
                // starts where the placeholder stands.
                Item {
                    id: otherBox
                    objectName: "feedbackOtherBox"
                    // The column places the box and Submit a moment after the box opens.
                    onYChanged: if (root.boxShown) root.showBox()
                    visible: root.feedbackStore !== null && root.feedbackStore.showOtherReasonInput
                             && !root.showThankyou
                    // As it appears, the box shows the comment the store holds.
                    onVisibleChanged: if (visible) otherText.showStoredText()
                    Layout.fillWidth: true
                    Layout.topMargin: 20
                    Layout.leftMargin: 18
                    Layout.rightMargin: 18
                    Layout.preferredHeight: 76
                    Rectangle {
                        anchors.fill: parent
                        radius: 6
                        color: Qt.rgba(0.45, 0.45, 0.5, 0.08)
                        border.width: 1
                        border.color: Theme.colors.appTextColor
                    }
                    SpacedText {
                        id: placeholder
                        objectName: "feedbackOtherPlaceholder"
                        x: 30
                        y: 17
                        width: parent.width - x - 28
                        visible: root.feedbackStore !== null && root.feedbackStore.otherText === ""
                        text: Strings.text("end_of_trip_submission_reason_other_placeholder")
                        wrapMode: Text.WordWrap
                        font: Theme.font(16, Font.Medium)
                        color: Theme.colors.secondaryAppTextColor
                        lineSpacing: 3
                    }
                    Flickable {
                        id: otherScroll
                        objectName: "feedbackOtherScroll"
                        anchors.fill: parent
                        anchors.leftMargin: 28
                        anchors.rightMargin: 28
                        anchors.topMargin: 8
                        anchors.bottomMargin: 8
                        clip: true
                        flickableDirection: Flickable.VerticalFlick
                        boundsBehavior: Flickable.StopAtBounds
                        interactive: contentHeight > height
                        // Scrolls just far enough to show the cursor's line whole.
                        function showCursor() {
                            const line = otherText.cursorRectangle;
                            if (line.y < contentY)
                                contentY = line.y;
                            else if (line.y + line.height > contentY + height)
                                contentY = line.y + line.height - height;
                        }

                        TextArea.flickable: TextArea {
                            id: otherText
                            objectName: "feedbackOtherText"
                            wrapMode: TextEdit.Wrap
                            font: Theme.font(16, Font.Medium)
                            color: Theme.colors.appTextColor
                            background: null
                            // The text starts where the placeholder stands.
                            leftPadding: placeholder.x - otherScroll.x
                            rightPadding: 0
                            topPadding: placeholder.y - otherScroll.y
                            bottomPadding: 0
                            function showStoredText() {
                                if (root.feedbackStore && text !== root.feedbackStore.otherText)
                                    text = root.feedbackStore.otherText;
                            }
                            Component.onCompleted: if (otherBox.visible) showStoredText()
                            onCursorRectangleChanged: otherScroll.showCursor()
                            onHeightChanged: otherScroll.showCursor()
                            // Written only on a real change, so the cursor stays where the traveller left it.
                            onTextChanged: if (root.feedbackStore && text !== root.feedbackStore.otherText)
                                               root.feedbackStore.updateOrderReasonText(text)
                        }
                    }
                }

                Item { Layout.preferredHeight: 32; Layout.preferredWidth: 1 }

                // ---- a send that failed: why, in the app's words ----
                Text {
                    objectName: "feedbackSubmitError"
                    visible: text !== "" && !root.showThankyou
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    Layout.bottomMargin: 12
                    text: root.feedbackStore ? root.feedbackStore.submitError : ""
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    font: Theme.font(15, Font.Normal)
                    color: Theme.colors.red
                }

                GuidanceButton {
                    id: submit
                    objectName: "feedbackSubmit"
                    onYChanged: if (root.boxShown) root.showBox()
                    visible: !root.showThankyou
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    Layout.bottomMargin: 79
                    Layout.preferredHeight: 43
                    radius: 21.5
                    // Never disabled: a tap always sends (the store ignores it while a send is on
                    // its way); the strength of its colours only tells whether the chosen reason
                    // is complete.
                    readonly property bool strong: root.feedbackStore && root.feedbackStore.ableToSubmit
                    readonly property real strength: strong ? 1 : 0.3
                    text: root.feedbackStore && root.feedbackStore.submitError !== ""
                          ? Strings.capitalized("shared_retry") : Strings.text("end_of_trip_btn_submit")
                    fontSize: 15
                    fontWeight: Font.DemiBold
                    color: { const c = Theme.colors.appTextColor; return Qt.rgba(c.r, c.g, c.b, strength); }
                    textColor: {
                        const c = Theme.colors.appSystemBackground;
                        return Qt.rgba(c.r, c.g, c.b, strength);
                    }
                    onClicked: { root.forceActiveFocus(); root.feedbackStore.submit(); }
                    // Black at 0.3, 2 across its edge, falling 1 right and 2 down.
                    CardShadow {
                        z: -1
                        x: 1
                        width: parent.width
                        height: parent.height
                        radius: parent.radius
                        layers: 2
                        shadowRadius: 2
                        offsetY: 2
                        color: Qt.rgba(0, 0, 0, 0.3)
                    }
                }
            }
        }

        FeedbackCloseButton {
            objectName: "feedbackCloseButton"
            anchors.top: parent.top
            anchors.right: parent.right
            onClicked: root.showThankyou ? root.closeTapped() : root.skipTapped()
        }
    }

    // The comment box and Submit stay in sight in the scrolling part whenever the box shows: as it
    // opens, and while the keyboard takes or gives back room. Where both do not fit, the box wins,
    // so what is typed is always seen; the reasons above scroll away under the header.
    readonly property bool boxShown: otherBox.visible
    onBoxShownChanged: if (root.boxShown) root.showBox()
    FocusInView {
        id: inView
        follows: false
    }
    function showBox() {
        inView.bringIntoView(submit);
        inView.bringIntoView(otherBox);
    }
    Connections {
        target: scroller
        function onContentHeightChanged() { if (root.boxShown) root.showBox(); }
        function onHeightChanged() { if (root.boxShown) root.showBox(); }
    }
}
