// The map screen's shared actions: the end of guidance, the favourite sign-in gate, the favourite
// card's outcomes, the way back from picking on the map, and the working state of open panels.
#include "CardCoordinatorFixtures.h"
#include "app/parking/ParkingWindowScenarios.h"

#include "app/common/LocalizedString.h"
#include "app/common/OrvelAlert.h"
#include "app/common/OrvelConstants.h"
#include "app/common/WebPages.h"
#include "cards/ParkingSearchTimePickerState.h"
#include "dashboard/SettingsViewState.h"
#include "favourites/EditFavouriteController.h"
#include "guidance/TurnByTurnNavigationStore.h"
#include "parking/POIParkingDetailsStore.h"
#include "planner/JourneyDetailItem.h"
#include "planner/JourneySearchStore.h"
#include "search/SearchDestinationStore.h"
#include "search/SearchDestinationViewController.h"
#include "stops/PointOfInterestDetailsStore.h"

#include <gtest/gtest.h>

#include <chrono>

namespace orvel::test {
namespace {

using namespace std::chrono_literals;

// ---- end of guidance --------------------------------------------------------------------------

TEST(EndOfGuidance, FeedbackAndTheTripIdFollowTheFlavourAndTheDistanceToTheDestination) {
    // 1e-5 degrees of latitude is about 1.11 m.
    struct Case {
        // `metresAway` without a value means that no position is ever sent, `arrival` is the
        // distance that still counts as having arrived, and `feedback` is the expected outcome.
        const char* flavour;
        bool finished;
        std::optional<double> metresAway;
        double arrival;
        bool feedback;
    };
    // The orvel row gets no feedback card although the trip is finished at 0 m. In the other
    // flavours the card shows when the trip is finished or the traveller is near enough: 25 m
    // within 30 and 40 m within 50 do, 31 m against 30 does not. An unknown position counts as not
    // near.
    const Case cases[] = {
        {"orvel", true, 0, 30, false},
        {"pell", false, 25, 30, true},
        {"pell", false, 31, 30, false},
        {"zelvi", false, 40, 50, true},
        {"pell", false, std::nullopt, 30, false},
        {"pell", true, std::nullopt, 30, true},
    };
    for (const Case& c : cases) {
        const std::string label = std::string(c.flavour) + (c.finished ? " finished " : " ") +
                                  std::to_string(c.metresAway.value_or(-1));
        CardWorld w{QString::fromLatin1(c.flavour)};
        w.arrivalMeters = c.arrival;
        const double destinationLatitude = -37.8;
        // Moves north along the meridian, so metres turn into degrees of latitude by one division:
        // 25 m is about 0.000225 degrees.
        if (c.metresAway)
            w.location.location.send(Coordinate{destinationLatitude + *c.metresAway / 111130.0, 144.9});
        w.start();
        w.viewState->presentTbTNavigation.send(std::make_shared<JourneyDetailItem>([&] {
            JourneyDetailItem trip;
            trip.toDestination = place("end", destinationLatitude, 144.9);
            return trip;
        }()));
        w.turn();
        // Set once guidance is up, so the check on it below shows whether ending the trip cleared
        // the id or kept it.
        w.userStore.mainRouteId = QStringLiteral("route-9");
        int repositions = 0;
        auto token = w.store->repositionMapForUsersLocationPublisher.sink(
            [&](const RepositionRequest&) { ++repositions; });

        w.actions->resetToHomeScreenFromTBT(c.finished);
        EXPECT_FALSE(w.viewState->turnbyTurnNavigationPresented.get()) << label;
        EXPECT_FALSE(w.cardStore->turnByTurnNavigationStore.get()->isTracking()) << label;
        // Guidance and tracking stop at once, but the feedback card follows after half a second.
        // Stepping 499 ms and then 1 ms pins that delay to exactly 500 ms.
        w.scheduler.advanceBy(499ms);
        EXPECT_FALSE(w.viewState->endOfTripFeedbackPresented.get()) << label;
        w.scheduler.advanceBy(1ms);
        EXPECT_EQ(w.viewState->endOfTripFeedbackPresented.get(), c.feedback) << label;
        // The trip's id stays only while the feedback card needs it.
        EXPECT_EQ(w.userStore.mainRouteId.has_value(), c.feedback) << label;
        // The map moves back to the traveller once, and only if there is a position to move to.
        EXPECT_EQ(repositions, c.metresAway ? 1 : 0) << label;
        if (c.feedback) {
            // Where the feedback card shows, dismissing it is what finally releases the trip's id.
            w.actions->dismissEndOfTripFeedback();
            EXPECT_FALSE(w.viewState->endOfTripFeedbackPresented.get()) << label;
            EXPECT_FALSE(w.userStore.mainRouteId) << label;
        }
    }
}

// The rating store belongs to the card's showing: there is none before, the same object is
// returned while the flag is up, and none after dismissal. Comparing addresses matters, because a
// new store would lose a rating already entered.
TEST(EndOfGuidance, AFeedbackCardWithoutAGuidedTripKeepsOneRatingStoreWhileItShows) {
    CardWorld w;
    w.start();
    EXPECT_FALSE(w.actions->feedbackStoreObject());
    w.viewState->endOfTripFeedbackPresented = true;
    auto* rating = w.actions->feedbackStoreObject();
    ASSERT_TRUE(rating);
    w.viewState->dashboardCardPresented = false; // unrelated changes keep it
    EXPECT_EQ(w.actions->feedbackStoreObject(), rating);
    w.actions->dismissEndOfTripFeedback();
    EXPECT_FALSE(w.actions->feedbackStoreObject());
}

// ---- favourite gate and sign-in ---------------------------------------------------------------

struct GateWorld : CardWorld {
    // Collects the alerts so that tests can press their buttons through the handlers. The token is
    // declared after the list and so destroyed before it, which keeps the handler from writing
    // into a destroyed vector.
    GateWorld() {
        start();
        token = OrvelAlert::presentAlertPublisher().sink(
            [this](const OrvelAlert::Alert& a) { alerts.push_back(a); });
    }
    // Posts only the notification and leaves `isSignedInProperty` alone. Tests that need a
    // signed-in traveller from the start set that property themselves.
    void signIn() { notifications.post(QString(NotificationName::signInSuccessNotification)); }
    std::vector<OrvelAlert::Alert> alerts;
    rx::AnyCancellable token;
};

// The gate parks the request in the view state, shows the sign-in alert and returns. The success
// notification picks the request up and clears it, which is why a second notification finds
// nothing to do.
TEST(FavouriteGate, AGuestStopFavouriteWaitsForSignInAndResumesOnlyOnce) {
    GateWorld w;
    const auto stop =
        std::make_shared<PointOfInterestAnnotation>(PointOfInterestType::bus_stop, QStringLiteral("s1"));
    // The favourite action takes the stop from the map's selection, so that has to be set first.
    w.store->selectedAnnotation = stop;
    w.actions->favouriteStop();
    ASSERT_EQ(w.alerts.size(), 1u);
    EXPECT_EQ(w.alerts[0].id, OrvelAlert::OrvelAlertId::signIn);
    EXPECT_TRUE(w.viewState->shouldContinueHandleFavouriteItem());
    EXPECT_FALSE(w.viewState->editFavoutiteItemCardPresented.get());

    w.signIn();
    EXPECT_TRUE(w.viewState->editFavoutiteItemCardPresented.get());
    EXPECT_TRUE(stop->isOnEditing);
    EXPECT_FALSE(w.viewState->shouldContinueHandleFavouriteItem());

    // A later, unrelated sign-in does not replay it.
    w.viewState->editFavoutiteItemCardPresented = false;
    w.signIn();
    EXPECT_FALSE(w.viewState->editFavoutiteItemCardPresented.get());
}

// Two requests wait side by side, one for an item and one for adding through search. Both ways out
// must clear both of them, or a later sign-in would open a card the traveller has given up on.
TEST(FavouriteGate, DecliningTheAlertOrAFailedSignInForgetsWhatWaited) {
    for (int way = 0; way < 2; ++way) {
        GateWorld w;
        w.actions->favouriteStop();
        w.actions->handleAddNewFavouriteAction();
        ASSERT_TRUE(w.viewState->shouldContinueHandleFavouriteItem());
        ASSERT_TRUE(w.viewState->shouldContinueHandleAddFavouriteItem);
        EXPECT_FALSE(w.viewState->searchDestinationViewPresented.get());
        // The first way presses cancel on the latest alert. The second posts the failure without
        // having opened the sheet from the alert, and there a failure does end the wait.
        if (way == 0)
            w.alerts.back().cancelAction->handler();
        else
            w.notifications.post(QString(NotificationName::signInFailorCancelNotification));
        EXPECT_FALSE(w.viewState->shouldContinueHandleFavouriteItem()) << way;
        EXPECT_FALSE(w.viewState->shouldContinueHandleAddFavouriteItem) << way;
        // A successful sign-in afterwards is the real check: with the turns run out as well,
        // neither the favourite card nor the search may open.
        w.signIn();
        w.settleAll();
        EXPECT_FALSE(w.viewState->editFavoutiteItemCardPresented.get()) << way;
        EXPECT_FALSE(w.viewState->searchDestinationViewPresented.get()) << way;
    }
}

// Inside the sign-in sheet a failed step (a wrong, expired or resent code) leaves the favourite
// waiting, so the next successful sign-in resumes it; closing the sheet drops it.
TEST(FavouriteGate, AFailedStepInTheSheetKeepsTheFavouriteWaitingUntilTheSheetCloses) {
    for (const bool closesTheSheet : {false, true}) {
        SCOPED_TRACE(closesTheSheet ? "the sheet closes" : "a second code signs in");
        GateWorld w;
        w.store->selectedAnnotation =
            std::make_shared<PointOfInterestAnnotation>(PointOfInterestType::bus_stop, QStringLiteral("s1"));
        w.actions->favouriteStop();
        ASSERT_EQ(w.alerts.size(), 1u);
        // Pressing the alert's main button changes what a failure means: from here on the failure
        // notification no longer drops the waiting favourite.
        w.alerts.back().primaryAction->handler(); // Sign In: the sheet opens
        w.notifications.post(QString(NotificationName::signInFailorCancelNotification)); // wrong code
        EXPECT_TRUE(w.viewState->shouldContinueHandleFavouriteItem());
        if (closesTheSheet) {
            // The sheet is reported closed before the failure is posted. The order matters, since
            // the same notification posted a moment earlier, with the sheet open, left the
            // favourite waiting.
            UserStore::requiresSignInPublisher().send(false);
            w.notifications.post(QString(NotificationName::signInFailorCancelNotification));
            EXPECT_FALSE(w.viewState->shouldContinueHandleFavouriteItem());
        }
        w.signIn();
        EXPECT_EQ(w.viewState->editFavoutiteItemCardPresented.get(), !closesTheSheet);
    }
}

// On resuming, the plain place in the card store is replaced by a favourite draft of type "other"
// with the same name. The cast tells the two apart, because both are held through the same kind of
// pointer.
TEST(FavouriteGate, APickedPlaceResumesAsAFavouritePinOfThatPlace) {
    GateWorld w;
    const auto x = place("x");
    w.cardStore->selectedSearchResult = x;
    w.actions->favouriteSearchResult();
    w.signIn();
    EXPECT_TRUE(w.viewState->editFavoutiteItemCardPresented.get());
    const auto* draft = dynamic_cast<const FavouriteItem*>(w.cardStore->selectedSearchResult.get().get());
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->type(), FavouriteType::other);
    EXPECT_EQ(draft->name(), x->name());
    // The card edits that place: its address shows and saving has a place to save.
    ASSERT_TRUE(w.actions->editFavouriteControllerObject());
    EXPECT_TRUE(
        w.actions->editFavouriteControllerObject()->addressInfo().contains(QStringLiteral("1 Main St")));
    w.turn();
    ASSERT_EQ(w.store->pinOnMapAnnotations.get().size(), 1u);
    // The map's single pin carries the draft's id, which ties the marker to the place being
    // edited.
    EXPECT_EQ(w.store->pinOnMapAnnotations.get()[0]->pointId, draft->id());
}

// With the traveller signed in, the card opens within the call: no alert is raised and nothing is
// left waiting that a later sign-in could replay.
TEST(FavouriteGate, ASignedInTravellerGoesStraightThrough) {
    GateWorld w;
    w.userStore.isSignedInProperty = true;
    w.actions->favouriteStop();
    EXPECT_TRUE(w.alerts.empty());
    EXPECT_TRUE(w.viewState->editFavoutiteItemCardPresented.get());
    EXPECT_FALSE(w.viewState->shouldContinueHandleFavouriteItem());
}

// ---- adding a favourite through search --------------------------------------------------------

struct AddFavouriteWorld : GateWorld {
    // Signing in comes first, or the add action would stop at the alert. The search opens on the
    // first turn; the pick then needs two more turns before the card and the pin are in place.
    AddFavouriteWorld() {
        userStore.isSignedInProperty = true;
        actions->handleAddNewFavouriteAction();
        turn();
        viewState->presentSelectedSearchResultView.send(place("x"));
        turn();
        turn();
    }
};

// In add mode a pick must not end in the usual result card. It goes to the favourite card instead,
// and the place becomes a draft.
TEST(AddFavourite, APickedPlaceBecomesADraftWithItsPinAndTheFavouriteCard) {
    AddFavouriteWorld w;
    EXPECT_TRUE(w.viewState->isAddNewFavouriteViaLocationSearch.get());
    EXPECT_TRUE(w.viewState->editFavoutiteItemCardPresented.get());
    EXPECT_FALSE(w.viewState->selectedSearchResultCardPresented.get());
    EXPECT_FALSE(w.viewState->searchDestinationViewPresented.get());
    const auto* draft = dynamic_cast<const FavouriteItem*>(w.cardStore->selectedSearchResult.get().get());
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->type(), FavouriteType::other);
    // The card edits the picked place: its address shows and saving has a place to save.
    ASSERT_TRUE(w.actions->editFavouriteControllerObject());
    EXPECT_TRUE(
        w.actions->editFavouriteControllerObject()->addressInfo().contains(QStringLiteral("1 Main St")));
    ASSERT_EQ(w.store->pinOnMapAnnotations.get().size(), 1u);
    EXPECT_FALSE(w.viewState->dashboardCardPresented.get());
}

