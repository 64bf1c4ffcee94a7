#pragma once

#include "app/common/Coordinate.h"
#include "app/model/LocationSearchResult.h"
#include "platform/reactive/AnyCancellable.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace orvel {

class JourneySearchDataSource;
class UserLocationDataSource;

// The journey planner's two ends and its search sheet, as the map screen drives them.
//
// - An absent origin becomes the traveller's own position when one is known.
// - A place sent on selectedSearchResult fills the end named by searchResultFor.
// - reset() ends every subscription; the store is not used afterwards.
// The trip search itself and its result list come with the planner screen.
// Main thread.
class JourneySearchStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the card coordinator")
    Q_PROPERTY(bool isSearchPresented READ isSearchPresentedValue WRITE setIsSearchPresented NOTIFY
                   isSearchPresentedChanged)
    Q_PROPERTY(QString fromName READ fromName NOTIFY fromDestinationChanged)
    Q_PROPERTY(QString toName READ toName NOTIFY toDestinationChanged)

public:
    enum class SearchResultFor { to, from };

    JourneySearchStore(std::shared_ptr<const LocationSearchResult> fromDestination,
                       std::shared_ptr<const LocationSearchResult> toDestination,
                       std::optional<Coordinate> mapCenterCoordinate, JourneySearchDataSource& dataSource,
                       const UserLocationDataSource& usersLocationDataSource, QObject* parent = nullptr);
    ~JourneySearchStore() override;

    rx::Published<std::shared_ptr<const LocationSearchResult>> fromDestination;
    rx::Published<std::shared_ptr<const LocationSearchResult>> toDestination;
    rx::Published<bool> isSearchPresented{false};
    SearchResultFor searchResultFor = SearchResultFor::to;
    const rx::PassthroughSubject<std::shared_ptr<const LocationSearchResult>> selectedSearchResult;

    const std::optional<Coordinate>& mapCenterCoordinate() const { return m_mapCenterCoordinate; }
    bool isReset() const { return m_isReset; }

    // Ends every subscription of the store.
    Q_INVOKABLE void reset();

    bool isSearchPresentedValue() const { return isSearchPresented.get(); }
    void setIsSearchPresented(bool value) { isSearchPresented = value; }
    QString fromName() const { return fromDestination.get() ? fromDestination.get()->name() : QString(); }
    QString toName() const { return toDestination.get() ? toDestination.get()->name() : QString(); }

Q_SIGNALS:
    void isSearchPresentedChanged();
    void fromDestinationChanged();
    void toDestinationChanged();

private:
    JourneySearchDataSource& m_dataSource;
    std::optional<Coordinate> m_mapCenterCoordinate;
    bool m_isReset = false;
    rx::CancellableSet m_cancellables;
};

} // namespace orvel
