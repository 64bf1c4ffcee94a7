// The search sheet's controller: which section shows, picks (deferred, favourites first), the
// recent searches and their stored form; and the rows' distances, equality and stored form.
#include "app/backend/FavouritesDataSource.h"
#include "app/common/Bundle.h"
#include "app/model/Favourites.h"
#include "favourites/FavouriteManager.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/reactive/Sources.h"
#include "platform/reactive/VirtualScheduler.h"
#include "search/SearchDestinationListItem.h"
#include "search/SearchDestinationListModel.h"
#include "search/SearchDestinationStore.h"
#include "search/SearchDestinationViewController.h"
#include "search/SearchFixtures.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include "NoFavouritesBackend.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace orvel {
namespace {

using test::NoFavouritesBackend;

using searchtest::ManualLocation;
using searchtest::ManualSearchBackend;
using searchtest::placesBody;
using Items = std::vector<std::shared_ptr<SearchDestinationListItem>>;

// Each row stands at the same point, so rows differ by id and the texts made from it: "a" is named
// "Place a" at "a Street". With `from` left out the row has no user position and so no distance.
std::shared_ptr<SearchDestinationListItem> row(const QString& id,
                                               std::optional<Coordinate> from = std::nullopt) {
    return std::make_shared<SearchDestinationListItem>(
        DestinationResult(id, Geometry::fromPosition(-37.8, 144.9), "Place " + id, id + " Street",
                          "location"),
        from);
}

QStringList ids(const Items& items) {
    QStringList list;
    for (const auto& item : items)
        list.append(item->id());
    return list;
}

TEST(SearchRows, DistanceTextEqualityAndStoredForm) {
    const Coordinate here{-37.8, 144.9, -1, -1};
    struct Case {
        double latitude;
        double longitude;
        // Metres are cut, not rounded: 999.9 m reads "999 m", where rounding would reach 1000.
        // From a kilometre up the text has one decimal. A NaN latitude gives no text at all.
        std::optional<QString> text;
    };
    // About 1,234 m, 999.9 m and 0.4 m north, and a place that cannot be measured to.
    for (const Case& c : {Case{-37.8 + 0.011118, 144.9, "1.2 km"}, Case{-37.8 + 0.0090079, 144.9, "999 m"},
                          Case{-37.8 + 0.0000036, 144.9, "0 m"}, Case{std::nan(""), 144.9, std::nullopt}}) {
        SCOPED_TRACE(c.latitude);
        SearchDestinationListItem item(DestinationResult("p", Geometry::fromPosition(c.latitude, c.longitude),
                                                         "P", std::nullopt, std::nullopt),
                                       here);
        EXPECT_EQ(item.distanceFromUser.get(), c.text);
    }

    // Both rows show the same place, so the inequality below comes from the user's position alone:
    // it is part of a row's equality.
    const auto measured = row("a", here);
    const auto unmeasured = row("a");
    EXPECT_FALSE(*measured == *unmeasured);
    EXPECT_TRUE(*row("a", here) == *measured);
    EXPECT_FALSE(unmeasured->distanceFromUser.get().has_value());
    // Without a user position the key is left out of the stored form, not written as null.
    EXPECT_EQ(unmeasured->toJson().keys(), QStringList{"destinationResult"});
    EXPECT_EQ(measured->toJson().value("usersLocation").toObject().value("latitude").toDouble(), -37.8);

    // A lost position keeps the old one and its distance.
    measured->refreshDistance(std::nullopt);
    EXPECT_EQ(measured->usersLocation, here);
    EXPECT_TRUE(measured->distanceFromUser.get().has_value());
}

TEST(SearchRows, KindsFollowTheExactTypeText) {
    using Kind = SearchDestinationListModel::Kind;
    // The text is matched whole and with its case: "Airport" falls back to Location, as do a
    // missing and an empty type.
    const std::pair<std::optional<QString>, Kind> cases[] = {{std::nullopt, Kind::Location},
                                                             {"location", Kind::Location},
                                                             {"airport", Kind::Airport},
                                                             {"Airport", Kind::Location},
                                                             {"station", Kind::Train},
                                                             {"transit_hub", Kind::Train},
                                                             {"", Kind::Location}};
    for (const auto& [type, kind] : cases)
        EXPECT_EQ(SearchDestinationListModel::kindOf(type), kind) << type.value_or("(none)").toStdString();
}

TEST(RecentSearches, NewFirstKnownStayAtMostThree) {
    using Controller = SearchDestinationViewController;
    const Items three{row("a"), row("b"), row("c")};
    // The new row goes in front and the oldest falls off the end: a, b, c plus d gives d, a, b. A
    // known one, as c below, does not move to the front.
    EXPECT_EQ(ids(Controller::cachingRecent(three, row("d"))), (QStringList{"d", "a", "b"}));
    EXPECT_EQ(ids(Controller::cachingRecent(three, row("c"))), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(ids(Controller::cachingRecent({}, row("a"))), QStringList{"a"});
    // A place already there is not replaced by the newer row.
    const auto kept = Controller::cachingRecent(three, row("b", Coordinate{1, 2, -1, -1}));
    // Compares pointers, so the very row that was there must remain. The newer "b" carries a user
    // position and is therefore unequal to the old one, which shows that a known place is not
    // recognised by row equality.
    EXPECT_EQ(kept[1], three[1]);
}

// Wires a real store and sheet controller to a hand-answered backend, a settable position and a
// virtual clock. Scheduled work waits until a test advances or runs the scheduler, which lets the
// tests look at the state between a tap and its effect.
class SearchSheetTest : public ::testing::Test {
protected:
    SearchSheetTest()
        : defaults(dir.filePath("defaults.json")) {
        Bundle::setMainForTesting(std::make_shared<Bundle>(QJsonObject{{"APP_FLAVOUR", "orvel"}}));
        store = std::make_unique<SearchDestinationStore>(backend, location, Coordinate{-37.8, 144.9, -1, -1},
                                                         scheduler);
        sheet = std::make_unique<SearchDestinationViewController>();
        SearchDestinationViewController& controller = *sheet;
        controller.setUserDefaults(&defaults);
        controller.setFavouriteManager(&favourites);
        controller.setRecentSearchItems(&recents);
        controller.setStore(store.get());
        controller.selectedSearchResult
            .sink([this](const std::shared_ptr<const LocationSearchResult>& place) {
                picked.push_back(place->id());
            })
            .store(cancellables);
        // Runs what the wiring above queued, so that a test's first check or tap does not meet
        // leftover start-up work.
        scheduler.runPending();
    }
    ~SearchSheetTest() override {
        // The controller holds plain pointers to the defaults, favourites, recents and store, so
        // it goes first, while those and the bundle are still there.
        sheet.reset();
        Bundle::setMainForTesting(nullptr);
    }

    // Types the text, lets the store's typing delay pass, answers the newest search and delivers
    // the result. The 600 ms must outlast that delay: if no search had been made, back() would be
    // called on an empty queue, and after an earlier one it would pick the old search.
    void search(const char* text, const QByteArray& answer) {
        store->searchText = QString::fromUtf8(text);
        scheduler.advanceBy(600ms);
        backend.searches.back().respond(answer);
        scheduler.runPending();
    }
    // Reads the ids back from the saved defaults rather than from the live list. A missing key and
    // an empty array both give an empty list, so a test that must tell them apart has to look at
    // the defaults itself.
    QStringList storedIds() const {
        QStringList list;
        for (const QVariant& entry :
             defaults.array(SearchDestinationListItem::recentSearchItemsKey).value_or(QVariantList{}))
            list.append(entry.toMap().value("destinationResult").toMap().value("id").toString());
        return list;
    }

    // Declaration order matters here: members are built top down and destroyed bottom up. The
    // folder must exist before the defaults file is named in it, and the scheduler, backends and
    // location before the objects that take them.
    QTemporaryDir dir;
    UserDefaults defaults;
    rx::VirtualScheduler scheduler;
    NoFavouritesBackend favouritesBackend;
    FavouriteManager favourites{favouritesBackend, favouritesBackend.stops(), scheduler};
    ManualSearchBackend backend;
    ManualLocation location;
    std::unique_ptr<SearchDestinationStore> store;
    // Owned by the fixture and given to the controller by address, so assigning it here changes
    // what the sheet shows, and a pick made in the sheet can be read back from it.
    rx::Published<Items> recents;
    std::unique_ptr<SearchDestinationViewController> sheet;
    QStringList picked;
    rx::CancellableSet cancellables;
};

TEST_F(SearchSheetTest, TheResultsAreaShowsOneSectionFirstMatchWins) {
    using Content = SearchDestinationViewController::Content;
    EXPECT_EQ(sheet->content(), Content::FindOnMapOnly);
    recents = Items{row("r")};
    EXPECT_EQ(sheet->content(), Content::Recents);
    search("pier", placesBody({{"p1", "Pier", -37.8, 144.9}}));
    // The recent row is still set, so this shows that results win over recents; the empty answer
    // below wins over them too.
    EXPECT_EQ(sheet->content(), Content::Results);
    EXPECT_TRUE(sheet->showsNotFoundLine());
    search("zzz", R"({"features":[]})");
    EXPECT_EQ(sheet->content(), Content::NothingFound);
    // A failure hides results and recents alike.
    store->searchText = "x";
    scheduler.advanceBy(600ms);
    backend.searches.back().fail(APIError::badResponse());
    scheduler.runPending();
    EXPECT_EQ(sheet->content(), Content::Failure);
    EXPECT_FALSE(sheet->errorSubtext().isEmpty());
    // A backend that cannot be reached is said in words, without the transport's code.
    store->searchText = "xy";
    scheduler.advanceBy(600ms);
    backend.searches.back().fail(
        net::UrlError(net::UrlError::Kind::cannotConnectToHost, QStringLiteral("Connection refused"), 1));
    scheduler.runPending();
    EXPECT_EQ(sheet->errorSubtext(), QStringLiteral("Can't reach the server. Check your connection."));
    // Clearing the field clears the error too: the recents come back.
    store->searchText = QString();
    // No time is advanced here: clearing the field takes effect without waiting out the typing
    // delay.
    scheduler.runPending();
    EXPECT_EQ(sheet->content(), Content::Recents);
}

TEST_F(SearchSheetTest, APickedResultJoinsTheRecentsAndIsSentOnTheNextTurn) {
    // Starts with a full list of three, so a new place must push one out, and with "b" in it, so
    // the second result is already known.
    recents = Items{row("a"), row("b"), row("c")};
    search("pier", placesBody({{"p1", "Pier", -37.8, 144.9}, {"b", "Known", -37.8, 144.9}}));

    sheet->selectResult(0);
    // The pick is only scheduled at this point. Selection stays disabled until that turn runs,
    // which is why the second tap is dropped and "b" is missing from the picks below.
    EXPECT_TRUE(sheet->selectionDisabled());
    sheet->selectResult(1); // a second tap before the pick lands does nothing
    EXPECT_TRUE(picked.isEmpty());
    scheduler.runPending();
    EXPECT_FALSE(sheet->selectionDisabled());
    EXPECT_EQ(picked, QStringList{"p1"});
    // p1 goes in front and c drops off the end; the saved copy must match the live list.
    EXPECT_EQ(ids(recents.get()), (QStringList{"p1", "a", "b"}));
    EXPECT_EQ(storedIds(), (QStringList{"p1", "a", "b"}));

    // A result already among the recents keeps the order; a recent row changes nothing.
    sheet->selectResult(1);
    scheduler.runPending();
    // The recents are now p1, a, b, so index 2 is "b" again, hence its two entries among the
    // picks.
    sheet->selectRecent(2);
    scheduler.runPending();
    EXPECT_EQ(picked, (QStringList{"p1", "b", "b"}));
    EXPECT_EQ(ids(recents.get()), (QStringList{"p1", "a", "b"}));

    sheet->clearRecentSearch();
    EXPECT_TRUE(recents.get().empty());
    // Clearing saves an empty array instead of removing the key. The assertion also guards the
    // dereference on the next line.
    ASSERT_TRUE(defaults.array(SearchDestinationListItem::recentSearchItemsKey).has_value());
    EXPECT_TRUE(defaults.array(SearchDestinationListItem::recentSearchItemsKey)->isEmpty());
}

TEST_F(SearchSheetTest, APlaceThatIsAFavouriteSelectsTheFavouriteInstead) {
    // The favourite and the search result below share id, name and position. The assertion after
    // this makes sure the favourite kept the id it was given.
    favourites.favouriteItems = std::vector<FavouriteItem>{FavouriteItem(
        "home-1", "Home", "Home", QString("1 St"), -37.8, 144.9, FavouriteType::home, Geometry{})};
    ASSERT_EQ(favourites.favouriteItems.get()[0].id(), QStringLiteral("home-1"));
    std::vector<int> selected;
    QObject::connect(sheet.get(), &SearchDestinationViewController::favouriteSelected,
                     [&](int index) { selected.push_back(index); });
    search("home", placesBody({{"home-1", "Home", -37.8, 144.9}}));
    sheet->selectResult(0);
    scheduler.runPending();
    EXPECT_EQ(selected, std::vector<int>{0});
    // The favourite's signal replaces the ordinary pick, so nothing may arrive on
    // selectedSearchResult.
    EXPECT_TRUE(picked.isEmpty());
}

TEST_F(SearchSheetTest, YourLocationNeedsAPositionAndPermission) {
    struct Case {
        std::optional<Coordinate> position;
        bool permitted;
        bool sent;
    };
    // One case has both position and permission, and the other two lack one each. In the last, the
    // position sent earlier is withdrawn, and the coordinate the store was built with does not
    // stand in for it.
    for (const Case& c : {Case{Coordinate{1, 2, -1, -1}, true, true},
                          Case{Coordinate{1, 2, -1, -1}, false, false}, Case{std::nullopt, true, false}}) {
        // The cases share one fixture, so an earlier case's pick would otherwise count for the
        // next.
        picked.clear();
        location.permitted = c.permitted;
        location.location.send(c.position);
        scheduler.runPending();
        // Unlike a picked result, this one is sent within the call: the check follows without
        // running the scheduler.
        sheet->selectUserLocation();
        EXPECT_EQ(picked, c.sent ? QStringList{"USER_LOCATION_RESULT_ID"} : QStringList{});
    }
}

} // namespace
} // namespace orvel
