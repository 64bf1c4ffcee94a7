import QtQuick
import Orvel.Kit
import Orvel.AppMap
import Orvel.Cards

// The home card's place on the map screen: a three-position card with the map's overlay controls
// floating above it and the search bar, which opens the destination search. The dashboard itself
// fills this card.
ExpandableDockableCardView {
    id: root

    required property MapStore mapStore
    required property CardPresentationViewState viewState

    readonly property real extraHeight: 120

    topExtraAppendingViewHeight: extraHeight
    // Minimized, the card body shows the dashboard's least visible height.
    topPadding: height - extraHeight - 160
    dockedHeight: Math.min(367, height - extraHeight - 60)

    MapOverlayControlsView {
        objectName: "dashboardControls"
        width: parent.width
        height: root.extraHeight - 10
        store: root.mapStore
    }

    Item {
        objectName: "dashboardCard"
        y: root.extraHeight
        width: parent.width
        height: parent.height - root.extraHeight

        CardBackground { anchors.fill: parent; radius: 10 }
        GrabBar {
            anchors.horizontalCenter: parent.horizontalCenter
            topPadding: 8
        }
        ChromeButton {
            objectName: "searchBar"
            x: 16
            y: 24
            width: parent.width - 32
            height: 44
            radius: 10
            accessibleName: MapChrome.text("search_where_to")
            onClicked: root.viewState.requestSearchDestinationView()

            Rectangle {
                anchors.fill: parent
                radius: 10
                color: Theme.colors.searchbarBackground
            }
            Row {
                anchors.verticalCenter: parent.verticalCenter
                x: 12
                spacing: 8
                OrvelIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "magnifyingglass"
                    size: 20
                    tint: Theme.colors.secondaryAppTextColor
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: MapChrome.text("search_where_to")
                    font: Theme.font(16, Font.Normal)
                    color: Theme.colors.secondaryAppTextColor
                }
            }
        }
    }
}
