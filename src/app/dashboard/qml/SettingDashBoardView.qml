import QtQuick
import Orvel.Kit
import Orvel.AppMap
import Orvel.Dashboard

// The side settings menu: the account section (sign-in, or log-out and deactivation), the about
// links, the version with the flavour's logo and the device id. Web pages show in the menu's own
// sheet; the deactivation mail goes to the desktop's mail application.
Column {
    id: root

    required property SettingsViewState viewState

    readonly property SettingsMenuController menu: SettingsMenuController {
        viewState: root.viewState
    }

    spacing: 0

    Text {
        bottomPadding: 30
        text: Strings.text("tabbar_settings")
        font: Theme.font(16, Font.Medium)
        color: Theme.colors.appTextColor
    }

    Column {
        visible: root.menu.showsAccountSection
        width: root.width
        spacing: 0
        SettingsContentHeaderView {
            width: parent.width
            title: Strings.text("settings_title_account")
        }
        // The account column stands the default padding under its header.
        Item { width: 1; height: Defaults.padding }
        SpacedText {
            objectName: "settingsIncentive"
            width: parent.width
            text: root.menu.incentiveText
            wrapMode: Text.WordWrap
            lineSpacing: 5
            font: Theme.font(12, Font.Normal)
            color: Theme.colors.secondaryAppTextColor
        }
        Item { width: 1; height: 16 }
        Column {
            visible: root.menu.isSignedIn
            width: parent.width
            spacing: 0
            LargeRoundedButton {
                objectName: "settingsLogOut"
                width: parent.width
                text: Strings.text("settings_log_out").toUpperCase()
                foregroundColor: Theme.colors.appTextColor
                foregroundColorDark: Theme.colors.appTextColor
                backgroundColor: Theme.colors.appSystemBackground
                backgroundColorDark: Theme.colors.appSystemBackground
                boarderColor: Theme.colors.appTextColor
                boarderColorDark: "white"
                hasBoarder: true
                onClicked: root.menu.logOut()
            }
            Item { width: 1; height: 16 }
            // A plain text button: 16 points, 10 above and below.
            ChromeButton {
                objectName: "settingsDeactivate"
                width: deactivateLabel.implicitWidth
                height: deactivateLabel.implicitHeight + 2 * 10
                radius: 4
                accessibleName: deactivateLabel.text
                onClicked: root.menu.deactivateAccount()
                Text {
                    id: deactivateLabel
                    anchors.verticalCenter: parent.verticalCenter
                    text: Strings.text("settings_deactivate_account")
                    font: Theme.font(16, Font.Normal)
                    color: Theme.colors.appTextColor
                }
            }
            DividerLine { width: parent.width }
        }
        LargeRoundedButton {
            objectName: "settingsSignIn"
            visible: !root.menu.isSignedIn
            width: parent.width
            text: Strings.text("sign_in_sign_in_with_mobile").toUpperCase()
            foregroundColor: Theme.colors.whiteTextColor
            foregroundColorDark: Theme.colors.whiteTextColor
            backgroundColor: Theme.colors.appTextColor
            backgroundColorDark: Theme.colors.appTextColor
            boarderColor: "transparent"
            boarderColorDark: "white"
            onClicked: root.menu.signIn()
        }
        Item { width: 1; height: 30 }
    }

    SettingsContentHeaderView {
        width: root.width
        title: Strings.text("settings_title_about")
    }
    SettingsLinkRow {
        objectName: "settingsTerms"
        width: root.width
        text: Strings.text("settings_terms")
        onClicked: root.menu.openTerms()
    }
    SettingsLinkRow {
        objectName: "settingsPrivacy"
        width: root.width
        text: Strings.text("settings_privacy")
        onClicked: root.menu.openPrivacy()
    }
    SettingsLinkRow {
        objectName: "settingsFaq"
        width: root.width
        text: Strings.text("settings_faq")
        onClicked: root.menu.openFaq()
    }
    SettingsLinkRow {
        objectName: "settingsReportABug"
        visible: root.menu.showsReportABug
        width: root.width
        text: Strings.text("settings_report_a_bug")
        onClicked: root.menu.reportABug()
    }
    Item { width: 1; height: 30 }

    SettingsContentHeaderView {
        width: root.width
        title: Strings.text("settings_title_version")
    }
    Column {
        objectName: "settingsVersionColumn"
        topPadding: Defaults.padding
        bottomPadding: Defaults.padding
        spacing: 8
        Text {
            text: root.menu.versionText
            font: Theme.font(12, Font.Normal)
            color: Theme.colors.appTextColor
        }
        OrvelIcon {
            name: Images.hasArt(root.menu.logoName) ? root.menu.logoName : ""
            width: root.menu.logoSize.width
            height: root.menu.logoSize.height
        }
    }
    Item { width: 1; height: 30 }

    SettingsContentHeaderView {
        width: root.width
        title: Strings.text("settings_device_info_id")
    }
    Text {
        objectName: "settingsDeviceId"
        topPadding: Defaults.padding
        bottomPadding: Defaults.padding
        width: root.width
        text: root.menu.deviceId
        wrapMode: Text.WrapAnywhere
        font: Theme.font(12, Font.Normal)
        color: Theme.colors.appTextColor
    }
    Item { width: 1; height: 30 }

    // The mail sheet: the mail is handed to the desktop's mail application as soon as it is set.
    Connections {
        target: root.viewState
        function onPresentedSheetChanged() {
            const sheet = root.viewState.presentedSheet;
            if (sheet === "deactivateAccount" || sheet === "reportABug")
                root.menu.composeMail();
        }
    }
}
