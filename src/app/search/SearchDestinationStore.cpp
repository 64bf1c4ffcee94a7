#include "search/SearchDestinationStore.h"

#include "app/backend/SearchDestinationDataSource.h"
#include "app/common/UserLocationDataSource.h"
#include "app/model/GeoJSONDecoder.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/WeakOwner.h"
#include "search/SearchDestinationListItem.h"

namespace orvel {

SearchDestinationStore::SearchDestinationStore(SearchDestinationDataSource& dataSource,
                                               const UserLocationDataSource& usersLocationDataSource,
                                               std::optional<Coordinate> mapCenterCoordinate,
                                               rx::Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , m_dataSource(dataSource)
    , m_usersLocationDataSource(usersLocationDataSource)
    , m_mapCenterCoordinate(mapCenterCoordinate)
    , m_scheduler(scheduler) {
    searchText.setNotify([this] { Q_EMIT searchTextChanged(); });
    searchResults.setNotify([this] { Q_EMIT searchResultsChanged(); });
    searchText.publisher()
        .dropFirst()
        .sink(rx::weakly(
            this, [](SearchDestinationStore& self, const QString& text) { self.searchDestinations(text); }))
        .store(m_cancellables);
}

SearchDestinationStore::~SearchDestinationStore() = default;

void SearchDestinationStore::searchDestinations(const QString& text) {
    searchDestinationsCancellable.cancel();
    error = std::nullopt;
    if (text.trimmed().isEmpty()) {
        searchResults = std::vector<std::shared_ptr<SearchDestinationListItem>>{};
        return;
    }
    searchDestinationsCancellable =
        m_dataSource.searchDestinationsData(text, m_mapCenterCoordinate)
            .receiveOn(m_scheduler)
            .sink(rx::weakly(this,
                             [](SearchDestinationStore& self, const rx::Completion<AnyError>& completion) {
                                 // A search replaced by a newer one is not an error.
                                 if (completion.failure && !completion.failure->isCancellation())
                                     self.error = *completion.failure;
                             }),
                  rx::weakly(this, [](SearchDestinationStore& self, const QByteArray& body) {
                      auto decoded = GeoJSONDecoder::decodeSearchDestinationResults(body);
                      if (!decoded.ok()) {
                          self.error = AnyError(decoded.error());
                          return;
                      }
                      const auto location = self.m_usersLocationDataSource.usersLocation().value();
                      std::vector<std::shared_ptr<SearchDestinationListItem>> rows;
                      for (const DestinationResult& place : decoded.value())
                          rows.push_back(std::make_shared<SearchDestinationListItem>(place, location));
                      self.searchResults = std::move(rows);
                  }));
}

} // namespace orvel
