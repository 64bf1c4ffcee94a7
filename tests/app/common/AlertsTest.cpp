/*
 * Checks the app's alert, link and modal channels without showing a dialog or starting another
 * application. A fixture subscribes to the alert publisher and puts a recording function in place
 * of the link opener, so a sent alert lands in one list and an opened link in another. The tests
 * read the lists right after the call, which works because delivery happens within it, and run the
 * alerts' button handlers by hand. The opener and the main bundle are shared by the whole process,
 * so both are set back after each test of the fixture.
 */
#include "app/common/Bundle.h"
#include "app/common/LocalizedString.h"
#include "app/common/ModalPresenter.h"
#include "app/common/OrvelAlert.h"
#include "app/common/UrlOpener.h"
#include "platform/foundation/Text.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace orvel;
using OrvelAlert::Alert;
using OrvelAlert::OrvelAlertId;

namespace {

// Records what the alert channel delivers and what would have been opened.
class AlertChannel : public ::testing::Test {
protected:
    void SetUp() override {
        m_token =
            OrvelAlert::presentAlertPublisher().sink([this](const Alert& alert) { sent.push_back(alert); });
        // Returning true tells UrlOpener that the link was opened, so no alert follows. The
        // function that was in place before comes back from the call and is kept for TearDown.
        m_previousOpener = UrlOpener::setOpenerForTesting([this](const QUrl& url) {
            events << QStringLiteral("open ") + url.toString();
            return true;
        });
    }
    // Runs even when an ASSERT ended the test early. Without it the opener would keep a lambda
    // that holds this fixture after the fixture is gone.
    void TearDown() override {
        UrlOpener::setOpenerForTesting(m_previousOpener);
        Bundle::setMainForTesting(nullptr);
    }

    // Both lists are declared before the token and so destroyed after it: the subscriber that
    // writes to them never outlives them.
    std::vector<Alert> sent;
    QStringList events;

private:
    rx::AnyCancellable m_token;
    UrlOpener::Function m_previousOpener;
};

} // namespace

TEST_F(AlertChannel, GenericErrorAlertWithOnlyAnIdHasTheSharedTextsAndNoButtons) {
    OrvelAlert::genericErrorAlert(OrvelAlertId::mapView);
    // ASSERT and not EXPECT, because front() on an empty vector is undefined; the test has to stop
    // here if nothing arrived.
    ASSERT_EQ(sent.size(), 1u);
    const Alert& alert = sent.front();
    EXPECT_EQ(alert.id, OrvelAlertId::mapView);
    EXPECT_EQ(alert.title, LocalizedString::Error::alert_generic_title());
    EXPECT_EQ(alert.message, LocalizedString::Error::alert_generic_message());
    EXPECT_EQ(alert.preferredStyle, AlertStyle::Alert);
    EXPECT_FALSE(alert.primaryAction);
    EXPECT_FALSE(alert.cancelAction);
}

TEST_F(AlertChannel, ButtonsExistOnlyWithTheirActionsAndDefaultToCapitalisedTexts) {
    int retried = 0;
    int cancelled = 0;
    // The first alert is given actions without titles, the second titles without actions. Together
    // they show that the action decides whether a button exists and the title merely names it.
    OrvelAlert::genericErrorAlert(OrvelAlertId::signIn,
                                  {.retryAction = [&] { ++retried; }, .cancelAction = [&] { ++cancelled; }});
    OrvelAlert::genericErrorAlert(OrvelAlertId::signIn, {.title = QStringLiteral("Oops"),
                                                         .retryActionTitle = QStringLiteral("Again"),
                                                         .cancelActionTitle = QStringLiteral("Leave")});
    ASSERT_EQ(sent.size(), 2u);
    const Alert& withActions = sent[0];
    ASSERT_TRUE(withActions.primaryAction && withActions.cancelAction);
    // Compared twice on purpose: once with the shared text, which ties the button to it, and once
    // with the literal, which still fails if the text and its capitalising change together.
    EXPECT_EQ(withActions.primaryAction->title, capitalized(LocalizedString::Shared::retry()));
    EXPECT_EQ(withActions.primaryAction->title, QStringLiteral("Retry"));
    EXPECT_EQ(withActions.primaryAction->style, AlertActionStyle::Default);
    EXPECT_EQ(withActions.cancelAction->title, QStringLiteral("Close"));
    EXPECT_EQ(withActions.cancelAction->style, AlertActionStyle::Cancel);
    // The handlers count in locals held by reference, so they have to run before the test returns.
    // One each means that neither button ran the other's action as well.
    withActions.primaryAction->handler();
    withActions.cancelAction->handler();
    EXPECT_EQ(retried, 1);
    EXPECT_EQ(cancelled, 1);

    const Alert& titlesOnly = sent[1];
    EXPECT_EQ(titlesOnly.title, QStringLiteral("Oops"));
    EXPECT_FALSE(titlesOnly.primaryAction);
    EXPECT_FALSE(titlesOnly.cancelAction);
}

