#include "platform/services/IdleTimer.h"

#include "FakeIdleService.h"
#include "PrivateSessionBus.h"

#include <gtest/gtest.h>

#include <memory>

namespace orvel {
namespace {

using test::FakeIdleService;
using test::runEventsUntil;

class IdleTimerTest : public ::testing::TestWithParam<FakeIdleService::Kind> {
protected:
    test::PrivateSessionBus bus;

    void TearDown() override {
        QDBusConnection::disconnectFromBus(QStringLiteral("idle-client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("idle-server"));
    }
};

// Whichever of the two services answers, the timer holds one inhibition while disabled, however
// often it is disabled, gives it back when enabled, and does so again in a second round.
TEST_P(IdleTimerTest, HoldsOneInhibitionWhileDisabledAndGivesItBack) {
    if (!bus.start())
        GTEST_SKIP() << "no dbus-daemon on this machine";
    FakeIdleService service(bus.connect(QStringLiteral("idle-server")), GetParam());
    IdleTimer timer(bus.connect(QStringLiteral("idle-client")), QStringLiteral("Orvel"),
                    QStringLiteral("In front"));

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        timer.setDisabled(true);
        timer.setDisabled(true); // while the first answer is on its way
        ASSERT_TRUE(runEventsUntil([&] { return timer.isInhibiting(); }));
        timer.setDisabled(true); // while one is held
        EXPECT_EQ(service.held().size(), 1);

        timer.setDisabled(false);
        // The give-back travels after any Inhibit sent before it, so once it has arrived every
        // Inhibit has too.
        ASSERT_TRUE(runEventsUntil([&] { return service.givenBack() == round; }));
        EXPECT_EQ(service.asked().size(), round) << "one Inhibit per round";
        EXPECT_TRUE(service.held().isEmpty());
        EXPECT_FALSE(timer.isInhibiting());
    }
    const FakeIdleService::Asked asked = service.asked().constFirst();
    EXPECT_EQ(asked.reason, QStringLiteral("In front"));
    if (GetParam() == FakeIdleService::Kind::screenSaver)
        EXPECT_EQ(asked.application, QStringLiteral("Orvel"));
    else
        EXPECT_EQ(asked.flags, 8u) << "the idle flag alone";
}

// An inhibition granted after the timer was enabled again, or after the timer is gone, is given
// back as it arrives; one granted after a quick enable and disable is kept, and only that one.
TEST_P(IdleTimerTest, AnAnswerThatComesTooLateIsGivenBack) {
    if (!bus.start())
        GTEST_SKIP() << "no dbus-daemon on this machine";
    FakeIdleService service(bus.connect(QStringLiteral("idle-server")), GetParam());
    service.setHoldAnswers(true);
    auto timer = std::make_unique<IdleTimer>(bus.connect(QStringLiteral("idle-client")),
                                             QStringLiteral("Orvel"), QStringLiteral("In front"));

    timer->setDisabled(true);
    ASSERT_TRUE(runEventsUntil([&] { return service.waiting() == 1; }));
    timer->setDisabled(false);
    service.answerHeld();
    ASSERT_TRUE(runEventsUntil([&] { return service.givenBack() == 1; }));
    EXPECT_TRUE(service.held().isEmpty());
    EXPECT_FALSE(timer->isInhibiting());

    timer->setDisabled(true);
    ASSERT_TRUE(runEventsUntil([&] { return service.waiting() == 1; }));
    timer->setDisabled(false);
    timer->setDisabled(true);
    service.answerHeld();
    ASSERT_TRUE(runEventsUntil([&] { return timer->isInhibiting(); }));
    EXPECT_EQ(service.held().size(), 1);
    EXPECT_EQ(service.asked().size(), 2);

    timer->setDisabled(false);
    ASSERT_TRUE(runEventsUntil([&] { return service.givenBack() == 2; }));
    timer->setDisabled(true);
    ASSERT_TRUE(runEventsUntil([&] { return service.waiting() == 1; }));
    timer.reset();
    service.answerHeld();
    ASSERT_TRUE(runEventsUntil([&] { return service.givenBack() == 3; }));
    EXPECT_TRUE(service.held().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Services, IdleTimerTest,
                         ::testing::Values(FakeIdleService::Kind::screenSaver, FakeIdleService::Kind::portal),
                         [](const auto& info) {
                             return info.param == FakeIdleService::Kind::screenSaver ? "ScreenSaver"
                                                                                     : "Portal";
                         });

} // namespace
} // namespace orvel
