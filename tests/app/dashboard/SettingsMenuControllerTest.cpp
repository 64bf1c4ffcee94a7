// The side settings menu: account controls by sign-in, flavour and configuration, the log-out and
// deactivate flows through the alert queue, and the about links through the menu's sheet state.
#include "dashboard/SettingsMenuController.h"
#include "RecordingAnalytics.h"
#include "app/backend/FakeIdentity.h"
#include "app/backend/UserStore.h"
#include "app/common/Bundle.h"
#include "app/common/LocalizedString.h"
#include "app/common/OrvelAlert.h"
#include "dashboard/SettingsViewState.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/reactive/VirtualScheduler.h"

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QTemporaryDir>

namespace orvel {
namespace {

struct MenuWorld {
    MenuWorld() {
        Bundle::setMainForTesting(std::make_shared<Bundle>(
            QJsonObject{{"FAQ_URL", "https://example.org/faq"}, {"SUPPORT_EMAIL", "support@example.org"}}));
    }
    ~MenuWorld() { Bundle::setMainForTesting(nullptr); }

    rx::VirtualScheduler scheduler;
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
    NotificationCenter center;
    test::FakeIdentity identity{scheduler};
    UserStore users{identity, defaults, scheduler, center};
    test::RecordingAnalytics analytics;
    SettingsViewState sheets;
    std::vector<OrvelAlert::Alert> alerts;
    rx::AnyCancellable alertToken =
        OrvelAlert::presentAlertPublisher().sink([this](const OrvelAlert::Alert& a) { alerts.push_back(a); });
    std::vector<bool> signInRequests;
    rx::AnyCancellable signInToken =
        UserStore::requiresSignInPublisher().sink([this](bool v) { signInRequests.push_back(v); });

    void signIn(const QString& id = QStringLiteral("abc")) {
        identity.report(test::userWithDetails(id));
        scheduler.runUntilIdle();
    }

