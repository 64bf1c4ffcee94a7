import QtQuick
import QtQuick.Layouts
import Orvel.Kit

// Every view of the kit on one phone-sized page, in the current appearance.
Rectangle {
    id: root
    required property string page
    width: 430
    height: 900
    color: Theme.colors.listViewBackground

    component SectionTitle: Text {
        font: Theme.font(13, Font.DemiBold)
        color: Theme.colors.secondaryAppTextColor
        Layout.topMargin: 6
    }
    component Card: Rectangle {
        default property alias body: inner.data
        Layout.fillWidth: true
        implicitHeight: inner.implicitHeight + 32
        radius: 16
        color: Theme.colors.cardHeaderViewBackground
        CardShadow { anchors.fill: parent; radius: 16; z: -1 }
        ColumnLayout { id: inner; anchors.fill: parent; anchors.margins: 16; spacing: 12 }
    }
    // A remote image in a frame that clips it.
    component RemoteImageFrame: Rectangle {
        id: remoteFrame
        required property RemoteImageLoader loader
        Layout.preferredWidth: 96
        Layout.preferredHeight: 48
        radius: 8
        clip: true
        color: Theme.colors.listViewBackground
        RemoteImage {
            anchors.fill: parent
            loader: remoteFrame.loader
            loading: Images.url("Offers or discounts_Icon", Theme.dark)
            failure: Images.url("exclamationmark.triangle", Theme.dark)
        }
    }
    component Skeleton: Item {
        OrvelIcon { anchors.fill: parent; name: "POI_Scheduled_Departure_Loading" }
    }

    Loader {
        anchors.fill: parent
        sourceComponent: root.page === "views" ? views : root.page === "icons" ? icons : sheets
    }

    Component {
        id: views
        Item {
            BannerView {
                z: 2
                width: parent.width
                type: BannerType.Retry
                title: "No internet connection"
                message: "Some information may be out of date until you're back online."
                buttonText: "Retry"
                show: true
            }
            ColumnLayout {
                anchors.fill: parent
                anchors.topMargin: 150
                anchors.leftMargin: 20
                anchors.rightMargin: 20
                spacing: 14

                SectionTitle { text: "SEARCH" }
                Card {
                    SearchBarView {
                        Layout.fillWidth: true; placeholderText: "Where to?"; cancelText: "Cancel"
                    }
                    SearchBarView {
                        id: active
                        Layout.fillWidth: true
                        placeholderText: "Where to?"; cancelText: "Cancel"; hasCancelAction: true
                        searchText: "Central Station"
                        shouldShowKeyboard: true
                    }
                }
                SectionTitle { text: "BUTTONS" }
                Card {
                    LargeRoundedButton {
                        Layout.fillWidth: true
                        text: "Sign in with mobile number"
                        foregroundColor: "white"; foregroundColorDark: "#111418"
                        backgroundColor: Theme.colors.highlightLinkColor
                        backgroundColorDark: Theme.colors.highlightLinkColor
                        boarderColor: "transparent"; boarderColorDark: "transparent"
                    }
                    LargeRoundedButton {
                        Layout.fillWidth: true
                        text: "Continue as guest"
                        icon: "icnStartWhite"
                        foregroundColor: Theme.colors.appTextColor
                        foregroundColorDark: Theme.colors.appTextColor
                        backgroundColor: "transparent"; backgroundColorDark: "transparent"
                        boarderColor: Theme.colors.appTextColor; boarderColorDark: Theme.colors.appTextColor
                        hasBoarder: true
                    }
                    TermsAndConditionsView {
                        Layout.fillWidth: true
                        termsAgreeText: "By continuing you agree to our"
                        termsOfUseText: "Terms of Use"
                        privacyPolicyText: "Privacy Policy"
                        joiningText: " and "
                    }
                }
                SectionTitle { text: "LOADING" }
                Card {
                    ShimmerView {
                        Layout.fillWidth: true
                        Layout.preferredHeight: 72
                        content: Component {
                            OrvelIcon { name: "POI_Scheduled_Departure_Loading"; width: 358; height: 66 }
                        }
                    }
                    RowLayout {
                        spacing: 24
                        ActivityIndicator { isAnimating: true }
                        ActivityIndicator { style: "large"; isAnimating: false }
                        RoundedCornerRectangle {
                            width: 60; height: 36; radius: 12; corners: 1 | 2
                            color: Theme.colors.highlightLinkColor
                        }
                        RoundedCornerRectangle {
                            width: 60; height: 36; radius: 12; corners: 4 | 8; color: Theme.colors.pink
                        }
                    }
                    RowLayout {
                        spacing: 12
                        // One awaiting its bytes (its loader has no address yet), one whose bytes
                        // cannot be had.
                        RemoteImageFrame { loader: RemoteImageLoader {} }
                        RemoteImageFrame { loader: RemoteImageLoader { address: "no-such-address" } }
                    }
                }
                ErrorText {
                    Layout.fillWidth: true
                    text: "NO DEPARTURES FOUND"
                    subtext: "There are no scheduled departures from this stop in the next hours."
                }
                Item { Layout.fillHeight: true }
            }
        }
    }

    Component {
        id: icons
        Flow {
            anchors.fill: parent
            anchors.margins: 14
            spacing: 6
            Repeater {
                model: ["info_icon", "refresh_icon", "close_icon", "magnifyingglass", "xmark.circle.fill",
                        "chevron.left", "arrow.clockwise", "xmark", "radiowaves.right",
                        "exclamationmark.triangle", "info.circle.fill", "icnExternalLink", "externalBookLink",
                        "Offers or discounts_Icon", "Fuel_Icon", "Card_Link_Icon", "setting_ic",
                        "Journey_From_Icon", Images.member("Journey.to_icon"), "ic_location_search",
                        "icn-elevation-down", "icn-elevation-up", "Journey_Your_Location_Icon",
                        "Journey_Swap_Icon", "clock", "Journey_RouteTo_Icon", "icnLegend", "Airport_Icon",
                        "waiting", "icnAudioOn", "icnAudioOff", "bad_ic", "fine_ic", "perfect_ic",
                        "thankyou_ic", "icn-call", "icn_parking_onstreet", "parking_height", "parking_type",
                        "radio_button_selected", "radio_button_unselected", "icnHandle_active",
                        "icnHandle_inactive", "icnFilter_off", "icnFilter_on", "map_filter_bike_icon",
                        "map_filter_public_transport_icon", "map_filter_parking_icon", "drop_pin_ic",
                        "hand_point_ic", "plus_ic", "fav_home_ic", "fav_work_ic", "fav_school_ic",
                        "fav_other_address_ic", "favourited_btn_ic", "favourited_yellow_ic",
                        "unfavourite_btn_ic", "hand_zoom_in_ic", "Train_Icon", "Tram_Icon", "Bus_Icon",
                        "Ferry_Icon", "Walk_Icon", "Cycle_Icon", "Car_Icon", "icnStart", "icnSwitch-bus",
                        "icnExit", "icnFinish", "icnSlightlyLeft", "icnLeft", "icnHardLeft", "icnUturnLeft",
                        "icnSlightlyRight", "icnRight", "icnHardRight", "icnUturnRight", "icnContinue",
                        "icnElevator", "icnRoundAbout", "POI_Map_Icon_Train", "POI_Map_Icon_Tram_Favourited",
                        "POI_Map_Icon_Bus", "POI_Map_Icon_Ferry_Stop", "POI_Map_Night_Bus",
                        "POI_Map_IconRegional_Train", "POI_Map_Icon_Bus_Selected",
                        "POI_Map_Icon_Tram_Selected_Favourited", "icn-parking-pin_price_active",
                        "icn-parking-pin_price_selected", "POI_Map_Icon_Off_Street_Bays",
                        "icn-parking-pin_P_active", "icn-parking-pin_closed_active",
                        "icn-parking-pin_meter_selected_green", "icn-parking-pin_meter_selected_red",
                        "icn-parking-pin_meter_green", "pin_on_map", "preview_destination_icon",
                        "icn_user_location_tbt", "fav_pin_home_ic", "fav_pin_work_ic_highlighted"]
                Rectangle {
                    required property string modelData
                    width: 44; height: 56; radius: 10
                    color: Theme.colors.cardHeaderViewBackground
                    OrvelIcon {
                        anchors.centerIn: parent
                        name: parent.modelData
                        size: 28
                        width: Images.hasArt(parent.modelData) ? 28 : 0
                        height: parent.modelData.indexOf("Selected") >= 0
                                || parent.modelData.indexOf("pin_on") >= 0
                                || parent.modelData.indexOf("highlighted") >= 0
                                || parent.modelData.indexOf("_selected") >= 0
                                || parent.modelData.indexOf("preview") >= 0 ? 35 : 28
                    }
                }
            }
        }
    }

    Component {
        id: sheets
        Item {
            Image {
                anchors.fill: parent
                source: Images.url(Theme.isPellFlavour ? "pell_launchscreen_bg" : "zelvi_launchscreen_bg",
                                   Theme.dark)
                sourceSize: Qt.size(430, 900)
            }
            ColumnLayout {
                anchors.horizontalCenter: parent.horizontalCenter
                y: 40
                spacing: 10
                OrvelIcon { Layout.alignment: Qt.AlignHCenter; name: "Walkthrough_Page_1"; size: 150 }
                RowLayout {
                    spacing: 10
                    OrvelIcon { name: "Walkthrough_Page_2"; size: 100 }
                    OrvelIcon { name: "Walkthrough_Page_3"; size: 100 }
                    OrvelIcon { name: "corvanta_logo"; size: 100 }
                }
                RowLayout {
                    spacing: 10
                    OrvelIcon { name: "ZELVI_userOnboardingLogo"; size: 60 }
                    OrvelIcon { name: "by-corvanta-logo-white"; width: 160; height: 40 }
                }
            }
            WebView {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 470
                title: "Terms of Use"
                viewState: WebViewState { url: "https://orvel.example/terms" }
            }
        }
    }
}