TEST(AddFavourite, SavingShowsTheSavedFavouriteInThePinCardAndEndsTheAddMode) {
    AddFavouriteWorld w;
    const auto* draft = dynamic_cast<const FavouriteItem*>(w.cardStore->selectedSearchResult.get().get());
    ASSERT_TRUE(draft);
    // Keeps the draft's id, address and position and changes only the name and the type, as an
    // edit in the card would.
    auto saved = std::make_shared<const FavouriteItem>(
        draft->id(), QStringLiteral("Gym"), draft->originName(), draft->address(), draft->lat(), draft->lng(),
        FavouriteType::education, draft->geometry());
    w.actions->saveAndSelectEditedItem(saved);
    EXPECT_EQ(w.cardStore->selectedSearchResult.get(), saved);
    EXPECT_TRUE(w.viewState->pinOnMapDetailInfoCardPresented.get());
    EXPECT_FALSE(w.viewState->editFavoutiteItemCardPresented.get());
    EXPECT_FALSE(w.viewState->isAddNewFavouriteViaLocationSearch.get());
    w.turn();
    // Still one pin: the saved favourite takes the place of the draft's pin instead of adding a
    // second one on the same spot.
    ASSERT_EQ(w.store->pinOnMapAnnotations.get().size(), 1u);
    const auto* pin =
        dynamic_cast<const FavouritePinOnMapAnnotation*>(w.store->pinOnMapAnnotations.get()[0].get());
    ASSERT_TRUE(pin);
    EXPECT_EQ(pin->favType, FavouriteType::education);
    EXPECT_TRUE(pin->favourited);
}

