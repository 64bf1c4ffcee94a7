// The place cards' texts and flags: title, second line, loading look, favourite button, icon and
// route button, for the dropped pin and the search result.
#include "app/backend/FavouritesDataSource.h"
#include "app/backend/LaunchConfigurationDataSource.h"
#include "app/backend/LaunchConfigurationStore.h"
#include "app/common/Bundle.h"
#include "app/model/Favourites.h"
#include "favourites/FavouriteManager.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Sources.h"
#include "platform/reactive/VirtualScheduler.h"
#include "search/PlaceCardController.h"
#include "search/SearchFixtures.h"

#include "NoFavouritesBackend.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::NoFavouritesBackend;

// Builds a place at a fixed position, since the tests here vary only id, name and address. An
// absent address and an empty one are different inputs, and both are used.
std::shared_ptr<const LocationSearchResult> place(const QString& id, const QString& name,
                                                  std::optional<QString> address) {
    return std::make_shared<const DestinationResult>(id, Geometry::fromPosition(-37.8, 144.9), name, address,
                                                     std::nullopt);
}

// A configuration source that answers only when a test sends through `pending`.
class ManualConfiguration final : public LaunchConfigurationDataSource {
public:
    rx::AnyPublisher<LaunchConfiguration, AnyError> fetchLaunchConfiguration() override {
        // Each fetch gets a new subject, because loadConfiguration completes the one it used and a
        // completed subject delivers nothing more. A test can therefore answer only the latest
        // fetch.
        pending = rx::PassthroughSubject<LaunchConfiguration, AnyError>();
        return pending;
    }
    rx::PassthroughSubject<LaunchConfiguration, AnyError> pending;
};

// Holds the card together with the process-wide bundle and configuration store that it is tested
// against. The configuration store is declared after its source and scheduler, so it is destroyed
// before them.
class PlaceCardTest : public ::testing::Test {
protected:
    PlaceCardTest() {
        setFlavour("zelvi");
        // A configuration that has not been fetched yet.
        configuration =
            std::make_unique<LaunchConfigurationStore>(configurationSource, "1.0", "1", scheduler);
        // Nothing answers this store's fetch, so tests start with a shared store that has no
        // document.
        LaunchConfigurationStore::setSharedInstanceForTesting(configuration.get());
    }
    ~PlaceCardTest() override {
        // Both globals are cleared before the members go, so no later test can reach this
        // fixture's store through the shared pointer.
        LaunchConfigurationStore::setSharedInstanceForTesting(nullptr);
        Bundle::setMainForTesting(nullptr);
    }
    static void setFlavour(const char* flavour) {
        // The whole main bundle is replaced, and the flavour is the only key the new one has.
        Bundle::setMainForTesting(std::make_shared<Bundle>(QJsonObject{{"APP_FLAVOUR", flavour}}));
    }
    // A launch configuration that is loaded (the store fetches it when made), with or without the
    // favourites marker.
    void loadConfiguration(bool favourites) {
        // The new store is built before the old one is released, and its fetch renews `pending`,
        // so the document sent below reaches the new store.
        configuration =
            std::make_unique<LaunchConfigurationStore>(configurationSource, "1.0", "1", scheduler);
        // The assignment above destroyed the previous store, so the shared pointer has to be moved
        // to the new one at once.
        LaunchConfigurationStore::setSharedInstanceForTesting(configuration.get());
        LaunchConfiguration document;
        document.ios.minVersion = QStringLiteral("1.0");
        // The feature block is present in both variants, so `false` means a loaded configuration
        // without favourites, not one that is still missing.
        document.features = LaunchConfiguration::Feature{};
        if (favourites)
            document.features->favourites = LaunchConfiguration::FavouriteFeature{};
        configurationSource.pending.send(document);
        configurationSource.pending.complete(rx::Completion<AnyError>::finished());
        // Work the store put on the scheduler runs here, so callers see the loaded state as soon
        // as this method returns.
        scheduler.runPending();
    }

    rx::VirtualScheduler scheduler;
    ManualConfiguration configurationSource;
    std::unique_ptr<LaunchConfigurationStore> configuration;
    NoFavouritesBackend favouritesBackend;
    FavouriteManager favourites{favouritesBackend, favouritesBackend.stops(), scheduler};
    PlaceCardController card;
};

