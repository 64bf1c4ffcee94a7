#include "planner/JourneySearchStore.h"

#include "app/common/UserLocationDataSource.h"
#include "platform/reactive/WeakOwner.h"

namespace orvel {

JourneySearchStore::JourneySearchStore(std::shared_ptr<const LocationSearchResult> from,
                                       std::shared_ptr<const LocationSearchResult> to,
                                       std::optional<Coordinate> mapCenterCoordinate,
                                       JourneySearchDataSource& dataSource,
                                       const UserLocationDataSource& usersLocationDataSource, QObject* parent)
    : QObject(parent)
    , m_dataSource(dataSource)
    , m_mapCenterCoordinate(mapCenterCoordinate) {
    fromDestination.setNotify([this] { Q_EMIT fromDestinationChanged(); });
    toDestination.setNotify([this] { Q_EMIT toDestinationChanged(); });
    isSearchPresented.setNotify([this] { Q_EMIT isSearchPresentedChanged(); });

    if (!from) {
        if (auto user =
                UserLocationResult::fromUsersLocation(usersLocationDataSource.usersLocation().value()))
            from = std::make_shared<const UserLocationResult>(*user);
    }
    fromDestination = std::move(from);
    toDestination = std::move(to);

    selectedSearchResult
        .sink(rx::weakly(
            this,
            [](JourneySearchStore& self, const std::shared_ptr<const LocationSearchResult>& place) {
                if (self.searchResultFor == SearchResultFor::from)
                    self.fromDestination = place;
                else
                    self.toDestination = place;
            }))
        .store(m_cancellables);
}

JourneySearchStore::~JourneySearchStore() = default;

void JourneySearchStore::reset() {
    m_isReset = true;
    m_cancellables.clear();
}

} // namespace orvel