// The draft came from the search, so discarding it leads back there and the dashboard stays down.
TEST(AddFavourite, DiscardingClearsThePinsAndGoesBackToTheSearch) {
    AddFavouriteWorld w;
    w.actions->discardEditingItem();
    EXPECT_TRUE(w.store->pinOnMapAnnotations.get().empty());
    EXPECT_FALSE(w.viewState->editFavoutiteItemCardPresented.get());
    EXPECT_TRUE(w.viewState->searchDestinationViewPresented.get());
    EXPECT_FALSE(w.viewState->dashboardCardPresented.get());
}

// Add favourite, the search's "Find on map", a long press: the card opens on the pin's empty
// place, and whatever the lookup answers is what the card shows and saves.
struct DroppedPinFavouriteWorld : GateWorld {
    // Starts from a loaded but empty list of favourites, so the one saved later is the only entry.
    // The subscription is a local of this constructor, so the list is answered and delivered here
    // as well. The two flag writes then stand for the search giving way to picking on the map
    // before the pin is dropped.
    DroppedPinFavouriteWorld() {
        userStore.isSignedInProperty = true;
        auto loading = favourites.fetchFavouritesFromServer().sink([](const rx::Completion<AnyError>&) {},
                                                                   [](const Unit&) {});
        favouritesSource.pending.send(QByteArray("[]"));
        favouritesSource.pending.complete(rx::Completion<AnyError>::finished());
        scheduler.runPending();
        actions->handleAddNewFavouriteAction();
        turn();
        viewState->searchDestinationViewPresented = false;
        viewState->findingOnMapPresented = true;
        turn();
        viewState->presentPinOnMapCard.send(
            PinOnMapRequest{std::make_shared<PinOnMapAnnotation>(Coordinate{-37.81, 144.96}), false});
        turn();
    }
    // Asks the actions on each call instead of keeping a pointer, since the controller can be a
    // different object once the place has changed.
    EditFavouriteController* card() const { return actions->editFavouriteControllerObject(); }
};

// The card opens before the address is known. The answer must fill the address in without undoing
// what the traveller has chosen meanwhile: work stays work, and an untouched type ends as "other".
TEST(AddFavourite, ADroppedPinsCardTakesTheLookedUpAddressAndSavesIt) {
    // The accented letter and the ampersand show that the address passes through the answer, the
    // card and the saved favourite unchanged.
    const QString address = QString::fromUtf8("12 Rue de l'Église & Co");
    struct Case {
        const char* tag;
        const char* typeChosenBeforeTheAnswer; // empty: none
        const char* typeSaved;
    };
    const Case cases[] = {
        {"the traveller leaves the type", "", "other"},
        {"the traveller picks work while the lookup runs", "work", "work"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        DroppedPinFavouriteWorld w;
        ASSERT_TRUE(w.viewState->editFavoutiteItemCardPresented.get());
        EXPECT_FALSE(w.viewState->pinOnMapDetailInfoCardPresented.get());
        ASSERT_TRUE(w.card());
        EXPECT_TRUE(w.card()->addressInfo().isEmpty());
        // Looks at the first character: an empty string means that no type is chosen before the
        // answer.
        if (*c.typeChosenBeforeTheAnswer)
            w.card()->chooseType(QString::fromLatin1(c.typeChosenBeforeTheAnswer));
        ASSERT_EQ(w.backend.placeLookups.size(), 1u);
        w.backend.placeLookups[0].respond(
            placeCollection("addr-1", address.toUtf8().constData(), -37.81, 144.96));
        w.turn();

        ASSERT_TRUE(w.card());
        EXPECT_TRUE(w.card()->addressInfo().contains(address)) << w.card()->addressInfo().toStdString();
        EXPECT_EQ(w.card()->favTypeRaw(), QString::fromLatin1(c.typeSaved));
        w.actions->nickNameInputModel().text = QStringLiteral("Church");
        ASSERT_TRUE(w.card()->canSave());
        w.card()->handleAddFavouriteItem();
        w.turn();
        const auto& saved = w.favourites.favouriteItems.get();
        // The stored favourite is checked, not only the card, because the address shown and the
        // address saved could differ.
        ASSERT_EQ(saved.size(), 1u);
        EXPECT_EQ(saved[0].address(), std::optional<QString>(address));
        EXPECT_EQ(toRaw(saved[0].type()), QString::fromLatin1(c.typeSaved));
        // The saved favourite shows in the dropped-pin card, and the add mode is over.
        EXPECT_FALSE(w.viewState->editFavoutiteItemCardPresented.get());
        EXPECT_TRUE(w.viewState->pinOnMapDetailInfoCardPresented.get());
        EXPECT_FALSE(w.viewState->isAddNewFavouriteViaLocationSearch.get());
        ASSERT_TRUE(w.cardStore->selectedSearchResult.get());
        EXPECT_EQ(w.cardStore->selectedSearchResult.get()->address(), std::optional<QString>(address));
    }
}

// Add mode is a flag that outlives the search's own flag, so going back has to clear it. Otherwise
// the next place picked from an ordinary search would turn into a favourite draft.
TEST(AddFavourite, LeavingTheSearchEndsTheAddModeSoTheNextPickIsAPlainPlace) {
    GateWorld w;
    w.userStore.isSignedInProperty = true;
    w.actions->handleAddNewFavouriteAction();
    w.turn();
    ASSERT_TRUE(w.viewState->searchDestinationViewPresented.get());
    SearchDestinationViewController sheet;
    sheet.setViewState(w.viewState.get());
    sheet.setCardStore(w.cardStore.get());
    sheet.back();
    EXPECT_FALSE(w.viewState->searchDestinationViewPresented.get());
    EXPECT_FALSE(w.viewState->isAddNewFavouriteViaLocationSearch.get());

    // Opens the search the ordinary way and picks again; this time the result card must come up
    // with a plain place in the store.
    w.viewState->presentSearchDestinationView.send();
    w.turn();
    w.viewState->presentSelectedSearchResultView.send(place("y"));
    w.turn();
    EXPECT_TRUE(w.viewState->selectedSearchResultCardPresented.get());
    EXPECT_FALSE(w.viewState->editFavoutiteItemCardPresented.get());
    EXPECT_FALSE(dynamic_cast<const FavouriteItem*>(w.cardStore->selectedSearchResult.get().get()));
}

// The search sheet's own back, find-on-map and view-on-map change the cards inside the card
// animation, so the sheet slides away and the next card slides in.
TEST(SearchSheet, ItsOwnActionsMoveTheCardsInsideTheCardAnimation) {
    // `changed` names the flags expected to flip, in the order of their writes.
    struct Case {
        const char* name;
        std::function<void(SearchDestinationViewController&)> act;
        std::vector<const char*> changed;
    };
    const std::vector<Case> cases = {
        {"back", [](SearchDestinationViewController& s) { s.back(); }, {"search"}},
        {"find on map", [](SearchDestinationViewController& s) { s.findOnMap(); }, {"search", "finding"}},
        {"view on map", [](SearchDestinationViewController& s) { s.viewOnMap(); }, {"search", "items"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CardWorld w;
        w.start();
        w.viewState->presentSearchDestinationView.send();
        w.turn();
        ASSERT_TRUE(w.viewState->searchDestinationViewPresented.get());
        std::vector<std::pair<std::string, bool>> changes; // flag, inside the animation
        rx::CancellableSet tokens;
        // Each watcher keeps its own previous value. It is empty at first, so the value delivered
        // on subscribing is not taken for a change, and a write that repeats the old value is
        // passed over too.
        auto watch = [&](rx::Published<bool>& flag, const char* name) {
            flag.publisher()
                .sink([&, name, last = std::optional<bool>()](bool value) mutable {
                    // Whether the animation is running is read inside the handler, at the moment
                    // of the write; after the action returns it would be too late to tell.
                    if (last && *last != value)
                        changes.emplace_back(name, w.viewState->isInCardAnimation());
                    last = value;
                })
                .store(tokens);
        };
        watch(w.viewState->searchDestinationViewPresented, "search");
        watch(w.viewState->findingOnMapPresented, "finding");
        watch(w.viewState->searchItemsOnMapPresented, "items");
        SearchDestinationViewController sheet;
        sheet.setViewState(w.viewState.get());
        sheet.setCardStore(w.cardStore.get());
        c.act(sheet);
        std::vector<std::pair<std::string, bool>> expected;
        for (const char* name : c.changed)
            expected.emplace_back(name, true);
        // Comparing the whole list checks three things at once: which flags changed, in what
        // order, and that no change fell outside the animation.
        EXPECT_EQ(changes, expected);
    }
}

// The favourite card's flag and its controller are separate: the flag goes up even with nothing to
// edit, and the controller stays null until there is a place. Callers must be ready for that null.
TEST(FavouriteCard, IsNotBuiltWithNeitherAPlaceNorAStop) {
    GateWorld w;
    w.userStore.isSignedInProperty = true;
    w.actions->favouriteSearchResult();
    EXPECT_TRUE(w.viewState->editFavoutiteItemCardPresented.get());
    EXPECT_EQ(w.actions->editFavouriteControllerObject(), nullptr);
    // A place picked while it is open is what it edits.
    w.cardStore->selectedSearchResult = place("late");
    ASSERT_TRUE(w.actions->editFavouriteControllerObject());
    EXPECT_TRUE(
        w.actions->editFavouriteControllerObject()->addressInfo().contains(QStringLiteral("1 Main St")));
}

// The texts go into the JSON unescaped, so they must not contain quotes or backslashes. There are
// three routes, so that choosing one differs from having all of them.
QByteArray stopAnswer(const char* id, const char* name, const char* address) {
    return QStringLiteral(R"({"type":"FeatureCollection","features":[{"type":"Feature","id":"%1",
        "geometry":{"type":"Point","coordinates":[144.9611,-37.8162]},
        "properties":{"id":"%1","name":"%2","type":"tram_stop","property-identifier":"point_of_interest",
                      "point-of-interest-details":{"address":"%3","disruptions":[],"routes":[
                          {"id":"R1","name":"1","color":"#112233","nightService":false},
                          {"id":"R2","name":"2","color":"#112233","nightService":false},
                          {"id":"R3","name":"3","color":"#112233","nightService":false}]}}}]})")
        .arg(QLatin1String(id), QLatin1String(name), QLatin1String(address))
        .toUtf8();
}

