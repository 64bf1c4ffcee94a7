// The home card list: which parts show by flavour, configuration, filter and favourites; the
// favourites' troubles with their retry; and an offer's tap.
#include "dashboard/DashboardController.h"
#include "app/common/AnalyticsUseCase.h"
#include "app/common/UrlOpener.h"
#include "favourites/FavouritesFixtures.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using testing::FavouritesWorld;

// Records both kinds of events in the order they are logged.
class OrderedAnalytics final : public AnalyticsUseCase {
public:
    void trackEvent(AnalyticsConstants::AppEvent event) override {
        log.append(QStringLiteral("app:") + toRaw(event));
    }
    void trackEvent(AnalyticsConstants::NamedEvent event,
                    const std::optional<QVariantMap>& parameters) override {
        // The button label goes after the last colon, which leaves the entry ending in a colon
        // when there are no parameters or no label.
        log.append(QStringLiteral("named:") + toRaw(event) + QLatin1Char(':') +
                   (parameters ? parameters->value(QStringLiteral("button_label")).toString() : QString()));
    }
    // States and screens are dropped, so they cannot disturb the counts and positions checked in
    // the log.
    void trackState(const QString&, const std::optional<QMap<QString, QString>>&) override {}
    void trackScreen(AnalyticsConstants::ScreenName) override {}
    QStringList log;
};

// The flavour is a plain value, while the two switches are functions that the controller calls.
// They capture their flags by value, because the parameters are gone once this returns. The
// analytics pointer is not owned and has to outlive the controller.
DashboardController::Services services(bool isOrvel, bool favouritesOn, bool offersOn,
                                       AnalyticsUseCase* analytics = nullptr) {
    DashboardController::Services s;
    s.analytics = analytics;
    s.isOrvel = isOrvel;
    s.favouritesOn = [favouritesOn] { return favouritesOn; };
    s.offersOn = [offersOn] { return offersOn; };
    return s;
}

TEST(HomeCardList, ItsPartsFollowFlavourSwitchesFilterAndFavourites) {
    // The first five flags are the set-up and the last four are what should show.
    struct Case {
        const char* name;
        bool isOrvel, favouritesOn, offersOn, parking, hasStop;
        bool strip, list, stops, explore;
    };
    // Parking mode hides all four parts. Otherwise the list always shows and explore follows
    // offersOn. The strip needs favouritesOn and a flavour other than orvel; the stops need the
    // same and at least one favourite stop. The second row shows the flavour hiding both, although
    // favourites are on and a stop exists.
    const std::vector<Case> cases = {
        {"no configuration", false, false, false, false, true, false, true, false, false},
        {"orvel with favourites on: no strip, explore follows its switch", true, true, true, false, true,
         false, true, false, true},
        {"zelvi with everything", false, true, true, false, true, true, true, true, true},
        {"no favourite stop: no stops section at all", false, true, false, false, false, true, true, false,
         false},
        {"parking: the car parks stand in for everything", false, true, true, true, true, false, false, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FavouritesWorld w;
        w.load(c.hasStop ? R"([{"label":"T","type":"public-transport","order":1,"stopId":"s1","routes":[]}])"
                         : "[]");
        DashboardController list(services(c.isOrvel, c.favouritesOn, c.offersOn));
        // The controller is given a pointer to the world's manager, so the world is declared first
        // and destroyed last.
        list.setFavourites(&w.manager);
        list.setParkingMode(c.parking);
        EXPECT_EQ(list.showsStrip(), c.strip);
        EXPECT_EQ(list.showsList(), c.list);
        EXPECT_EQ(list.showsFavouriteStops(), c.stops);
        EXPECT_EQ(list.showsExplore(), c.explore);
    }
}

TEST(HomeCardList, PlacesShowInTheManagersOrderWithTheirIconsAndATroubleOffersItsRetry) {
    FavouritesWorld w;
    // All three have order 1 and are listed as Gym, Depot, Office, but come out with Office first
    // and Depot second, so neither the file's sequence nor the order number decides. Depot is
    // given by address and coordinate and not by a stopId, and is listed among the places despite
    // its type.
    w.load(
        R"([{"label":"Gym","type":"other","order":1,"address":"x",
                "coordinate":{"latitude":-37.7,"longitude":145.0}},
               {"label":"Depot","type":"public-transport","order":1,"address":"y",
                "coordinate":{"latitude":-37.6,"longitude":145.0}},
               {"label":"Office","type":"work","order":1,"address":"z",
                "coordinate":{"latitude":-37.5,"longitude":145.0}}])");
    DashboardController list(services(false, true, true));
    list.setFavourites(&w.manager);
    const QVariantList places = list.places();
    ASSERT_EQ(places.size(), 3);
    EXPECT_EQ(places[0].toMap()[QStringLiteral("name")].toString(), QStringLiteral("Office"));
    EXPECT_EQ(places[0].toMap()[QStringLiteral("icon")].toString(), QStringLiteral("fav_work_ic"));
    EXPECT_EQ(places[1].toMap()[QStringLiteral("icon")].toString(), QStringLiteral("fav_other_address_ic"))
        << "a public-transport place has the other icon";
    // The id is built from latitude, longitude and type, with 145 written as 145.0.
    EXPECT_EQ(places[1].toMap()[QStringLiteral("uniqueId")].toString(),
              QStringLiteral("-37.6_145.0_public-transport"));
    EXPECT_TRUE(list.problem().isEmpty());

    // Adding an item starts an upload. The backend then refuses it, and the problem shows once the
    // scheduler has delivered that answer.
    ASSERT_TRUE(w.manager.addFavouriteItem(testing::place("Home", FavouriteType::home, -37.8, 144.9)));
    w.backend.failSave();
    w.scheduler.runUntilIdle();
    EXPECT_FALSE(list.problem().isEmpty()) << "a failed upload is shown";
    list.retry();
    // The refused upload is the first and the retry sends the second.
    EXPECT_EQ(w.backend.uploads.size(), 2u);
    w.backend.answerSave();
    w.scheduler.runUntilIdle();
    // The problem goes away once the second upload has been answered with success.
    EXPECT_TRUE(list.problem().isEmpty());
}

