#pragma once
// The home card's stores for its view tests: a real map store on virtual time over hand-answered
// data sources, the card view state, and helpers that answer the map's parking searches and set
// the flags the card coordinator keeps.
#include "MapStoreFixtures.h"
#include "RecordingAnalytics.h"

#include "app/cards/CardPresentationViewState.h"
#include "app/common/AnalyticsManager.h"

#include <QObject>

#include <memory>

namespace orvel::test {

class DashboardTestSupport : public QObject {
    Q_OBJECT
    Q_PROPERTY(orvel::MapStore* mapStore READ mapStore CONSTANT)
    Q_PROPERTY(orvel::CardPresentationViewState* viewState READ viewState CONSTANT)
    // How often the card asked for the destination search.
    Q_PROPERTY(int searchRequests MEMBER m_searchRequests NOTIFY searchRequestsChanged)

public:
    DashboardTestSupport()
        : m_viewState(std::make_unique<CardPresentationViewState>(m_world.scheduler)) {
        UserDefaults::setSharedInstanceForTesting(&m_world.defaults);
        AnalyticsManager::setSharedInstanceForTesting(&m_analytics);
        LaunchConfigurationStore::setSharedInstanceForTesting(m_world.configuration.get());
        m_viewState->presentSearchDestinationView
            .sink([this](Unit) {
                ++m_searchRequests;
                Q_EMIT searchRequestsChanged();
            })
            .store(m_cancellables);
    }
    ~DashboardTestSupport() override {
        LaunchConfigurationStore::setSharedInstanceForTesting(nullptr);
        AnalyticsManager::setSharedInstanceForTesting(nullptr);
        UserDefaults::setSharedInstanceForTesting(nullptr);
    }

    MapStore* mapStore() { return m_world.store.get(); }
    CardPresentationViewState* viewState() { return m_viewState.get(); }

    // The map shows central Melbourne at `zoom`; the debounce has passed.
    Q_INVOKABLE void showRegion(double zoom) { m_world.settle(regionAt(-37.81, 144.96, zoom)); }
    // How many parking searches the map has sent, and the vehicle height of the last one.
    Q_INVOKABLE int parkingRequests() const { return int(m_world.data.parking.size()); }
    Q_INVOKABLE double lastVehicleHeight() const {
        return m_world.data.parking.empty() ? -1 : m_world.data.parking.back().vehicleHeight;
    }
    // Answers the last parking search with `count` car parks (none: the area is empty); false
    // when no search was sent.
    Q_INVOKABLE bool answerParking(int count) {
        if (m_world.data.parking.empty())
            return false;
        QList<QByteArray> features;
        for (int i = 0; i < count; ++i)
            features << parkingFeature("off_street", QByteArray::number(i + 1).constData(),
                                       -37.81 + 0.001 * i, 144.96 + 0.001 * i);
        ManualMapDataSource::answer(m_world.data.parking.back().answer, featureCollection(features));
        m_world.scheduler.runPending();
        return true;
    }
    // The map searches its region for parking again.
    Q_INVOKABLE void searchParkingAgain() {
        m_world.store->retryFetchPOIParking(true, false);
        m_world.scheduler.runPending();
    }
    // The card coordinator's zoom flag.
    Q_INVOKABLE void setZoomedOutForParking(bool value) {
        m_world.store->shouldShowZoomingToViewParkings = value;
        m_world.scheduler.runPending();
    }
    Q_INVOKABLE void runPending() { m_world.scheduler.runPending(); }
    // The launch configuration that home cards made from now on read switches the partner offers
    // on.
    Q_INVOKABLE void switchOffersOn() {
        if (!m_offersConfiguration) {
            m_offersConfiguration = std::make_unique<LaunchConfigurationStore>(
                m_offersSource, QStringLiteral("1.0"), QStringLiteral("1"), m_world.scheduler);
            LaunchConfiguration loaded;
            loaded.ios.minVersion = QStringLiteral("1.0");
            loaded.features.emplace();
            loaded.features->offersAndDiscounts.emplace();
            m_offersSource.pending.send(loaded);
            m_offersSource.pending.complete(rx::Completion<AnyError>::finished());
            m_world.scheduler.runPending();
        }
        LaunchConfigurationStore::setSharedInstanceForTesting(m_offersConfiguration.get());
    }

Q_SIGNALS:
    void searchRequestsChanged();

private:
    MapStoreWorld m_world;
    RecordingAnalytics m_analytics;
    std::unique_ptr<CardPresentationViewState> m_viewState;
    rx::CancellableSet m_cancellables;
    int m_searchRequests = 0;
    ManualConfigurationSource m_offersSource;
    std::unique_ptr<LaunchConfigurationStore> m_offersConfiguration;
};

} // namespace orvel::test