// The controller follows the stop held by the details store. A change to the same stop keeps the
// traveller's edits, a change the card does not show keeps the very same object, and another stop
// starts with fresh choices.
TEST(FavouriteCard, AStopsCardEditsTheStopTheDetailsStoreHoldsNow) {
    GateWorld w;
    w.userStore.isSignedInProperty = true;
    auto loading = w.favourites.fetchFavouritesFromServer().sink([](const rx::Completion<AnyError>&) {},
                                                                 [](const Unit&) {});
    w.favouritesSource.pending.send(QByteArray("[]"));
    w.favouritesSource.pending.complete(rx::Completion<AnyError>::finished());
    w.scheduler.runPending();
    w.viewState->presentPointOfInterestDetailsCard.send(
        std::make_shared<PointOfInterestAnnotation>(PointOfInterestType::tram_stop, QStringLiteral("s1")));
    w.turn();
    ASSERT_EQ(w.backend.stopDetails.size(), 1u);
    // The star is pressed before the stop has loaded: nothing to edit yet, so no card.
    w.actions->favouriteStop();
    w.turn();
    ASSERT_TRUE(w.viewState->editFavoutiteItemCardPresented.get());
    EXPECT_EQ(w.actions->editFavouriteControllerObject(), nullptr);

    // The answer arrives while the card's flag is already up, so the controller has to appear
    // without the star being pressed again.
    w.backend.stopDetails[0].respond(stopAnswer("s1", "Town Hall", "1 Swanston St"));
    w.turn();
    auto* card = w.actions->editFavouriteControllerObject();
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->isPublicTransport());
    EXPECT_EQ(card->addressInfo(), QStringLiteral("Town Hall\n1 Swanston St"));
    // From all lines to one: after this toggle the filter holds R2 alone.
    card->toggleRoute(QStringLiteral("R2"));
    w.actions->nickNameInputModel().text = QStringLiteral("Work tram");
    card->nicknameTouched();
    ASSERT_EQ(card->selectedRoutesFilters().size(), 1u);

    // A newer copy of the same stop: the card shows it and keeps the traveller's routes and nickname.
    const auto details = w.cardStore->pointOfInterestDetailsStore.get();
    ASSERT_TRUE(details);
    // Works on a copy and assigns it back whole, so the change reaches whoever follows the
    // published value. Only the name differs from before.
    PointOfInterest renamed = *details->pointOfInterest.get();
    renamed.name = QStringLiteral("Town Hall Station");
    details->pointOfInterest = renamed;
    // Fetched again because the controller may have been rebuilt for the new name; the earlier
    // pointer must not be used after the assignment.
    card = w.actions->editFavouriteControllerObject();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->addressInfo(), QStringLiteral("Town Hall Station\n1 Swanston St"));
    ASSERT_EQ(card->selectedRoutesFilters().size(), 1u);
    EXPECT_EQ(card->selectedRoutesFilters()[0].id, QStringLiteral("R2"));
    EXPECT_EQ(w.actions->nickNameInputModel().text.get(), QStringLiteral("Work tram"));

    // Only starring the stop elsewhere changes nothing the card shows: the same card stays.
    PointOfInterest starred = renamed;
    starred.isFavourite = true;
    details->pointOfInterest = starred;
    // Compares addresses, not contents: rebuilding the card for a change it does not show would
    // disturb the traveller for nothing.
    EXPECT_EQ(w.actions->editFavouriteControllerObject(), card);

    // Another stop: the card edits that one, with its own routes.
    PointOfInterest other = renamed;
    other.id = QStringLiteral("s2");
    other.name = QStringLiteral("Flinders St");
    details->pointOfInterest = other;
    card = w.actions->editFavouriteControllerObject();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->addressInfo(), QStringLiteral("Flinders St\n1 Swanston St"));
    // The choice of R2 was made for the first stop and must not carry over, so the new one begins
    // with all lines.
    EXPECT_TRUE(card->allLines());

    // Saving hands the shown stop to the stop card.
    card->handleAddFavouriteItem();
    w.turn();
    EXPECT_FALSE(w.viewState->editFavoutiteItemCardPresented.get());
    EXPECT_TRUE(w.viewState->pointOfInterestDetailsCardPresented.get());
    ASSERT_TRUE(details->pointOfInterest.get());
    EXPECT_EQ(details->pointOfInterest.get()->id, QStringLiteral("s2"));
}

// Discarding keeps the place selected but turns it back into a plain one with an empty type. Its
// pin remains of the favourite kind, marked as not favourited and of type "other".
TEST(FavouriteCard, DiscardingAnUnsavedPlaceLeavesAPlainPlaceAndAnUnfavouritedPin) {
    CardWorld w;
    w.start();
    w.cardStore->selectedSearchResult = place("x");
    w.viewState->editFavoutiteItemCardPresented = true;
    w.actions->discardEditingItem();
    const auto& selected = w.cardStore->selectedSearchResult.get();
    ASSERT_TRUE(selected);
    EXPECT_FALSE(dynamic_cast<const FavouriteItem*>(selected.get()));
    EXPECT_EQ(dynamic_cast<const DestinationResult*>(selected.get())->type(), QString());
    EXPECT_FALSE(w.viewState->editFavoutiteItemCardPresented.get());
    w.turn();
    ASSERT_EQ(w.store->pinOnMapAnnotations.get().size(), 1u);
    const auto* pin =
        dynamic_cast<const FavouritePinOnMapAnnotation*>(w.store->pinOnMapAnnotations.get()[0].get());
    ASSERT_TRUE(pin);
    EXPECT_FALSE(pin->favourited);
    EXPECT_EQ(pin->favType, FavouriteType::other);
}

