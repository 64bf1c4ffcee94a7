// A dropped pin's reverse lookup through the card coordinator: the answers that leave the card
// with nothing to show end in the unknown place instead of a card that loads for ever.
#include "CardCoordinatorFixtures.h"
#include "app/common/LocalizedString.h"
#include "search/PlaceCardController.h"

#include <gtest/gtest.h>

namespace orvel::test {
namespace {

// The shared configuration points at an object this world holds. The destructor's body runs before
// the base class is torn down, so the shared pointer is cleared while that object still exists and
// no later test sees it.
struct LookupWorld : CardWorld {
    LookupWorld() {
        start();
        LaunchConfigurationStore::setSharedInstanceForTesting(configuration.get());
    }
    ~LookupWorld() { LaunchConfigurationStore::setSharedInstanceForTesting(nullptr); }
    std::shared_ptr<PinOnMapAnnotation> drop(double latitude, double longitude) {
        auto pin = std::make_shared<PinOnMapAnnotation>(Coordinate{latitude, longitude});
        viewState->presentPinOnMapCard.send(PinOnMapRequest{pin, false});
        turn();
        return pin;
    }
};

// The properties are pasted in as they are, so the argument must be a complete JSON object.
// Coordinates are written longitude first.
QByteArray placeWith(const QByteArray& properties) {
    return R"({"type":"FeatureCollection","features":[{"type":"Feature",)"
           R"("geometry":{"type":"Point","coordinates":[144.96,-37.81]},"properties":)" +
           properties + "}]}";
}

TEST(DroppedPinLookup, AnAnswerWithoutAnAddressEndsLoadingWithTheUnknownPlace) {
    const QString unknown = LocalizedString::Map::FindingOnMap::unknown_location_pin();
    struct Case {
        const char* tag;
        QByteArray answer;
        QString id; // the card's place
        QString name;
    };
    // Without a usable address the place takes the unknown name, and its id is the position as
    // text, even though the answer had an id and a name. With an address, that address becomes the
    // name, the number 17 becomes the text "17", and a missing id stays empty.
    const Case cases[] = {
        {"no address", placeWith(R"({"id":"a1","name":"Somewhere"})"), "-37.81,144.96", unknown},
        {"empty address", placeWith(R"({"id":"a1","name":"Somewhere","address":""})"), "-37.81,144.96",
         unknown},
        {"numeric id, an address", placeWith(R"({"id":17,"name":"Somewhere","address":"17 Pier St"})"), "17",
         "17 Pier St"},
        {"no id, an address", placeWith(R"({"name":"Somewhere","address":"3 Pier St"})"), "", "3 Pier St"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        LookupWorld w;
        w.drop(-37.81, 144.96);
        PlaceCardController card;
        card.setIsDroppedPin(true);
        card.setCardStore(w.cardStore.get());
        // The card has to be loading before the answer; otherwise the check that loading ended
        // would prove nothing.
        EXPECT_TRUE(card.isLoading());
        w.backend.placeLookups[0].respond(c.answer);
        w.turn();
        ASSERT_TRUE(w.cardStore->selectedSearchResult.get());
        EXPECT_EQ(w.cardStore->selectedSearchResult.get()->name(), c.name);
        EXPECT_EQ(w.cardStore->selectedSearchResult.get()->id(), c.id);
        EXPECT_FALSE(card.isLoading());
        EXPECT_TRUE(w.viewState->pinOnMapDetailInfoCardPresented.get());
    }
}

} // namespace
} // namespace orvel::test
