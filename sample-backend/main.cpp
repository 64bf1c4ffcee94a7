// Minimal sample backend: serves the launch configuration on loopback so the app can start.
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    std::string flavour = "orvel";
    int port = 8080;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        if (key == "--flavour")
            flavour = argv[i + 1];
        else if (key == "--port")
            port = std::atoi(argv[i + 1]);
    }
    httplib::Server server;
    server.Get("/api/app-config", [](const httplib::Request&, httplib::Response& res) {
        const nlohmann::json config = {
            {"ios", {{"currentVersion", "1.0"}, {"minVersion", "1.0"}, {"denylist", nlohmann::json::array()}}},
            {"defaultZoomLevel", 14},
            {"minimumPollingIntervalSec", 30},
            {"searchPaddingPercent", 20},
            {"requeryPaddingTolerancePercent", 10},
            {"gpsUpdateIntervalSec", 5},
            {"gpsUpdateDistanceMeters", 10},
            {"id", "sample"},
        };
        res.set_content(config.dump(), "application/json");
    });
    const int bound = port == 0 ? server.bind_to_any_port("127.0.0.1") : (server.bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound < 0) {
        std::fprintf(stderr, "orvel-sample-backend: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::printf("orvel-sample-backend (%s) listening on http://127.0.0.1:%d\n", flavour.c_str(), bound);
    std::fflush(stdout);
    return server.listen_after_bind() ? 0 : 1;
}