// The map's selected annotation is a shared object, so its marks are changed in place and read
// here through the test's own pointer. The saved stop has the same id as that annotation.
TEST(FavouriteCard, SavingAndDeletingAStopMarkTheSelectedStopAndReturnToItsCard) {
    CardWorld w;
    w.start();
    const auto stop =
        std::make_shared<PointOfInterestAnnotation>(PointOfInterestType::tram_stop, QStringLiteral("s1"));
    stop->isOnEditing = true;
    w.store->selectedAnnotation = stop;
    PointOfInterest saved;
    saved.id = QStringLiteral("s1");
    w.actions->saveAndSelectEditedItem(saved);
    EXPECT_TRUE(stop->isFavourited);
    EXPECT_TRUE(w.viewState->pointOfInterestDetailsCardPresented.get());
    EXPECT_FALSE(w.viewState->editFavoutiteItemCardPresented.get());
    // Deleting takes back the favourite mark and also ends the editing mark that was set by hand
    // above.
    w.actions->deleteFavouriteOrDraftItem(saved);
    EXPECT_FALSE(stop->isFavourited);
    EXPECT_FALSE(stop->isOnEditing);
}

// ---- back from picking on the map -------------------------------------------------------------

TEST(BackFromPicking, ReturnsToThePlannerWithAnEndSetOrElseToTheDashboard) {
    CardWorld w;
    w.start();
    std::vector<bool> forceHide;
    auto token = w.viewState->presentSearchItemsOnMap.sink(
        [&](const SearchItemsOnMapRequest& r) { forceHide.push_back(r.forceHideDashboard); });

    // Only the end of the journey is set and the start is left null, so an end alone is enough to
    // lead back to the planner.
    w.viewState->presentJourneySearchView.send(JourneySearchRequest{nullptr, place("x")});
    w.turn();
    w.viewState->findingOnMapPresented = true;
    w.actions->backToDestinationOrJourneySearch();
    EXPECT_TRUE(w.viewState->journeySearchViewPresented.get());
    EXPECT_TRUE(w.cardStore->journeySearchStore.get()->isSearchPresented.get());
    EXPECT_FALSE(w.viewState->dashboardCardPresented.get());

    // Not picking: everything is reset for the dashboard, the planner store included.
    w.viewState->journeySearchViewPresented = false;
    w.store->filterActive = FilterPOIType::cycling;
    w.actions->backToDestinationOrJourneySearch();
    EXPECT_FALSE(w.cardStore->journeySearchStore.get());
    // The first request, made for the planner, keeps the dashboard hidden; the second, made for
    // the way home, does not.
    EXPECT_EQ(forceHide, (std::vector<bool>{true, false}));
    // The dashboard does not come up within the call, so the pending turns have to run before it
    // is checked.
    w.settleAll();
    EXPECT_TRUE(w.viewState->dashboardCardPresented.get());
}

// ---- working state of open panels -------------------------------------------------------------

TEST(PanelState, EachOpeningKeepsOneWorkingStateUntilItCloses) {
    CardWorld w;
    w.start();
    EXPECT_FALSE(w.actions->settingsViewStateObject());
    w.viewState->isSettingPresented = true;
    auto* settings = w.actions->settingsViewStateObject();
    ASSERT_TRUE(settings);
    // Serves as the edit to watch: if the state were rebuilt behind the scenes, this value would
    // be gone.
    settings->presentedSheet = QStringLiteral("about");

    w.viewState->isParkingTimePickerPresented = true;
    auto* picker = w.actions->parkingTimePickerStateObject();
    ASSERT_TRUE(picker);
    // The picker begins with copies of the parking window's two dates; the edit below goes into
    // the copy.
    EXPECT_EQ(picker->tmpArrivingDate.get(), w.parkingTime.startDate.get());
    EXPECT_EQ(picker->tmpLeavingDate.get(), w.parkingTime.endDate.get());
    const QDateTime edited = w.parkingTime.endDate.get().addSecs(3600);
    picker->tmpLeavingDate = edited;

    // Whatever else changes on the screen, the traveller's edits stay.
    w.banner.showGenericBanner(
        std::nullopt, [] {}, std::nullopt);
    w.viewState->pOIParkingDetailsCardPresented = true;
    w.viewState->pickerDateTimePresented = true;
    w.settleAll();
    // Both the object and its contents are checked, since a rebuilt state could by chance hold the
    // same value.
    EXPECT_EQ(w.actions->settingsViewStateObject(), settings);
    EXPECT_EQ(settings->presentedSheet.get(), QStringLiteral("about"));
    EXPECT_EQ(w.actions->parkingTimePickerStateObject(), picker);
    EXPECT_EQ(picker->tmpLeavingDate.get(), edited);

    w.actions->parkingTimePickerDone();
    EXPECT_FALSE(w.actions->parkingTimePickerStateObject());
    w.viewState->isSettingPresented = false;
    EXPECT_FALSE(w.actions->settingsViewStateObject());
    w.viewState->isSettingPresented = true;
    ASSERT_TRUE(w.actions->settingsViewStateObject());
    EXPECT_TRUE(w.actions->settingsViewStateObject()->presentedSheet.get().isEmpty())
        << "a new opening starts afresh";

    // A page's link to the map (shown over the panel) closes the panel and the page with it.
    w.actions->settingsViewStateObject()->presentedSheet = QStringLiteral("webView");
    // The link is handled through the shared pages, not through the panel, yet the panel's flag
    // and its state must both be gone straight afterwards.
    WebPages::showMap(QUrl(QStringLiteral("maps:?q=Central%20Station")));
    EXPECT_FALSE(w.viewState->isSettingPresented.get());
    EXPECT_FALSE(w.actions->settingsViewStateObject());
}

// ---- a page's link to the map ----------------------------------------------------------------

// The markers the map fetches for a region around (latitude, longitude): each stop is
// {id, name, latitude, longitude}.
struct LinkStop {
    const char* id;
    const char* name;
    double latitude;
    double longitude;
};

// Moves the map, asks for the markers at once instead of waiting for the region's own request, and
// answers the latest request with the given stops. Earlier requests stay unanswered. Everything
// pending is run before returning, so callers can check the cards directly.
void markersFetchedAround(CardWorld& w, double latitude, double longitude, std::vector<LinkStop> stops) {
    w.store->mapRegion = regionAt(latitude, longitude, 15);
    w.store->retryFetchPointsOfInterest();
    QList<QByteArray> features;
    for (const LinkStop& stop : stops)
        features.append(QByteArray(R"({"type":"Feature","geometry":{"type":"Point","coordinates":[)") +
                        QByteArray::number(stop.longitude, 'g', 17) + ',' +
                        QByteArray::number(stop.latitude, 'g', 17) +
                        R"(]},"properties":{"type":"train_station","id":")" + stop.id + R"(","name":")" +
                        stop.name + R"("}})");
    ManualMapDataSource::answer(w.data.stops.back().answer, featureCollection(features));
    w.settleAll();
}

