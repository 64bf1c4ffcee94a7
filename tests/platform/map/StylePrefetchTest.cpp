#include "platform/map/StylePrefetch.h"
#include "platform/map/MapView.h"

#include "../net/LoopbackServer.h"

#include <httplib.h>

#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

using namespace orvel::map;
using orvel::net::testing::LoopbackServer;

namespace {

constexpr int kDeadlineMs = 20000;

// What a view showed of one load: its events in order and the errors it reported.
struct LoadRecord {
    std::vector<std::string> events;
    QStringList errors;
    std::vector<orvel::rx::AnyCancellable> tokens;

    explicit LoadRecord(MapView& view) {
        tokens.push_back(view.onEvery(MapEvent::StyleDataLoaded, [this] { events.push_back("style data"); }));
        tokens.push_back(view.onEvery(MapEvent::MapLoaded, [this] { events.push_back("loaded"); }));
        tokens.push_back(view.onEvery(MapEvent::MapLoadingError, [this, &view] {
            events.push_back("error");
            errors << view.lastError();
        }));
    }
    bool waitForLoaded() {
        return QTest::qWaitFor([this] { return std::count(events.begin(), events.end(), "loaded") > 0; },
                               kDeadlineMs);
    }
};

} // namespace

// The style and its sources are loaded once ahead of the views; the first view to load that style
// takes them, asks the server again only for what could not be loaded then, and ends as a plain
// load ends (events, errors, data); the next view fetches everything afresh.
TEST(StylePrefetch, TheFirstLoadTakesTheAnswersAndEndsAsAPlainLoad) {
    LoopbackServer server;
    std::atomic<int> styleHits{0}, goodHits{0}, badHits{0}, flakyHits{0};
    std::string style;
    server.server().Get("/style.json", [&](const httplib::Request&, httplib::Response& res) {
        ++styleHits;
        res.set_content(style, "application/json");
    });
    server.server().Get("/good.geojson", [&](const httplib::Request&, httplib::Response& res) {
        ++goodHits;
        res.set_content(R"({"type": "FeatureCollection", "features": [
            {"type": "Feature", "properties": {},
             "geometry": {"type": "Point", "coordinates": [144.96, -37.81]}},
            {"type": "Feature", "properties": {},
             "geometry": {"type": "Point", "coordinates": [144.97, -37.82]}}]})",
                        "application/json");
    });
    server.server().Get("/bad.geojson", [&](const httplib::Request&, httplib::Response& res) {
        ++badHits;
        res.set_content("{\"type\": \"Nothing\"", "application/json");
    });
    // Fails while the data is loaded ahead, answers afterwards: the view asks again.
    server.server().Get("/flaky.geojson", [&](const httplib::Request&, httplib::Response& res) {
        if (++flakyHits == 1) {
            res.status = 503;
            return;
        }
        res.set_content(R"({"type": "FeatureCollection", "features": []})", "application/json");
    });
    server.start();
    const QUrl styleUrl = server.url(QStringLiteral("/style.json"));
    style = QStringLiteral(R"({"version": 8, "name": "prefetched",
        "sources": {"good": {"type": "geojson", "data": "%1"}, "bad": {"type": "geojson", "data": "%2"},
                    "flaky": {"type": "geojson", "data": "%3"}},
        "layers": [{"id": "ground", "type": "background", "paint": {"background-color": "#ffffff"}},
                   {"id": "dots", "type": "circle", "source": "good"}]})")
                .arg(server.url(QStringLiteral("/good.geojson")).toString(),
                     server.url(QStringLiteral("/bad.geojson")).toString(),
                     server.url(QStringLiteral("/flaky.geojson")).toString())
                .toStdString();
    auto hits = [&] { return std::vector<int>{styleHits, goodHits, badHits, flakyHits}; };

    StylePrefetch::start(styleUrl);
    StylePrefetch::start(server.url(QStringLiteral("/other.json"))); // only the first start loads
    ASSERT_TRUE(QTest::qWaitFor([&] { return hits() == std::vector<int>{1, 1, 1, 1}; }, kDeadlineMs));

    MapView first;
    first.setSize({200, 200});
    // The view knows where the traveller is already, as a returning traveller's map does.
    Location here;
    here.coordinate = {-37.81, 144.96};
    first.location().locationProviderDidUpdateLocations({here});
    LoadRecord ahead(first);
    first.loadStyleUri(styleUrl);
    EXPECT_TRUE(ahead.events.empty()); // the answer comes on a later turn, as a fetched one does
    // The next turn, before the window's next frame, applies the style.
    QCoreApplication::sendPostedEvents();
    ASSERT_FALSE(ahead.events.empty());
    EXPECT_EQ(ahead.events.front(), "style data");
    ASSERT_TRUE(ahead.waitForLoaded());
    EXPECT_EQ(hits(), (std::vector<int>{1, 1, 1, 2})); // only what failed then is asked for again

    MapView second;
    second.setSize({200, 200});
    LoadRecord plain(second);
    second.loadStyleUri(styleUrl);
    ASSERT_TRUE(plain.waitForLoaded());
    EXPECT_EQ(hits(), (std::vector<int>{2, 2, 2, 3}));

    EXPECT_EQ(ahead.events, (std::vector<std::string>{"style data", "error", "loaded"}));
    EXPECT_EQ(ahead.events, plain.events);
    ASSERT_EQ(ahead.errors.size(), 1);
    EXPECT_TRUE(ahead.errors.front().startsWith(QStringLiteral("Source \"bad\": ")))
        << ahead.errors.front().toStdString();
    EXPECT_EQ(ahead.errors, plain.errors);
    for (MapView* view : {&first, &second}) {
        ASSERT_TRUE(view->style().source(QStringLiteral("good")));
        ASSERT_TRUE(view->style().source(QStringLiteral("good"))->data);
        EXPECT_EQ(view->style().source(QStringLiteral("good"))->data->features.size(), 2u);
        ASSERT_TRUE(view->style().source(QStringLiteral("flaky")));
        EXPECT_TRUE(view->style().source(QStringLiteral("flaky"))->data);
        EXPECT_FALSE(view->isStyleLoading());
    }

    // A style that was not prefetched is fetched as before.
    MapView third;
    LoadRecord other(third);
    third.loadStyleUri(server.url(QStringLiteral("/missing.json")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !other.errors.isEmpty(); }, kDeadlineMs));
    EXPECT_TRUE(other.errors.front().startsWith(QStringLiteral("Could not load ") +
                                                server.url(QStringLiteral("/missing.json")).toString()))
        << other.errors.front().toStdString();
}
