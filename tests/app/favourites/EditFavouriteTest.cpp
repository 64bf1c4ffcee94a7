// The favourite card's rules over a loaded favourites manager: which types are offered, when saving
// is possible, and what save, delete and cancel do to the favourites and to the map screen.
#include "FavouritesFixtures.h"
#include "app/common/LocalizedString.h"
#include "app/favourites/EditFavouriteController.h"
#include "app/favourites/LimitedTextModel.h"

#include <gtest/gtest.h>

#include <QJsonObject>

namespace orvel::testing {
namespace {

using Controller = EditFavouriteController;

// Drives the favourite card's controller against a manager loaded with one home and one tram stop.
// A test opens a card on a target, edits it through the controller or through the nickname model,
// then saves, deletes or goes back. The outcome is read in three places: the manager's lists, the
// bodies the backend recorded as uploads, and the ordered log of actions the card called. Backend
// answers and delayed text changes take effect when the virtual scheduler runs, so such steps are
// followed by runUntilIdle. Tests about an unread document clear the favourites first.
const QByteArray kHomeAndStop = R"([
    {"label":"Home","type":"home","order":1,"address":"1 Main St",
     "coordinate":{"latitude":-37.8,"longitude":144.9}},
    {"label":"Tram","type":"public-transport","order":1,"stopId":"s1","routes":[{"id":"r1"},{"id":"r3"}]}])";

// The nickname model belongs to this world and not to a card, so its text and its keep flag carry
// over from one opened card to the next. The base is built first, which is why its scheduler can
// be passed to the model here.
struct CardWorld : FavouritesWorld {
    LimitedTextModel nickname{25, scheduler};
    std::vector<QString> calls;

    // Starts each world with the document read: the home is at index 0 of the places and stop s1
    // at index 0 of the stops. Tests rely on both indexes.
    CardWorld() { load(kHomeAndStop); }

    // The target is a stop flag, a place and a stop: true goes with a stop and a null place, false
    // with a place and no stop. The actions capture this world, so a card must be destroyed before
    // it; tests get that by declaring the card after the world.
    std::unique_ptr<Controller> open(Controller::Target target) {
        Controller::Actions actions;
        actions.back = [this] { calls.push_back(QStringLiteral("back")); };
        actions.trySwitchFavouriteType = [this](const FavouriteItem& draft) {
            calls.push_back(QStringLiteral("switch ") + toRaw(draft.type()));
        };
        actions.selectFavouriteItem = [this](const Controller::EditedItem& item) {
            calls.push_back(QStringLiteral("select ") + describe(item));
        };
        actions.deleteFavouriteItem = [this](const Controller::EditedItem& item) {
            calls.push_back(QStringLiteral("delete ") + describe(item));
        };
        actions.rebuildFavouriteAnnotations = [this] { calls.push_back(QStringLiteral("rebuild")); };
        return std::make_unique<Controller>(manager, nickname, std::move(target), std::move(actions));
    }
    // Turns the handed-over item into comparable text. A place gives just its name, while a stop
    // gives its id and its favourite flag, such as "s1 unfav", so a test can see in which state
    // the stop was passed on.
    static QString describe(const Controller::EditedItem& item) {
        if (const auto* place = std::get_if<std::shared_ptr<const LocationSearchResult>>(&item))
            return (*place)->name();
        const auto& stop = std::get<PointOfInterest>(item);
        return stop.id + (stop.isFavourite ? QStringLiteral(" fav") : QStringLiteral(" unfav"));
    }
};

// The id and the street address are the same for every result, so tests tell the places apart by
// name and position.
std::shared_ptr<const LocationSearchResult> searchResult(const char* name, double lat, double lng) {
    return std::make_shared<const DestinationResult>(
        QStringLiteral("place-42"), Geometry::fromPosition(lat, lng), QString::fromUtf8(name),
        QStringLiteral("7 Queen St"), QString());
}

// Has the id of the stop in kHomeAndStop, so a card opened on it edits a saved favourite. It
// serves three routes, two of them chosen, which leaves r2 as the one tap that completes the set.
// Tests that need a new stop change the id to s2.
PointOfInterest tramStop() {
    PointOfInterest stop;
    stop.id = QStringLiteral("s1");
    stop.name = QStringLiteral("Queen St");
    stop.address = QStringLiteral("Queen St");
    stop.type = PointOfInterestType::tram_stop;
    stop.routes = {routeId("r1"), routeId("r2"), routeId("r3")};
    stop.favouritedRoutes = {routeId("r1"), routeId("r3")};
    stop.isFavourite = true;
    return stop;
}