TEST_F(AlertChannel, AlertsAreIdentifiedByTheirIdAlone) {
    const Alert a =
        OrvelAlert::makeGenericErrorAlert(OrvelAlertId::dashboard, {.title = QStringLiteral("A")});
    const Alert b =
        OrvelAlert::makeGenericErrorAlert(OrvelAlertId::dashboard, {.title = QStringLiteral("B")});
    const Alert c = OrvelAlert::makeGenericErrorAlert(OrvelAlertId::settings, {.title = QStringLiteral("A")});
    // a and b differ in title yet are equal, while a and c share a title and are not. Comparing
    // two alerts therefore says nothing about their texts, which is why the other tests check
    // field by field.
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // Raw values build the ids 0 to 6 only.
    EXPECT_EQ(OrvelAlert::alertIdFromRaw(0), OrvelAlertId::appContainer);
    EXPECT_EQ(OrvelAlert::alertIdFromRaw(4), OrvelAlertId::poiDetailsCard);
    EXPECT_EQ(OrvelAlert::alertIdFromRaw(6), OrvelAlertId::settings);
    for (const int outside : {-1, 7, 9, 10})
        EXPECT_FALSE(OrvelAlert::alertIdFromRaw(outside)) << outside;
}

TEST_F(AlertChannel, ForcedUpdateHasOneStoreButtonThatOpensThePageThenRunsTheAfterAction) {
    // The store address comes from the main bundle under this key, so the bundle has to be in
    // place before the button's handler runs.
    Bundle::setMainForTesting(std::make_shared<const Bundle>(
        Bundle::fromJson(R"({"APP_STORE_URL": "https://orvel.example/app"})")));
    OrvelAlert::appUpdateAlert(
        OrvelAlertId::appContainer, [this] { events << QStringLiteral("after"); }, true);
    // The last argument is the forced flag: true above leaves out the cancel button, false here
    // adds it. The empty after-action must be accepted too.
    OrvelAlert::appUpdateAlert(OrvelAlertId::mapView, {}, false);
    ASSERT_EQ(sent.size(), 2u);

    const Alert& forced = sent[0];
    EXPECT_EQ(forced.title, LocalizedString::UpdateAlert::title());
    EXPECT_EQ(forced.message, LocalizedString::UpdateAlert::message());
    ASSERT_TRUE(forced.primaryAction);
    EXPECT_EQ(forced.primaryAction->title, LocalizedString::UpdateAlert::action()); // not capitalised
    EXPECT_FALSE(forced.cancelAction);
    forced.primaryAction->handler();
    // The list keeps the order of the calls, so this also fails if the after-action runs before
    // the page is opened.
    EXPECT_EQ(events,
              (QStringList{QStringLiteral("open https://orvel.example/app"), QStringLiteral("after")}));

    const Alert& optional = sent[1];
    ASSERT_TRUE(optional.primaryAction && optional.cancelAction);
    EXPECT_EQ(optional.cancelAction->title, QStringLiteral("Close"));
    // Drops the two entries of the forced alert, so that an empty list below proves that closing
    // opens no page.
    events.clear();
    optional.cancelAction->handler();
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(AlertChannel, WithoutAStorePageTheAfterActionStillRuns) {
    // This bundle has no APP_STORE_URL, so the handler has no page to open and the list holds
    // "after" alone.
    Bundle::setMainForTesting(std::make_shared<const Bundle>());
    const Alert alert = OrvelAlert::makeAppUpdateAlert(
        OrvelAlertId::appContainer, [this] { events << QStringLiteral("after"); }, true);
    alert.primaryAction->handler();
    EXPECT_EQ(events, QStringList{QStringLiteral("after")});
}

// A link the desktop refuses is reported on screen in plain words, saying which application is
// missing (never the raw address); an opened link and the deliberate non-opening of test runs say
// nothing.
TEST_F(AlertChannel, ALinkNothingCouldOpenIsReportedOnScreenInPlainWords) {
    const QUrl link(QStringLiteral("https://orvel.example/faq?x=1"));
    EXPECT_TRUE(UrlOpener::open(link));
    EXPECT_TRUE(sent.empty());

    struct Case {
        const char* link;
        const char* message;
    };
    // The scheme picks the sentence. A phone number is shown decoded, "03%209747%206488" as "03
    // 9747 6488"; a mail link shows its address without the subject; a map link shows neither
    // position nor place name.
    const Case cases[] = {
        {"tel:03%209747%206488", "No phone application is set up to call 03 9747 6488."},
        {"geo:-37.8183471,144.9671234?q=-37.8183471,144.9671234(Central%20Station)&dirflg=d",
         "No maps application is set up."},
        {"mailto:help@orvel.example?subject=Deactivate",
         "No mail application is set up to write to help@orvel.example."},
        {"https://orvel.example/faq?x=1", "No web browser is set up to open this page."},
        {"ftp://orvel.example/timetable.pdf", "No application is set up to open this link."},
    };
    // Replaces the fixture's opener with one that refuses everything. The returned function is
    // dropped, so TearDown still restores the one from before the fixture.
    UrlOpener::setOpenerForTesting([](const QUrl&) { return false; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        sent.clear();
        EXPECT_FALSE(UrlOpener::open(QUrl(QString::fromLatin1(c.link))));
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].id, OrvelAlertId::openLink);
        EXPECT_EQ(sent[0].title, QStringLiteral("Can't open the link"));
        EXPECT_EQ(sent[0].message, QString::fromUtf8(c.message));
        ASSERT_TRUE(sent[0].cancelAction);
        EXPECT_EQ(sent[0].cancelAction->title, QStringLiteral("Close"));
        EXPECT_FALSE(sent[0].primaryAction);
    }

    // With the empty opener set below, the test mode is what keeps the link from being opened for
    // real, so the test stops here if the mode is off.
    ASSERT_EQ(qEnvironmentVariableIntValue("ORVEL_TEST_MODE"), 1);
    sent.clear();
    UrlOpener::setOpenerForTesting({});
    // The result is false as in the refused cases, but no alert may follow: the return value alone
    // does not tell the two apart.
    EXPECT_FALSE(UrlOpener::open(link));
    EXPECT_TRUE(sent.empty()) << "test runs open nothing on purpose";
}

// What the log shows of a link: positions to three decimals, no place's name, no search or mail
// text; what pins nobody down stays as it was.
TEST(UrlOpener, TheLogShowsALinkWithoutPrecisePositionsOrNames) {
    struct Case {
        const char* link;
        const char* logged;
    };
    // Decimals are cut or rounded to three, -37.8183471 to -37.818, and -37.8101 becomes -37.810,
    // but -37.8 is not padded. Names in brackets and the values of q, subject and body turn into
    // ***, while keys, the mail address and the phone number stay.
    const Case cases[] = {
        {"geo:-37.8183471,144.9671234?q=-37.8183471,144.9671234(Central%20Station)"
         "&saddr=-37.8101,144.9602(Home)&dirflg=d",
         "geo:-37.818,144.967?q=-37.818,144.967(***)&saddr=-37.810,144.960(***)&dirflg=d"},
        {"https://www.openstreetmap.org/"
         "directions?engine=fossgis_osrm_car&route=-37.8101234,144.9602;-37.8,144.9",
         "https://www.openstreetmap.org/"
         "directions?engine=fossgis_osrm_car&route=-37.810,144.960;-37.8,144.9"},
        {"maps:?q=Central%20Station", "maps:?q=***"},
        {"mailto:help@orvel.example?subject=User%20ID:%2042&body=Please",
         "mailto:help@orvel.example?subject=***&body=***"},
        {"tel:03%209747%206488", "tel:03%209747%206488"},
        {"https://orvel.example/pages/faq", "https://orvel.example/pages/faq"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UrlOpener::loggable(QUrl(QString::fromLatin1(c.link))), QString::fromLatin1(c.logged))
            << c.link;
}

TEST(ModalPresenter, DeliversPresentAndDismissRequests) {
    std::vector<QUrl> presented;
    int dismissed = 0;
    // The tokens are kept in named variables so that both subscriptions last until the requests
    // are sent; the counters are declared first and outlive them.
    auto a =
        ModalPresenter::presentModalPublisher().sink([&](const Modal& m) { presented.push_back(m.view); });
    auto b = ModalPresenter::dismissModalPublisher().sink([&](const Unit&) { ++dismissed; });
    ModalPresenter::presentModalPublisher().send(Modal{QUrl(QStringLiteral("qrc:/Legend.qml")), {}});
    ModalPresenter::dismissModalPublisher().send();
    EXPECT_EQ(presented, std::vector<QUrl>{QUrl(QStringLiteral("qrc:/Legend.qml"))});
    EXPECT_EQ(dismissed, 1);
}
