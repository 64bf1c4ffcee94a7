// The destination search store on virtual time: debounce, replacement of a running search,
// clearing, failures, the traveller's position and the end of the store.
#include "search/SearchDestinationStore.h"
#include "app/common/Bundle.h"
#include "platform/net/UrlError.h"
#include "platform/reactive/VirtualScheduler.h"
#include "search/SearchDestinationListItem.h"
#include "search/SearchFixtures.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace orvel {
namespace {

using searchtest::ManualLocation;
using searchtest::ManualSearchBackend;
using searchtest::placesBody;

// Runs a real store against a backend and a location that the tests drive by hand. The store is
// declared last, so it is destroyed before the scheduler, backend and location it was given.
class SearchStoreTest : public ::testing::Test {
protected:
    SearchStoreTest() {
        Bundle::setMainForTesting(std::make_shared<Bundle>(QJsonObject{{"APP_FLAVOUR", "orvel"}}));
        store = std::make_unique<SearchDestinationStore>(backend, location, centre, scheduler);
        // Lets work scheduled by the constructor run first, so a test's first step starts from a
        // quiet store.
        scheduler.runPending();
    }
    ~SearchStoreTest() override { Bundle::setMainForTesting(nullptr); }

    // Types one text after the other with `gap` between them.
    void type(std::initializer_list<const char*> texts, std::chrono::milliseconds gap) {
        // The gap also follows the last text. A single text with a 500 ms gap therefore outlasts
        // the debounce, and its search has been sent on return; with 100 ms it is still waiting.
        for (const char* text : texts) {
            store->searchText = QString::fromUtf8(text);
            scheduler.advanceBy(gap);
        }
    }
    // Names in the order of the rows, so comparing them checks the order as well as the content.
    QStringList resultNames() const {
        QStringList names;
        for (const auto& row : store->searchResults.get())
            names.append(row->name);
        return names;
    }