    std::unique_ptr<SettingsMenuController> menu(const char* flavour, bool favouritesOn,
                                                 bool canSendMail = true) {
        SettingsMenuController::Services services;
        services.userStore = &users;
        services.identity = &identity;
        services.analytics = &analytics;
        services.flavourName = QString::fromUtf8(flavour);
        services.isOrvel = services.flavourName == QLatin1String("orvel");
        services.isZelvi = services.flavourName == QLatin1String("zelvi");
        services.favouritesOn = [favouritesOn] { return favouritesOn; };
        services.canSendMail = [canSendMail] { return canSendMail; };
        services.version = QStringLiteral("1.4.0");
        services.build = QStringLiteral("212");
        auto controller = std::make_unique<SettingsMenuController>(services);
        controller->setViewState(&sheets);
        return controller;
    }
};

TEST(SettingsMenu, TheAccountSectionAndLogoFollowFlavourAndConfiguration) {
    struct Case {
        const char* flavour;
        bool favouritesOn;
        bool account;
        bool reportABug;
        const char* logo;
        QSizeF size;
    };
    const std::vector<Case> cases = {
        {"orvel", true, false, false, "Orvel_Logo", {100, 40}},
        {"zelvi", true, true, true, "ZELVI_logo", {107, 43}},
        {"zelvi", false, false, true, "ZELVI_logo", {107, 43}},
        {"pell", true, true, true, "Pell_app_logo", {103, 24}},
        {"Orvel", true, true, true, "Orvel_Logo", {103, 24}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.flavour) + (c.favouritesOn ? " with favourites" : " without favourites"));
        MenuWorld w;
        auto menu = w.menu(c.flavour, c.favouritesOn);
        EXPECT_EQ(menu->showsAccountSection(), c.account);
        EXPECT_EQ(menu->showsReportABug(), c.reportABug);
        EXPECT_EQ(menu->logoName(), QString::fromUtf8(c.logo));
        EXPECT_EQ(menu->logoSize(), c.size);
        EXPECT_EQ(menu->versionText(), QStringLiteral("V1.4.0 (212)"));
    }
}

TEST(SettingsMenu, SignedOutItOffersSignInAndSignedInLogOutMakesAGuestWithoutAUser) {
    MenuWorld w;
    auto menu = w.menu("zelvi", true);
    EXPECT_FALSE(menu->isSignedIn());
    EXPECT_EQ(menu->incentiveText(), LocalizedString::Settings::signin_incentive());
    menu->signIn();
    EXPECT_EQ(w.signInRequests, std::vector<bool>{true});
    EXPECT_EQ(w.analytics.named, QStringList{QStringLiteral("signin_settings_tapped")});

    w.signIn();
    ASSERT_TRUE(menu->isSignedIn());
    EXPECT_EQ(menu->incentiveText(), LocalizedString::Settings::signin_incentive_logged_in());
    menu->logOut();
    ASSERT_EQ(w.alerts.size(), 1u);
    const OrvelAlert::Alert& alert = w.alerts[0];
    EXPECT_EQ(alert.id, OrvelAlert::OrvelAlertId::settings);
    EXPECT_EQ(alert.preferredStyle, AlertStyle::ActionSheet);
    ASSERT_TRUE(alert.primaryAction);
    EXPECT_EQ(alert.primaryAction->style, AlertActionStyle::Destructive);
    EXPECT_EQ(w.analytics.named.last(), QStringLiteral("logout_tapped"));
    EXPECT_EQ(w.analytics.events.back().second->value(QStringLiteral("button_label")).toString(),
              LocalizedString::Settings::log_out())
        << "not upper-cased";
    EXPECT_TRUE(w.users.user.get()) << "nothing happens before the confirmation";

    alert.primaryAction->handler();
    w.scheduler.runUntilIdle();
    EXPECT_TRUE(w.users.isGuestUser());
    EXPECT_EQ(w.identity.logouts, 1);
    EXPECT_FALSE(w.users.user.get());
    EXPECT_FALSE(menu->isSignedIn());
}

TEST(SettingsMenu, DeactivatingPreparesTheRequestMailOrAsksToContactSupport) {
    MenuWorld w;
    w.signIn(QStringLiteral("abc"));
    auto menu = w.menu("pell", true);
    menu->deactivateAccount();
    ASSERT_EQ(w.alerts.size(), 1u);
    EXPECT_EQ(w.alerts[0].preferredStyle, AlertStyle::Alert);
    EXPECT_EQ(w.analytics.named.last(), QStringLiteral("deactivate_account_tapped"));
    w.alerts[0].primaryAction->handler();
    ASSERT_EQ(w.sheets.sheet.get(), SettingsSheet::deactivateAccount);
    const auto mail = *w.sheets.mailClientContent();
    EXPECT_EQ(mail.recipients, QStringList{QStringLiteral("support@example.org")});
    EXPECT_EQ(*mail.subject, QStringLiteral("User ID: abc - ") +
                                 LocalizedString::Settings::deactivate_account_email_subject());
    EXPECT_EQ(*mail.body, LocalizedString::Settings::deactivate_account_email_body() +
                              QStringLiteral("\n\nUser ID: abc"));
    EXPECT_FALSE(mail.isHTML);
    EXPECT_TRUE(w.users.user.get()) << "the request is only a mail";

    MenuWorld noMail;
    auto without = noMail.menu("pell", true, false);
    without->confirmDeactivateAccount();
    ASSERT_EQ(noMail.alerts.size(), 1u);
    EXPECT_EQ(noMail.alerts[0].title, LocalizedString::Settings::contact_support_alert_title());
    EXPECT_FALSE(noMail.alerts[0].primaryAction);
    EXPECT_FALSE(noMail.sheets.sheet.get());
}

TEST(SettingsMenu, AboutLinksOpenTheWebSheetOnceAndReportABugLogsTheFaqEvent) {
    MenuWorld w;
    auto menu = w.menu("orvel", true);
    menu->openFaq();
    ASSERT_EQ(w.sheets.sheet.get(), SettingsSheet::webView);
    EXPECT_EQ(w.analytics.named, QStringList{QStringLiteral("faqs_tapped")});
    w.sheets.dismissSheet();
    EXPECT_FALSE(w.sheets.webViewItem.get());

    MenuWorld z;
    auto zelvi = z.menu("zelvi", true);
    zelvi->reportABug();
    EXPECT_EQ(z.sheets.sheet.get(), SettingsSheet::deactivateAccount) << "a report is a mail to support here";
    EXPECT_EQ(z.analytics.events.back().second->value(QStringLiteral("button_label")).toString(),
              LocalizedString::Settings::reportABug());
}

} // namespace
} // namespace orvel
