#pragma once

#include "app/map/MapViewRepresentable.h"
#include "platform/reactive/AnyCancellable.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <memory>

Q_MOC_INCLUDE("guidance/TurnByTurnNavigationStore.h")
Q_MOC_INCLUDE("guidance/TurnByTurnNavigationViewState.h")

namespace orvel {

class OrvelTbTNavigationController;
class TurnByTurnNavigationStore;
class TurnByTurnNavigationViewState;
class GuidanceMapSurface;

// The guidance screen's map controller host: it drives the live map of the trip's own map store
// (made beside it by the screen) with one guidance controller. It feeds the controller the traveller's
// positions, map loads and camera changes, applies a replaced journey once per reroute, and turns the arrival
// into the arrival sheet.
class OrvelTbTViewRepresentable : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvel::TurnByTurnNavigationStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(orvel::TurnByTurnNavigationViewState* viewState READ viewState WRITE setViewState NOTIFY
                   viewStateChanged)
    // The live map item this controller draws on (made by the screen).
    Q_PROPERTY(orvel::MapViewRepresentable* mapHost READ mapHost WRITE setMapHost NOTIFY mapHostChanged)
    Q_PROPERTY(bool isTracking READ isTracking NOTIFY trackingChanged)

public:
    explicit OrvelTbTViewRepresentable(QQuickItem* parent = nullptr);
    ~OrvelTbTViewRepresentable() override;

    TurnByTurnNavigationStore* store() const { return m_store; }
    void setStore(TurnByTurnNavigationStore* store);
    TurnByTurnNavigationViewState* viewState() const { return m_viewState; }
    void setViewState(TurnByTurnNavigationViewState* viewState);
    bool isTracking() const;
    MapViewRepresentable* mapHost() const { return m_mapHost; }
    void setMapHost(MapViewRepresentable* host);

    // The locate button: back to following the traveller.
    Q_INVOKABLE void recenter();
    // The traveller moved the map by hand: stop following.
    Q_INVOKABLE void userGestureBegan();

Q_SIGNALS:
    void storeChanged();
    void viewStateChanged();
    void mapHostChanged();
    void trackingChanged();

protected:
    void componentComplete() override;

private:
    void makeIfReady();

    QPointer<TurnByTurnNavigationStore> m_store;
    QPointer<TurnByTurnNavigationViewState> m_viewState;
    QPointer<MapViewRepresentable> m_mapHost;
    std::unique_ptr<GuidanceMapSurface> m_surface;
    std::unique_ptr<OrvelTbTNavigationController> m_controller;
    std::vector<rx::AnyCancellable> m_cancellables;
    bool m_complete = false;
};

} // namespace orvel
