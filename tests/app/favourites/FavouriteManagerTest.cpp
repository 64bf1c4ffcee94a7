// The favourites manager on virtual time: what a fetch leaves in the lists, how changes are kept in
// order and uploaded whole, and that no server favourite is lost to a failed fetch or upload.
#include "FavouritesFixtures.h"
#include "app/common/DebugLog.h"

#include <gtest/gtest.h>

#include <QJsonObject>

namespace orvel::testing {
namespace {

// Drives the favourites manager through a backend that records each request and waits for the test
// to answer it; an answer takes effect when the virtual scheduler runs. An upload replaces the
// whole server document, so the manager refuses edits until it has read one, and each body carries
// all places in rank order, then all stops. A place is identified by its position, a stop by its
// id, and every stop in the list has a departures store beside it. The document may be a bare
// array or, as here, an object with a "favourites" array.
const QByteArray kHomeStopOther = R"({"favourites":[
    {"label":"Home","type":"home","order":1,"address":"1 Main St",
     "coordinate":{"latitude":-37.8,"longitude":144.9}},
    {"label":"My tram","type":"public-transport","order":1,"stopId":"s9","routes":[{"id":"r2"},{"id":"r5"}]},
    {"label":"Gym","type":"other","order":1,"address":"9 High St",
     "coordinate":{"latitude":-37.7,"longitude":145.0}}]})";

// The document lists the gym, the stop and the home in that order, so the result shows sorting by
// type. All three have order 1, so that field cannot be what puts the home first.
TEST(FavouritesFetch, ADocumentFillsPlacesInRankOrderStopsAsPlaceholdersAndOneStorePerStop) {
    FavouritesWorld w;
    w.load(
        R"([{"label":"Gym","type":"other","order":1,"address":"9 High St",
                "coordinate":{"latitude":-37.7,"longitude":145.0}},
               {"label":"My tram","type":"public-transport","order":1,"stopId":"s9",
                "routes":[{"id":"r2"},{"id":"r5"}]},
               {"label":"Home","type":"home","order":1,"address":"1 Main St",
                "coordinate":{"latitude":-37.8,"longitude":144.9}}])");

    EXPECT_EQ(namesOf(w.manager.favouriteItems.get()),
              (std::vector<QString>{QStringLiteral("Home/home"), QStringLiteral("Gym/other")}));
    // The id is built from latitude and longitude, which is why two entries at one position count
    // as the same place even when their types differ.
    EXPECT_EQ(w.manager.favouriteItems.get()[0].id(), QStringLiteral("-37.8_144.9"));
    ASSERT_EQ(w.manager.favouritePOIItems.get().size(), 1u);
    const PointOfInterest& stop = w.manager.favouritePOIItems.get()[0];
    EXPECT_EQ(stop.id, QStringLiteral("s9"));
    EXPECT_EQ(stop.name, QStringLiteral("My tram"));
    // The document does not say what kind of stop it is, so a bus stop is filled in even for one
    // labelled "My tram". The empty routes and the zero position below are placeholders as well.
    EXPECT_EQ(stop.type, PointOfInterestType::bus_stop);
    EXPECT_TRUE(stop.isFavourite);
    EXPECT_TRUE(stop.routes.empty());
    EXPECT_EQ(idsOf(stop.favouritedRoutes),
              (std::vector<QString>{QStringLiteral("r2"), QStringLiteral("r5")}));
    EXPECT_EQ(stop.geometry.coordinates, (std::vector<double>{0.0, 0.0}));
    ASSERT_EQ(w.manager.favouritePOIItemsStore.get().size(), 1u);
    const auto& store = *w.manager.favouritePOIItemsStore.get()[0];
    EXPECT_EQ(store.pointOfInterestId, QStringLiteral("s9"));
    // Only the first of the saved routes r2 and r5 becomes the filter, and the departures store
    // has to get the same id, or the chips and the departures would disagree.
    EXPECT_EQ(idsOf(store.selectedRoutesFilters.get()), std::vector<QString>{QStringLiteral("r2")});
    EXPECT_EQ(store.scheduledDeparturesStore->filteredRouteIds.get(),
              std::vector<QString>{QStringLiteral("r2")});
    // The missing details are asked for by stop id, once for this stop.
    EXPECT_EQ(w.backend.detailRequests, std::vector<QString>{QStringLiteral("s9")});
    EXPECT_TRUE(w.manager.canEdit());
    EXPECT_EQ(w.manager.status.get(), FavouritesStoreStatus::idle);
}

