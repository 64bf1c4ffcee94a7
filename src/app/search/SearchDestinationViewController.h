#pragma once

#include "app/model/LocationSearchResult.h"
#include "platform/reactive/AnyCancellable.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

Q_MOC_INCLUDE("favourites/FavouriteManager.h")

#include <functional>
#include <memory>
#include <vector>

namespace orvel {

class FavouriteItem;
class FavouriteManager;
class SearchDestinationListItem;
class SearchDestinationListModel;
class SearchDestinationStore;
class UserDefaults;

// The destination search sheet's logic: which section the results area shows, the result and
// recent-search rows, what a pick sends, and the recent searches (at most three, newest first, a
// place already among them keeps its place; persisted under "RECENT_SEACH_ITEMS" on every pick
// and clear).
//
// The host sets `store` (the search store) and, for the map screen, `cardStore` (whose recent
// searches the sheet shows and writes) and `viewState` (whose flags and events the sheet uses).
// A picked place that is a saved favourite goes to favouriteSelected(index); any other place goes
// on `selectedSearchResult` and, with a view state, on its presentSelectedSearchResultView event.
// Main thread.
class SearchDestinationViewController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvel::SearchDestinationStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QObject* cardStore READ cardStore WRITE setCardStore NOTIFY cardStoreChanged)
    Q_PROPERTY(QObject* viewState READ viewState WRITE setViewState NOTIFY viewStateChanged)
    // The traveller's favourites; none known without it.
    Q_PROPERTY(orvel::FavouriteManager* favouriteManager READ favouriteManager WRITE setFavouriteManager
                   NOTIFY favouritesChanged)
    Q_PROPERTY(
        bool searchForOrigin READ searchForOrigin WRITE setSearchForOrigin NOTIFY searchForOriginChanged)
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY searchForOriginChanged)
    Q_PROPERTY(Content content READ content NOTIFY contentChanged)
    Q_PROPERTY(bool showsNotFoundLine READ showsNotFoundLine NOTIFY contentChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY contentChanged)
    Q_PROPERTY(QString errorSubtext READ errorSubtext NOTIFY contentChanged)
    Q_PROPERTY(bool showsFavourites READ showsFavourites NOTIFY favouritesChanged)
    Q_PROPERTY(QStringList favouriteNames READ favouriteNames NOTIFY favouritesChanged)
    Q_PROPERTY(QStringList favouriteIcons READ favouriteIcons NOTIFY favouritesChanged)
    Q_PROPERTY(bool selectionDisabled READ selectionDisabled NOTIFY selectionDisabledChanged)
    Q_PROPERTY(orvel::SearchDestinationListModel* results READ results CONSTANT)
    Q_PROPERTY(orvel::SearchDestinationListModel* recents READ recents CONSTANT)

