/*
 * Turns typed text into rows of places through subscriptions set up in the constructor. Text
 * passes from searchText by way of debouncedSearchTextPublisher to searchDestinations(), whose
 * decoded answer replaces searchResults, while the position feed fills userLocationResult on a
 * path of its own. Callers read the outcome from the published values, and each value's notify
 * hook raises the matching Qt signal for QML. The running search has its own token, apart from the
 * set that holds the subscriptions, so clear() can end a search while typing stays connected.
 */
#include "search/SearchDestinationStore.h"

#include "app/backend/SearchDestinationDataSource.h"
#include "app/common/DebugLog.h"
#include "app/common/LocalizedString.h"
#include "app/common/OrvelStaticContent.h"
#include "app/common/UserLocationDataSource.h"
#include "app/model/GeoJSONDecoder.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/WeakOwner.h"
#include "search/SearchDestinationListItem.h"

namespace orvel {

namespace {

// The constructor falls back on this only when it is given no centre. The comparison is exact and
// case-sensitive, so "Pell" would yield nullopt and searches would go out without a centre.
std::optional<Coordinate> flavourMapCentre() {
    const QString flavour = OrvelStaticContent::appFlavourString();
    if (flavour == u"pell" || flavour == u"orvel")
        return Coordinate{-37.8124517, 144.9595111, -1, -1};
    if (flavour == u"zelvi")
        return Coordinate{-33.8688, 151.2093, -1, -1};
    return std::nullopt;
}

} // namespace

// The data source, location source and scheduler are kept by reference, so they must outlive the
// store.
SearchDestinationStore::SearchDestinationStore(SearchDestinationDataSource& dataSource,
                                               const UserLocationDataSource& usersLocationDataSource,
                                               std::optional<Coordinate> mapCenterCoordinate,
                                               rx::Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , placeholderText(LocalizedString::Search::where_to())
    , m_dataSource(dataSource)
    , m_usersLocationDataSource(usersLocationDataSource)
    , m_mapCenterCoordinate(mapCenterCoordinate ? mapCenterCoordinate : flavourMapCentre())
    , m_scheduler(scheduler) {
    // The hooks come before the subscriptions, so a value those deliver already reaches QML.
    searchText.setNotify([this] { Q_EMIT searchTextChanged(); });
    placeholderText.setNotify([this] { Q_EMIT placeholderTextChanged(); });
    searchResults.setNotify([this] { Q_EMIT searchResultsChanged(); });
    hasPerformedSearch.setNotify([this] { Q_EMIT hasPerformedSearchChanged(); });
    error.setNotify([this] { Q_EMIT errorChanged(); });
    userLocationResult.setNotify([this] { Q_EMIT userLocationResultChanged(); });

    // Text: non-empty text waits out the debounce; empty text clears at once and withdraws a text
    // still waiting, so a search for text the traveller already erased is never sent.
    searchText.publisher()
        .receiveOn(m_scheduler)
        .sink(rx::weakly(this,
                         [](SearchDestinationStore& self, const QString& text) {
                             if (text.isEmpty()) {
                                 self.clear();
                                 // clear() leaves the error alone, so it is reset separately here.
                                 self.error = std::nullopt;
                             }
                             // Empty text is sent on too: with "cafe" typed at 0 ms and erased at
                             // 200 ms, the "" restarts the wait, and at about 700 ms the next
                             // stage receives "" instead of "cafe".
                             self.debouncedSearchTextPublisher.send(text);
                         }))
        .store(m_cancellables);

    debouncedSearchTextPublisher.receiveOn(m_scheduler)
        .debounce(debounceInterval, m_scheduler)
        .sink(rx::weakly(this,
                         [](SearchDestinationStore& self, const QString& text) {
                             if (text.isEmpty())
                                 self.clear();
                             else
                                 self.searchDestinations(text);
                         }))
        .store(m_cancellables);

    m_usersLocationDataSource.usersLocation()
        .receiveOn(m_scheduler)
        .sink(rx::weakly(this,
                         [](SearchDestinationStore& self, const std::optional<Coordinate>& location) {
                             // A missing position is handed on as well, so the conversion decides
                             // whether there is a result to offer.
                             self.userLocationResult = UserLocationResult::fromUsersLocation(location);
                         }))
        .store(m_cancellables);
}

SearchDestinationStore::~SearchDestinationStore() {
    forceReset();
    print(QStringLiteral("deinit SearchDestinationStore"));
}

// There is no way back from this: the subscriptions are made only in the constructor, and nothing
// sets m_reset to false again.
void SearchDestinationStore::forceReset() {
    m_reset = true;
    searchDestinationsCancellable.cancel();
    m_cancellables.cancelAll();
}

void SearchDestinationStore::clear() {
    // The search is cancelled first so that its answer cannot refill the rows emptied below.
    searchDestinationsCancellable.cancel();
    searchResults = std::vector<std::shared_ptr<SearchDestinationListItem>>{};
    hasPerformedSearch = false;
}

void SearchDestinationStore::searchDestinations(const QString& text) {
    // The old error goes when the new search starts, but the old rows stay until an answer
    // replaces them.
    error = std::nullopt;
    // Replacing the token cancels the search still running.
    searchDestinationsCancellable =
        m_dataSource.searchDestinationsData(text, m_mapCenterCoordinate)
            .receiveOn(m_scheduler)
            .sink(rx::weakly(this,
                             [](SearchDestinationStore& self, const rx::Completion<AnyError>& completion) {
                                 // A search replaced by a newer one, or dropped with its card, is
                                 // not an error.
                                 if (!completion.failure || completion.failure->isCancellation())
                                     return;
                                 print(QStringLiteral("Error : ") + completion.failure->description());
                                 self.error = *completion.failure;
                             }),
                  rx::weakly(this, [](SearchDestinationStore& self, const QByteArray& body) {
                      auto decoded = GeoJSONDecoder::decodeSearchDestinationResults(body);
                      if (!decoded.ok()) {
                          const AnyError failure(decoded.error());
                          print(QStringLiteral("Error : ") + failure.description());
                          // An unreadable answer is published like a failed request; neither path
                          // touches the rows or hasPerformedSearch.
                          self.error = failure;
                          return;
                      }
                      // The field may have been cleared while the answer was on its way.
                      if (self.searchText.get().isEmpty()) {
                          // The text subscription cancels the search only on a scheduler turn
                          // after the field changes, so an answer can still land in that gap.
                          self.clear();
                          return;
                      }
                      // Read once for the whole answer, so the distances of all rows start from
                      // the same point.
                      const auto location = self.m_usersLocationDataSource.usersLocation().value();
                      std::vector<std::shared_ptr<SearchDestinationListItem>> rows;
                      rows.reserve(decoded.value().size());
                      for (const DestinationResult& place : decoded.value())
                          rows.push_back(std::make_shared<SearchDestinationListItem>(place, location));
                      // Rows go before the flag: a listener that saw the flag set while the rows
                      // were still empty would take the search for one that found nothing.
                      self.searchResults = std::move(rows);
                      self.hasPerformedSearch = true;
                  }));
}

} // namespace orvel

#include "moc_SearchDestinationStore.cpp"
