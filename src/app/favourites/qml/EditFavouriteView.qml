import QtQuick
import Orvel.Kit
import Orvel.AppMap
import Orvel.Cards
import Orvel.Stops
import Orvel.Favourites
import Orvel.Guidance

// The favourite card: a panel at the bottom of the map with the place's or stop's address, the
// type chips and nickname (a place) or the route choice (a stop), and cancel or delete beside add
// or edit; the map's overlay controls float above it and the back button sits top left. While the
// favourites load, a shimmering placeholder stands in for the controls.
Item {
    id: root

    required property EditFavouriteController controller
    // The map's overlay controls float above the card when the map is given.
    property MapStore mapStore: null
    // The on-screen keyboard's frame: while the card shows, the field being typed into keeps 127
    // between itself and the keyboard (the panel moves up as far as that takes).
    property KeyboardObserver keyboardObserver: null

    KeyboardAvoidance {
        id: keyboardAvoidance
        observer: root.keyboardObserver
        target: panel
        enabled: root.visible
        distance: root.visible ? 127 : 10
    }

    // What the card reads: its controller, or a blank state once the controller has gone (after
    // a save, a delete or a close the card may still be on screen for its exit).
    readonly property QtObject card: root.controller !== null ? root.controller : blankCard
    QtObject {
        id: blankCard
        readonly property string title: ""
        readonly property string addressInfo: ""
        readonly property bool isLoading: false
        readonly property bool isPublicTransport: false
        readonly property bool isEdited: false
        readonly property bool hasStop: false
        readonly property bool allLines: false
        readonly property bool canSave: false
        readonly property string favType: ""
        readonly property string stopType: ""
        readonly property string refusal: ""
        readonly property var typesOffered: []
        readonly property var routes: []
        readonly property QtObject nickname: null
        function back() {}
        function close() {}
        function chooseType(type) {}
        function nicknameTouched() {}
        function clearNickname() {}
        function chooseAllLines() {}
        function toggleRoute(id) {}
        function retryLoading() {}
        function deleteDraftFavoutite() {}
        function handleAddFavouriteItem() {}
    }

    readonly property real contentWidth: width - 48
    readonly property real placeholderHeight: Math.min(60, contentWidth * 48 / 343)

    // Clicks on the free map area above the panel reach the map.
    Connections {
        target: root.controller
        function onDismissKeyboardRequested() { panel.forceActiveFocus(); }
    }

    MapCardBackButton {
        objectName: "editFavouriteBack"
        onClicked: root.card.back()
    }

    Loader {
        anchors.bottom: panel.top
        anchors.bottomMargin: 16
        width: parent.width
        height: root.mapStore && root.mapStore.hasUserLocation ? 120 : 60
        active: root.mapStore !== null
        sourceComponent: MapOverlayControlsView { store: root.mapStore }
    }

    Item {
        id: panel
        objectName: "editFavouriteCard"
        anchors.bottom: parent.bottom
        width: parent.width
        height: column.height
        focus: true
        transform: Translate {
            y: -keyboardAvoidance.lift
            // The panel moves clear of the on-screen keyboard with the default animation, as the
            // keyboard slides in or out.
            Behavior on y { DefaultAnimation {} }
        }

        CardShadow {
            anchors.fill: parent
            radius: 9
            layers: 4
            shadowRadius: 17
            offsetY: -4
            color: Qt.rgba(0, 0, 0, 0.07)
        }
        RoundedCornerRectangle {
            anchors.fill: parent
            color: Theme.colors.appSystemBackground
            radius: 9
            corners: topLeft | topRight
        }
        PointerStop {}
        MouseArea { anchors.fill: parent; onClicked: panel.forceActiveFocus() }

        Column {
            id: column
            width: parent.width

            // Header: the icon, the title and the close button, whose own 16 points of touch area
            // on every side make the header 52 high.
            Item {
                id: headerRow
                width: parent.width
                height: Math.max(closeButton.height, titleRow.height)
                Row {
                    id: titleRow
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: Defaults.spacing
                    OrvelIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "favourited_btn_ic"
                        size: 16
                    }
                    // A title too long for the row wraps, 4 points between its lines.
                    SpacedText {
                        objectName: "editFavouriteTitle"
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, headerRow.width - 16 - 16 - 2 * titleRow.spacing
                                                       - closeButton.width)
                        wrapMode: Text.WordWrap
                        lineSpacing: 4
                        text: root.card.title
                        font: Theme.font(20, Font.DemiBold)
                        color: Theme.colors.appTextColor
                    }
                }
                FeedbackCloseButton {
                    id: closeButton
                    objectName: "editFavouriteClose"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    onClicked: root.card.close()
                }
            }

            Column {
                x: 24
                width: root.contentWidth

                SpacedText {
                    objectName: "editFavouriteAddress"
                    leftPadding: 16
                    width: parent.width
                    text: root.card.addressInfo
                    maximumLineCount: 2
                    wrapMode: Text.WordWrap
                    elide: Text.ElideRight
                    lineSpacing: 6
                    font: Theme.font(16, Font.Normal)
                    color: Theme.colors.secondaryAppTextColor
                }

                // Loading: only the placeholder.
                Item {
                    visible: root.card.isLoading
                    width: parent.width
                    height: visible ? 24 + root.placeholderHeight : 0
                    ShimmerView {
                        y: 24
                        width: root.placeholderHeight * 343 / 48
                        height: root.placeholderHeight
                        dimmedOpacity: 0.4
                        content: Component {
                            OrvelIcon {
                                name: "Journey_Search_Loading"
                                width: root.placeholderHeight * 343 / 48
                                height: root.placeholderHeight
                                tint: Theme.colors.systemGray2
                            }
                        }
                    }
                }

                // A place: type chips, and the nickname for "other".
                Column {
                    visible: !root.card.isLoading && !root.card.isPublicTransport
                    width: parent.width
                    topPadding: 32
                    bottomPadding: 16
                    spacing: 0
                    // Four chips do not fit the card: the row scrolls sideways inside it.
                    Flickable {
                        id: typeChipsFlick
                        objectName: "favouriteTypeScroller"
                        width: parent.width
                        height: 40
                        contentWidth: typeChipsRow.width
                        flickableDirection: Flickable.HorizontalFlick
                        boundsBehavior: Flickable.StopAtBounds
                        clip: true
                        SidewaysWheel { parent: typeChipsFlick; flickable: typeChipsFlick }
                        Row {
                            id: typeChipsRow
                            spacing: 15
                            // The chips are made again only when the offered types change, not
                            // on every change of the card, so a new choice can animate.
                            readonly property string offeredTypes:
                                root.card.typesOffered.map(t => t.type).join(",")
                            Repeater {
                                model: typeChipsRow.offeredTypes === ""
                                       ? [] : typeChipsRow.offeredTypes.split(",")
                                ChromeButton {
                                    id: typeChip
                                    required property string modelData
                                    readonly property var offered:
                                        root.card.typesOffered.find(t => t.type === typeChip.modelData)
                                    readonly property bool chosen: root.card.favType === typeChip.modelData
                                    objectName: "favouriteType_" + typeChip.modelData
                                    width: (root.contentWidth - 30) / 3
                                    height: 40
                                    accessibleName: typeChip.offered ? typeChip.offered.label : ""
                                    onClicked: root.card.chooseType(typeChip.modelData)
                                    ThinOutline {
                                        id: typeOutline
                                        objectName: "favouriteTypeOutline"
                                        border.width: typeChip.chosen ? 1 : typeOutline.thin
                                        border.color: typeChip.chosen
                                                      ? Theme.colors.appTextColor
                                                      : Theme.colors.Favourite_favouritePillBorderColor
                                        // A new type's outline comes in with the default animation.
                                        Behavior on border.width { DefaultAnimation {} }
                                        Behavior on border.color {
                                            ColorAnimation {
                                                duration: Defaults.animationDuration
                                                easing.type: Defaults.animationEasing
                                            }
                                        }
                                    }
                                    Row {
                                        anchors.centerIn: parent
                                        spacing: 9
                                        OrvelIcon {
                                            anchors.verticalCenter: parent.verticalCenter
                                            name: typeChip.offered ? typeChip.offered.icon : ""
                                            width: 18
                                            height: 24
                                            tint: Theme.colors.appTextColor
                                        }
                                        SpacedText {
                                            anchors.verticalCenter: parent.verticalCenter
                                            lineSpacing: 5
                                            text: typeChip.offered ? typeChip.offered.label : ""
                                            font: Theme.font(15, Font.DemiBold)
                                            color: Theme.colors.appTextColor
                                            elide: Text.ElideRight
                                            width: Math.min(implicitWidth, typeChip.width - 18 - 9 - 16)
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
                // Choosing or leaving the "other" type fades and folds the block in or out.
                Column {
                    id: nicknameBlock
                    objectName: "nicknameBlock"
                    readonly property bool shown: !root.card.isLoading && !root.card.isPublicTransport
                                                  && root.card.favType === "other"
                    visible: opacity > 0
                    opacity: shown ? 1 : 0
                    height: shown ? implicitHeight : 0
                    clip: true
                    Behavior on opacity { DefaultAnimation {} }
                    Behavior on height { DefaultAnimation {} }
                    width: parent.width
                    bottomPadding: 32
                    SpacedText {
                        leftPadding: 3
                        width: parent.width
                        wrapMode: Text.WordWrap
                        lineSpacing: 2
                        text: Strings.text("nickname")
                        font: Theme.font(14, Font.Normal)
                        color: Theme.colors.Favourite_nickname
                    }
                    Item { width: 1; height: 8 }
                    Rectangle {
                        width: parent.width
                        height: 40
                        radius: 3
                        color: "transparent"
                        border.width: 1
                        border.color: field.activeFocus ? Theme.colors.highlightLinkColor
                                                        : Theme.colors.Favourite_lineSeparateColor
                        OrvelTextField {
                            id: field
                            objectName: "nicknameField"
                            x: 19
                            width: parent.width - 19 - 40
                            height: 40
                            font: Theme.font(16, Font.Normal)
                            placeholderText: Strings.text("nickname_placeholder")
                            text: root.card.nickname ? root.card.nickname.text : ""
                            onTextEdited: if (root.card.nickname) root.card.nickname.text = text
                            onActiveFocusChanged: root.card.nicknameTouched()
                        }
                        ChromeButton {
                            objectName: "nicknameClear"
                            anchors.right: parent.right
                            width: 40
                            height: 40
                            accessibleName: Strings.text("shared_close")
                            // The field keeps the keyboard across a clear: reached with Tab from
                            // the field and pressed, the button hands the keyboard back to it, so
                            // what is typed next lands in the field.
                            onClicked: {
                                const hadKeyboard = activeFocus;
                                root.card.clearNickname();
                                if (hadKeyboard)
                                    field.forceActiveFocus();
                            }
                            OrvelIcon {
                                anchors.centerIn: parent
                                name: "xmark.circle.fill"
                                size: 20
                                tint: Theme.colors.TurnByTurn_Feedback_close
                            }
                        }
                    }
                }

                // A stop: its routes.
                Column {
                    visible: !root.card.isLoading && root.card.isPublicTransport
                    width: parent.width
                    SpacedText {
                        objectName: "favouriteSelectLines"
                        topPadding: 24
                        width: parent.width
                        wrapMode: Text.WordWrap
                        lineSpacing: 2
                        text: Strings.text("select_lines_str")
                        font: Theme.font(14, Font.Normal)
                        color: Theme.colors.secondaryAppTextColor
                        opacity: 0.6
                    }
                    Flickable {
                        id: routeChoiceFlick
                        objectName: "favouriteRouteChoice"
                        visible: root.card.hasStop
                        y: 12
                        width: parent.width
                        height: visible ? 44 + 12 : 0
                        contentWidth: routeRow.width
                        flickableDirection: Flickable.HorizontalFlick
                        boundsBehavior: Flickable.StopAtBounds
                        clip: true
                        SidewaysWheel { parent: routeChoiceFlick; flickable: routeChoiceFlick }
                        // 12 below the text above, the chips centred in a band 44 high.
                        Row {
                            id: routeRow
                            y: 12 + (44 - height) / 2
                            spacing: 8
                            ChromeButton {
                                objectName: "favouriteAllLines"
                                width: allLines.implicitWidth
                                height: allLines.implicitHeight
                                accessibleName: allLines.name
                                onClicked: root.card.chooseAllLines()
                                RouteCapsule {
                                    id: allLines
                                    objectName: "favouriteAllLinesCapsule"
                                    name: Strings.text("all_lines")
                                    color: Theme.transportColor(root.card.stopType, Theme.dark)
                                    isFilled: root.card.allLines
                                    font: Theme.font(15, Font.Bold)
                                    padding: Qt.size(8, 6)
                                }
                            }
                            Repeater {
                                model: root.card.routes
                                RouteFilterView {
                                    required property var modelData
                                    chip: modelData
                                    isForFavouriteSelection: true
                                    objectName: "favouriteRoute_" + modelData.name
                                    onClicked: root.card.toggleRoute(modelData.id)
                                }
                            }
                        }
                    }
                    SpacedText {
                        objectName: "favouriteSelectingInstructions"
                        topPadding: 20
                        width: parent.width
                        text: Strings.text("pt_selecting_instructions")
                        wrapMode: Text.WordWrap
                        lineSpacing: 4
                        font: Theme.font(12, Font.Normal)
                        color: Theme.colors.appTextColor
                        opacity: 0.5
                    }
                    Item { width: 1; height: 20 }
                }

                // The favourites could not be read: nothing is saved until they are.
                Item {
                    objectName: "editFavouriteRefusal"
                    visible: root.card.refusal !== ""
                    width: parent.width
                    height: visible ? 44 : 0
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - retryRefusal.width
                        text: Strings.text("error_generic_message")
                        wrapMode: Text.WordWrap
                        font: Theme.font(13, Font.Normal)
                        color: Theme.colors.appTextColor
                    }
                    ChromeButton {
                        id: retryRefusal
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: retryLabel.implicitWidth + 24
                        height: 32
                        accessibleName: retryLabel.text
                        onClicked: root.card.retryLoading()
                        Text {
                            id: retryLabel
                            anchors.centerIn: parent
                            text: Strings.text("shared_retry").toUpperCase()
                            font: Theme.font(13, Font.DemiBold)
                            color: Theme.colors.highlightLinkColor
                        }
                    }
                }

                // Buttons.
                Column {
                    visible: !root.card.isLoading
                    width: parent.width
                    DividerLine {
                        x: -24
                        width: root.width
                    }
                    Row {
                        topPadding: 25
                        bottomPadding: 25
                        spacing: 8
                        ChromeButton {
                            id: leftButton
                            objectName: "editFavouriteDelete"
                            width: leftLabel.implicitWidth + 2 * 15
                            height: leftLabel.implicitHeight + 2 * 11
                            radius: 22
                            accessibleName: leftLabel.text
                            onClicked: root.card.deleteDraftFavoutite()
                            Rectangle {
                                anchors.fill: parent
                                radius: 22
                                color: "transparent"
                                border.width: 1
                                border.color: Theme.colors.Favourite_deleteFavouriteBtnColor
                            }
                            SpacedText {
                                id: leftLabel
                                anchors.centerIn: parent
                                lineSpacing: 5
                                text: (root.card.isEdited ? Strings.text("delete_favourite_btn")
                                                                : Strings.text("shared_cancel")).toUpperCase()
                                font: Theme.font(15, Font.DemiBold)
                                color: Theme.colors.Favourite_deleteFavouriteBtnColor
                            }
                        }
                        ChromeButton {
                            objectName: "editFavouriteSave"
                            width: root.contentWidth - leftButton.width - 8
                            height: saveLabel.implicitHeight + 2 * 11
                            radius: 22
                            enabled: root.card.canSave
                            opacity: enabled ? 1 : 0.6
                            accessibleName: saveLabel.text
                            onClicked: root.card.handleAddFavouriteItem()
                            Rectangle {
                                anchors.fill: parent
                                radius: 22
                                color: Theme.colors.appTextColor
                            }
                            SpacedText {
                                id: saveLabel
                                anchors.centerIn: parent
                                lineSpacing: 5
                                text: (root.card.isEdited
                                       ? Strings.text("edit_favourites_btn")
                                       : Strings.text("add_to_favourites_btn")).toUpperCase()
                                font: Theme.font(15, Font.DemiBold)
                                color: Theme.colors.whiteTextColor
                            }
                        }
                    }
                }
            }
        }
    }
}
