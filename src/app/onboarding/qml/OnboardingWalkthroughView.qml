import QtQuick
import QtQuick.Controls.Basic
import Orvel
import Orvel.Kit

// The first-run walkthrough: three pages swiped sideways (or paged with the arrow keys), each a
// picture over its stretch of one line that runs across all pages (a ring at its start on the
// first page, a dot at its end on the last) and a short text on the lower band. One button at the
// top right reads skip, and done on the last page; it ends the walkthrough and is logged. The
// pages are made once, so paging keeps working whatever the screen around it rebuilds.
Rectangle {
    id: root

    required property WalkthroughContent content
    readonly property int pageCount: content.pageTexts.length
    // The page on screen: it follows a swipe once the swipe has settled, so a swipe given up
    // half-way moves neither the dots nor the button's text, even for a moment.
    property int currentPage: 0
    function _settle() {
        if (!pages.contentItem.moving)
            root.currentPage = pages.currentIndex;
    }
    readonly property bool onLastPage: currentPage + 1 === pageCount
    signal finished()

    color: Theme.colors.secondarySystemBackground
    focus: true

    Component.onCompleted: {
        root.content.appeared();
        // The keyboard works here at once: arrows page, Tab reaches the button.
        root.forceActiveFocus();
    }

    function press() {
        const page = root.currentPage;
        root.finished();
        root.content.buttonPressed(page, root.pageCount);
    }

    Keys.onLeftPressed: pages.decrementCurrentIndex()
    Keys.onRightPressed: pages.incrementCurrentIndex()
    // The button is the one control: Tab goes straight to it (the swiping pages hold nothing to
    // focus, but would otherwise swallow the focus on its way).
    Keys.onTabPressed: button.forceActiveFocus(Qt.TabFocusReason)
    Keys.onBacktabPressed: button.forceActiveFocus(Qt.BacktabFocusReason)

    // The lower band the page texts sit on.
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 200 + 34
        color: Theme.colors.appSystemBackground
    }

    SwipeView {
        id: pages
        objectName: "walkthroughPages"
        anchors.top: button.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 34
        focusPolicy: Qt.NoFocus
        onCurrentIndexChanged: root._settle()
        Connections {
            target: pages.contentItem
            function onMovingChanged() { root._settle(); }
        }

        Repeater {
            model: root.content.pageTexts
            delegate: Item {
                id: page
                required property int index
                required property string modelData
                readonly property bool isFirst: index === 0
                readonly property bool isLast: index + 1 === root.pageCount

                // The picture with this page's stretch of the line behind it, the default spacing
                // above the text's band.
                Item {
                    anchors.top: parent.top
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: textPart.top
                    anchors.bottomMargin: Defaults.spacing
                    Accessible.ignored: true

                    Item {
                        id: line
                        objectName: "walkthroughLine" + page.index
                        anchors.verticalCenter: parent.verticalCenter
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.leftMargin: page.isFirst ? 16 : 0
                        anchors.rightMargin: page.isLast ? 16 : 0
                        height: 8
                        readonly property color colour: Theme.colors[root.content.lineColours[page.index]]

                        Rectangle {
                            anchors.fill: parent
                            radius: page.isFirst || page.isLast ? 4 : 0
                            color: line.colour
                        }
                        // Square the corners that continue on the next or previous page.
                        Rectangle {
                            visible: page.isFirst && !page.isLast
                            anchors.right: parent.right
                            width: parent.width / 2
                            height: parent.height
                            color: line.colour
                        }
                        Rectangle {
                            visible: page.isLast && !page.isFirst
                            anchors.left: parent.left
                            width: parent.width / 2
                            height: parent.height
                            color: line.colour
                        }
                        // A ring where the line starts, a dot where it ends.
                        Rectangle {
                            visible: page.isFirst || page.isLast
                            anchors.verticalCenter: parent.verticalCenter
                            x: page.isFirst ? 0 : parent.width - width
                            width: 8
                            height: 8
                            radius: 4
                            color: Theme.colors.appTextColor
                            Rectangle {
                                anchors.centerIn: parent
                                width: 3
                                height: 3
                                radius: 1.5
                                color: page.isFirst ? Theme.colors.appSystemBackground : "transparent"
                            }
                        }
                    }
                    Image {
                        anchors.centerIn: parent
                        width: Math.min(parent.width - 64, 500, parent.height - 64)
                        height: width
                        source: Images.url(root.content.images[page.index], Theme.dark)
                        sourceSize: Qt.size(Math.ceil(width * Screen.devicePixelRatio),
                                            Math.ceil(height * Screen.devicePixelRatio))
                        fillMode: Image.PreserveAspectFit
                        smooth: true
                        // The pictures' disc takes a deep shade of its colour in dark mode (the
                        // image catalogue draws it so), so it does not glare.
                    }
                }
                // The text's band, as high as the band below the pages, the text inside its default
                // padding. A wrapped text's lines start at its left edge; the block of lines is
                // centred on the band.
                Item {
                    id: textPart
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: 200

                    SpacedText {
                        id: pageText
                        objectName: "walkthroughText" + page.index
                        // A readable line length in a wide window.
                        width: Math.min(parent.width - 2 * Defaults.padding, 480)
                        height: parent.height - 2 * Defaults.padding
                        x: (parent.width - Math.min(contentWidth, width)) / 2
                        y: Defaults.padding
                        text: page.modelData
                        textFormat: Text.StyledText
                        // 34 with 5 between lines; a text longer than three lines at 34 shrinks,
                        // its spacing with it, down to half that size before it is cut.
                        font: Theme.font(34, Font.Normal)
                        lineSpacing: 5
                        maximumLineCount: 3
                        fontSizeMode: Text.Fit
                        minimumPixelSize: 17
                        wrapMode: Text.WordWrap
                        elide: Text.ElideRight
                        verticalAlignment: Text.AlignVCenter
                        color: Theme.colors.appTextColor
                    }
                }
            }
        }
    }

    TextLinkButton {
        id: button
        objectName: root.onLastPage ? "walkthroughDone" : "walkthroughSkip"
        anchors.top: parent.top
        anchors.right: parent.right
        // The default padding at the side, 8 above.
        anchors.topMargin: 8
        anchors.rightMargin: Defaults.padding
        text: root.content.buttonText(root.currentPage, root.pageCount)
        font: Theme.font(15, Font.Bold)
        color: Theme.colors.label
        maximumLineCount: 1
        onClicked: root.press()
    }

    // The page dots.
    Row {
        objectName: "walkthroughDots"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        spacing: Defaults.spacing
        Accessible.role: Accessible.Indicator
        Accessible.name: root.content.pageCountText(root.currentPage)
        Repeater {
            model: root.pageCount
            Rectangle {
                required property int index
                width: 10
                height: 10
                radius: 5
                color: index === root.currentPage ? Theme.colors.appTextColor : "transparent"
                border.width: 1.5
                border.color: index === root.currentPage ? Theme.colors.appTextColor
                                                         : Theme.colors.secondaryAppTextColor
            }
        }
    }
}
