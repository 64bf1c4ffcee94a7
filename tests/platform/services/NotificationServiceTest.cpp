/*
 * Runs NotificationService against three surroundings: a connection that never opened, a private
 * bus with no notification server, and a private bus where a fake server owns the notification
 * name. Answers need two engines to move: D-Bus replies travel through the Qt event loop, and
 * callbacks are handed out by the virtual scheduler, so waitUntil turns both. Each test follows
 * the same path, first requestAuthorization and then add, and the last one also sends click
 * signals back to the Delegate. Bus tests skip themselves where no daemon can be started.
 */
#include "platform/services/NotificationService.h"
#include "platform/reactive/VirtualScheduler.h"

#include "FakeNotificationServer.h"
#include "PrivateSessionBus.h"

#include <gtest/gtest.h>

#include <QDBusConnectionInterface>

namespace orvel {
namespace {

using test::FakeNotificationServer;

// Plays the app's side: `options` is the answer to every willPresent question and can be changed
// between two notifications, while responses are kept in order of arrival.
struct Delegate final : NotificationServiceDelegate {
    unsigned options = PresentAlert;
    QList<NotificationResponse> responses;
    unsigned willPresent(const NotificationRequest&) override { return options; }
    void didReceive(const NotificationResponse& response) override { responses.append(response); }
};

class NotificationServiceTest : public ::testing::Test {
protected:
    rx::VirtualScheduler scheduler;
    test::PrivateSessionBus bus;

    // Runs the event loop and the scheduler until `done` holds (or a generous limit passes).
    template <class F>
    bool waitUntil(F done) {
        // The scheduler is run on each check, before `done` is asked, because a reply that has
        // come over the bus may still have its callback queued there.
        return test::runEventsUntil([&] {
            scheduler.runPending();
            return done();
        });
    }

    // Starts a private session bus; false when this machine has no bus daemon.
    bool startBus() { return bus.start(); }