// Follows a new place from opening to saving without choosing a type, which leaves it an other.
TEST(EditFavouritePlace, ANewPlaceFromSearchIsSavedAsAnOtherWithItsNicknameAndSelected) {
    CardWorld w;
    auto card = w.open({false, searchResult("Queen Victoria Market", -37.807, 144.956), std::nullopt});
    EXPECT_FALSE(card->isEdited());
    const std::vector<FavouriteType> offered = card->favouriteItemType();
    EXPECT_EQ(offered, (std::vector<FavouriteType>{FavouriteType::work, FavouriteType::education,
                                                   FavouriteType::other}))
        << "home is held by another favourite";
    EXPECT_EQ(w.nickname.text.get(), QStringLiteral("Queen Victoria Market"));

    // A pasted nickname over the limit shows for one pass, then the previous text comes back.
    w.nickname.text = QString(30, QLatin1Char('x'));
    EXPECT_EQ(w.nickname.text.get().size(), 30);
    w.scheduler.runUntilIdle();
    EXPECT_EQ(w.nickname.text.get(), QStringLiteral("Queen Victoria Market"));

    w.nickname.text = QStringLiteral("Market");
    ASSERT_TRUE(card->canSave());
    card->handleAddFavouriteItem();
    ASSERT_EQ(w.backend.uploads.size(), 1u);
    // The three entries are the home, the new place and the stop. An other ranks after the home,
    // so the market is at index 1 and the stop moves to index 2.
    const QJsonArray body = w.backend.uploads[0];
    ASSERT_EQ(body.size(), 3);
    EXPECT_EQ(body[1].toObject()[QStringLiteral("label")].toString(), QStringLiteral("Market"));
    EXPECT_EQ(body[1].toObject()[QStringLiteral("type")].toString(), QStringLiteral("other"));
    EXPECT_TRUE(body[2].toObject().contains(QStringLiteral("stopId"))) << "places first, then stops";
    // The annotations are rebuilt before the item is selected, and the selected place already
    // carries the nickname instead of the name it was found by.
    EXPECT_EQ(w.calls, (std::vector<QString>{QStringLiteral("rebuild"), QStringLiteral("select Market")}));
    // A finished save empties the nickname and drops the keep flag; otherwise the next card would
    // open with text left over from this one.
    EXPECT_TRUE(w.nickname.text.get().isEmpty());
    EXPECT_FALSE(w.nickname.shouldkeepPrevious.get());
}

