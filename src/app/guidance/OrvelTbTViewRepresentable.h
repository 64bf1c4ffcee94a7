#pragma once

#include "platform/reactive/AnyCancellable.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

Q_MOC_INCLUDE("guidance/TurnByTurnNavigationStore.h")
Q_MOC_INCLUDE("guidance/TurnByTurnNavigationViewState.h")

namespace orvel {

namespace map {
class MapView;
}
class OrvelTbTNavigationController;
class TurnByTurnNavigationStore;
class TurnByTurnNavigationViewState;
class GuidanceMapSurface;

// The guidance screen's map: one map of its own, filling this item, driven by one guidance
// controller for the trip (made once the store, its map store and the view state are set).
// - Set-up: the camera over the first step, the trip's style for the appearance, the app's
//   location service as the map's position source (the guidance marker its only puck), the compass hidden,
//   the controller's own location feed started and heading updates of the app's location service.
// - The map's positions reach the controller from the first map load on, while the app is active;
//   a gesture on the map stops the camera from following; every map load redraws the trip; camera
//   changes keep the north flag.
// - The app's state (active, inactive, in the background) decides which feed counts; coming back
//   to the foreground brings the trace and heading up to date two seconds later.
// - An appearance change loads the other style when it differs; a replaced journey is drawn once
//   per reroute; the arrival opens the arrival sheet.
class OrvelTbTViewRepresentable : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvel::TurnByTurnNavigationStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(orvel::TurnByTurnNavigationViewState* viewState READ viewState WRITE setViewState NOTIFY
                   viewStateChanged)
    Q_PROPERTY(bool darkAppearance READ darkAppearance WRITE setDarkAppearance NOTIFY darkAppearanceChanged)
    Q_PROPERTY(bool isTracking READ isTracking NOTIFY trackingChanged)
    Q_PROPERTY(QObject* mapView READ mapViewObject NOTIFY made)

public:
    explicit OrvelTbTViewRepresentable(QQuickItem* parent = nullptr);
    ~OrvelTbTViewRepresentable() override;

    TurnByTurnNavigationStore* store() const { return m_store; }
    void setStore(TurnByTurnNavigationStore* store);
    TurnByTurnNavigationViewState* viewState() const { return m_viewState; }
    void setViewState(TurnByTurnNavigationViewState* viewState);
    bool darkAppearance() const { return m_dark; }
    void setDarkAppearance(bool dark);
    bool isTracking() const;
    map::MapView* mapView() const { return m_mapView; }
    QObject* mapViewObject() const;
    OrvelTbTNavigationController* controller() const { return m_controller.get(); }

    // The locate button without a map store to ask: back to following the traveller.
    Q_INVOKABLE void recenter();

Q_SIGNALS:
    void storeChanged();
    void viewStateChanged();
    void darkAppearanceChanged();
    void trackingChanged();
    void made();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    class Bridge;
    void makeIfReady();
    void applicationStateChanged();

    QPointer<TurnByTurnNavigationStore> m_store;
    QPointer<TurnByTurnNavigationViewState> m_viewState;
    bool m_dark = false;
    bool m_complete = false;
    map::MapView* m_mapView = nullptr; // child item
    std::unique_ptr<GuidanceMapSurface> m_surface;
    std::unique_ptr<OrvelTbTNavigationController> m_controller;
    std::shared_ptr<Bridge> m_bridge;
    std::vector<rx::AnyCancellable> m_cancellables;
};

} // namespace orvel