TEST_F(PlaceCardTest, DroppedPinTitleSecondLineAndLoading) {
    const QString dropped = QStringLiteral("Dropped pin");
    struct Case {
        const char* tag;
        QString name;
        std::optional<QString> address;
        QString title;
        QString content;
        bool loading;
    };
    // Loading depends on name and address both being empty, whether the address is absent or an
    // empty string. When the name only repeats the address, as with "1 Pier St" twice, the title
    // falls back to "Dropped pin" and the street moves to the second line.
    const Case cases[] = {
        {"before the lookup answers", "", std::nullopt, dropped, "", true},
        {"empty name and address", "", QString(), dropped, "", true},
        {"lookup answer: name equals address", "1 Pier St", QString("1 Pier St"), dropped, "1 Pier St",
         false},
        {"named place without address", "Pier", std::nullopt, "Pier", "", false},
        {"named place with address", "Pier", QString("1 Pier St"), "Pier", "1 Pier St", false},
        {"empty name, an address", "", QString("1 Pier St"), dropped, "1 Pier St", false},
    };
    card.setIsDroppedPin(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        card.setPlace(place("p", c.name, c.address));
        EXPECT_EQ(card.title(), c.title);
        EXPECT_EQ(card.content(), c.content);
        EXPECT_EQ(card.isLoading(), c.loading);
        // A dropped pin has content even while it is loading, unlike a search result with the same
        // empty place.
        EXPECT_TRUE(card.hasContent());
    }
}

TEST_F(PlaceCardTest, SearchResultShowsNameAndAddressAsTheyAre) {
    // The same place as a dropped pin would be titled "Dropped pin"; without that flag the name
    // stays, even though it repeats the address.
    card.setPlace(place("p", "1 Pier St", QString("1 Pier St")));
    EXPECT_EQ(card.title(), QStringLiteral("1 Pier St"));
    EXPECT_EQ(card.content(), QStringLiteral("1 Pier St"));
    // With neither name nor address a search result counts as empty, not as waiting for a lookup.
    card.setPlace(place("p", "", std::nullopt));
    EXPECT_FALSE(card.isLoading());
    EXPECT_FALSE(card.hasContent());
}

// Changes one condition at a time, so each hidden button has a single cause: no document, no
// favourites feature, id equal to name, loading, then flavour.
TEST_F(PlaceCardTest, FavouriteButtonNeedsFlavourConfigurationAndAKnownPlace) {
    card.setIsDroppedPin(true);
    // The id "p" differs from the name "Pier", which makes this a known place for the steps that
    // follow.
    card.setPlace(place("p", "Pier", QString("1 Pier St")));
    EXPECT_FALSE(card.showsFavouriteButton()); // no configuration yet
    loadConfiguration(false);
    EXPECT_FALSE(card.showsFavouriteButton());
    loadConfiguration(true);
    EXPECT_TRUE(card.showsFavouriteButton());
    card.setPlace(place("Pier", "Pier", QString("1 Pier St"))); // id equals name
    EXPECT_FALSE(card.showsFavouriteButton());
    // Same place, only the flag changes: an id equal to the name hides the button for dropped pins
    // but not for search results.
    card.setIsDroppedPin(false);
    EXPECT_TRUE(card.showsFavouriteButton());
    card.setIsDroppedPin(true);
    card.setPlace(place("p", "", std::nullopt)); // still loading
    EXPECT_FALSE(card.showsFavouriteButton());
    // The known place is set again below, so the flavour is the only thing left that can hide the
    // button.
    setFlavour("orvel");
    card.setPlace(place("p", "Pier", QString("1 Pier St")));
    EXPECT_FALSE(card.showsFavouriteButton());
}

TEST_F(PlaceCardTest, IconAndRouteButton) {
    // Favourites are places too, so the card takes them through the same setter and picks the icon
    // by their type.
    const FavouriteItem school =
        FavouriteItem::draftItem(*place("s", "School", QString("2 St")), FavouriteType::education);
    const FavouriteItem stop =
        FavouriteItem::draftItem(*place("t", "Stop", QString("3 St")), FavouriteType::public_transport);
    card.setPlace(std::make_shared<const FavouriteItem>(school));
    EXPECT_EQ(card.pinIcon(), QStringLiteral("fav_school_ic"));
    card.setPlace(std::make_shared<const FavouriteItem>(stop));
    EXPECT_EQ(card.pinIcon(), QStringLiteral("fav_other_address_ic"));
    // A plain place has no favourite type and gets the pin icon.
    card.setPlace(place("p", "Pier", std::nullopt));
    EXPECT_EQ(card.pinIcon(), QStringLiteral("drop_pin_ic"));
    // No place is set after the switch, so the new icon shows that the flavour is read again and
    // not kept from setPlace.
    setFlavour("pell");
    EXPECT_EQ(card.pinIcon(), QStringLiteral("drop_pin_ic_pell"));

    card.setIsDroppedPin(true);
    // Only a dropped pin that is being picked as the origin changes the button: it then asks for
    // the location and loses its icon.
    card.setSearchForOrigin(true);
    EXPECT_EQ(card.routeText(), QStringLiteral("CHOOSE A LOCATION"));
    EXPECT_FALSE(card.routeShowsIcon());
    card.setSearchForOrigin(false);
    EXPECT_EQ(card.routeText(), QStringLiteral("ROUTE"));
    EXPECT_TRUE(card.routeShowsIcon());
    // The result card always routes.
    card.setIsDroppedPin(false);
    card.setSearchForOrigin(true);
    EXPECT_EQ(card.routeText(), QStringLiteral("ROUTE"));
}

} // namespace
} // namespace orvel