// A page's "maps:" link shows the place on the app's map: the map is asked to show the link's
// position (on a request of its own, not the one that frames the traveller), and once the map has
// fetched the markers of the link's region, the card of the stop the link names at that spot
// opens. A link without a position leaves the map as it is; a stop of another name there, or of
// that name elsewhere, opens nothing.
TEST(MapLinks, TheMapShowsThePlaceAndOpensTheCardOfTheStopItNames) {
    CardWorld w;
    w.start();
    std::vector<RepositionRequest> travellerMoves;
    auto framing = w.store->repositionMapForUsersLocationPublisher.sink(
        [&](const RepositionRequest& r) { travellerMoves.push_back(r); });
    std::vector<Coordinate> places;
    auto showing = w.store->showPlacePublisher.sink([&](const Coordinate& c) { places.push_back(c); });

    // A link with a name alone gives no position, so the map is not asked to show anything.
    WebPages::showMap(QUrl(QStringLiteral("maps:?q=Central%20Station")));
    w.settleAll();
    EXPECT_TRUE(places.empty()) << "no position to show";

    WebPages::showMap(QUrl(QStringLiteral("maps:?ll=-37.8183,144.9671&q=Central")));
    ASSERT_EQ(places.size(), 1u);
    EXPECT_EQ(places[0], (Coordinate{-37.8183, 144.9671, -1, -1}));
    EXPECT_TRUE(travellerMoves.empty()) << "the link's place is no position of the traveller's";
    EXPECT_EQ(w.store->filterActive.get(), FilterPOIType::public_transport) << "the stops' map";

    // Markers of a region away from the link (fetched before the map got there) do not decide.
    markersFetchedAround(w, -37.90, 144.80, {{"S9", "Central", -37.90, 144.80}});
    EXPECT_FALSE(w.viewState->pointOfInterestDetailsCardPresented.get());
    // S1 has the right name about 1.3 km away, S2 the right spot with another name. S3 has the
    // name and lies 0.0001 degrees off, about 11 m, so a match does not need the exact position.
    markersFetchedAround(w, -37.8183, 144.9671,
                         {{"S1", "Central", -37.83, 144.9671},
                          {"S2", "Parkside", -37.8183, 144.9671},
                          {"S3", "Central", -37.8184, 144.9671}});
    EXPECT_TRUE(w.viewState->pointOfInterestDetailsCardPresented.get());
    ASSERT_TRUE(w.store->selectedAnnotation.get());
    EXPECT_EQ(w.store->selectedAnnotation.get()->pointID, QStringLiteral("S3"));
}

// The wait for the link's stop ends: with the first markers of the link's region, which lack the
// stop (no card then, nor later when the stop is listed), when the traveller moves the map, and
// when a card opens. Markers listed after the wait ended never open the link's stop.
TEST(MapLinks, TheWaitForTheStopEndsWithTheRegionsMarkersAMoveOfTheMapOrACard) {
    enum class Ending { markersWithoutTheStop, travellerMovesTheMap, aCardOpens };
    for (const Ending ending :
         {Ending::markersWithoutTheStop, Ending::travellerMovesTheMap, Ending::aCardOpens}) {
        SCOPED_TRACE(static_cast<int>(ending));
        CardWorld w;
        w.start();
        WebPages::showMap(QUrl(QStringLiteral("maps:?ll=-37.8183,144.9671&q=Central")));
        w.settleAll();
        switch (ending) {
        case Ending::markersWithoutTheStop:
            markersFetchedAround(w, -37.8183, 144.9671, {{"S2", "Parkside", -37.8183, 144.9671}});
            break;
        case Ending::travellerMovesTheMap:
            w.store->travellerMovedMapPublisher.send();
            break;
        case Ending::aCardOpens:
            // The card goes up and comes straight down again. Its mere appearance must end the
            // wait, and with no card left open nothing else can explain why the stop stays closed.
            w.viewState->searchDestinationViewPresented = true;
            w.viewState->searchDestinationViewPresented = false;
            break;
        }
        EXPECT_FALSE(w.viewState->pointOfInterestDetailsCardPresented.get());
        // The same S3 that opens its card in the test above; here it has come too late.
        markersFetchedAround(w, -37.8183, 144.9671, {{"S3", "Central", -37.8184, 144.9671}});
        EXPECT_FALSE(w.viewState->pointOfInterestDetailsCardPresented.get()) << "the wait has ended";
        EXPECT_FALSE(w.store->selectedAnnotation.get());
    }
}

} // namespace
} // namespace orvel::test

