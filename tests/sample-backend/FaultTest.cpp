// Faults on demand, in test mode only.
#include "BackendTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace orvel::backend;
using namespace orvel::backend::test;

namespace {
const char* kPath = "/api/app-config?flavour=orvel";
httplib::Headers fault(const std::string& plan) { return {{"X-Orvel-Fault", plan}}; }
} // namespace

TEST(Faults, StatusCodesComeWithTheErrorBody) {
    for (int status : {401, 404, 429, 500, 502, 503}) {
        const Answer a = sharedBackend().get(kPath, fault("status=" + std::to_string(status)));
        EXPECT_EQ(a.status, status);
        EXPECT_TRUE(isErrorBody(a.document)) << status;
    }
    // The query form does the same.
    EXPECT_EQ(sharedBackend().get(std::string(kPath) + "&orvelFault=status%3D502").status, 502);
}

TEST(Faults, BrokenTransfersAndBodies) {
    const Answer dropped = sharedBackend().get(kPath, fault("drop"));
    EXPECT_EQ(dropped.status, 0) << "no answer at all";
    const Answer truncated = sharedBackend().get(kPath, fault("truncate"));
    EXPECT_EQ(truncated.status, 0) << "the announced body never completes";
    const Answer malformed = sharedBackend().get(kPath, fault("malformed"));
    EXPECT_EQ(malformed.status, 200);
    EXPECT_TRUE(malformed.document.is_discarded());
    const Answer delayed = sharedBackend().get(kPath, fault("delay=50"));
    EXPECT_EQ(delayed.status, 200);
    EXPECT_TRUE(delayed.document.is_object());
    const Answer unknown = sharedBackend().get(kPath, fault("explode"));
    EXPECT_EQ(unknown.status, 400);
    EXPECT_TRUE(isErrorBody(unknown.document));
}

TEST(Faults, ArmedFaultsHitTheNextRequestsOfAPath) {
    ASSERT_EQ(sharedBackend()
                  .request("POST", "/test/faults",
                           R"({"pathPrefix":"/api/places/","fault":"status=503","count":2})")
                  .status,
              200);
    EXPECT_EQ(sharedBackend().get("/api/app-config?flavour=orvel").status, 200)
        << "other paths are untouched";
    EXPECT_EQ(sharedBackend().get("/api/places/at?location=-37.81,144.96").status, 503);
    EXPECT_EQ(sharedBackend().get("/api/places/at?location=-37.81,144.96").status, 503);
    EXPECT_EQ(sharedBackend().get("/api/places/at?location=-37.81,144.96").status, 200);
    EXPECT_EQ(
        sharedBackend().request("POST", "/test/faults", R"({"pathPrefix":"/api/","fault":"boom"})").status,
        400);
}

TEST(Faults, AnArmedFaultCanNameTheEndOfItsPath) {
    // A stop's departures fail while its details, under the same prefix, are still served.
    ASSERT_EQ(sharedBackend()
                  .request("POST", "/test/faults",
                           R"({"pathPrefix":"/api/points-of-interest/","pathSuffix":"/departures",)"
                           R"("fault":"status=503","count":1})")
                  .status,
              200);
    EXPECT_EQ(sharedBackend().get("/api/points-of-interest/S0004").status, 200);
    EXPECT_EQ(sharedBackend().get("/api/points-of-interest/S0004/departures").status, 503);
    EXPECT_EQ(sharedBackend().get("/api/points-of-interest/S0004/departures").status, 200);
    EXPECT_EQ(sharedBackend()
                  .request("POST", "/test/faults", R"({"pathPrefix":"/api/","pathSuffix":3,"fault":"drop"})")
                  .status,
              400);
}

TEST(Faults, AnArmedFaultCanNameItsMethod) {
    // Armed for a path's changes only: reading the same path is served and leaves it armed.
    ASSERT_EQ(sharedBackend()
                  .request("POST", "/test/faults",
                           R"({"pathPrefix":"/identity/v1/user","method":"PATCH","fault":"status=503"})")
                  .status,
              200);
    EXPECT_EQ(sharedBackend().get("/identity/v1/user").status, 401) << "unsigned, as without the fault";
    EXPECT_EQ(sharedBackend().request("PATCH", "/identity/v1/user", "{}").status, 503);
    EXPECT_EQ(sharedBackend().request("PATCH", "/identity/v1/user", "{}").status, 401) << "once only";
    EXPECT_EQ(sharedBackend()
                  .request("POST", "/test/faults", R"({"pathPrefix":"/api/","method":3,"fault":"drop"})")
                  .status,
              400);
}

TEST(Faults, OutsideTestModeFaultsAreIgnored) {
    // ctest sets ORVEL_TEST_MODE for every test; this server must not take it as test mode.
    BackendOptions o;
    o.testMode = false;
    RunningBackend production(o);
    EXPECT_EQ(production.get(kPath, fault("status=503")).status, 200);
    EXPECT_EQ(production.get("/test/feedback").status, 404);
}

// Answers longer than any client should take: padded to a size announced up front, or without end.
TEST(Faults, OversizedAndEndlessAnswers) {
    const Answer padded = sharedBackend().get(kPath, fault("oversize=3000000"));
    EXPECT_EQ(padded.status, 200);
    EXPECT_EQ(padded.body.size(), 3000000u);
    EXPECT_TRUE(padded.document.is_object()) << "the same answer, followed by blanks";

    httplib::Client client("127.0.0.1", sharedBackend().httpPort());
    std::size_t received = 0;
    const auto endless = client.Get(kPath, fault("endless"), [&](const char*, std::size_t length) {
        received += length;
        return received < 8u * 1024 * 1024; // the client stops reading; the answer would go on
    });
    EXPECT_GE(received, 8u * 1024 * 1024);
    EXPECT_EQ(sharedBackend().get(kPath, fault("oversize=0")).status, 400);
}

// A request held until its name is released is answered only after the release; a name released
// before the request lets it through at once, until the faults are cleared; a bad name is refused.
TEST(Faults, AHeldRequestWaitsForItsRelease) {
    std::atomic<bool> answered{false};
    int status = 0;
    std::thread held([&] {
        status = sharedBackend().get(kPath, fault("until=tour-shot")).status;
        answered = true;
    });
    // The held request has not been answered by the time a later one has.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(sharedBackend().get(kPath).status, 200);
    EXPECT_FALSE(answered.load());
    EXPECT_EQ(sharedBackend().request("POST", "/test/release", R"({"name":"tour-shot"})").status, 200);
    held.join();
    EXPECT_EQ(status, 200);
    EXPECT_EQ(sharedBackend().get(kPath, fault("until=tour-shot")).status, 200) << "released before";
    EXPECT_EQ(sharedBackend().request("DELETE", "/test/faults").status, 200);
    EXPECT_EQ(sharedBackend().get(kPath, fault("until=Tour Shot")).status, 400);
    EXPECT_EQ(sharedBackend().request("POST", "/test/release", R"({"label":"x"})").status, 400);
}
