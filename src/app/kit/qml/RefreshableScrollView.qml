import QtQuick
import QtQuick.Controls.Basic
import Orvel.Kit

// A vertical scroll view the traveller pulls down to refresh. Pulling past the threshold primes
// the refresh; coming back under it starts it (`refresh()`), and a band above the content shows
// the progress until the caller calls `complete()`. The decisions are RefreshController's.
Flickable {
    id: root

    property bool showsIndicators: true
    // The progress view; it sees the state as `refreshState`.
    property Component progress: defaultProgress
    default property alias content: column.data
    readonly property alias refreshState: controller.state
    readonly property real bandHeight: controller.threshold
    readonly property bool loading: controller.state === RefreshController.Loading

    signal refresh()
    signal primed()

    function complete() { controller.complete(); }

    clip: true
    boundsBehavior: Flickable.DragOverBounds
    contentWidth: width
    contentHeight: column.implicitHeight
    topMargin: loading ? bandHeight : 0

    // The content's top against the scroll view's top: positive while pulled down.
    onContentYChanged: controller.positionsChanged(-(contentY - originY), 0)
    onTopMarginChanged: if (loading) contentY = -topMargin
    // Back to rest when the refresh is done: the band slides away and the content moves up.
    onLoadingChanged: if (!loading && contentY < originY && !dragging) settle.start()

    DefaultAnimation {
        id: settle
        target: root
        property: "contentY"
        to: root.originY
    }

    RefreshController {
        id: controller
        onRefreshRequested: root.refresh()
        onPrimedFeedback: root.primed()
    }

    ScrollBar.vertical: ScrollBar {
        policy: root.showsIndicators ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
    }

    Column {
        id: column
        width: root.width
    }

    // The progress band, just above the content.
    Rectangle {
        y: -height
        width: root.width
        height: root.bandHeight
        color: Theme.colors.listViewBackground
        Loader {
            anchors.centerIn: parent
            sourceComponent: root.progress
            property int refreshState: controller.state
        }
    }

    Component {
        id: defaultProgress
        ActivityIndicator {
            isAnimating: parent ? parent.refreshState === RefreshController.Loading : false
        }
    }
}