    QDBusConnection connect(const QString& name) { return bus.connect(name); }
};

TEST_F(NotificationServiceTest, WithoutABusNothingIsShownAndNothingFails) {
    // Nothing listens at this path, so the connection object exists but is not connected. The
    // service must cope with that from its constructor on.
    const auto connection = QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent/orvel-test-bus"), QStringLiteral("nobus"));
    ASSERT_FALSE(connection.isConnected());
    NotificationService service(connection, QStringLiteral("Orvel"), scheduler);

    std::optional<bool> granted;
    // Starts with a text so that the later comparison with nullopt proves the callback ran and
    // cleared it.
    std::optional<QString> authorizationError = QStringLiteral("unset");
    service.requestAuthorization(103, [&](bool g, std::optional<QString> e) {
        granted = g;
        authorizationError = e;
    });
    // The outer optional tells whether the callback has run, the inner one carries its error. A
    // success is thus an outer value holding nullopt, different from no answer yet.
    std::optional<std::optional<QString>> added;
    service.add({QStringLiteral("id"), QStringLiteral("Title"), QStringLiteral("Body"), {}},
                [&](std::optional<QString> e) { added = e; });
    EXPECT_FALSE(granted); // never inside the call
    scheduler.runPending();

    // Here the value itself is compared; the check before runPending only asked whether there was
    // one.
    EXPECT_EQ(granted, false);
    EXPECT_EQ(authorizationError, std::nullopt); // a refusal, not an error
    ASSERT_TRUE(added);
    EXPECT_EQ(*added, NotificationService::notAvailableText());
    EXPECT_EQ(service.availability(), NotificationService::Availability::NotAvailable);
    // Qt keeps connections by name for the whole process, so each test drops the names it made.
    QDBusConnection::disconnectFromBus(QStringLiteral("nobus"));

    // The app's own path on a machine without a session bus (as in CI).
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        NotificationService app(NotificationService::sessionBus(), QStringLiteral("Orvel"), scheduler);
        std::optional<bool> appGranted;
        app.requestAuthorization(103, [&](bool g, std::optional<QString>) { appGranted = g; });
        // Waits with the event loop, unlike the part above, which needed only one run of the
        // scheduler.
        ASSERT_TRUE(waitUntil([&] { return appGranted.has_value(); }));
        EXPECT_FALSE(*appGranted);
    }
}

TEST_F(NotificationServiceTest, ABusWithoutTheServiceRefusesQuietly) {
    if (!startBus())
        GTEST_SKIP() << "no dbus-daemon on this machine";
    // The only participant on this bus: nobody owns the notification name, so the refusal has to
    // come from the bus and takes a round trip.
    QDBusConnection client = connect(QStringLiteral("client-only"));
    ASSERT_TRUE(client.isConnected());
    NotificationService service(client, QStringLiteral("Orvel"), scheduler);

    std::optional<bool> granted;
    std::optional<QString> authorizationError;
    service.requestAuthorization(103, [&](bool g, std::optional<QString> e) {
        granted = g;
        authorizationError = e;
    });
    ASSERT_TRUE(waitUntil([&] { return granted.has_value(); }));
    EXPECT_FALSE(*granted);
    EXPECT_EQ(authorizationError, std::nullopt);

    std::optional<std::optional<QString>> added;
    service.add({QStringLiteral("id"), QStringLiteral("Title"), QStringLiteral("Body"), {}},
                [&](std::optional<QString> e) { added = e; });
    ASSERT_TRUE(waitUntil([&] { return added.has_value(); }));
    EXPECT_EQ(*added, NotificationService::notAvailableText());
    QDBusConnection::disconnectFromBus(QStringLiteral("client-only"));
}

TEST_F(NotificationServiceTest, WithTheServiceNotificationsShowAsSilentAlertsAndClicksComeBack) {
    if (!startBus())
        GTEST_SKIP() << "no dbus-daemon on this machine";
    QDBusConnection serverBus = connect(QStringLiteral("server"));
    FakeNotificationServer server;
    // The object is exported before the name is claimed, so a caller that finds the name also
    // finds its slots. Exporting the signals as well is what carries ActionInvoked to the client.
    ASSERT_TRUE(
        serverBus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server,
                                 QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
    ASSERT_TRUE(serverBus.registerService(QStringLiteral("org.freedesktop.Notifications")));

    QDBusConnection client = connect(QStringLiteral("client"));
    NotificationService service(client, QStringLiteral("Orvel"), scheduler);
    Delegate delegate;
    service.setDelegate(&delegate);

    std::optional<bool> granted;
    service.requestAuthorization(103, [&](bool g, std::optional<QString>) { granted = g; });
    ASSERT_TRUE(waitUntil([&] { return granted.has_value(); }));
    EXPECT_TRUE(*granted);
    EXPECT_EQ(service.availability(), NotificationService::Availability::Available);

    // Alert only: shown without sound, its text kept as text.
    std::optional<std::optional<QString>> added;
    service.add({QStringLiteral("trip"), QStringLiteral("Your tram"), QStringLiteral("Stop <b> & 5"),
                 QStringLiteral("demo")},
                [&](std::optional<QString> e) { added = e; });
    ASSERT_TRUE(waitUntil([&] { return added.has_value(); }));
    EXPECT_EQ(*added, std::nullopt);
    ASSERT_EQ(server.shown.size(), 1);
    EXPECT_EQ(server.shown[0].application, QStringLiteral("Orvel"));
    EXPECT_EQ(server.shown[0].summary, QStringLiteral("Your tram"));
    // Only the body is escaped: "<b>" has to arrive as "&lt;b&gt;" or the server would read it as
    // bold.
    EXPECT_EQ(server.shown[0].body, QStringLiteral("Stop &lt;b&gt; &amp; 5")); // the server reads markup
    EXPECT_EQ(server.shown[0].hints.value(QStringLiteral("suppress-sound")), QVariant(true));
    // Without a "default" action in the list, the click sent further down would have no action to
    // name.
    EXPECT_TRUE(server.shown[0].actions.contains(QStringLiteral("default")));

    // Presentation without the alert option shows nothing.
    delegate.options = PresentSound | PresentBadge;
    // Cleared first, since the answer left from the previous add would end the next wait at once.
    added.reset();
    service.add({QStringLiteral("quiet"), QStringLiteral("T"), QStringLiteral("B"), {}},
                [&](std::optional<QString> e) { added = e; });
    ASSERT_TRUE(waitUntil([&] { return added.has_value(); }));
    // Showing nothing by the delegate's choice counts as success, so there is no error and the
    // server's list stays at one.
    EXPECT_EQ(*added, std::nullopt);
    EXPECT_EQ(server.shown.size(), 1);

    // A click on our notification comes back with its request; another application's is not ours.
    emit server.ActionInvoked(99, QStringLiteral("default"));
    // Sent after the foreign id 99 on the same connection. Signals keep their order, so once this
    // one has produced a response, 99 would have produced one too, and a count of one shows it was
    // ignored.
    emit server.ActionInvoked(1, QStringLiteral("default"));
    ASSERT_TRUE(waitUntil([&] { return !delegate.responses.isEmpty(); }));
    ASSERT_EQ(delegate.responses.size(), 1);
    EXPECT_EQ(delegate.responses[0].request.identifier, QStringLiteral("trip"));
    EXPECT_EQ(delegate.responses[0].request.categoryIdentifier, QStringLiteral("demo"));
    EXPECT_EQ(delegate.responses[0].actionIdentifier, QStringLiteral("default"));

    serverBus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    QDBusConnection::disconnectFromBus(QStringLiteral("server"));
}

} // namespace
} // namespace orvel
