// The side settings menu: account controls by sign-in, flavour and configuration, the log-out and
// deactivate flows through the alert queue, and the about links through the menu's sheet state.
#include "dashboard/SettingsMenuController.h"
#include "RecordingAnalytics.h"
#include "app/backend/FakeIdentity.h"
#include "app/backend/UserStore.h"
#include "app/common/Bundle.h"
#include "app/common/ChatService.h"
#include "app/common/CrashReporter.h"
#include "app/common/LocalizedString.h"
#include "app/common/OrvelAlert.h"
#include "app/common/UrlOpener.h"
#include "app/common/WebPages.h"
#include "app/kit/OrvelImages.h"
#include "dashboard/SettingsViewState.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/reactive/VirtualScheduler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

namespace orvel {
namespace {

// Runs the event loop until `done` holds (answers from a worker thread come through it), for at
// most 10 s.
bool waitFor(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so one that already holds returns true without
    // turning the event loop.
    while (!done()) {
        if (clock.elapsed() > 10000)
            return false;
        // Delivers what a worker has queued for this thread. The short sleep after it keeps the
        // wait from spinning at full load while the worker is still busy.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// Everything a menu needs, in an order that matters: members are built top to bottom, so the
// scheduler, defaults and centre exist before the identity and user store that refer to them.
// Destruction runs backwards, so each subscription token goes before the vector its callback
// fills.
struct MenuWorld {
    MenuWorld() {
        // The main bundle is process-wide. It is installed here and taken out by the destructor,
        // so the addresses and article ids below serve the menus made while a world is alive.
        Bundle::setMainForTesting(
            std::make_shared<Bundle>(QJsonObject{{"FAQ_URL", "https://example.org/faq"},
                                                 {"TERMS_URL", "https://example.org/terms"},
                                                 {"PRIVACY_URL", "https://example.org/privacy"},
                                                 {"CHAT_TERMS_ARTICLE_ID", "terms"},
                                                 {"CHAT_PRIVACY_ARTICLE_ID", "privacy"},
                                                 {"SUPPORT_EMAIL", "support@example.org"}}));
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
    // The alert publisher is static, so a world records the alerts raised anywhere in the process
    // while it lives, including those of another world's menu.
    rx::AnyCancellable alertToken =
        OrvelAlert::presentAlertPublisher().sink([this](const OrvelAlert::Alert& a) { alerts.push_back(a); });
    std::vector<bool> signInRequests;
    rx::AnyCancellable signInToken =
        UserStore::requiresSignInPublisher().sink([this](bool v) { signInRequests.push_back(v); });

    // Reporting the user is not enough by itself: the scheduler has to run until idle before the
    // user store is sure to hold the user.
    void signIn(const QString& id = QStringLiteral("abc")) {
        identity.report(test::userWithDetails(id));
        scheduler.runUntilIdle();
    }

    // Builds a menu on this world's services. They are raw pointers into the world, as is the view
    // state, so a menu must not outlive it, and two menus from one world share the same sheets.
    std::unique_ptr<SettingsMenuController> menu(const char* flavour, bool favouritesOn,
                                                 bool canSendMail = true) {
        SettingsMenuController::Services services;
        services.userStore = &users;
        services.identity = &identity;
        services.analytics = &analytics;
        services.flavourName = QString::fromUtf8(flavour);
        // The comparison is case-sensitive: "Orvel" sets neither this flag nor the next one, and
        // so behaves like a further flavour, as a row of the flavour table expects.
        services.isOrvel = services.flavourName == QLatin1String("orvel");
        services.isZelvi = services.flavourName == QLatin1String("zelvi");
        // Captured by value, because the parameter is gone by the time the menu asks.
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
    // The account section needs favourites and a flavour other than orvel: the first row has
    // favourites on and still hides it, the third hides it for want of favourites. Reporting a bug
    // depends on the flavour alone. The capitalised "Orvel" keeps the Orvel logo but takes the
    // size and rows of the remaining flavours.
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
        // The logo is drawn, not left as an empty frame, and its name turns light in the dark.
        QImage logos[2];
        for (const bool dark : {false, true}) {
            const QImage logo = kit::OrvelImages::render(menu->logoName(), c.size.toSize(), QColor(), dark);
            ASSERT_FALSE(logo.isNull()) << "dark " << dark;
            // Counts the pixels that are not fully transparent. More than a tenth must be inked: a
            // 100 by 40 image has 4000 pixels, so 401 is the least that passes.
            int inked = 0;
            for (int y = 0; y < logo.height(); ++y)
                for (int x = 0; x < logo.width(); ++x)
                    inked += qAlpha(logo.pixel(x, y)) > 0 ? 1 : 0;
            EXPECT_GT(inked, logo.width() * logo.height() / 10) << "dark " << dark;
            logos[dark ? 1 : 0] = logo;
        }
        // The images are compared by content, so a logo that ignored the dark setting would fail.
        EXPECT_NE(logos[0], logos[1]);
    }
}

TEST(SettingsMenu, SignedOutItOffersSignInAndSignedInLogOutMakesAGuestWithoutAUser) {
    MenuWorld w;
    auto menu = w.menu("zelvi", true);
    EXPECT_FALSE(menu->isSignedIn());
    EXPECT_EQ(menu->incentiveText(), LocalizedString::Settings::signin_incentive());
    // Signing in is only a request put on the user store's publisher; the menu itself changes no
    // user.
    menu->signIn();
    EXPECT_EQ(w.signInRequests, std::vector<bool>{true});
    EXPECT_EQ(w.analytics.named, QStringList{QStringLiteral("signin_settings_tapped")});

    // The menu was built while signed out, so the checks below also show that it follows the user
    // store instead of keeping its first answer.
    w.signIn();
    ASSERT_TRUE(menu->isSignedIn());
    EXPECT_EQ(menu->incentiveText(), LocalizedString::Settings::signin_incentive_logged_in());
    // Logging out raises a confirmation and stops there; the work sits in the handler of the
    // alert's primary action.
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

    // Stands in for the user's tap on the destructive button. The log-out then finishes on the
    // virtual scheduler, hence the run before the checks.
    alert.primaryAction->handler();
    w.scheduler.runUntilIdle();
    // Guest and signed out go together: the store reports a guest while its user is null, and the
    // menu follows.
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
    // Confirming starts the mail check, whose answer comes back through the Qt event loop and not
    // the virtual scheduler, so the test waits with waitFor.
    w.alerts[0].primaryAction->handler();
    ASSERT_TRUE(waitFor([&] { return w.sheets.sheet.get().has_value(); }));
    // An assertion that stops the test, because the mail and its optional parts are dereferenced
    // right after.
    ASSERT_EQ(w.sheets.sheet.get(), SettingsSheet::deactivateAccount);
    const auto mail = *w.sheets.mailClientContent();
    EXPECT_EQ(mail.recipients, QStringList{QStringLiteral("support@example.org")});
    // The id of the signed-in user, abc here, leads the subject and closes the body, so support
    // can find the account from either.
    EXPECT_EQ(*mail.subject, QStringLiteral("User ID: abc - ") +
                                 LocalizedString::Settings::deactivate_account_email_subject());
    EXPECT_EQ(*mail.body, LocalizedString::Settings::deactivate_account_email_body() +
                              QStringLiteral("\n\nUser ID: abc"));
    EXPECT_FALSE(mail.isHTML);
    EXPECT_TRUE(w.users.user.get()) << "the request is only a mail";

    // The first world is still alive and also hears the alerts raised from here on. The checks
    // read noMail's own vector, which starts empty because its subscription begins now.
    MenuWorld noMail;
    auto without = noMail.menu("pell", true, false);
    // Enters after the confirmation, so no confirmation alert is counted and the one expected
    // below is the request to contact support.
    without->confirmDeactivateAccount();
    ASSERT_TRUE(waitFor([&] { return !noMail.alerts.empty(); }));
    // One more turn of the event loop lets a second alert, if one were queued, arrive before the
    // count is checked.
    QCoreApplication::processEvents();
    ASSERT_EQ(noMail.alerts.size(), 1u);
    EXPECT_EQ(noMail.alerts[0].title, LocalizedString::Settings::contact_support_alert_title());
    // There is nothing to confirm without a mail application, so the alert carries no primary
    // action and no sheet opens.
    EXPECT_FALSE(noMail.alerts[0].primaryAction);
    EXPECT_FALSE(noMail.sheets.sheet.get());
}

// Asking the desktop for a mail application may take seconds: the window is never held up by
// it, and a menu closed meanwhile drops the answer.
TEST(SettingsMenu, TheMailApplicationIsAskedForOffTheWindowsThread) {
    MenuWorld w;
    // Both values are shared between this thread and the one that asks, hence the atomics.
    std::atomic<QThread*> askedOn{nullptr};
    std::atomic<bool> release{false};
    // Only the mail question is filled in: this path has to work with no user store, identity or
    // analytics set.
    SettingsMenuController::Services slow;
    // Slow until released, but never for ever: asked on the window's thread, it would hold the
    // menu up for its 2 s and no longer.
    slow.canSendMail = [&] {
        // Noted first, so the thread is on record before the answer can lead to a sheet.
        askedOn = QThread::currentThread();
        QElapsedTimer held;
        held.start();
        while (!release && held.elapsed() < 2000)
            QThread::msleep(1);
        return true;
    };
    auto asking = std::make_unique<SettingsMenuController>(slow);
    asking->setViewState(&w.sheets);
    asking->confirmDeactivateAccount(); // returns while the question is still open
    // The question is held open and no events have been processed, so a sheet here would mean the
    // call had waited for its answer.
    EXPECT_FALSE(w.sheets.sheet.get());
    release = true;
    ASSERT_TRUE(waitFor([&] { return w.sheets.sheet.get().has_value(); }));
    EXPECT_NE(askedOn.load(), QThread::currentThread());
    EXPECT_EQ(w.sheets.sheet.get(), SettingsSheet::deactivateAccount);

    // Closed before the answer: nothing happens.
    w.sheets.sheet = std::nullopt;
    // Must be false again before the second menu asks; otherwise the answer could be ready before
    // the menu is destroyed, and the case would not be tested.
    release = false;
    auto closed = std::make_unique<SettingsMenuController>(slow);
    closed->setViewState(&w.sheets);
    closed->confirmDeactivateAccount();
    // Destroys the menu while its question is still open. The view state lives on, so an answer
    // that was wrongly delivered would show up as a sheet.
    closed.reset();
    release = true;
    // The order matters: first the worker finishes, then the event loop delivers whatever it
    // queued, and only then does an empty sheet mean that the answer was dropped. The wait also
    // keeps the worker from using this test's locals after they are gone.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.sheets.sheet.get());
}

// A mail the desktop does not take raises one alert: the menu's own, asking to write to support.
TEST(SettingsMenu, AMailTheDesktopRefusesRaisesOneAlert) {
    MenuWorld w;
    auto menu = w.menu("pell", true);
    // An opener that returns false plays the desktop refusing the address. It is process-wide, so
    // the previous one is kept and put back before the assertion, which could leave the test
    // early.
    const auto previous = UrlOpener::setOpenerForTesting([](const QUrl&) { return false; });
    w.sheets.setMailClientContent(kit::MailClientContent{
        {QStringLiteral("support@example.org")}, QStringLiteral("Hi"), std::nullopt, false});
    menu->composeMail();
    UrlOpener::setOpenerForTesting(previous);
    // Exactly one: a refused mail must not raise a second, general alert beside the menu's own.
    ASSERT_EQ(w.alerts.size(), 1u);
    EXPECT_EQ(w.alerts[0].title, LocalizedString::Settings::contact_support_alert_title());
}

// The about rows of each flavour: orvel's open its pages in the menu's web sheet; zelvi's and
// pell's ask the chat for its help-centre articles and help centre (pages of the backend in the
// app's web sheet), and their problem report is a mail on a sheet of its own.
TEST(SettingsMenu, AboutRowsFollowTheFlavour) {
    using Row = void (SettingsMenuController::*)();
    struct Case {
        const char* flavour;
        Row row;
        std::optional<SettingsSheet> sheet;
        const char* pageEnd;  // the menu's web page, or the app's web sheet page
        const char* chatCall; // what the chat was asked, if anything
    };
    // The expected endings come from the bundle set up by MenuWorld: TERMS_URL ends in "/terms"
    // for orvel's own page, while the article id "terms" becomes the help-centre path
    // "/help/articles/terms" for the chat's page.
    const Case cases[] = {
        {"orvel", &SettingsMenuController::openTerms, SettingsSheet::webView, "/terms", nullptr},
        {"orvel", &SettingsMenuController::openPrivacy, SettingsSheet::webView, "/privacy", nullptr},
        {"orvel", &SettingsMenuController::openFaq, SettingsSheet::webView, "/faq", nullptr},
        {"zelvi", &SettingsMenuController::openTerms, std::nullopt, "/help/articles/terms",
         "presentArticle terms"},
        {"zelvi", &SettingsMenuController::openPrivacy, std::nullopt, "/help/articles/privacy",
         "presentArticle privacy"},
        {"zelvi", &SettingsMenuController::openFaq, std::nullopt, "/help", "presentHelpCenter"},
        {"pell", &SettingsMenuController::openTerms, std::nullopt, "/help/articles/terms",
         "presentArticle terms"},
        {"pell", &SettingsMenuController::openFaq, std::nullopt, "/help", "presentHelpCenter"},
        {"pell", &SettingsMenuController::reportABug, SettingsSheet::reportABug, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.flavour) + " " + std::string(c.pageEnd ? c.pageEnd : "report"));
        MenuWorld w;
        // The chat and crash reporter are shared instances, so they are emptied before each row;
        // otherwise calls from the row before would be read as this one's.
        ChatService::sharedInstance().resetForTesting();
        CrashReporter::sharedInstance().resetForTesting();
        std::vector<QUrl> pages;
        std::vector<std::optional<QString>> titles;
        // Subscribed before the row is invoked, so the page request it sends is caught.
        auto token = WebPages::requests().sink([&](const WebPageRequest& r) {
            pages.push_back(r.url);
            titles.push_back(r.title);
        });
        auto menu = w.menu(c.flavour, true);
        (menu.get()->*c.row)();
        // For the chat rows the expected value is empty: their page belongs to the app's web sheet
        // and the menu's own sheet stays closed.
        EXPECT_EQ(w.sheets.sheet.get(), c.sheet);
        // Every flavour's page is titled by the row that opened it.
        const QString rowText =
            c.row == &SettingsMenuController::openTerms     ? LocalizedString::Settings::terms()
            : c.row == &SettingsMenuController::openPrivacy ? LocalizedString::Settings::privacy()
                                                            : LocalizedString::Settings::faq();
        // The two routes exclude each other, and each branch checks that the other stayed unused.
        // The report row has no page and enters neither, so the faq text that rowText falls back
        // to is not read for it.
        if (c.sheet == SettingsSheet::webView) {
            EXPECT_TRUE(w.sheets.webPageUrl().toString().endsWith(QString::fromUtf8(c.pageEnd)));
            EXPECT_EQ(w.sheets.webViewItem.get()->displayTitle(), rowText);
            EXPECT_TRUE(pages.empty());
        } else if (c.pageEnd) {
            ASSERT_EQ(pages.size(), 1u);
            EXPECT_TRUE(pages[0].path().endsWith(QString::fromUtf8(c.pageEnd)))
                << pages[0].toString().toStdString();
            EXPECT_EQ(titles[0], std::optional<QString>(rowText));
            EXPECT_FALSE(w.sheets.webViewItem.get());
        }
        if (c.chatCall) {
            // value(0) yields an empty string when the chat was not called, so a missing call
            // fails the comparison instead of reading past the end.
            EXPECT_EQ(ChatService::sharedInstance().calls().value(0), QString::fromUtf8(c.chatCall));
        }
        // The FAQ and the problem report share one event name; the button label checked further
        // down is what tells the report apart.
        if (c.row == &SettingsMenuController::openFaq || c.row == &SettingsMenuController::reportABug) {
            EXPECT_EQ(w.analytics.named, QStringList{QStringLiteral("faqs_tapped")});
        }
        // Only the report row shows the reporting service's flow.
        EXPECT_EQ(CrashReporter::sharedInstance().calls().contains(QStringLiteral("show")),
                  c.row == &SettingsMenuController::reportABug);
        if (c.sheet == SettingsSheet::reportABug) {
            // The sheet's name as a string has to agree with the enum value checked above.
            EXPECT_EQ(w.sheets.presentedSheet.get(), QStringLiteral("reportABug"));
            EXPECT_EQ(w.sheets.mailClientContent()->recipients,
                      QStringList{QStringLiteral("support@example.org")});
            EXPECT_EQ(w.analytics.events.back().second->value(QStringLiteral("button_label")).toString(),
                      LocalizedString::Settings::reportABug());
        }
    }
    // Leaves the shared instances empty for whichever test runs next.
    ChatService::sharedInstance().resetForTesting();
    CrashReporter::sharedInstance().resetForTesting();
}

// The sheets open on content already stored: a view following the sheet reads the page's address
// or hands the mail over at once, and each mail sheet can show again after its mail went.
TEST(SettingsMenu, TheSheetOpensOnItsContent) {
    MenuWorld w;
    w.signIn(QStringLiteral("abc"));
    auto menu = w.menu("zelvi", true);
    QStringList seen;
    QObject::connect(&w.sheets, &SettingsViewState::presentedSheetChanged, [&] {
        // Reads the content inside the change signal itself. If the sheet were announced before
        // its content was stored, the address or mail seen here would be missing or old.
        const QString sheet = w.sheets.presentedSheet.get();
        if (sheet == QLatin1String("webView"))
            seen << sheet + QLatin1Char(' ') + w.sheets.webPageUrl().toString();
        else if (!sheet.isEmpty() && w.sheets.mailClientContent()) {
            // The recipients are noted before the mail is cleared, since clearing removes the
            // content they are read from.
            seen << sheet + QLatin1Char(' ') + w.sheets.mailClientContent()->recipients.join(QString());
            // Clearing the mail ends its sheet, which raises this same signal again from within;
            // the name is then empty, so the inner call records nothing.
            w.sheets.setMailClientContent(std::nullopt); // the mail handed over
        }
    });
    // Shares w.sheets with the zelvi menu, so the one listener sees both. An orvel menu is needed
    // because its terms open in the menu's own web sheet.
    auto orvel = w.menu("orvel", true);
    orvel->openTerms();
    w.sheets.dismissSheet();
    // Two rounds, because a sheet that was not reset after the first hand-over would not change
    // again, and the second round would record nothing.
    for (int i = 0; i < 2; ++i) {
        // The deactivation mail follows the mail check's answer, on a later turn.
        const qsizetype before = seen.size();
        // Without the wait, the report's mail, which is set within its own call, could be recorded
        // ahead of the deactivation mail.
        menu->confirmDeactivateAccount();
        ASSERT_TRUE(waitFor([&] { return seen.size() > before; }));
        menu->reportABug();
    }
    // One page plus two rounds of two mails makes five entries, in the order they were asked for.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("webView https://example.org/terms"),
                                 QStringLiteral("deactivateAccount support@example.org"),
                                 QStringLiteral("reportABug support@example.org"),
                                 QStringLiteral("deactivateAccount support@example.org"),
                                 QStringLiteral("reportABug support@example.org")}));
    EXPECT_FALSE(w.sheets.sheet.get()) << "each hand-over ended its sheet";
}

} // namespace
} // namespace orvel