namespace orvel::test {
namespace {

// ---- the parking card's line ------------------------------------------------------------------

TEST(ParkingCard, TheDistanceLineComesFromTheCarParksEstimateAndNamesWhereItIsMeasuredFrom) {
    CardWorld w;
    w.start();
    auto parking =
        std::make_shared<POIParkingAnnotation>(POIParkingType::off_street, QStringLiteral("off_street_1"));
    parking->cost = 3.5f;
    ETAModel eta(JourneyLegType::drive, std::optional<QDateTime>{}, 420);
    eta.distance = 1234.0f;
    parking->eta = eta;
    // The expected walking text is taken from the same estimate, so the check does not depend on
    // how that text is worded.
    const QString walk = eta.etaText(JourneyLegType::walk);

    ParkingETAInfo info = w.actions->parkingDistanceInfo();
    // Without a car park, cost and distance are -1 and the text is a single space, not an empty
    // string.
    EXPECT_EQ(info.cost, -1.0f) << "no car park";
    EXPECT_EQ(info.distance, -1.0);
    EXPECT_EQ(info.text, QStringLiteral(" "));

    w.store->selectedParkingAnnotation = parking;
    info = w.actions->parkingDistanceInfo();
    EXPECT_FALSE(info.nearbyDestination);
    EXPECT_EQ(info.transportType, JourneyLegType::drive);
    // 1234 m is shown as 1.2 km. The space at the end is part of the text, because the origin is
    // appended directly after it.
    EXPECT_EQ(info.text, QStringLiteral("1.2km "));
    EXPECT_DOUBLE_EQ(info.distance, 1234.0);
    EXPECT_EQ(info.cost, 3.5f);

    w.location.location.send(Coordinate{-37.8, 144.9});
    EXPECT_EQ(w.actions->parkingDistanceInfo().text,
              QStringLiteral("1.2km ") + LocalizedString::NewParking::moving_from_current_location());

    // The position sent before is still known, so this also shows that a picked place wins over
    // it.
    w.store->selectedSearchResult = place("x");
    info = w.actions->parkingDistanceInfo();
    EXPECT_TRUE(info.nearbyDestination);
    EXPECT_EQ(info.transportType, JourneyLegType::walk);
    EXPECT_EQ(info.text, QStringLiteral("1.2km ") + LocalizedString::Shared::from() +
                             QStringLiteral(" Place x \u2022 ") + walk);

    // The annotation is shared with the map store, so taking its estimate away here is seen
    // without selecting it again. The distance part is then empty and the text begins with the
    // space that follows it.
    parking->eta.reset();
    info = w.actions->parkingDistanceInfo();
    EXPECT_EQ(info.distance, -1.0);
    EXPECT_TRUE(info.text.startsWith(QLatin1Char(' ')));
}

// The line the open card shows is a property: choosing another car park, a position arriving
// later, or picking a place each give the card the new line.
TEST(ParkingCard, TheDistanceLineFollowsASecondCarParkAndALaterPosition) {
    CardWorld w;
    w.start();
    auto carPark = [](const char* id, float cost, float metres) {
        auto parking =
            std::make_shared<POIParkingAnnotation>(POIParkingType::off_street, QString::fromLatin1(id));
        parking->cost = cost;
        ETAModel eta(JourneyLegType::drive, std::optional<QDateTime>{}, 420);
        eta.distance = metres;
        parking->eta = eta;
        return parking;
    };
    int changes = 0;
    // Counts the property's change signal, which is what makes an open card read the line again.
    QObject::connect(w.actions.get(), &MapPresentationActions::parkingDistanceInfoChanged,
                     [&] { ++changes; });
    // Reads the line by its property name, the way a card bound to it would, rather than through
    // the method.
    const auto line = [&] { return w.actions->property("parkingDistanceInfo").value<ParkingETAInfo>(); };

    w.store->selectedParkingAnnotation = carPark("off_street_1", 3.5f, 1234.0f);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(line().text, QStringLiteral("1.2km "));
    EXPECT_EQ(line().cost, 3.5f);

    w.store->selectedParkingAnnotation = carPark("off_street_2", 8.0f, 600.0f);
    EXPECT_EQ(changes, 2);
    // Below a kilometre the distance stays in metres, while the first car park's 1234 m was given
    // in kilometres.
    EXPECT_EQ(line().text, QStringLiteral("600m "));
    EXPECT_EQ(line().cost, 8.0f);

    w.location.location.send(Coordinate{-37.8, 144.9});
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(line().text,
              QStringLiteral("600m ") + LocalizedString::NewParking::moving_from_current_location());

    w.store->selectedSearchResult = place("x");
    // Only a lower limit: picking a place may announce the line more than once, and what counts is
    // that it was announced and now refers to the place.
    EXPECT_GE(changes, 4);
    EXPECT_TRUE(line().nearbyDestination);
}

// Opening the time picker brings the window up to date: after an earlier Done, a window that still
// starts at the present minute for the default half hour opens at the present moment; one the
// traveller moved opens as they left it.
TEST(ParkingCard, AfterDoneThePickerOpensOnTheClocksWindowUnlessTheTravellerMovedIt) {
    for (const parkingtest::WindowScenario& scenario : parkingtest::windowScenarios()) {
        CardWorld w;
        w.start();
        // Plays a scenario up to its Done with two callbacks, one that opens the picker and
        // returns its state and one that presses Done. The result is the window the next opening
        // should show.
        const parkingtest::ExpectedWindow expected = parkingtest::playToDone(
            scenario, w.parkingTime, w.clock,
            [&]() -> ParkingSearchTimePickerState& {
                w.actions->openParkingTimePicker();
                auto* picker = w.actions->parkingTimePickerStateObject();
                picker->setWindow(&w.parkingTime); // as the sheet hands it the window
                return *picker;
            },
            [&] { w.actions->parkingTimePickerDone(); });
        // Done has to drop the picker's state; if it stayed, the opening below would show the old
        // copy instead of a window brought up to date.
        ASSERT_FALSE(w.actions->parkingTimePickerStateObject()) << scenario.name;
        w.actions->openParkingTimePicker();
        auto* picker = w.actions->parkingTimePickerStateObject();
        ASSERT_TRUE(picker) << scenario.name;
        // The picker's copies and the parking window itself are both checked, because opening
        // brings the window up to date and not just what the picker shows.
        EXPECT_EQ(picker->tmpArrivingDate.get(), expected.start) << scenario.name;
        EXPECT_EQ(picker->tmpLeavingDate.get(), expected.end) << scenario.name;
        EXPECT_EQ(w.parkingTime.startDate.get(), expected.start) << scenario.name;
        w.actions->parkingTimePickerDone();
    }
}

TEST(ParkingCard, OpeningTheTimePickerClearsTheDatePickerFirstAndTheCardTakesFreshFigures) {
    CardWorld w;
    w.start();
    w.viewState->pickerDateTimePresented = true;
    std::vector<std::pair<bool, bool>> seen;
    // Reads both flags at the very moment the time picker's flag changes. The pair (false, true)
    // proves that the date picker was already down by then, and the single entry that the flag
    // changed once.
    QObject::connect(w.viewState.get(), &CardPresentationViewState::isParkingTimePickerPresentedChanged, [&] {
        seen.emplace_back(w.viewState->pickerDateTimePresented.get(),
                          w.viewState->isParkingTimePickerPresented.get());
    });
    w.actions->openParkingTimePicker();
    EXPECT_EQ(seen, (std::vector<std::pair<bool, bool>>{{false, true}}));

    w.viewState->presentPOIParkingDetailsCard.send(
        std::make_shared<POIParkingAnnotation>(POIParkingType::off_street, QStringLiteral("off_street_1")));
    w.turn();
    // The loaded details say the cost is 9, so the 2 expected below can only have come from the
    // newly selected annotation.
    w.backend.parkingDetails[0].respond(R"({"description":"Car park","id":"1","type":"off_street",)"
                                        R"("latitude":0,"longitude":0,"cost":9,"parkingOptions":[]})");
    w.turn();
    const auto details = w.cardStore->pOIParkingDetailsStore.get();
    ASSERT_TRUE(details);
    ASSERT_TRUE(details->parking.get())
        << (details->error.get() ? details->error.get()->description().toStdString() : "no error");
    auto fresher =
        std::make_shared<POIParkingAnnotation>(POIParkingType::off_street, QStringLiteral("off_street_1"));
    fresher->cost = 2.0f;
    fresher->freeBays = 7;
    // Selecting a fresh annotation of the car park copies its cost and its free bays into the
    // details that are already open.
    w.store->selectedParkingAnnotation = fresher;
    EXPECT_EQ(details->parking.get()->cost, 2.0f);
    EXPECT_EQ(details->parking.get()->freeBays, 7);
    // Clearing the selection brings no figures, so the open details keep the last ones instead of
    // falling back to the loaded cost of 9.
    w.store->selectedParkingAnnotation = nullptr;
    EXPECT_EQ(details->parking.get()->cost, 2.0f);
}

} // namespace
} // namespace orvel::test

