// The recent searches across a restart: the map screen's search sheet writes them into the card
// store and the user defaults; the next launch's card store reads them back, measured from the
// traveller's position then, without the entries it cannot read.
#include "CardCoordinatorFixtures.h"
#include "search/SearchDestinationListItem.h"
#include "search/SearchDestinationListModel.h"
#include "search/SearchDestinationStore.h"
#include "search/SearchDestinationViewController.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace orvel::test {
namespace {

QByteArray twoPlaces() {
    return R"({"type":"FeatureCollection","features":[)"
           R"({"type":"Feature","geometry":{"type":"Point","coordinates":[144.9,-37.8]},)"
           R"("properties":{"id":"p1","name":"Pier","address":"1 Pier St","type":"location"}},)"
           R"({"type":"Feature","geometry":{"type":"Point","coordinates":[144.9,-37.81]},)"
           R"("properties":{"id":42,"name":"Quay","address":"2 Quay St","type":"station"}}]})";
}

QStringList ids(const std::vector<std::shared_ptr<SearchDestinationListItem>>& items) {
    QStringList list;
    for (const auto& item : items)
        list.append(item->id());
    return list;
}

TEST(RecentSearchesRestart, PicksAreKeptAndReadBackByTheNextLaunch) {
    CardWorld w;
    w.start();
    FavouriteManager::setDefaultStoreForTesting(&w.favourites);
    const std::shared_ptr<void> uninstall(
        nullptr, [](void*) { FavouriteManager::setDefaultStoreForTesting(nullptr); });
    SearchDestinationStore store(w.backend, w.location, std::nullopt, w.scheduler);
    SearchDestinationViewController sheet;
    sheet.setUserDefaults(&w.defaults);
    sheet.setFavouriteManager(&w.favourites);
    sheet.setCardStore(w.cardStore.get());
    sheet.setViewState(w.viewState.get());
    sheet.setStore(&store);

    store.searchText = QStringLiteral("pier");
    w.scheduler.advanceBy(600ms);
    ASSERT_EQ(w.backend.searches.size(), 1u);
    w.backend.searches[0].respond(twoPlaces());
    w.settleAll();
    ASSERT_EQ(sheet.results()->count(), 2);
    sheet.selectResult(1);
    w.settleAll();
    sheet.selectResult(0);
    w.settleAll();
    EXPECT_EQ(ids(w.cardStore->recentSearchItems.get()), (QStringList{"p1", "42"}));
    // The pick went to the coordinator, which opened the result card.
    ASSERT_TRUE(w.cardStore->selectedSearchResult.get());
    EXPECT_EQ(w.cardStore->selectedSearchResult.get()->id(), QStringLiteral("p1"));
    EXPECT_TRUE(w.viewState->selectedSearchResultCardPresented.get());

    // A stored entry that cannot be read is dropped when the list is read back.
    QVariantList stored = w.defaults.array(SearchDestinationListItem::recentSearchItemsKey).value();
    stored.append(QVariantMap{{"destinationResult", QVariantMap{{"name", "No id"}}}});
    w.defaults.setValue(SearchDestinationListItem::recentSearchItemsKey, stored);

    // The next launch reads the file afresh, with the traveller somewhere else.
    UserDefaults reopened(w.defaults.filePath());
    w.location.location.send(Coordinate{-37.8, 144.91, -1, -1});
    CardPresentationStore next(*w.store, w.location, reopened, w.identity);
    const auto& recents = next.recentSearchItems.get();
    EXPECT_EQ(ids(recents), (QStringList{"p1", "42"}));
    ASSERT_EQ(recents.size(), 2u);
    EXPECT_EQ(recents[1]->name, QStringLiteral("Quay"));
    EXPECT_EQ(recents[1]->type, QStringLiteral("station"));
    EXPECT_EQ(recents[0]->distanceFromUser.get(), QStringLiteral("880 m"));

    // Clearing leaves an empty list stored, not a missing key.
    SearchDestinationViewController nextSheet;
    nextSheet.setUserDefaults(&reopened);
    nextSheet.setCardStore(&next);
    EXPECT_EQ(nextSheet.content(), SearchDestinationViewController::Content::Recents);
    nextSheet.clearRecentSearch();
    EXPECT_TRUE(next.recentSearchItems.get().empty());
    EXPECT_EQ(reopened.array(SearchDestinationListItem::recentSearchItemsKey), QVariantList{});
    EXPECT_EQ(nextSheet.content(), SearchDestinationViewController::Content::FindOnMapOnly);
}

} // namespace
} // namespace orvel::test
