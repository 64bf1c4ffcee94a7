#pragma once
// What the favourite views' tests work on: a favourites manager over a hand-answered backend on
// virtual time, already loaded with a home, and favourite cards opened on it.
#include "app/backend/LaunchConfigurationDataSource.h"
#include "app/backend/LaunchConfigurationStore.h"
#include "app/favourites/EditFavouriteController.h"
#include "app/favourites/LimitedTextModel.h"
#include "favourites/FavouritesFixtures.h"
#include "platform/reactive/PassthroughSubject.h"

#include <QObject>

namespace orvel::test {

// A launch configuration that never arrives.
class PendingConfigurationSource final : public LaunchConfigurationDataSource {
public:
    rx::AnyPublisher<LaunchConfiguration, AnyError> fetchLaunchConfiguration() override { return pending; }
    rx::PassthroughSubject<LaunchConfiguration, AnyError> pending;
};

class FavouritesViewTestSupport : public QObject {
    Q_OBJECT
    Q_PROPERTY(int uploads READ uploads NOTIFY changed)
    Q_PROPERTY(QStringList outcomes READ outcomes NOTIFY changed)

public:
    FavouritesViewTestSupport()
        : m_configuration(m_configurationSource, QStringLiteral("1.0"), QStringLiteral("1"),
                          m_world.scheduler) {
        // The map chrome reads the launch configuration; this one never arrives.
        LaunchConfigurationStore::setSharedInstanceForTesting(&m_configuration);
        m_world.load(R"([{"label":"Home","type":"home","order":1,"address":"1 Main St",
                          "coordinate":{"latitude":-37.8,"longitude":144.9}}])");
    }

    // The cards go before the favourites they work on.
    ~FavouritesViewTestSupport() override {
        qDeleteAll(findChildren<EditFavouriteController*>());
        LaunchConfigurationStore::setSharedInstanceForTesting(nullptr);
    }

    int uploads() const { return int(m_world.backend.uploads.size()); }
    QStringList outcomes() const { return m_outcomes; }

    // A card for a new place picked from search.
    Q_INVOKABLE orvel::EditFavouriteController* openPlace(const QString& name) {
        EditFavouriteController::Target target;
        target.pinItem = std::make_shared<const DestinationResult>(
            QStringLiteral("p1"), Geometry::fromPosition(-37.81, 144.96), name, QStringLiteral("7 Queen St"),
            QString());
        return open(std::move(target));
    }
    // A card for a new stop with three routes.
    Q_INVOKABLE orvel::EditFavouriteController* openStop() {
        PointOfInterest stop;
        stop.id = QStringLiteral("s1");
        stop.name = QStringLiteral("Queen St");
        stop.routes = {Route{QStringLiteral("r1"), QStringLiteral("19"), QStringLiteral("#336699"), false},
                       Route{QStringLiteral("r2"), QStringLiteral("57"), QStringLiteral("#993366"), false},
                       Route{QStringLiteral("r3"), QStringLiteral("59"), QStringLiteral("#669933"), false}};
        EditFavouriteController::Target target;
        target.isPublicTransport = true;
        target.pointOfInterest = stop;
        return open(std::move(target));
    }

Q_SIGNALS:
    void changed();

private:
    EditFavouriteController* open(EditFavouriteController::Target target) {
        EditFavouriteController::Actions actions;
        actions.back = [this] { record(QStringLiteral("back")); };
        actions.selectFavouriteItem = [this](const EditFavouriteController::EditedItem&) {
            record(QStringLiteral("select"));
        };
        actions.deleteFavouriteItem = [this](const EditFavouriteController::EditedItem&) {
            record(QStringLiteral("delete"));
        };
        auto* card = new EditFavouriteController(m_world.manager, m_nickname, std::move(target),
                                                 std::move(actions), this);
        return card;
    }
    void record(const QString& outcome) {
        m_outcomes.append(outcome);
        Q_EMIT changed();
    }

    testing::FavouritesWorld m_world;
    PendingConfigurationSource m_configurationSource;
    LaunchConfigurationStore m_configuration;
    LimitedTextModel m_nickname{25, m_world.scheduler};
    QStringList m_outcomes;
};

} // namespace orvel::test
