#pragma once
// The backend's state and its request handlers, one source file per resource beside the routing
// table (BackendRoutes.cpp): configuration, pages, stops, parking, places, journeys, identity,
// favourites, map documents and the test tools.

#include "Backend.h"
#include "GuardedServer.h"
#include "HandlerSupport.h"
#include "MapStyles.h"
#include "NumberLimits.h"
#include "Planner.h"
#include "Region.h"
#include "Storage.h"
#include "Tokens.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace orvel::backend {

struct Backend::Impl {
    BackendOptions options;
    Region region;
    // The region's base map as answered: the region never changes once made, and writing its
    // half a megabyte out anew took some 40 ms of every map's first load.
    std::string baseMapText;
    std::unique_ptr<Storage> storage;
    std::unique_ptr<TokenSigner> idTokens, bearerTokens;
    std::unique_ptr<GuardedSslServer> https;
    std::unique_ptr<GuardedServer> http;
    std::thread httpsThread, httpThread;
    int httpsPort = -1, httpPort = -1;
    std::string dataDir; // where backend.sqlite lives
    std::string tempDir; // set when that is a temporary folder of this run
    int folderLock = -1; // held open while the backend has dataDir
    std::mutex armedMutex;
    struct Armed {
        std::string pathPrefix;
        std::string pathSuffix; // empty: any path of the prefix
        std::string method;     // empty: any method
        std::string fault;
        int remaining;
    };
    std::vector<Armed> armed;
    // The names POST /test/release has released: a request with the fault until=NAME waits for its
    // name (at most five minutes). DELETE /test/faults forgets them.
    std::mutex releaseMutex;
    std::condition_variable releaseChanged;
    std::set<std::string> released;
    // The bytes of padding the oversize and endless faults have sent so far.
    std::shared_ptr<std::atomic<std::uint64_t>> paddingSent = std::make_shared<std::atomic<std::uint64_t>>(0);
    std::mutex logMutex;
    // The codes each number was sent and the wrong codes tried for it, taken under identityMutex
    // together with the check of a code.
    NumberLimits numberLimits;
    std::mutex identityMutex;
    // Refused codes are logged a line a minute at most, the others counted (under identityMutex).
    std::optional<Seconds> refusalLoggedAt;
    std::size_t refusalsUnlogged = 0;
    void logRefusal(const std::string& line);

    void log(const std::string& line);
    // The server's own clock: the system's, or the one a test gives the backend.
    Seconds serverNow() const;
    // The request's time: the server's clock, or the one a test pins (test mode only).
    Seconds now(const Request& req) const;

    // ---- faults ----------------------------------------------------------------------------------
    FaultPlan faultFor(const Request& req);

    // ---- handler boundary ------------------------------------------------------------------------
    static void requireUtf8(const Request& req);
    using Handler = std::function<void(const Request&, Response&)>;
    httplib::Server::Handler wrap(Handler handler);
    void padAnswer(Response& res, const FaultPlan& fault);

    // ---- the routing table and the static pages -------------------------------------------------
    void route(httplib::Server& s);
    void staticPage(const std::string& kind, Response& res);

    // ---- launch configuration --------------------------------------------------------------------
    void appConfig(const Request& req, Response& res);

    // ---- stops -----------------------------------------------------------------------------------
    json stopFeature(const Stop& s) const;
    void pois(const Request& req, Response& res);
    const Stop& stopOr404(const std::string& id) const;
    void poiDetails(const Request& req, Response& res);
    static std::string runIdFor(const Line& l, int direction, Seconds midnight, int start);
    void departures(const Request& req, Response& res);
    void run(const Request& req, Response& res);

    // ---- parking ---------------------------------------------------------------------------------
    struct Window {
        Seconds start, end;
    };
    Window parkingWindow(const Request& req) const;
    static const char* typeText(const Parking& p);
    std::string availability(const Parking& p, Seconds at) const;
    static json openingHoursJson(const Parking& p);
    void parkingList(const Request& req, Response& res);
    void parkingDetails(const Request& req, Response& res);

    // ---- places ----------------------------------------------------------------------------------
    static json placeFeature(const Place& p);
    void placeSearch(const Request& req, Response& res);
    void placeAt(const Request& req, Response& res);

    // ---- journeys --------------------------------------------------------------------------------
    void journeys(const Request& req, Response& res);

    // ---- breadcrumbs and feedback ----------------------------------------------------------------
    void breadcrumbs(const Request& req, Response& res);
    void feedback(const Request& req, Response& res);

    // ---- test tools (test mode only): read-backs and armed faults --------------------------------
    void requireTestMode() const;
    void testFeedback(const Request& req, Response& res);
    void testBreadcrumbs(const Request& req, Response& res);
    void armFault(const Request& req, Response& res);
    void clearFaults(const Request&, Response& res);
    void releaseFault(const Request& req, Response& res);
    void waitForRelease(const std::string& name);

    // ---- identity and tokens ---------------------------------------------------------------------
    static std::string bearerOf(const Request& req);
    json userJson(const UserRecord& u) const;
    std::string idTokenFor(const UserRecord& u, Seconds now) const;
    UserRecord userOfIdToken(const Request& req);
    void sendCode(const Request& req, Response& res);
    json session(const UserRecord& u, Seconds now, bool withRefresh);
    void signIn(const Request& req, Response& res);
    void refresh(const Request& req, Response& res);
    void getUser(const Request& req, Response& res);
    void updateUser(const Request& req, Response& res);
    void deleteUser(const Request& req, Response& res);
    void signOut(const Request& req, Response& res);
    void authenticate(const Request& req, Response& res);

    // ---- favourites ------------------------------------------------------------------------------
    std::string apiUser(const Request& req);
    void getFavourites(const Request& req, Response& res);
    static void checkFavourite(const json& e);
    void putFavourites(const Request& req, Response& res);

    // ---- map -------------------------------------------------------------------------------------
    void style(const Request& req, Response& res);
    void baseMap(const Request&, Response& res);
};

} // namespace orvel::backend
