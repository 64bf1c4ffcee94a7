// The app's view of the network: availability, the connection kind and what the log says of an
// unusable network.
#include "app/backend/ReachabilityService.h"
#include "platform/net/NetworkPathSource.h"
#include "platform/net/Reachability.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::net;

// Sends a series of network paths through one service and compares, after each, the published
// availability, the published path and the exact text printed. A path enters at the manual source,
// passes through Reachability and reaches ReachabilityService, which publishes and logs it. The
// cases share the service, so a path has to replace whatever the one before it left behind.
TEST(ReachabilityServiceTest, EachPathSetsAvailabilityAndTheLogNamesWhyANetworkIsUnusable) {
    struct Case {
        const char* name;
        NetworkPath path;
        bool available;
        const char* log;
    };
    const Case cases[] = {
        {"wifi", {PathStatus::satisfied, InterfaceType::wifi}, true, "ReachabilityService: satisfied\n"},
        {"no network",
         {PathStatus::unsatisfied, std::nullopt, UnsatisfiedReason::notAvailable},
         false,
         "ReachabilityService: unsatisfied\nReachabilityService: unsatisfiedReason: notAvailable\n"},
        {"mobile data off",
         {PathStatus::unsatisfied, std::nullopt, UnsatisfiedReason::cellularDenied},
         false,
         "ReachabilityService: unsatisfied\nReachabilityService: unsatisfiedReason: cellularDenied\n"},
        {"wireless off",
         {PathStatus::unsatisfied, std::nullopt, UnsatisfiedReason::wifiDenied},
         false,
         "ReachabilityService: unsatisfied\nReachabilityService: unsatisfiedReason: wifiDenied\n"},
        {"local network off",
         {PathStatus::unsatisfied, std::nullopt, UnsatisfiedReason::localNetworkDenied},
         false,
         "ReachabilityService: unsatisfied\nReachabilityService: unsatisfiedReason: localNetworkDenied\n"},
        {"another reason",
         {PathStatus::unsatisfied, std::nullopt, UnsatisfiedReason::other},
         false,
         "ReachabilityService: unsatisfied\nReachabilityService: unsatisfiedReason: default\n"},
        {"no reason told",
         {PathStatus::unsatisfied, std::nullopt},
         false,
         "ReachabilityService: unsatisfied\n"},
        {"on demand",
         {PathStatus::requiresConnection, InterfaceType::cellular},
         false,
         "ReachabilityService: requiresConnection\n"},
    };
    // The raw pointer is kept because Reachability takes ownership of the source on the next line;
    // it stays valid while reachability lives and must not be deleted here.
    auto* source = new ManualNetworkPathSource();
    Reachability reachability{std::unique_ptr<NetworkPathSource>(source)};
    ReachabilityService service(reachability);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::testing::internal::CaptureStdout();
        source->send(c.path);
        // Printed text may still sit in stdio's buffer, and the comparison below is on the whole
        // text, so it is pushed out before the capture is read.
        fflush(stdout);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.log);
        // The expected side is an optional that holds a value, so an empty one would not pass for
        // false.
        EXPECT_EQ(service.isNetworkAvailable.get(), std::optional<bool>(c.available));
        EXPECT_EQ(service.reachabilityInfos.get(), std::optional<NetworkPath>(c.path));
    }
}