// Each case first makes the place a favourite of the given type, then opens the card on it, so
// canSave compares the draft with a saved entry.
TEST(EditFavouritePlace, SaveIsOfferedOnlyForAValidChange) {
    struct Case {
        const char* name;
        FavouriteType pinType; // the place is already this favourite
        // Without a value the card keeps the type it opened with.
        std::optional<FavouriteType> chosen;
        QString nickname;
        bool canSave;
    };
    // The nickname is compared as typed, so "Gym " differs from "Gym" and can be saved, yet three
    // spaces do not count as a name. A new type is enough of a change by itself. For a home the
    // nickname plays no part, so "x" changes nothing.
    const std::vector<Case> cases = {
        {"an unchanged other", FavouriteType::other, std::nullopt, QStringLiteral("Gym"), false},
        {"an other whose nickname gains a trailing space", FavouriteType::other, std::nullopt,
         QStringLiteral("Gym "), true},
        {"an other with a nickname of spaces only", FavouriteType::other, std::nullopt, QStringLiteral("   "),
         false},
        {"an other turned into work", FavouriteType::other, FavouriteType::work, QStringLiteral("Gym"), true},
        {"an unchanged home, whatever the nickname", FavouriteType::home, std::nullopt, QStringLiteral("x"),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CardWorld w;
        FavouriteItem gym = place("Gym", c.pinType, -37.7, 145.0);
        // Assigning the list makes this home the sole place and starts no upload. An other is
        // added through the manager and sits beside the loaded home.
        if (c.pinType == FavouriteType::home)
            w.manager.favouriteItems = std::vector<FavouriteItem>{gym};
        else
            ASSERT_TRUE(w.manager.addFavouriteItem(gym));
        // The card gets a favourite here instead of a search result, and it recognises the place
        // as one the manager already holds.
        auto card = w.open({false, std::make_shared<const FavouriteItem>(gym), std::nullopt});
        EXPECT_TRUE(card->isEdited());
        if (c.chosen)
            card->chooseType(toRaw(*c.chosen));
        // Set last, so canSave judges the case's nickname and not the text left by opening the
        // card or choosing a type.
        w.nickname.text = c.nickname;
        EXPECT_EQ(card->canSave(), c.canSave);
    }
}

// Covers where the nickname's first text comes from: the address for a home, an earlier clearing
// if one is kept, else the name of the place.
TEST(EditFavouritePlace, OpeningAHomeStartsWithItsAddressAndAClearedNicknameSurvivesARebuild) {
    CardWorld w;
    const FavouriteItem home = w.manager.favouriteItems.get()[0];
    auto card = w.open({false, std::make_shared<const FavouriteItem>(home), std::nullopt});
    EXPECT_EQ(card->favType(), FavouriteType::home);
    // The saved label is "Home", but the field starts with the address.
    EXPECT_EQ(w.nickname.text.get(), QStringLiteral("1 Main St"));
    // Home is offered although it is taken, because this very place is the one holding it. A card
    // on another place leaves it out.
    EXPECT_EQ(card->favouriteItemType().front(), FavouriteType::home);

    // Clearing has to outlast the card, or the next one on the same home would fill the field with
    // "1 Main St" again.
    card->clearNickname();
    // The first card is gone before the second opens, so the clearing can only have been kept
    // outside the card.
    card.reset();
    card = w.open({false, std::make_shared<const FavouriteItem>(home), std::nullopt});
    EXPECT_TRUE(w.nickname.text.get().isEmpty()) << "the traveller's clearing is kept";

    // A long name is trimmed and cut to 25 characters.
    w.nickname.shouldkeepPrevious = false;
    card = w.open({false, searchResult("   The Royal Exhibition Building Carlton Gardens  ", -37.8, 144.97),
                   std::nullopt});
    // Trimming comes before the cut. Cutting first would spend three of the 25 characters on the
    // leading spaces and leave "The Royal Exhibition B", which is 22 long.
    EXPECT_EQ(w.nickname.text.get(), QStringLiteral("The Royal Exhibition Buil"));
}

// A type change removes the old entry and adds the new one in memory, then uploads once, so the
// backend can never apply the two halves out of order.
TEST(EditFavouritePlace, ATypeChangeUploadsOnceWithTheNewTypeOnly) {
    CardWorld w;
    const FavouriteItem gym = place("Gym", FavouriteType::other, -37.7, 145.0);
    ASSERT_TRUE(w.manager.addFavouriteItem(gym));
    // Ends the upload made by adding the gym, so no save is running when the type changes, and the
    // count taken below already includes it.
    w.backend.answerSave();
    w.scheduler.runUntilIdle();
    const std::size_t before = w.backend.uploads.size();

    auto card = w.open({false, std::make_shared<const FavouriteItem>(gym), std::nullopt});
    card->chooseType(QStringLiteral("work"));
    // The draft handed to the action has its new type already, although nothing in the favourites
    // has been replaced yet.
    EXPECT_EQ(w.calls, std::vector<QString>{QStringLiteral("switch work")});
    card->handleAddFavouriteItem();
    ASSERT_EQ(w.backend.uploads.size(), before + 1);
    // Counts uploaded entries at the gym's latitude. Two would mean the old type was sent along
    // with the new one, zero that the place was lost. The stop has no coordinate, so its latitude
    // reads as 0 and does not match.
    int atGym = 0;
    for (const auto& element : w.backend.uploads.back()) {
        const QJsonObject object = element.toObject();
        if (object[QStringLiteral("coordinate")].toObject()[QStringLiteral("latitude")].toDouble() == -37.7) {
            ++atGym;
            EXPECT_EQ(object[QStringLiteral("type")].toString(), QStringLiteral("work"));
            // The label follows the new type: the nickname "Gym" is not carried over to a work.
            EXPECT_EQ(object[QStringLiteral("label")].toString(),
                      LocalizedString::Favourite::fav_type_work());
        }
    }
    EXPECT_EQ(atGym, 1);
    // The home and the new work remain; the other has been replaced and not joined by a second
    // entry.
    EXPECT_EQ(namesOf(w.manager.favouriteItems.get()).size(), 2u);
    EXPECT_EQ(w.manager.favouriteItems.get()[1].type(), FavouriteType::work) << "ranked after home";
}

// A removed favourite place goes back to the place it was: the card that shows it next is titled
// by the name it was picked under, or by its address when only the saved label is known (read
// back from the backend), never by the nickname or type it had as a favourite.
TEST(EditFavouritePlace, RemovingAPlaceHandsItBackUnderItsOwnName) {
    struct Case {
        const char* name;
        bool savedThisSession; // else read from the backend's document
        const char* nickname;  // typed on saving; null keeps the name it was found by
        const char* handedBack;
    };
    const Case cases[] = {
        {"a place saved with a nickname", true, "Market", "delete Queen Victoria Market"},
        {"a place saved under the name it was found by", true, nullptr, "delete Queen Victoria Market"},
        {"a home read from the backend", false, nullptr, "delete 1 Main St"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CardWorld w;
        // The case without a save in this session uses the loaded home as it is, so the card knows
        // just what the document held.
        FavouriteItem saved = w.manager.favouriteItems.get()[0];
        if (c.savedThisSession) {
            auto adding =
                w.open({false, searchResult("Queen Victoria Market", -37.807, 144.956), std::nullopt});
            if (c.nickname)
                w.nickname.text = QString::fromUtf8(c.nickname);
            adding->handleAddFavouriteItem();
            // The new place is saved as an other, which ranks after the home, so it is the last in
            // the list.
            saved = w.manager.favouriteItems.get().back();
            ASSERT_EQ(saved.name(), QString::fromUtf8(c.nickname ? c.nickname : "Queen Victoria Market"));
        }
        // Drops the "rebuild" and "select" entries of the save above, so the comparison below sees
        // only what the delete did.
        w.calls.clear();
        auto card = w.open({false, std::make_shared<const FavouriteItem>(saved), std::nullopt});
        ASSERT_TRUE(card->isEdited());
        card->deleteDraftFavoutite();
        // In the first case the manager holds "Market" but the delete hands back "Queen Victoria
        // Market", so the name it was found by has to survive the save. The loaded home has no
        // such name and comes back as "1 Main St", not "Home".
        EXPECT_EQ(w.calls,
                  (std::vector<QString>{QStringLiteral("rebuild"), QString::fromUtf8(c.handedBack)}));
    }
}

// An empty selection stands for all lines, so choosing the last missing route empties the list
// instead of filling it.
TEST(EditFavouriteStop, RoutesCompareAsSetsAndSelectingEveryRouteMeansAllLines) {
    CardWorld w;
    auto card = w.open({true, nullptr, tramStop()});
    EXPECT_TRUE(card->isEdited());
    EXPECT_EQ(card->addressInfo(), QStringLiteral("Queen St")) << "an address equal to the name shows once";
    // Starting from r1 and r3, the four taps give r3, then nothing, then r3, then r3 and r1. A
    // route that is tapped again goes to the end, so only the order differs from what was saved.
    card->toggleRoute(QStringLiteral("r1"));
    card->toggleRoute(QStringLiteral("r3"));
    card->toggleRoute(QStringLiteral("r3"));
    card->toggleRoute(QStringLiteral("r1"));
    EXPECT_EQ(idsOf(card->selectedRoutesFilters()),
              (std::vector<QString>{QStringLiteral("r3"), QStringLiteral("r1")}));
    EXPECT_FALSE(card->canSave()) << "the same routes in another order";

    card->toggleRoute(QStringLiteral("r2"));
    // Adding r2 would make three of three, so the selection collapses to empty. That differs from
    // the saved pair r1 and r3, which makes it a change worth saving.
    EXPECT_TRUE(card->selectedRoutesFilters().empty()) << "every route chosen is all lines";
    EXPECT_TRUE(card->allLines());
    EXPECT_TRUE(card->canSave());
}

// The chips' taps, on a stop serving r1, r2 and r3: in the editor choosing the last missing route
// means all lines; the stop card's strip never collapses. A saved route the stop no longer serves
// counts for nothing, so two chosen routes of three never read as "all lines".
TEST(RouteChipTaps, FollowTheTapRulesInTheEditorAndTheStopCard) {
    struct Case {
        const char* name;
        // True lets a complete selection collapse to the empty list; false keeps every chosen
        // route listed.
        bool editor;
        std::vector<Route> selection;
        const char* tapped;
        std::vector<QString> expected;
    };
    // A saved route may carry an outdated name, so a tap has to find it by id. Comparing whole
    // routes would add r1 a second time instead of removing it.
    Route renamed = routeId("r1");
    renamed.name = QStringLiteral("an older name");
    // In the stale case r3, r9 and r1 are three entries against three served routes, but r2 is
    // missing. Comparing the sizes alone would wrongly read this as all lines, so the served ids
    // must each be found in the selection.
    const Case cases[] = {
        {"editor: the third of three chosen is all lines", true, {routeId("r1"), routeId("r3")}, "r2", {}},
        {"editor: a second route joins the first", true, {routeId("r1")}, "r3", {"r1", "r3"}},
        {"editor: a stale saved route does not count towards all lines",
         true,
         {routeId("r3"), routeId("r9")},
         "r1",
         {"r3", "r9", "r1"}},
        {"editor: a chosen route comes off by its id, whatever its name",
         true,
         {renamed, routeId("r3")},
         "r1",
         {"r3"}},
        {"editor: a route the stop does not serve is not added", true, {routeId("r1")}, "r7", {"r1"}},
        {"stop card: every route chosen stays chosen",
         false,
         {routeId("r1"), routeId("r3")},
         "r2",
         {"r1", "r3", "r2"}},
    };
    const std::vector<Route> served = tramStop().routes;
    for (const Case& c : cases) {
        // The result is a new list, with a newly chosen route at its end and the others in their
        // old order. In the editor cases an empty result stands for all lines.
        const std::vector<Route> after =
            toggledRouteSelection(c.selection, QString::fromLatin1(c.tapped), served, c.editor);
        EXPECT_EQ(idsOf(after), c.expected) << c.name;
    }
}

// A saved route the stop no longer lists counts for nothing: all lines only once every route the
// stop lists is chosen, and the stale one can still be taken off; a doubled entry goes whole.
TEST(EditFavouriteStop, AllLinesNeedsEveryListedRouteAndStaleOrDoubledRoutesComeOff) {
    CardWorld w;
    PointOfInterest stop = tramStop();
    // Saved data with both oddities at once: r3 is listed twice, and r9 is not among the served
    // r1, r2 and r3.
    stop.favouritedRoutes = {routeId("r3"), routeId("r9"), routeId("r3")};
    auto card = w.open({true, nullptr, stop});
    card->toggleRoute(QStringLiteral("r1"));
    // Four entries are chosen for a stop with three routes, yet r2 is missing.
    EXPECT_EQ(idsOf(card->selectedRoutesFilters()),
              (std::vector<QString>{QStringLiteral("r3"), QStringLiteral("r9"), QStringLiteral("r3"),
                                    QStringLiteral("r1")}))
        << "r2 is still not chosen: no collapse to all lines";
    // One tap takes off both copies of r3. Removing one copy would leave the route chosen after
    // the traveller had tapped it off.
    card->toggleRoute(QStringLiteral("r3"));
    card->toggleRoute(QStringLiteral("r9"));
    // r9 can be removed although the stop does not serve it; the served list limits what can be
    // added, not what can be taken off.
    EXPECT_EQ(idsOf(card->selectedRoutesFilters()), std::vector<QString>{QStringLiteral("r1")});
    card->toggleRoute(QStringLiteral("r7"));
    EXPECT_EQ(idsOf(card->selectedRoutesFilters()), std::vector<QString>{QStringLiteral("r1")})
        << "a route the stop does not list is not added";
    // From r1 alone, r2 gives two of three and r3 completes the set, so the selection collapses to
    // all lines.
    card->toggleRoute(QStringLiteral("r2"));
    card->toggleRoute(QStringLiteral("r3"));
    EXPECT_TRUE(card->allLines());
}

// Saves over an existing stop first, then adds a second one, to show that the id decides between
// replacing and appending.
TEST(EditFavouriteStop, SavingReplacesTheStopInPlaceKeepsItsStoreAndResetsItsFilter) {
    CardWorld w;
    // Kept from before the save, to check afterwards that the manager still uses this same store
    // for the stop.
    auto store = w.manager.favouritePOIItemsStore.get()[0];
    auto card = w.open({true, nullptr, tramStop()});
    card->toggleRoute(QStringLiteral("r1"));
    ASSERT_EQ(idsOf(card->selectedRoutesFilters()), std::vector<QString>{QStringLiteral("r3")});
    card->handleAddFavouriteItem();
    ASSERT_EQ(w.manager.favouritePOIItems.get().size(), 1u);
    EXPECT_EQ(idsOf(w.manager.favouritePOIItems.get()[0].favouritedRoutes),
              std::vector<QString>{QStringLiteral("r3")});
    // Whoever already holds the store goes on seeing this stop's state; a new store would leave
    // them on an old one.
    EXPECT_EQ(w.manager.favouritePOIItemsStore.get()[0], store);
    // The filter restarts at the first saved route. It was r1 while r1 and r3 were saved, and r1
    // is no longer a favourite, so keeping it would filter by a route that was taken off.
    EXPECT_EQ(idsOf(store->selectedRoutesFilters.get()), std::vector<QString>{QStringLiteral("r3")});
    EXPECT_EQ(w.calls, (std::vector<QString>{QStringLiteral("rebuild"), QStringLiteral("select s1 fav")}));

    // A new stop with no route chosen is saved with all lines.
    PointOfInterest bus = tramStop();
    // The manager has no stop with this id, so the card treats it as new and the save appends it
    // at index 1.
    bus.id = QStringLiteral("s2");
    bus.favouritedRoutes.clear();
    bus.isFavourite = false;
    auto second = w.open({true, nullptr, bus});
    EXPECT_FALSE(second->isEdited());
    second->handleAddFavouriteItem();
    ASSERT_EQ(w.manager.favouritePOIItems.get().size(), 2u);
    // The empty list is saved as it is and not expanded into the three served routes.
    EXPECT_TRUE(w.manager.favouritePOIItems.get()[1].favouritedRoutes.empty());
}

TEST(EditFavouriteStop, DeletingUnfavouritesAtOnceAndHandsBackTheUnfavouritedStop) {
    CardWorld w;
    auto store = w.manager.favouritePOIItemsStore.get()[0];
    bool cancelled = false;
    // Stands for a details request still running. Deleting the stop has to cancel it, since its
    // answer would be for a stop that is no longer listed.
    store->fetchDetailsCancellable = rx::AnyCancellable([&] { cancelled = true; });
    auto card = w.open({true, nullptr, tramStop()});
    card->deleteDraftFavoutite();
    // The save has not been answered yet, so the list changes before the backend confirms
    // anything.
    EXPECT_FALSE(w.manager.isPOIFavourited(QStringLiteral("s1")));
    EXPECT_TRUE(cancelled);
    // The stop went in with its favourite flag set and comes back with it cleared, so whoever
    // shows it next does not draw it as a favourite.
    EXPECT_EQ(w.calls, (std::vector<QString>{QStringLiteral("rebuild"), QStringLiteral("delete s1 unfav")}));
    EXPECT_EQ(w.backend.uploads.back().size(), 1) << "the home stays";
}

// Cancel on a favourite not saved yet is the delete operation too: the manager is asked, which
// uploads the unchanged lists once, and the card hands back what it removed.
TEST(EditFavouriteCard, CancellingANewFavouriteGoesThroughTheManager) {
    struct Case {
        const char* name;
        bool stop;
        // Matched as a prefix. For the place it only checks that a delete was reported, for the
        // stop also its id and cleared flag.
        const char* handedBack;
    };
    const Case cases[] = {{"a new place", false, "delete"}, {"a new stop", true, "delete s2 unfav"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CardWorld w;
        // Counts from before the cancel, against which both the single upload and the unchanged
        // lists are checked.
        const std::size_t uploads = w.backend.uploads.size();
        const std::size_t places = w.manager.favouriteItems.get().size();
        const std::size_t stops = w.manager.favouritePOIItems.get().size();
        PointOfInterest stop = tramStop();
        // An id the manager does not hold makes this a new favourite; with s1 the card would edit
        // the saved stop.
        stop.id = QStringLiteral("s2");
        stop.isFavourite = false;
        stop.favouritedRoutes.clear();
        auto card = c.stop ? w.open({true, nullptr, stop})
                           : w.open({false, searchResult("Library", -37.81, 144.96), std::nullopt});
        ASSERT_FALSE(card->isEdited());
        card->deleteDraftFavoutite();
        ASSERT_EQ(w.backend.uploads.size(), uploads + 1) << "the manager uploaded the lists";
        EXPECT_EQ(w.manager.favouriteItems.get().size(), places);
        EXPECT_EQ(w.manager.favouritePOIItems.get().size(), stops);
        // One place and one stop give a body of two. The upload replaces the whole document, so it
        // has to carry both even though nothing was removed.
        EXPECT_EQ(std::size_t(w.backend.uploads.back().size()), places + stops) << "the unchanged lists";
        ASSERT_FALSE(w.calls.empty());
        EXPECT_TRUE(w.calls.back().startsWith(QString::fromUtf8(c.handedBack)))
            << w.calls.back().toStdString();
    }
}

// Before the favourites are read nothing may be uploaded, but a new favourite had nothing saved:
// its cancel closes the card all the same.
TEST(EditFavouriteCard, CancellingANewFavouriteBeforeTheFavouritesAreReadClosesTheCard) {
    struct Case {
        const char* name;
        bool stop;
        const char* handedBack;
    };
    const Case cases[] = {{"a new place", false, "delete"}, {"a new stop", true, "delete s2 unfav"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CardWorld w;
        // Empties the lists and makes the manager refuse edits until a document has been read.
        w.manager.clearFavourites();
        const std::size_t uploads = w.backend.uploads.size();
        PointOfInterest stop = tramStop();
        stop.id = QStringLiteral("s2");
        auto card = c.stop ? w.open({true, nullptr, stop})
                           : w.open({false, searchResult("Library", -37.81, 144.96), std::nullopt});
        // The stop still has its own favourite flag set here, yet the card counts as new, so that
        // flag alone does not make it an edit.
        ASSERT_FALSE(card->isEdited());
        card->deleteDraftFavoutite();
        // A refused save leaves a message on the card; this cancel leaves none, because there was
        // nothing saved to remove.
        EXPECT_TRUE(card->refusal().isEmpty());
        EXPECT_EQ(w.backend.uploads.size(), uploads) << "nothing uploaded over an unread document";
        ASSERT_FALSE(w.calls.empty());
        EXPECT_TRUE(w.calls.back().startsWith(QString::fromUtf8(c.handedBack)))
            << w.calls.back().toStdString();
    }
}

TEST(EditFavouriteCard, WithoutWhatItEditsOrBeforeTheFavouritesAreReadTheCardStaysOpen) {
    CardWorld w;
    // With neither a place nor a stop, save and delete have nothing to act on. No action is
    // called, so the card stays open, but the typed nickname is emptied.
    auto empty = w.open({false, nullptr, std::nullopt});
    w.nickname.text = QStringLiteral("typed");
    empty->handleAddFavouriteItem();
    empty->deleteDraftFavoutite();
    EXPECT_TRUE(w.calls.empty());
    EXPECT_TRUE(w.nickname.text.get().isEmpty());

    // Signed in again, the document not read yet: the save is refused and the card says so.
    w.manager.clearFavourites();
    auto card = w.open({false, searchResult("Library", -37.81, 144.96), std::nullopt});
    card->handleAddFavouriteItem();
    // Neither the rebuild nor the select action ran, since both follow a save the manager
    // accepted.
    EXPECT_TRUE(w.calls.empty());
    EXPECT_FALSE(card->refusal().isEmpty());
    EXPECT_EQ(w.nickname.text.get(), QStringLiteral("Library")) << "the nickname is kept for another try";
    // The test starts no fetch itself: a refused change makes the manager ask for the document
    // again, and this answers that request.
    w.backend.answerFetch(kHomeAndStop);
    w.scheduler.runUntilIdle();
    // The message goes away once the document is read, with no further tap. The same card can then
    // save what it still holds.
    EXPECT_TRUE(card->refusal().isEmpty());
    card->handleAddFavouriteItem();
    EXPECT_EQ(w.calls, (std::vector<QString>{QStringLiteral("rebuild"), QStringLiteral("select Library")}));

    // Back leaves without touching the favourites.
    const std::size_t uploads = w.backend.uploads.size();
    auto other = w.open({false, searchResult("Pool", -37.82, 144.95), std::nullopt});
    other->back();
    EXPECT_EQ(w.calls.back(), QStringLiteral("back"));
    EXPECT_EQ(w.backend.uploads.size(), uploads);
}

} // namespace
} // namespace orvel::testing