// How each answer ends: what the publisher gives, the status, and what the lists hold after a first
// load of [home, stop, other].
TEST(FavouritesFetch, EachAnswerEndsWithItsStatusAndListsAndTheDocumentIsTheWholeTruth) {
    struct Case {
        const char* name;
        std::optional<QByteArray> body; // none: the request fails with `error`
        std::optional<AnyError> error;
        // Whether the publisher gives a value. It is either that or a failure, so the test expects
        // the failure to be its exact opposite.
        bool delivers;
        FavouritesStoreStatus status;
        // The first load leaves two places and one stop, so 2 and 1 mean the lists were kept, 0
        // and 0 that the answer emptied them.
        std::size_t places, stops;
    };
    // A 404 counts as an empty document, while other failures say nothing about what is stored and
    // so leave the lists alone. One bad element refuses the whole document: dropping just that
    // element would delete it from the server with the next upload.
    const std::vector<Case> cases = {
        {"an empty body empties the lists", QByteArray(), {}, true, FavouritesStoreStatus::idle, 0, 0},
        {"an empty array empties the lists", QByteArray("[]"), {}, true, FavouritesStoreStatus::idle, 0, 0},
        {"404 is a traveller without favourites",
         {},
         statusError(404),
         true,
         FavouritesStoreStatus::idle,
         0,
         0},
        {"500 keeps the lists", {}, statusError(500), false, FavouritesStoreStatus::hasFetchingError, 2, 1},
        {"401 keeps the lists",
         {},
         AnyError(APIError::unauthorized()),
         false,
         FavouritesStoreStatus::hasFetchingError,
         2,
         1},
        {"a body that is not JSON keeps the lists",
         QByteArray("{oops"),
         {},
         false,
         FavouritesStoreStatus::hasFetchingError,
         2,
         1},
        {"one bad element keeps the lists",
         QByteArray(R"([{"label":"x","type":"home"}])"),
         {},
         false,
         FavouritesStoreStatus::hasFetchingError,
         2,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FavouritesWorld w;
        w.load(kHomeStopOther);
        bool delivered = false;
        std::optional<AnyError> failure;
        auto token = w.manager.fetchFavouritesFromServer().sink(
            [&](const rx::Completion<AnyError>& end) { failure = end.failure; },
            [&](const Unit&) { delivered = true; });
        // The status changes at the call, before any answer or scheduler run.
        EXPECT_EQ(w.manager.status.get(), FavouritesStoreStatus::fetchingData);
        // The optional decides and not its content: an empty byte array is still a body. Each case
        // sets either a body or an error, so the other branch can read the error without checking.
        if (c.body)
            w.backend.answerFetch(*c.body);
        else
            w.backend.failFetch(*c.error);
        w.scheduler.runUntilIdle();
        EXPECT_EQ(delivered, c.delivers);
        EXPECT_EQ(failure.has_value(), !c.delivers);
        EXPECT_EQ(w.manager.status.get(), c.status);
        EXPECT_EQ(w.manager.favouriteItems.get().size(), c.places);
        EXPECT_EQ(w.manager.favouritePOIItems.get().size(), c.stops);
        // The stores are kept in step with the stops, also when the answer empties the list.
        EXPECT_EQ(w.manager.favouritePOIItemsStore.get().size(), c.stops);
    }
}

TEST(FavouritesFetch, TheRequestStartsAtTheCallAndItsValueArrivesBeforeTheStatusReturnsToIdle) {
    FavouritesWorld w;
    // Nothing subscribes yet. The request has to start with the call, because a caller may drop
    // the publisher and still expect the lists to be refreshed.
    auto publisher = w.manager.fetchFavouritesFromServer();
    ASSERT_EQ(w.backend.fetches.size(), 1u) << "the fetch runs without a subscriber";
    // Notes the status at the moment the value arrives, which cannot be seen afterwards because it
    // has already returned to idle.
    std::optional<FavouritesStoreStatus> statusAtValue;
    auto token = publisher.sink([](const rx::Completion<AnyError>&) {},
                                [&](const Unit&) { statusAtValue = w.manager.status.get(); });
    w.backend.answerFetch(kHomeStopOther);
    w.scheduler.runUntilIdle();
    EXPECT_EQ(statusAtValue, FavouritesStoreStatus::fetchingData);
    EXPECT_EQ(w.manager.status.get(), FavouritesStoreStatus::idle);

    // A late subscriber still gets the result.
    bool lateDelivery = false;
    // The publisher keeps its result: this subscriber gets the value while it subscribes, with no
    // scheduler run in between.
    auto late =
        publisher.sink([](const rx::Completion<AnyError>&) {}, [&](const Unit&) { lateDelivery = true; });
    EXPECT_TRUE(lateDelivery);
}

// A newer fetch and a sign-out both end a running one. An answer that comes later anyway must not
// reach the lists.
TEST(FavouritesFetch, OnlyTheSecondOfTwoFetchesDeliversAndSignOutSilencesARunningOne) {
    FavouritesWorld w;
    int firstValues = 0, secondValues = 0;
    auto first = w.manager.fetchFavouritesFromServer().sink([](const rx::Completion<AnyError>&) {},
                                                            [&](const Unit&) { ++firstValues; });
    auto second = w.manager.fetchFavouritesFromServer().sink([](const rx::Completion<AnyError>&) {},
                                                             [&](const Unit&) { ++secondValues; });
    // Answers the older request first, while the newer one is still open, so a late answer could
    // be mistaken for the current one.
    w.backend.answerFetch(kHomeStopOther, 0);
    w.scheduler.runUntilIdle();
    EXPECT_EQ(firstValues, 0);
    EXPECT_TRUE(w.manager.favouriteItems.get().empty()) << "the cancelled fetch changes nothing";
    w.backend.answerFetch(R"([])", 1);
    w.scheduler.runUntilIdle();
    EXPECT_EQ(secondValues, 1);

    // The token keeps this subscription alive, so the silence below comes from clearing the
    // favourites and not from a dropped subscriber.
    auto third = w.manager.fetchFavouritesFromServer().sink([](const rx::Completion<AnyError>&) {},
                                                            [](const Unit&) {});
    w.manager.clearFavourites();
    w.backend.answerFetch(kHomeStopOther);
    w.scheduler.runUntilIdle();
    EXPECT_TRUE(w.manager.favouriteItems.get().empty())
        << "a fetch of the signed-out user brings nothing back";
    // Signing out also takes back the permission to edit, since the next user's document has not
    // been read.
    EXPECT_FALSE(w.manager.canEdit());
}

// No server favourite is lost to a failed read followed by an edit: the change is refused and the
// document is asked for again; once it is read, the change carries the server's favourites along.
TEST(FavouritesSafety, AFailedFetchFollowedByAnEditNeverOverwritesTheServerDocument) {
    FavouritesWorld w;
    auto token = w.manager.fetchFavouritesFromServer().sink([](const rx::Completion<AnyError>&) {},
                                                            [](const Unit&) {});
    w.backend.failFetch(statusError(503));
    w.scheduler.runUntilIdle();
    ASSERT_EQ(w.manager.status.get(), FavouritesStoreStatus::hasFetchingError);

    // Adding a place, deleting one and adding a stop each have to be refused. With the lists still
    // empty, any upload would replace the server's favourites with next to nothing.
    EXPECT_FALSE(w.manager.addFavouriteItem(place("Work", FavouriteType::work, -37.6, 145.1)));
    EXPECT_FALSE(w.manager.deleteFavouriteItem(place("Home", FavouriteType::home, -37.8, 144.9)));
    PointOfInterest stop;
    stop.id = QStringLiteral("s1");
    EXPECT_FALSE(w.manager.adddFavouritePOIItem(stop));
    EXPECT_TRUE(w.backend.uploads.empty()) << "nothing is uploaded over a document never read";
    EXPECT_TRUE(w.manager.favouriteItems.get().empty());
    // The first request and one more. The three refused changes share that second read instead of
    // each starting its own.
    ASSERT_EQ(w.backend.fetches.size(), 2u) << "the document is asked for again, once";

    w.backend.answerFetch(kHomeStopOther);
    w.scheduler.runUntilIdle();
    ASSERT_TRUE(w.manager.addFavouriteItem(place("Work", FavouriteType::work, -37.6, 145.1)));
    ASSERT_EQ(w.backend.uploads.size(), 1u);
    const QJsonArray body = w.backend.uploads[0];
    // The three entries from the server and the new work. It goes between the home and the gym
    // because places are ranked by type, and the stop comes last.
    ASSERT_EQ(body.size(), 4);
    EXPECT_EQ(body[0].toObject()[QStringLiteral("label")].toString(), QStringLiteral("Home"));
    EXPECT_EQ(body[1].toObject()[QStringLiteral("label")].toString(), QStringLiteral("Work"));
    EXPECT_EQ(body[2].toObject()[QStringLiteral("label")].toString(), QStringLiteral("Gym"));
    EXPECT_EQ(body[3].toObject()[QStringLiteral("stopId")].toString(), QStringLiteral("s9"));
    for (const auto& element : body)
        EXPECT_EQ(element.toObject()[QStringLiteral("order")].toInt(), 1);
}

// A failed upload is shown (hasSavingError) and kept in the lists; retry() sends it again.
TEST(FavouritesSafety, AFailedUploadIsShownKeptAndRetried) {
    FavouritesWorld w;
    w.load(kHomeStopOther);
    ASSERT_TRUE(w.manager.addFavouriteItem(place("Uni", FavouriteType::education, -37.79, 144.96)));
    // The status shows the upload at once, before the scheduler runs.
    EXPECT_EQ(w.manager.status.get(), FavouritesStoreStatus::savingFavourites);
    EXPECT_TRUE(w.manager.isSaving());
    w.backend.failSave();
    w.scheduler.runUntilIdle();
    EXPECT_TRUE(w.manager.hasSavingError());
    // Home, gym and the new place. Taking the change back on a failed save would lose what the
    // traveller entered and leave retry with nothing to send.
    EXPECT_EQ(w.manager.favouriteItems.get().size(), 3u) << "the change stays";

    w.manager.retry();
    ASSERT_EQ(w.backend.uploads.size(), 2u);
    // Nothing changed in between, so the retry sends the same body.
    EXPECT_EQ(w.backend.uploads[1], w.backend.uploads[0]);
    w.backend.answerSave();
    w.scheduler.runUntilIdle();
    EXPECT_EQ(w.manager.status.get(), FavouritesStoreStatus::idle);

    // A failed read is retried by reading again.
    auto token = w.manager.fetchFavouritesFromServer().sink([](const rx::Completion<AnyError>&) {},
                                                            [](const Unit&) {});
    w.backend.failFetch(statusError(500));
    w.scheduler.runUntilIdle();
    // Retry repeats what failed last. The three fetches are the load, the failed read and this
    // one, while the uploads stay at two.
    w.manager.retry();
    EXPECT_EQ(w.backend.fetches.size(), 3u);
    EXPECT_EQ(w.backend.uploads.size(), 2u);
}

// A home is matched by its type, wherever it is, since there can be just one. An other is matched
// by its position.
TEST(FavouritesChanges, PlacesMatchBySingleUseTypeElseByIdAndStayInRankOrder) {
    struct Case {
        const char* name;
        std::vector<FavouriteItem> before;
        FavouriteItem added;
        std::vector<QString> after;
    };
    // Three fixed positions: items made by the same helper share an id, items from different
    // helpers do not.
    const auto A = [](FavouriteType t, const char* n) { return place(n, t, -37.8, 144.9); };
    const auto B = [](FavouriteType t, const char* n) { return place(n, t, -37.7, 145.0); };
    const auto C = [](FavouriteType t, const char* n) { return place(n, t, -37.6, 145.1); };
    // The third case has two candidates for the new home: HY by type and OX by position. The type
    // wins and the search ends there, so OX stays although it now shares its position with HX. In
    // the second case an other has no single-use type to match, so the position finds the work and
    // replaces it.
    const std::vector<Case> cases = {
        {"a home replaces the home at another place",
         {A(FavouriteType::home, "H1"), B(FavouriteType::other, "O")},
         C(FavouriteType::home, "H2"),
         {QStringLiteral("H2/home"), QStringLiteral("O/other")}},
        {"an other at the work's place replaces the work",
         {A(FavouriteType::work, "W"), B(FavouriteType::other, "O")},
         A(FavouriteType::other, "Office"),
         {QStringLiteral("Office/other"), QStringLiteral("O/other")}},
        {"a home at the other's place, with another home, replaces that home",
         {B(FavouriteType::home, "HY"), A(FavouriteType::other, "OX")},
         A(FavouriteType::home, "HX"),
         {QStringLiteral("HX/home"), QStringLiteral("OX/other")}},
        {"a second other at a new place is appended",
         {A(FavouriteType::other, "O1")},
         B(FavouriteType::other, "O2"),
         {QStringLiteral("O1/other"), QStringLiteral("O2/other")}},
        {"a new work goes before the others",
         {A(FavouriteType::other, "O"), B(FavouriteType::home, "H")},
         C(FavouriteType::work, "W"),
         {QStringLiteral("H/home"), QStringLiteral("W/work"), QStringLiteral("O/other")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FavouritesWorld w;
        // An empty document is still a document that was read, which is what allows the change
        // below.
        w.load("[]");
        // Sets the starting list without an upload, so the count below covers the add alone. The
        // last case starts out of rank order and is expected to come out sorted.
        w.manager.favouriteItems = c.before;
        ASSERT_TRUE(w.manager.addFavouriteItem(c.added));
        EXPECT_EQ(namesOf(w.manager.favouriteItems.get()), c.after);
        EXPECT_EQ(w.backend.uploads.size(), 1u);
    }
}

TEST(FavouritesChanges, ATypeChangeIsOneUploadWithTheNewTypeOnlyAndADeleteRemovesEveryTypeOfThePlace) {
    FavouritesWorld w;
    w.load("[]");
    const FavouriteItem gym = place("Gym", FavouriteType::other, -37.7, 145.0);
    w.manager.favouriteItems =
        std::vector<FavouriteItem>{place("Home", FavouriteType::home, -37.8, 144.9), gym};
    // The draft keeps the gym's position, and so its id, under the new type; the name is set
    // separately.
    FavouriteItem work = FavouriteItem::draftItem(gym, FavouriteType::work);
    work.setName(QStringLiteral("Work"));
    // The first argument says which place to take out, the second what to put in. As two separate
    // calls this would be two uploads, and the server could end up with both entries or neither.
    ASSERT_TRUE(w.manager.replaceFavouriteItem(gym.id(), work));
    ASSERT_EQ(w.backend.uploads.size(), 1u) << "one upload carries the delete and the add";
    EXPECT_EQ(namesOf(w.manager.favouriteItems.get()),
              (std::vector<QString>{QStringLiteral("Home/home"), QStringLiteral("Work/work")}));
    // Counts entries at the gym's latitude: exactly one, a work, shows that the old entry was not
    // sent along.
    int withGymId = 0;
    for (const auto& element : w.backend.uploads[0])
        if (element.toObject()[QStringLiteral("coordinate")]
                .toObject()[QStringLiteral("latitude")]
                .toDouble() == -37.7) {
            ++withGymId;
            EXPECT_EQ(element.toObject()[QStringLiteral("type")].toString(), QStringLiteral("work"));
        }
    EXPECT_EQ(withGymId, 1);

    // The same place saved under two types: a delete takes both.
    w.manager.favouriteItems =
        std::vector<FavouriteItem>{work, FavouriteItem::draftItem(work, FavouriteType::other)};
    // Matches by position and ignores the type. Removing only the work would leave the place a
    // favourite under its other entry.
    ASSERT_TRUE(w.manager.deleteFavouriteItem(work));
    EXPECT_TRUE(w.manager.favouriteItems.get().empty());
}

TEST(FavouritesChanges, AStopIsAddedWithItsStoreReplacedInPlaceKeepingItsStoreAndDeletedAtOnce) {
    FavouritesWorld w;
    w.load(kHomeStopOther);
    PointOfInterest tram;
    tram.id = QStringLiteral("s1");
    tram.name = QStringLiteral("Tram stop");
    tram.routes = {routeId("r1"), routeId("r2"), routeId("r3")};
    // The chosen routes are in a different order from the served ones, which shows below that the
    // filter takes the first chosen route, r3, and not the first served one.
    tram.favouritedRoutes = {routeId("r3"), routeId("r1")};
    ASSERT_TRUE(w.manager.adddFavouritePOIItem(tram));
    ASSERT_EQ(w.manager.favouritePOIItemsStore.get().size(), 2u);
    const auto store = w.manager.favouritePOIItemsStore.get()[1];
    EXPECT_EQ(store->pointOfInterestId, QStringLiteral("s1"));
    EXPECT_EQ(idsOf(store->selectedRoutesFilters.get()), std::vector<QString>{QStringLiteral("r3")});
    // The body holds home, gym, s9 and s1, so index 3 is the new stop. Only its two chosen routes
    // are sent, not the three it serves.
    EXPECT_EQ(w.backend.uploads.back()[3].toObject()[QStringLiteral("routes")].toArray().size(), 2);

    // Same id with other routes, so this add is a replacement: the list keeps two stops and the
    // order they had.
    tram.favouritedRoutes = {routeId("r2")};
    ASSERT_TRUE(w.manager.adddFavouritePOIItem(tram));
    EXPECT_EQ(w.manager.favouritePOIItems.get().size(), 2u);
    EXPECT_EQ(w.manager.favouritePOIItems.get()[1].favouritedRoutes.size(), 1u);
    EXPECT_EQ(w.manager.favouritePOIItemsStore.get()[1], store) << "the store stays";
    // The kept store still had r3 as its filter, which is no longer chosen, so the replacement has
    // to move it to r2.
    EXPECT_EQ(idsOf(store->selectedRoutesFilters.get()), std::vector<QString>{QStringLiteral("r2")});

    bool detailsCancelled = false;
    store->fetchDetailsCancellable = rx::AnyCancellable([&] { detailsCancelled = true; });
    // Deleting through a reference into the manager's own list.
    ASSERT_TRUE(w.manager.deleteFavouritePOIItem(w.manager.favouritePOIItems.get()[1]));
    // The save has not been answered. A heart that waited for the backend would go on showing the
    // stop as a favourite after the tap.
    EXPECT_FALSE(w.manager.isPOIFavourited(QStringLiteral("s1"))) << "before the upload ends";
    EXPECT_TRUE(w.manager.isPOIFavourited(QStringLiteral("s9")));
    EXPECT_TRUE(detailsCancelled);
    // The store goes together with its stop, leaving the one for s9.
    EXPECT_EQ(w.manager.favouritePOIItemsStore.get().size(), 1u);
    EXPECT_EQ(w.manager.status.get(), FavouritesStoreStatus::savingFavourites);
}

// Two changes in quick succession start two uploads. Each body is the whole document, so the
// second makes the first redundant.
TEST(FavouritesChanges, ANewerUploadReplacesARunningOneAndTheStatusFollowsIt) {
    FavouritesWorld w;
    w.load("[]");
    ASSERT_TRUE(w.manager.addFavouriteItem(place("Home", FavouriteType::home, -37.8, 144.9)));
    ASSERT_TRUE(w.manager.addFavouriteItem(place("Gym", FavouriteType::other, -37.7, 145.0)));
    ASSERT_EQ(w.backend.saves.size(), 2u);
    EXPECT_EQ(w.backend.uploads[1].size(), 2) << "the second body holds both changes";
    // Answers the outdated upload with an error. Were it still listened to, the traveller would
    // see a saving error although the newer upload is still running.
    w.backend.saves[0].complete(rx::Completion<AnyError>::failed(statusError(500)));
    w.scheduler.runUntilIdle();
    EXPECT_EQ(w.manager.status.get(), FavouritesStoreStatus::savingFavourites)
        << "the first upload is ignored";
    // This answers the newer upload, and the status returns to idle only now.
    w.backend.answerSave();
    w.scheduler.runUntilIdle();
    EXPECT_EQ(w.manager.status.get(), FavouritesStoreStatus::idle);
}

// The log says how many favourites of each kind arrived, never what the traveller saved there.
TEST(FavouritesFetch, TheLogCountsKindsAndKeepsLabelsAddressesAndPositionsOut) {
    FavouritesWorld w;
    // The capture has to exist before the load, because the line is printed while the document is
    // being read.
    ScopedPrintCapture log;
    w.load(R"([
        {"label":"Mum's place","type":"home","order":1,"address":"12 Secret Lane",
         "coordinate":{"latitude":-37.8123,"longitude":144.9456}},
        {"label":"Gym","type":"other","order":4,"address":"3 Hidden Rd",
         "coordinate":{"latitude":-37.7,"longitude":144.8}},
        {"label":"Tram","type":"public-transport","order":1,"stopId":"s1","routes":[{"id":"r1"}]}])");
    const QString text = log.text();
    // The count covers places and stops together, and only the kinds present are expected here,
    // each with its number.
    EXPECT_TRUE(text.contains(QStringLiteral("Recieved 3 Favourites: home 1, other 1, stops 1")))
        << text.toStdString();
    // The numbers are shortened on purpose: "-37.8" would also find "-37.8123" and "144.9" would
    // find "144.9456", so a position printed with fewer decimals is caught too.
    for (const char* secret : {"Mum", "Secret Lane", "Gym", "Hidden", "-37.8", "144.9"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(secret))) << secret;
}

} // namespace
} // namespace orvel::testing
