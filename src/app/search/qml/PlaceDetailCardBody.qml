import QtQuick
import Orvel.Kit
import Orvel.AppMap
import Orvel.Cards
import Orvel.Search

// The body of the place cards (dropped pin and search result): the place icon beside the title
// and second line, the route button, and the favourite and close buttons at the top right. The
// dropped pin shows a shimmering placeholder and a disabled route button until its address is
// known. Texts and flags come from the controller.
Item {
    id: root

    property QtObject cardStore: null
    property QtObject favouriteManager: null
    property bool isDroppedPin: false
    property bool searchForOrigin: false
    readonly property alias controller: controller

    signal routeTapped()
    signal favouriteTapped()
    signal closeTapped()

    implicitHeight: body.implicitHeight

    PlaceCardController {
        id: controller
        cardStore: root.cardStore
        favouriteManager: root.favouriteManager
        isDroppedPin: root.isDroppedPin
        searchForOrigin: root.searchForOrigin
    }
    Component.onCompleted: controller.trackAppearance()

    Column {
        id: body
        width: parent.width
        spacing: Defaults.spacing

        // No leading padding: the icon's own 46 points set the text in. The dropped pin's row keeps
        // the default padding on the trailing side; the result's starts 10 from the top.
        Row {
            id: header
            width: parent.width - (root.isDroppedPin ? Defaults.padding : 0)
            topPadding: root.isDroppedPin ? Defaults.padding : 10
            bottomPadding: Defaults.padding
            spacing: 0

            OrvelIcon {
                y: root.isDroppedPin ? 0 : 10
                width: 46
                height: 18
                name: controller.pinIcon
                tint: Theme.colors.appTextColor
                Accessible.ignored: true
            }
            Column {
                width: header.width - 46
                spacing: 13
                topPadding: root.isDroppedPin ? 0 : 10
                // A picked place's title wraps to two lines; a dropped pin's keeps to one.
                SpacedText {
                    objectName: "placeTitle"
                    width: parent.width - 80
                    lineSpacing: root.isDroppedPin ? 4 : 6
                    text: controller.title
                    font: Theme.font(20, Font.DemiBold)
                    color: Theme.colors.appTextColor
                    wrapMode: Text.WordWrap
                    maximumLineCount: root.isDroppedPin ? 1 : 2
                    elide: Text.ElideRight
                }
                SpacedText {
                    objectName: "placeContent"
                    visible: controller.hasContent
                    lineSpacing: 6
                    // A picked place's address keeps 8 from the trailing edge.
                    width: parent.width - (root.isDroppedPin ? 0 : 8)
                    // A dropped pin's empty second line is one line feed; a picked place's
                    // address shows as it is.
                    text: root.isDroppedPin && controller.content === "" ? "\n" : controller.content
                    font: Theme.font(16, Font.Normal)
                    color: Theme.colors.secondaryAppTextColor
                    wrapMode: Text.WordWrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
            }
        }

        // A favourite whose upload failed stays starred (the next change uploads it again): the
        // card says the save failed, with a retry, so the star never reads as saved.
        ProblemLine {
            objectName: "placeFavouritesProblem"
            retryName: "placeFavouritesRetry"
            x: 16
            width: parent.width - 32
            text: root.favouriteManager !== null && root.favouriteManager.hasSavingError
                  && controller.showsFavouriteButton ? Strings.text("error_alert_generic_message") : ""
            retryText: Strings.capitalized("shared_retry")
            onRetryTapped: root.favouriteManager.retry()
        }

        // The route button with the default padding above and below it.
        Item {
            width: parent.width
            height: route.height + 2 * Defaults.padding
            ChromeButton {
                id: route
                objectName: "placeRouteButton"
                x: Defaults.padding
                y: Defaults.padding
                width: parent.width - 2 * Defaults.padding
                height: 44
                enabled: !controller.isLoading
                opacity: controller.isLoading ? 0.3 : 1
                accessibleName: controller.routeText
                onClicked: {
                    root.routeTapped();
                    controller.trackRouteTapped();
                }
                LargeRoundedButton {
                    anchors.fill: parent
                    text: controller.routeText
                    icon: controller.routeShowsIcon ? "Journey_RouteTo_Icon" : ""
                    foregroundColor: Theme.colors.whiteTextColor
                    foregroundColorDark: Theme.colors.whiteTextColor
                    backgroundColor: Theme.colors.appTextColor
                    backgroundColorDark: Theme.colors.appTextColor
                    boarderColor: "transparent"
                    boarderColorDark: "white"
                    // The surrounding button takes the press and the keys.
                    enabled: false
                }
            }
        }
        Item { width: 1; height: 32 }
    }

    // Favourite slot (kept when empty) and close button; a picked place's close button keeps 6
    // points from the trailing edge, a dropped pin's wider one none.
    Row {
        anchors.right: parent.right
        anchors.rightMargin: root.isDroppedPin ? 0 : 6
        y: root.isDroppedPin ? 5 : 8
        Item {
            width: 40
            height: 40
            ChromeButton {
                objectName: "placeFavouriteButton"
                anchors.fill: parent
                visible: controller.showsFavouriteButton
                accessibleName: controller.isFavourited ? Strings.text("edit_favourites_btn")
                                                        : Strings.text("add_favourite")
                onClicked: root.favouriteTapped()
                OrvelIcon {
                    anchors.centerIn: parent
                    size: 18
                    name: controller.isFavourited ? "favourited_yellow_ic" : "unfavourite_btn_ic"
                    tint: controller.isFavourited ? Theme.colors.Favourite_favoritedColor
                                                  : Theme.colors.Favourite_unFavoritedColor
                }
            }
        }
        CardCloseButton {
            objectName: "closeButton"
            width: root.isDroppedPin ? 50 : 40
            height: 40
            onClicked: root.closeTapped()
        }
    }

    // The placeholder while a dropped pin waits for its address.
    // The loading art keeps its 343 : 48 proportions in a frame 60 narrower than the card, at
    // most 60 high.
    ShimmerView {
        id: placeholder
        objectName: "placeLoadingPlaceholder"
        visible: controller.isLoading
        x: 30
        y: 60
        width: parent.width - 60
        height: Math.min(60, width * 48 / 343)
        dimmedOpacity: 0.4
        content: Component {
            Item {
                OrvelIcon {
                    objectName: "placeLoadingImage"
                    name: "Journey_Search_Loading"
                    width: placeholder.height * 343 / 48
                    height: placeholder.height
                    fillMode: Image.Stretch
                    tint: Theme.colors.systemGray2
                }
            }
        }
    }
}