    rx::VirtualScheduler scheduler;
    ManualSearchBackend backend;
    ManualLocation location;
    Coordinate centre{-37.81, 144.96, -1, -1};
    std::unique_ptr<SearchDestinationStore> store;
};

TEST_F(SearchStoreTest, TypingFastSendsOneSearchForTheLastTextNearTheMapCentre) {
    // The traveller stands exactly on the map centre; the distances expected below are measured
    // from this point.
    location.location.send(Coordinate{-37.8100, 144.9600, -1, -1});
    // 600 ms pass in total, but each key restarts the wait, so only 200 ms count for "abc".
    type({"a", "ab", "abc"}, 200ms);
    EXPECT_TRUE(backend.searches.empty()); // 200 ms after the last key: still waiting
    // 200 ms and 300 ms make 500 ms since the last key, enough for the debounce to end.
    scheduler.advanceBy(300ms);
    ASSERT_EQ(backend.searches.size(), 1u);
    EXPECT_EQ(backend.searches[0].text, QStringLiteral("abc"));
    ASSERT_TRUE(backend.searches[0].proximity.has_value());
    EXPECT_EQ(backend.searches[0].proximity->latitude, -37.81);

    backend.searches[0].respond(
        placesBody({{"p1", "Near", -37.8100, 144.9700}, {"p2", "Far", -37.90, 144.96}}));
    scheduler.runPending();
    EXPECT_EQ(resultNames(), (QStringList{"Near", "Far"}));
    EXPECT_TRUE(store->hasPerformedSearch.get());
    // "Near" lies 0.01 degrees of longitude away, about 880 m at this latitude. "Far" lies 0.09
    // degrees of latitude away, about 10 km.
    EXPECT_EQ(store->searchResults.get()[0]->distanceFromUser.get(), QStringLiteral("880 m"));
    EXPECT_EQ(store->searchResults.get()[1]->distanceFromUser.get(), QStringLiteral("10 km"));

    // The same text once more is searched once more.
    type({"ab", "abc"}, 600ms);
    // The 600 ms gap outlasts the debounce for both texts, so "ab" and "abc" each add a search to
    // the first one.
    ASSERT_EQ(backend.searches.size(), 3u);
    EXPECT_EQ(backend.searches[2].text, QStringLiteral("abc"));
}

TEST_F(SearchStoreTest, ClearingEmptiesAtOnceAndWithdrawsTheWaitingSearch) {
    type({"cafe"}, 600ms);
    ASSERT_EQ(backend.searches.size(), 1u);
    // The failure puts an error in the store, so that the clearing below has something to remove.
    backend.searches[0].fail(APIError::badResponse());
    scheduler.runPending();
    ASSERT_TRUE(store->error.get().has_value());

    // Typed, then erased before the debounce ran out: nothing is sent, the error goes.
    type({"caf"}, 100ms);
    store->searchText = QString();
    // No virtual time is advanced here: clearing takes effect without waiting for the debounce.
    scheduler.runPending();
    EXPECT_TRUE(store->searchResults.get().empty());
    EXPECT_FALSE(store->hasPerformedSearch.get());
    EXPECT_FALSE(store->error.get().has_value());
    // Two seconds are far beyond the debounce, so a search for "caf" that was still waiting would
    // have been sent by now. The count stays at the one from "cafe".
    scheduler.advanceBy(2s);
    EXPECT_EQ(backend.searches.size(), 1u);
}

TEST_F(SearchStoreTest, ClearingWhileASearchRunsDropsItsAnswer) {
    type({"abc"}, 500ms);
    ASSERT_EQ(backend.searches.size(), 1u);
    store->searchText = QString();
    scheduler.runPending();
    // Clearing cancels the request itself, and the late answer sent below must then have no effect
    // on rows or flags.
    EXPECT_TRUE(*backend.searches[0].cancelled);
    backend.searches[0].respond(placesBody({{"p1", "Late", -37.8, 144.9}}));
    scheduler.advanceBy(1s);
    EXPECT_TRUE(store->searchResults.get().empty());
    EXPECT_FALSE(store->hasPerformedSearch.get());
}

TEST_F(SearchStoreTest, ANewerSearchReplacesTheRunningOneAndItsAnswerNeverLands) {
    type({"abc"}, 500ms);
    // The first search is still unanswered when this one is sent, which is what forces the
    // replacement.
    type({"abcd"}, 500ms);
    ASSERT_EQ(backend.searches.size(), 2u);
    EXPECT_TRUE(*backend.searches[0].cancelled);
    // The old search answers first and both answers are delivered in the same run, so "Old" would
    // show up if the cancelled search were still listened to.
    backend.searches[0].respond(placesBody({{"old", "Old", -37.8, 144.9}}));
    backend.searches[1].respond(placesBody({{"new", "New", -37.8, 144.9}}));
    scheduler.runPending();
    EXPECT_EQ(resultNames(), QStringList{"New"});

    // An answer that arrives before the next search starts is shown, then replaced.
    type({"abcde"}, 100ms);
    // After 100 ms the new text is still in its debounce, and typing alone doesn't remove the
    // rows.
    EXPECT_EQ(resultNames(), QStringList{"New"});
    // 100 ms and 400 ms complete the 500 ms, so the third search now exists and can be answered.
    scheduler.advanceBy(400ms);
    backend.searches[2].respond(placesBody({{"e", "E", -37.8, 144.9}}));
    scheduler.runPending();
    EXPECT_EQ(resultNames(), QStringList{"E"});
}

TEST_F(SearchStoreTest, FailuresKeepTheRowsAndTheNextSearchClearsTheError) {
    type({"abc"}, 500ms);
    // Gives the store one row first, so that each failure below has something it could wrongly
    // remove.
    backend.searches[0].respond(placesBody({{"p1", "Kept", -37.8, 144.9}}));
    scheduler.runPending();

    struct Case {
        const char* text;
        std::function<void(const searchtest::PendingSearch&)> answer;
        bool isError;
    };
    // The cases share one store and run in order, each starting with the error the one before it
    // left. "b4" follows a real error, so its false shows both that the error was cleared and that
    // a cancelled request sets no new one. "b3" is valid JSON whose features are a number instead
    // of a list.
    const Case cases[] = {
        {"b1",
         [](const auto& s) {
             s.fail(APIError::statusCodeError(StatusCodeError{500, {}, {}}));
         },
         true},
        {"b2", [](const auto& s) { s.respond("not json"); }, true},
        {"b3", [](const auto& s) { s.respond(R"({"features":7})"); }, true},
        // Cancelled is not a failure of the search.
        {"b4", [](const auto& s) { s.fail(net::UrlError(net::UrlError::Kind::cancelled, "stopped")); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        type({c.text}, 500ms);
        // Checked before the answer is given: starting the search clears the error, not its
        // success.
        EXPECT_FALSE(store->error.get().has_value()); // the new search cleared it
        // The last entry is the search just sent for this case's text.
        c.answer(backend.searches.back());
        scheduler.runPending();
        EXPECT_EQ(store->error.get().has_value(), c.isError);
        EXPECT_EQ(resultNames(), QStringList{"Kept"});
    }
}

TEST_F(SearchStoreTest, AnAnswerWithoutPlacesIsAPerformedSearchWithoutRows) {
    type({"zzz"}, 500ms);
    backend.searches[0].respond(R"({"type":"FeatureCollection","features":[]})");
    scheduler.runPending();
    EXPECT_TRUE(store->searchResults.get().empty());
    // This flag separates "nothing found" from "nothing searched yet": both have no rows, but
    // after clearing it is false.
    EXPECT_TRUE(store->hasPerformedSearch.get());
}

TEST_F(SearchStoreTest, TheTravellersPositionBecomesAPlaceAndRowsWithoutOneHaveNoDistance) {
    EXPECT_FALSE(store->userLocationResult.get().has_value());
    type({"abc"}, 500ms);
    backend.searches[0].respond(placesBody({{"p1", "A", -37.8, 144.9}}));
    scheduler.runPending();
    // No position has been sent so far, so the distance is absent rather than zero or an empty
    // text.
    EXPECT_FALSE(store->searchResults.get()[0]->distanceFromUser.get().has_value());

    location.location.send(Coordinate{10.5, 20.25, 3, 5});
    scheduler.runPending();
    ASSERT_TRUE(store->userLocationResult.get().has_value());
    EXPECT_EQ(store->userLocationResult.get()->id(), QStringLiteral("USER_LOCATION_RESULT_ID"));
    // The geometry lists longitude first, so latitude 10.5 and longitude 20.25 come out as 20.25,
    // 10.5.
    EXPECT_EQ(store->userLocationResult.get()->geometry().coordinates, (std::vector<double>{20.25, 10.5}));
    // Losing the position withdraws the place again; the last known one is not kept.
    location.location.send(std::nullopt);
    scheduler.runPending();
    EXPECT_FALSE(store->userLocationResult.get().has_value());
}

// Uses a second store, because the fixture's own store was given a centre and would not fall back
// to the flavour.
TEST_F(SearchStoreTest, WithoutAMapCentreTheFlavourDecides) {
    struct Case {
        const char* flavour;
        std::optional<double> latitude;
    };
    // "Orvel" with a capital letter gets no centre: the flavour name is matched with its exact
    // case.
    for (const Case& c : {Case{"zelvi", -33.8688}, Case{"pell", -37.8124517}, Case{"orvel", -37.8124517},
                          Case{"Orvel", std::nullopt}}) {
        SCOPED_TRACE(c.flavour);
        Bundle::setMainForTesting(std::make_shared<Bundle>(QJsonObject{{"APP_FLAVOUR", c.flavour}}));
        SearchDestinationStore other(backend, location, std::nullopt, scheduler);
        // An assertion that stops the test, since the comparison below reads the value and needs
        // it to exist.
        ASSERT_EQ(other.mapCenterCoordinate().has_value(), c.latitude.has_value());
        if (c.latitude) {
            EXPECT_EQ(other.mapCenterCoordinate()->latitude, *c.latitude);
        }
    }
}

TEST_F(SearchStoreTest, AfterForceResetNothingIsSearchedAndNothingChanges) {
    type({"abc"}, 500ms);
    backend.searches[0].respond(placesBody({{"p1", "A", -37.8, 144.9}}));
    scheduler.runPending();
    type({"abcd"}, 100ms); // waiting out its debounce when the store ends
    store->forceReset();
    // Normally "abcde" would send a search after 1 s and the empty text would remove the rows.
    // After the reset the search count stays at one and row "A" remains.
    type({"abcde", ""}, 1s);
    location.location.send(Coordinate{1, 2, -1, -1});
    scheduler.advanceBy(2s);
    EXPECT_EQ(backend.searches.size(), 1u);
    EXPECT_EQ(resultNames(), QStringList{"A"});
    EXPECT_EQ(store->searchText.get(), QString());
    // The position sent after the reset is ignored as well, so no traveller's place appears.
    EXPECT_FALSE(store->userLocationResult.get().has_value());
}

TEST_F(SearchStoreTest, DroppingTheStoreCancelsItsSearch) {
    type({"abc"}, 500ms);
    ASSERT_EQ(backend.searches.size(), 1u);
    // The backend belongs to the fixture and outlives the store, so its record of the request can
    // still be read and answered.
    store.reset();
    EXPECT_TRUE(*backend.searches[0].cancelled);
    // Nothing is checked after this: the late answer and two debounce lengths of virtual time only
    // have to pass without reaching the destroyed store.
    backend.searches[0].respond(placesBody({{"p1", "A", -37.8, 144.9}}));
    scheduler.advanceBy(1s);
}

} // namespace
} // namespace orvel