public:
    // What the results area shows, first match wins: the search failed; a search found nothing;
    // the results; the recent searches; only the find-on-map link.
    enum class Content { Failure, NothingFound, Results, Recents, FindOnMapOnly };
    Q_ENUM(Content)

    static constexpr std::size_t maxRecentSearchItems = 3;

    explicit SearchDestinationViewController(QObject* parent = nullptr);
    ~SearchDestinationViewController() override;

    // The place the traveller picked (not a favourite's).
    const rx::PassthroughSubject<std::shared_ptr<const LocationSearchResult>> selectedSearchResult;

    // Where the recent searches live when no card store is set (the planner, tests).
    void
    setRecentSearchItems(rx::Published<std::vector<std::shared_ptr<SearchDestinationListItem>>>* recents);
    // Where they are written; the shared user defaults unless set.
    void setUserDefaults(UserDefaults* defaults) { m_defaults = defaults; }

    // The recent-searches rule: `item` goes first unless its place is already there; at most three.
    static std::vector<std::shared_ptr<SearchDestinationListItem>>
    cachingRecent(std::vector<std::shared_ptr<SearchDestinationListItem>> recents,
                  const std::shared_ptr<SearchDestinationListItem>& item);
    static void writeRecentSearchItems(UserDefaults& defaults,
                                       const std::vector<std::shared_ptr<SearchDestinationListItem>>& items);

    SearchDestinationStore* store() const { return m_store; }
    void setStore(SearchDestinationStore* store);
    QObject* cardStore() const { return m_cardStore; }
    void setCardStore(QObject* cardStore);
    FavouriteManager* favouriteManager() const;
    void setFavouriteManager(FavouriteManager* manager);
    QObject* viewState() const { return m_viewState; }
    void setViewState(QObject* viewState);
    bool searchForOrigin() const { return m_searchForOrigin; }
    void setSearchForOrigin(bool value);
    QString placeholder() const;
    Content content() const;
    bool showsNotFoundLine() const;
    QString errorText() const;
    QString errorSubtext() const;
    bool showsFavourites() const;
    QStringList favouriteNames() const;
    QStringList favouriteIcons() const;
    bool selectionDisabled() const { return m_selectionDisabled; }
    SearchDestinationListModel* results() const { return m_results; }
    SearchDestinationListModel* recents() const { return m_recents; }

    // A tapped result row: kept among the recents, then picked on the next turn.
    Q_INVOKABLE void selectResult(int row);
    // A tapped recent-search row: picked on the next turn; the recents stay as they are.
    Q_INVOKABLE void selectRecent(int row);
    // A tapped favourite pill.
    Q_INVOKABLE void selectFavourite(int index);
    // The your-location row: the traveller's position as a place, or the location alert.
    Q_INVOKABLE void selectUserLocation();
    Q_INVOKABLE void clearRecentSearch();
    // Closes the sheet and shows the choose-on-map overlay.
    Q_INVOKABLE void findOnMap();
    // Closes the sheet and shows the results as pins on the map.
    Q_INVOKABLE void viewOnMap();
    // Closes the sheet.
    Q_INVOKABLE void back();
    // The screen state of the sheet, when it comes on screen.
    Q_INVOKABLE void trackAppearance() const;

Q_SIGNALS:
    void storeChanged();
    void cardStoreChanged();
    void viewStateChanged();
    void searchForOriginChanged();
    void contentChanged();
    void favouritesChanged();
    void selectionDisabledChanged();
    // A picked place was the saved favourite at `index` of the favourites.
    void favouriteSelected(int index);
    // The sheet asked to close itself.
    void closed();

private:
    void setSelectionDisabled(bool value);
    void pickItem(const std::shared_ptr<SearchDestinationListItem>& item, bool isRecent);
    void pickLocationItem(const std::shared_ptr<const LocationSearchResult>& place);
    void rebindStore();
    void rebindRecents();
    void setFlag(const char* name, bool value);
    // Runs `change` inside the host's card animation (directly when the host has none).
    void animated(const std::function<void()>& change);
    rx::Published<std::vector<std::shared_ptr<SearchDestinationListItem>>>* recentItems() const;
    const std::vector<FavouriteItem>& favourites() const;

    QPointer<SearchDestinationStore> m_store;
    QPointer<QObject> m_cardStore;
    QPointer<QObject> m_viewState;
    QPointer<FavouriteManager> m_favourites;
    rx::CancellableSet m_favouriteCancellables;
    rx::Published<std::vector<std::shared_ptr<SearchDestinationListItem>>>* m_ownRecents = nullptr;
    UserDefaults* m_defaults = nullptr;
    bool m_searchForOrigin = false;
    bool m_selectionDisabled = false;
    SearchDestinationListModel* m_results;
    SearchDestinationListModel* m_recents;
    rx::CancellableSet m_storeCancellables;
    std::vector<QMetaObject::Connection> m_storeConnections;
    rx::CancellableSet m_recentCancellables;
    rx::CancellableSet m_cancellables;
    rx::AnyCancellable m_deferredPick;
};

} // namespace orvel
