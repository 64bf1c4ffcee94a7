/*
 * Checks how path reports reach readers of Reachability, both through currentPath() and through
 * the pathUpdates() stream. A ManualNetworkPathSource lets a test send reports by hand, and each
 * assertion sees the result right after the send. Further tests cover the mapping from Qt's
 * reachability and medium to a path, the system source, and the replacement of the shared
 * instance.
 */
#include "platform/net/Reachability.h"
#include "platform/net/QtNetworkPathSource.h"
#include "platform/reactive/Reactive.h"

#include <gmock/gmock.h>

using namespace orvel;
using namespace orvel::net;

namespace {

const NetworkPath wifi{PathStatus::satisfied, InterfaceType::wifi};
const NetworkPath cellular{PathStatus::satisfied, InterfaceType::cellular};
const NetworkPath offline{PathStatus::unsatisfied, std::nullopt};
// Names the unsatisfied reason, which offline leaves at its default. The mapping from Qt's states
// is compared with this one.
const NetworkPath noNetwork{PathStatus::unsatisfied, std::nullopt, UnsatisfiedReason::notAvailable};

struct Fed {
    // Not owned: the source belongs to the Reachability below, so this pointer must not be used
    // after that object is gone.
    ManualNetworkPathSource* source;
    std::unique_ptr<Reachability> reachability;
};

// Without an initial path nothing is known until the first send(); with one, the path is there as
// soon as the object is built.
Fed makeReachability(std::optional<NetworkPath> initial = std::nullopt) {
    auto source = initial ? std::make_unique<ManualNetworkPathSource>(*initial)
                          : std::make_unique<ManualNetworkPathSource>();
    // Taken before the move, because the unique_ptr is null afterwards and the tests still need
    // the source to send reports.
    auto* raw = source.get();
    return {raw, std::make_unique<Reachability>(std::move(source))};
}

TEST(Reachability, NothingIsKnownBeforeTheFirstReport) {
    auto [source, reachability] = makeReachability();
    std::vector<NetworkPath> seen;
    auto subscription = reachability->pathUpdates().sink([&](const NetworkPath& p) { seen.push_back(p); });
    EXPECT_FALSE(reachability->currentPath().has_value());
    EXPECT_TRUE(seen.empty());

    source->send(wifi);
    EXPECT_EQ(reachability->currentPath(), wifi);
    EXPECT_THAT(seen, ::testing::ElementsAre(wifi));
}

TEST(Reachability, EveryReportIsPublishedRepeatsIncluded) {
    auto [source, reachability] = makeReachability(wifi);
    std::vector<NetworkPath> seen;
    auto subscription = reachability->pathUpdates().sink([&](const NetworkPath& p) { seen.push_back(p); });
    source->send(wifi);
    source->send(cellular);
    source->send(offline);
    // The first wifi is the initial path, delivered on subscribing; the second is the repeated
    // report, which must not be filtered out.
    EXPECT_THAT(seen, ::testing::ElementsAre(wifi, wifi, cellular, offline));
    EXPECT_EQ(reachability->currentPath(), offline);

    // A late reader starts from the last report.
    std::vector<NetworkPath> late;
    auto lateSubscription =
        reachability->pathUpdates().sink([&](const NetworkPath& p) { late.push_back(p); });
    EXPECT_THAT(late, ::testing::ElementsAre(offline));

    subscription.cancel();
    // Only the late subscription is still active, so seen stays at 4 entries while late grows to
    // two.
    source->send(wifi);
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_THAT(late, ::testing::ElementsAre(offline, wifi));
}

TEST(Reachability, ServiceStatesMapToPaths) {
    using R = QNetworkInformation::Reachability;
    using M = QNetworkInformation::TransportMedium;
    struct Case {
        R reachability;
        M medium;
        NetworkPath path;
    };
    // Local and Disconnected give an unsatisfied path even if a medium is named, as in Local with
    // WiFi. In the other states the medium picks the interface type, and Bluetooth and Unknown
    // fall back to other.
    const Case cases[] = {
        {R::Online, M::WiFi, wifi},
        {R::Online, M::Cellular, cellular},
        {R::Online, M::Ethernet, {PathStatus::satisfied, InterfaceType::wired}},
        {R::Online, M::Bluetooth, {PathStatus::satisfied, InterfaceType::other}},
        // glib reports no medium at all
        {R::Online, M::Unknown, {PathStatus::satisfied, InterfaceType::other}},
        // a network without internet access is still a usable path
        {R::Site, M::Ethernet, {PathStatus::satisfied, InterfaceType::wired}},
        {R::Unknown, M::Unknown, {PathStatus::satisfied, InterfaceType::other}},
        {R::Local, M::WiFi, noNetwork},
        {R::Disconnected, M::Unknown, noNetwork},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QtNetworkPathSource::pathFor(c.reachability, c.medium), c.path)
            << int(c.reachability) << "/" << int(c.medium);
}

TEST(Reachability, SystemSourceReportsAPathAtOnce) {
    Reachability system;
    ASSERT_TRUE(system.currentPath().has_value());
    // instance() is null when Qt has loaded no backend, and the path is then a fixed fallback.
    // With a backend the value depends on the machine, so the test only asks that there is one.
    if (!QNetworkInformation::instance()) {
        EXPECT_EQ(system.currentPath(), QtNetworkPathSource::pathWithoutBackend());
    }
}

TEST(Reachability, TestsCanReplaceTheSharedInstance) {
    auto [source, reachability] = makeReachability(offline);
    Reachability::setSharedInstanceForTesting(reachability.get());
    EXPECT_EQ(Reachability::sharedInstance().currentPath(), offline);
    // The override points at an object local to this test, so it must be taken back before that
    // object is destroyed, or later users of the shared instance would reach a dead one.
    Reachability::setSharedInstanceForTesting(nullptr);
    EXPECT_NE(&Reachability::sharedInstance(), reachability.get());
}

} // namespace
