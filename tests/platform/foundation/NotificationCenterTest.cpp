/*
 * Exercises a hub keyed by name: observers and publisher subscribers register under a name, a post
 * runs the callbacks of that name on the calling thread, and cancelling the token from a
 * registration ends it. The callbacks record into locals captured by reference, and the tests read
 * those locals straight after the post (or after joining the posting thread), which works because
 * delivery finishes before post returns. The tests with observers each build their own center, so
 * no registration carries over from one test to the next.
 */
#include "platform/reactive/AnyPublisher.h" // before Qt headers (it names a local "emit")

#include "platform/foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <thread>

namespace orvel {
namespace {

struct LocationBatch {
    QString routeId;
    int reRouteIndex = 0;
};

TEST(NotificationCenterTest, DeliversToObserversOfTheNameInSubscriptionOrder) {
    NotificationCenter center;
    std::vector<QString> seen;
    auto a = center.addObserver(QStringLiteral("signInSuccessNotification"),
                                [&](const Notification& n) { seen.push_back("a:" + n.name); });
    auto other = center.addObserver(QStringLiteral("signInFailorCancelNotification"),
                                    [&](const Notification&) { seen.push_back("other"); });
    auto b = center.addObserver(QStringLiteral("signInSuccessNotification"), [&](const Notification& n) {
        seen.push_back("b:" + n.userInfo.value(QStringLiteral("user")).toString());
    });
    // The arguments are name, object and user info; the empty braces in the middle post no object.
    center.post(QStringLiteral("signInSuccessNotification"), {},
                {{QStringLiteral("user"), QStringLiteral("u1")}});
    EXPECT_EQ(seen, (std::vector<QString>{"a:signInSuccessNotification", "b:u1"}));
    a.cancel();
    seen.clear();
    // With a cancelled, b alone is left for this name. The post has no user info, so the lookup
    // gives an invalid QVariant whose text is empty, and b records "b:".
    center.post(QStringLiteral("signInSuccessNotification"));
    EXPECT_EQ(seen, (std::vector<QString>{"b:"}));
}

TEST(NotificationCenterTest, CarriesATypedObject) {
    NotificationCenter center;
    std::optional<QString> route;
    bool wrongTypeIsNull = false;
    auto token =
        center.addObserver(QStringLiteral("batchLocationTrackingNotification"), [&](const Notification& n) {
            // objectAs gives a null pointer when the object has another type, so test it before
            // use. The id is copied out because the test reads it after the callback has returned.
            if (const auto* batch = n.objectAs<LocationBatch>())
                route = batch->routeId;
            // The flag starts as false, so a true result also proves that the callback ran.
            wrongTypeIsNull = n.objectAs<int>() == nullptr;
        });
    center.post(QStringLiteral("batchLocationTrackingNotification"), LocationBatch{QStringLiteral("r7"), 1});
    EXPECT_EQ(route, QStringLiteral("r7"));
    EXPECT_TRUE(wrongTypeIsNull);
}

TEST(NotificationCenterTest, ObserversMayPostAddAndCancelDuringDelivery) {
    NotificationCenter center;
    std::vector<QString> seen;
    // Both tokens are declared ahead of the observers because the first callback captures them by
    // reference, and late gets its value only after that callback is registered.
    rx::AnyCancellable late;
    rx::AnyCancellable added;
    auto first = center.addObserver(QStringLiteral("n"), [&](const Notification&) {
        seen.push_back("first");
        late.cancel(); // cancelled before its turn: not called
        // The token is empty on the first post and set on the second, so the observer is added
        // once instead of being replaced on each delivery.
        if (!added)
            added = center.addObserver(QStringLiteral("n"),
                                       [&](const Notification&) { seen.push_back("added"); });
        // A post from inside a callback runs to its end before the outer one goes on, so "nested"
        // comes directly after "first".
        center.post(QStringLiteral("nested"));
    });
    late = center.addObserver(QStringLiteral("n"), [&](const Notification&) { seen.push_back("late"); });
    auto nested =
        center.addObserver(QStringLiteral("nested"), [&](const Notification&) { seen.push_back("nested"); });
    center.post(QStringLiteral("n"));
    // The added observer is missing here: one registered during a delivery takes part from the
    // next post, where it comes last.
    EXPECT_EQ(seen, (std::vector<QString>{"first", "nested"}));
    seen.clear();
    center.post(QStringLiteral("n"));
    EXPECT_EQ(seen, (std::vector<QString>{"first", "nested", "added"}));
}

TEST(NotificationCenterTest, TokenOutlivingTheCenterIsHarmless) {
    rx::AnyCancellable token;
    {
        NotificationCenter center;
        // The token is moved out of the block, so the cancel below runs when there is no center
        // left to unregister from.
        token = center.addObserver(QStringLiteral("n"), [](const Notification&) {});
    }
    token.cancel();
    SUCCEED();
}

TEST(NotificationCenterTest, DeliversOnThePostingThread) {
    NotificationCenter center;
    std::thread::id deliveredOn;
    auto token = center.addObserver(QStringLiteral("n"),
                                    [&](const Notification&) { deliveredOn = std::this_thread::get_id(); });
    std::thread::id postedOn;
    std::thread poster([&] {
        postedOn = std::this_thread::get_id();
        center.post(QStringLiteral("n"));
    });
    // The join makes both ids readable here without a race and keeps the captured locals alive
    // while the thread uses them.
    poster.join();
    EXPECT_EQ(deliveredOn, postedOn);
}

TEST(NotificationCenterTest, PublisherDeliversPostsWhileSubscribed) {
    NotificationCenter center;
    auto publisher = center.publisher(QStringLiteral("signInFailorCancelNotification"));
    std::vector<QVariant> seen;
    center.post(QStringLiteral("signInFailorCancelNotification"), {},
                {{QStringLiteral("n"), 0}}); // before: not seen
    auto token =
        publisher.sink([&](const Notification& n) { seen.push_back(n.userInfo.value(QStringLiteral("n"))); });
    center.post(QStringLiteral("signInFailorCancelNotification"), {}, {{QStringLiteral("n"), 1}});
    center.post(QStringLiteral("signInSuccessNotification"), {}, {{QStringLiteral("n"), 2}});
    token.cancel();
    // Of the four values posted, 0 came before the sink, 2 went to another name and 3 comes after
    // the cancel, which leaves 1.
    center.post(QStringLiteral("signInFailorCancelNotification"), {}, {{QStringLiteral("n"), 3}});
    EXPECT_EQ(seen, std::vector<QVariant>{1});
}

TEST(NotificationCenterTest, DefaultCenterIsOneInstance) {
    EXPECT_EQ(&NotificationCenter::defaultCenter(), &NotificationCenter::defaultCenter());
}

} // namespace
} // namespace orvel