// Deleting the last favourite stop takes the whole section away, title and all, at once.
TEST(HomeCardList, DeletingTheLastFavouriteStopRemovesTheSection) {
    FavouritesWorld w;
    w.load(R"([{"label":"T","type":"public-transport","order":1,"stopId":"s1","routes":[]}])");
    DashboardController list(services(false, true, true));
    list.setFavourites(&w.manager);
    ASSERT_TRUE(list.showsFavouriteStops());
    ASSERT_EQ(list.stopCount(), 1);
    int changes = 0;
    // Connected after the set-up, so only signals caused by the deletion are counted.
    QObject::connect(&list, &DashboardController::changed, [&] { ++changes; });
    // The backend is not answered and the scheduler is not run after this, so the checks below see
    // what the local change alone has done.
    ASSERT_TRUE(w.manager.deleteFavouritePOIItem(w.manager.favouritePOIItems.get()[0]));
    // How many signals one deletion sends is left open; at least one is needed for the view to
    // update.
    EXPECT_GT(changes, 0);
    EXPECT_FALSE(list.showsFavouriteStops()) << "before the upload ends";
    EXPECT_EQ(list.stopCount(), 0);
    EXPECT_TRUE(list.showsStrip()) << "the strip with its add chip stays";
}

TEST(HomeCardList, AnOfferOpensItsLinkThenLogsBothEventsAndABadLinkDoesNothing) {
    // Declared before the controller, which keeps a pointer to it.
    OrderedAnalytics analytics;
    QStringList opened;
    // The opener writes into the same log as the analytics, so one list shows whether the link was
    // opened before the events were logged.
    const auto previous = UrlOpener::setOpenerForTesting([&](const QUrl& url) {
        opened.append(url.toString());
        analytics.log.append(QStringLiteral("opened"));
        return true;
    });
    DashboardController list(services(false, true, true, &analytics));
    // A text that is not a web link and a null string are both turned away before the opener is
    // called, and no tap is logged for them.
    list.openOfferDiscountLink(QStringLiteral("not a link"));
    list.openOfferDiscountLink(QString());
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(analytics.log.isEmpty());

    list.openOfferDiscountLink(QStringLiteral("https://cover.example.org/travel-insurance"));
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://cover.example.org/travel-insurance")});
    // Stops the test if the count is wrong, since the entries are read by index next.
    ASSERT_EQ(analytics.log.size(), 3);
    EXPECT_EQ(analytics.log[0], QStringLiteral("opened"));
    EXPECT_EQ(analytics.log[1], QStringLiteral("app:offers_and_discounts_tapped"));
    // Only the start is compared, so the button label may change without breaking this test.
    EXPECT_TRUE(analytics.log[2].startsWith(QStringLiteral("named:offers_and_discounts_tapped:")));
    // The lambda refers to locals of this test, so the earlier opener has to be back before they
    // are destroyed.
    UrlOpener::setOpenerForTesting(previous);
}

} // namespace
} // namespace orvel
