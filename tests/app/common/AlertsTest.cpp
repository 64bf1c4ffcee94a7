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
        m_previousOpener = UrlOpener::setOpenerForTesting([this](const QUrl& url) {
            events << QStringLiteral("open ") + url.toString();
            return true;
        });
    }
    void TearDown() override {
        UrlOpener::setOpenerForTesting(m_previousOpener);
        Bundle::setMainForTesting(nullptr);
    }

    std::vector<Alert> sent;
    QStringList events;

private:
    rx::AnyCancellable m_token;
    UrlOpener::Function m_previousOpener;
};

} // namespace

TEST_F(AlertChannel, GenericErrorAlertWithOnlyAnIdHasTheSharedTextsAndNoButtons) {
    OrvelAlert::genericErrorAlert(OrvelAlertId::mapView);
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
    OrvelAlert::genericErrorAlert(OrvelAlertId::signIn,
                                  {.retryAction = [&] { ++retried; }, .cancelAction = [&] { ++cancelled; }});
    OrvelAlert::genericErrorAlert(OrvelAlertId::signIn, {.title = QStringLiteral("Oops"),
                                                         .retryActionTitle = QStringLiteral("Again"),
                                                         .cancelActionTitle = QStringLiteral("Leave")});
    ASSERT_EQ(sent.size(), 2u);
    const Alert& withActions = sent[0];
    ASSERT_TRUE(withActions.primaryAction && withActions.cancelAction);
    EXPECT_EQ(withActions.primaryAction->title, capitalized(LocalizedString::Shared::retry()));
    EXPECT_EQ(withActions.primaryAction->title, QStringLiteral("Retry"));
    EXPECT_EQ(withActions.primaryAction->style, AlertActionStyle::Default);
    EXPECT_EQ(withActions.cancelAction->title, QStringLiteral("Close"));
    EXPECT_EQ(withActions.cancelAction->style, AlertActionStyle::Cancel);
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
    Bundle::setMainForTesting(std::make_shared<const Bundle>(
        Bundle::fromJson(R"({"APP_STORE_URL": "https://orvel.example/app"})")));
    OrvelAlert::appUpdateAlert(
        OrvelAlertId::appContainer, [this] { events << QStringLiteral("after"); }, true);
    OrvelAlert::appUpdateAlert(OrvelAlertId::mapView, {}, false);
    ASSERT_EQ(sent.size(), 2u);

    const Alert& forced = sent[0];
    EXPECT_EQ(forced.title, LocalizedString::UpdateAlert::title());
    EXPECT_EQ(forced.message, LocalizedString::UpdateAlert::message());
    ASSERT_TRUE(forced.primaryAction);
    EXPECT_EQ(forced.primaryAction->title, LocalizedString::UpdateAlert::action()); // not capitalised
    EXPECT_FALSE(forced.cancelAction);
    forced.primaryAction->handler();
    EXPECT_EQ(events,
              (QStringList{QStringLiteral("open https://orvel.example/app"), QStringLiteral("after")}));

    const Alert& optional = sent[1];
    ASSERT_TRUE(optional.primaryAction && optional.cancelAction);
    EXPECT_EQ(optional.cancelAction->title, QStringLiteral("Close"));
    events.clear();
    optional.cancelAction->handler();
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(AlertChannel, WithoutAStorePageTheAfterActionStillRuns) {
    Bundle::setMainForTesting(std::make_shared<const Bundle>());
    const Alert alert = OrvelAlert::makeAppUpdateAlert(
        OrvelAlertId::appContainer, [this] { events << QStringLiteral("after"); }, true);
    alert.primaryAction->handler();
    EXPECT_EQ(events, QStringList{QStringLiteral("after")});
}

// A link the desktop refuses is reported on screen with its address; an opened link and the
// deliberate non-opening of test runs say nothing.
TEST_F(AlertChannel, ALinkNothingCouldOpenIsReportedOnScreen) {
    const QUrl link(QStringLiteral("https://orvel.example/faq?x=1"));
    EXPECT_TRUE(UrlOpener::open(link));
    EXPECT_TRUE(sent.empty());

    UrlOpener::setOpenerForTesting([](const QUrl&) { return false; });
    EXPECT_FALSE(UrlOpener::open(link));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, OrvelAlertId::openLink);
    EXPECT_EQ(sent[0].title, QStringLiteral("Can't open the link"));
    ASSERT_TRUE(sent[0].message);
    EXPECT_TRUE(sent[0].message->contains(QStringLiteral("https://orvel.example/faq?x=1")));
    ASSERT_TRUE(sent[0].cancelAction);
    EXPECT_FALSE(sent[0].primaryAction);

    ASSERT_EQ(qEnvironmentVariableIntValue("ORVEL_TEST_MODE"), 1);
    UrlOpener::setOpenerForTesting({});
    EXPECT_FALSE(UrlOpener::open(link));
    EXPECT_EQ(sent.size(), 1u) << "test runs open nothing on purpose";
}

TEST(ModalPresenter, DeliversPresentAndDismissRequests) {
    std::vector<QUrl> presented;
    int dismissed = 0;
    auto a =
        ModalPresenter::presentModalPublisher().sink([&](const Modal& m) { presented.push_back(m.view); });
    auto b = ModalPresenter::dismissModalPublisher().sink([&](const Unit&) { ++dismissed; });
    ModalPresenter::presentModalPublisher().send(Modal{QUrl(QStringLiteral("qrc:/Legend.qml")), {}});
    ModalPresenter::dismissModalPublisher().send();
    EXPECT_EQ(presented, std::vector<QUrl>{QUrl(QStringLiteral("qrc:/Legend.qml"))});
    EXPECT_EQ(dismissed, 1);
}