namespace orvel::test {
namespace {

// The pins share one position and differ only in their id, so a test that removes some of them
// shows that the id decides.
std::shared_ptr<PinOnMapAnnotation> pinFor(const char* id) {
    auto pin = std::make_shared<PinOnMapAnnotation>(Coordinate{-37.8, 144.9});
    pin->pointId = QString::fromLatin1(id);
    return pin;
}

// ---- the search result card -------------------------------------------------------------------

// A place picked in the destination search, with its result card up once the coordinator has had
// its turns.
struct ResultWorld : CardWorld {
    // The picked place is set by its member initialiser, which runs before this body, so it is
    // ready to be sent here although it is declared further down.
    ResultWorld() {
        start();
        viewState->presentSearchDestinationView.send();
        turn();
        viewState->presentSelectedSearchResultView.send(picked);
        turn();
        turn();
    }
    std::shared_ptr<const DestinationResult> picked = place("x");
};

// Planning a cycling trip switches the map's filter for as long as the trip shows. Ending guidance
// must bring back the filter from before and also close the place and journey cards that led to
// the trip, so that the dashboard is left alone.
TEST(EndOfGuidance, EndingGoesBackHomeWithTheTravellersFilterAndNoPlaceCardOfTheTrip) {
    ResultWorld w; // the trip is planned from a place's card
    ASSERT_EQ(w.store->filterActive.get(), FilterPOIType::public_transport);
    auto trip = std::make_shared<JourneyDetailItem>();
    // Marks the trip as cycling only, which is what makes its card switch the filter.
    trip->isOnlyCycleJourney = true;
    trip->fromDestination = w.picked;
    trip->toDestination = place("end", -37.81, 144.95);
    w.viewState->presentJourneyDetailsCard.send(trip);
    w.turn();
    ASSERT_EQ(w.store->filterActive.get(), FilterPOIType::cycling); // the trip's kind while it shows
    w.viewState->presentTbTNavigation.send(trip);
    w.turn();

    w.actions->resetToHomeScreenFromTBT(false);
    w.settleAll();
    EXPECT_EQ(w.store->filterActive.get(), FilterPOIType::public_transport);
    EXPECT_FALSE(w.viewState->selectedSearchResultCardPresented.get());
    EXPECT_FALSE(w.cardStore->selectedSearchResult.get());
    EXPECT_FALSE(w.viewState->journeyDetailsCardPresented.get());
    EXPECT_TRUE(w.viewState->dashboardCardPresented.get());
}

// Going back undoes more than the card itself: the place is dropped in both stores, and so is a
// car park opened on top of it.
TEST(SearchResultCard, BackReturnsToTheSearchWithoutThePlaceOrASelectedCarPark) {
    ResultWorld w;
    ASSERT_TRUE(w.viewState->selectedSearchResultCardPresented.get());
    ASSERT_FALSE(w.viewState->searchDestinationViewPresented.get());
    ASSERT_EQ(w.store->selectedSearchResult.get(), w.picked);
    w.store->selectedParkingAnnotation =
        std::make_shared<POIParkingAnnotation>(POIParkingType::off_street, QStringLiteral("off_street_1"));
    w.viewState->pOIParkingDetailsCardPresented = true;

    w.actions->backFromSearchResult();
    EXPECT_TRUE(w.viewState->searchDestinationViewPresented.get());
    EXPECT_FALSE(w.viewState->selectedSearchResultCardPresented.get());
    EXPECT_FALSE(w.cardStore->selectedSearchResult.get());
    EXPECT_FALSE(w.store->selectedSearchResult.get()) << "the map lets go of the place too";
    EXPECT_FALSE(w.viewState->pOIParkingDetailsCardPresented.get());
    EXPECT_FALSE(w.store->selectedParkingAnnotation.get());

    // The search it came from is still there and stays open.
    w.settleAll();
    // The checks are repeated after the pending turns, since the dashboard's return is decided
    // later and could otherwise cover the search.
    EXPECT_TRUE(w.viewState->searchDestinationViewPresented.get());
    EXPECT_TRUE(w.cardStore->searchDestinationStore.get());
    EXPECT_FALSE(w.viewState->dashboardCardPresented.get());
}

TEST(SearchResultCard, ClosingDropsThePlaceAndOnlyItsOwnPinsThenTheDashboardReturns) {
    ResultWorld w;
    const auto own = pinFor("x");
    const auto other = pinFor("y");
    const auto ownAgain = pinFor("x");
    const auto unnamed = pinFor("");
    // Two pins carry the picked place's id, to show that both go and not just the first. One has
    // an empty id, which must not be mistaken for that of a missing place.
    w.store->pinOnMapAnnotations = std::vector{own, other, ownAgain, unnamed};
    const std::vector kept{other, unnamed};

    // The card takes its own flag down, then runs the close action.
    w.viewState->selectedSearchResultCardPresented = false;
    w.actions->closeSearchResult();
    EXPECT_FALSE(w.cardStore->selectedSearchResult.get());
    EXPECT_FALSE(w.store->selectedSearchResult.get());
    // Compares the pins themselves and their order, so the remaining ones must be the same
    // objects.
    EXPECT_EQ(w.store->pinOnMapAnnotations.get(), kept);

    // With nothing picked there is nothing to drop.
    w.actions->closeSearchResult();
    EXPECT_EQ(w.store->pinOnMapAnnotations.get(), kept);

    w.settleAll();
    EXPECT_TRUE(w.viewState->dashboardCardPresented.get());
}

// ---- the dropped-pin layer: its back button and the card's own back control -------------------

TEST(DroppedPinBack, BothDropThePlaceAndGoBackOnlyTheLayerButtonRaisesTheParkingDashboard) {
    enum class Control { layerBackButton, cardBack };
    struct Case {
        const char* label;
        Control control;
        FilterPOIType filter;
        bool choosingOnMap; // the pin was dropped while choosing a place for the search
        bool dashboardAtOnce;
        bool searchReopens;
    };
    // The dashboard is up at once only for the layer's button with the parking filter. Whether the
    // search reopens depends solely on the pin having been dropped while choosing for it.
    const Case cases[] = {
        {"layer, transit", Control::layerBackButton, FilterPOIType::public_transport, false, false, false},
        {"layer, parking", Control::layerBackButton, FilterPOIType::parking, false, true, false},
        {"card, parking", Control::cardBack, FilterPOIType::parking, false, false, false},
        {"layer, parking, choosing", Control::layerBackButton, FilterPOIType::parking, true, true, true},
        {"card, transit, choosing", Control::cardBack, FilterPOIType::public_transport, true, false, true},
    };
    for (const Case& c : cases) {
        CardWorld w;
        w.start();
        // Both the current and the remembered filter are set, so the row's filter holds whichever
        // of the two is consulted.
        w.store->lastFilterActive = c.filter;
        w.store->filterActive = c.filter;
        // Brings the screen into the choosing state: the search is opened properly first, then
        // gives way to picking on the map.
        if (c.choosingOnMap) {
            w.viewState->presentSearchDestinationView.send();
            w.turn();
            w.viewState->searchDestinationViewPresented = false;
            w.viewState->findingOnMapPresented = true;
        }
        w.settleAll();
        const auto pin = std::make_shared<PinOnMapAnnotation>(Coordinate{-37.81, 144.96});
        w.viewState->presentPinOnMapCard.send(PinOnMapRequest{pin, false});
        w.turn();
        ASSERT_TRUE(w.viewState->pinOnMapDetailInfoCardPresented.get()) << c.label;
        ASSERT_TRUE(w.cardStore->selectedSearchResult.get()) << c.label;
        ASSERT_EQ(w.backend.placeLookups.size(), 1u) << c.label;
        // The dashboard is settled as down before going back, so finding it up straight afterwards
        // can only be the action's doing.
        w.settleAll();
        ASSERT_FALSE(w.viewState->dashboardCardPresented.get()) << c.label;

        if (c.control == Control::layerBackButton)
            w.actions->backFromDroppedPin();
        else
            w.actions->backFromPinOnMapCard();
        EXPECT_FALSE(w.viewState->pinOnMapDetailInfoCardPresented.get()) << c.label;
        EXPECT_FALSE(w.cardStore->selectedSearchResult.get()) << c.label;
        EXPECT_FALSE(w.store->selectedSearchResult.get()) << c.label;
        EXPECT_FALSE(w.viewState->findingOnMapPresented.get()) << c.label;
        EXPECT_EQ(w.viewState->dashboardCardPresented.get(), c.dashboardAtOnce) << c.label;
        EXPECT_EQ(w.viewState->searchDestinationViewPresented.get(), c.searchReopens) << c.label;
        if (!c.choosingOnMap) {
            EXPECT_TRUE(w.store->pinOnMapAnnotations.get().empty()) << c.label;
        }
        // Going back cancels the reverse lookup at once, without waiting for a turn. The answer
        // sent below checks that nothing comes of it even if it still arrives.
        EXPECT_TRUE(*w.backend.placeLookups[0].cancelled) << c.label;

        // Back on the dashboard, or in the search (which the dashboard gives way to), it stays so:
        // a late answer reopens nothing.
        w.backend.placeLookups[0].respond(placeCollection("place-1", "1 Main St", -37.0, 145.0));
        w.settleAll();
        EXPECT_FALSE(w.viewState->pinOnMapDetailInfoCardPresented.get()) << c.label;
        EXPECT_FALSE(w.cardStore->selectedSearchResult.get()) << c.label;
        // In the "layer, parking, choosing" row the dashboard came up at once together with the
        // search; once the turns have run, only the search is left. In rows without a search the
        // dashboard is up by now.
        EXPECT_EQ(w.viewState->dashboardCardPresented.get(), !c.searchReopens) << c.label;
        EXPECT_EQ(w.viewState->searchDestinationViewPresented.get(), c.searchReopens) << c.label;
    }
}

// With the filter left as it was at the start, both controls behave alike: the dashboard is still
// down right after the call and after one turn, and comes up on the second.
TEST(DroppedPinBack, WithoutTheLayerButtonTheDashboardTakesTheCoordinatorsTwoTurns) {
    for (const bool layerButton : {true, false}) {
        CardWorld w;
        w.start();
        w.viewState->presentPinOnMapCard.send(
            PinOnMapRequest{std::make_shared<PinOnMapAnnotation>(Coordinate{-37.81, 144.96}), false});
        w.settleAll();
        ASSERT_FALSE(w.viewState->dashboardCardPresented.get());
        if (layerButton)
            w.actions->backFromDroppedPin();
        else
            w.actions->backFromPinOnMapCard();
        // Checked before any turn, so a dashboard raised directly by the action would show here.
        EXPECT_FALSE(w.viewState->dashboardCardPresented.get()) << layerButton;
        w.turn();
        EXPECT_FALSE(w.viewState->dashboardCardPresented.get()) << layerButton;
        w.turn();
        EXPECT_TRUE(w.viewState->dashboardCardPresented.get()) << layerButton;
    }
}

} // namespace
} // namespace orvel::test
