import QtQuick
import Orvel.Kit
import Orvel.Stops

// The departures area of the stop card: while loading five shimmering placeholder rows; after a
// failure its text and a retry; otherwise the departures, or a message when there are none. A
// poll updates the list row by row in place (its scroll position stays). Clicking a row focuses
// that departure.
Item {
    id: root

    required property PointOfInterestDetailsStore detailsStore
    readonly property ScheduledDeparturesStore store: detailsStore ? detailsStore.departures : null

    // Without a store (a card closing after its stop failed to load) the area shows nothing: it
    // knows of no departures, so it does not say there are none.
    readonly property string shown: !root.store ? "nothing"
                                    : root.store.isLoading ? "loading"
                                    : root.store.hasError ? "error"
                                    : root.store.count > 0 ? "departures" : "empty"

    Rectangle {
        anchors.fill: parent
        color: Theme.colors.listViewBackground
    }

    // The placeholder rows lie on the grouped list's ground.
    Rectangle {
        visible: root.shown === "loading"
        anchors.fill: parent
        color: Theme.colors.systemGroupedBackground
    }
    Column {
        objectName: "departuresLoading"
        visible: root.shown === "loading"
        width: root.width
        opacity: 0.7
        Repeater {
            model: 5
            Item {
                width: root.width
                height: 100
                ShimmerView {
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 32
                    height: 68
                    dimmedOpacity: 0.6
                    running: root.shown === "loading"
                    content: Component {
                        OrvelIcon {
                            name: Images.member("POI.departure_loading")
                            fillMode: Image.Stretch
                            tint: Theme.colors.systemGray2
                        }
                    }
                }
            }
        }
    }

    Column {
        id: errorState
        objectName: "departuresError"
        visible: root.shown === "error"
        width: root.width
        // The text has the default padding all round; the retry's label follows straight under it,
        // and its pressable area reaches halfway up into that padding (the label stays put).
        readonly property int retryReach: Defaults.padding / 2
        topPadding: Defaults.padding
        spacing: Defaults.padding - retryReach
        ErrorText {
            objectName: "departuresErrorText"
            x: 16
            width: parent.width - 32
            text: root.store ? root.store.errorText : ""
        }
        PressableArea {
            objectName: "departuresRetryButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: retryLabel.implicitWidth + 24
            height: retryLabel.implicitHeight + 2 * errorState.retryReach
            accessibleName: retryLabel.text
            onClicked: root.detailsStore.retryDepartures()
            Text {
                id: retryLabel
                objectName: "departuresRetryLabel"
                anchors.centerIn: parent
                text: root.detailsStore ? root.detailsStore.actionTitle : ""
                font: Theme.font(16, Font.Normal)
                color: Theme.colors.highlightLinkColor
            }
        }
    }

    ListView {
        id: list
        objectName: "departuresList"
        visible: root.shown === "departures"
        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: root.store ? root.store.departures : null
        bottomMargin: 24
        reuseItems: true

        delegate: Column {
            id: row
            required property ScheduledDepartureListItem departure
            required property int index
            width: list.width
            ScheduledDepartureListItemView {
                objectName: "departureRow" + row.index
                width: row.width
                departure: row.departure
                onFocusRequested: item => root.store.focus(item)
            }
            Rectangle {
                width: row.width
                height: 1
                color: Theme.colors.gray
                opacity: 0.3
            }
        }
    }

    Column {
        objectName: "departuresEmpty"
        visible: root.shown === "empty"
        width: root.width
        topPadding: Defaults.padding
        ErrorText {
            x: 16
            width: parent.width - 32
            text: Strings.text("departure_none_available")
        }
    }
}
