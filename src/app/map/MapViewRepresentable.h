#pragma once

#include "platform/reactive/PassthroughSubject.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace orvel {

namespace map {
class MapView;
}
namespace rx {
class Scheduler;
}
class MapStore;
class MapViewController;
class OrvelLocationManager;

// The map screen's host of the live map: makes one MapView filling this item and one
// MapViewController driving it, once, as soon as it has its store. The store and the card subjects
// it is made with are kept for its whole life; later assignments do not reach the controller.
//
// QML property bindings only fire on a change, but the camera re-frames the selection on every
// update of the free space above the cards: the screen calls hostUpdated() on each of its updates.
class MapViewRepresentable : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvel::MapStore* store READ store WRITE setStore NOTIFY storeChanged)
    // What the map sends its events on (a MapEventsSource).
    Q_PROPERTY(QObject* viewState READ viewState WRITE setViewState NOTIFY viewStateChanged)
    Q_PROPERTY(double availableTopSpace READ availableTopSpace WRITE setAvailableTopSpace NOTIFY
                   availableTopSpaceChanged)
    // Width of the card column at the left of a wide window; 0 when the cards span the window.
    Q_PROPERTY(
        double cardColumnWidth READ cardColumnWidth WRITE setCardColumnWidth NOTIFY cardColumnWidthChanged)
    // How far below the window's top the cards' back button stands (the kit's top-edge clearance).
    Q_PROPERTY(double topEdgeClearance READ topEdgeClearance WRITE setTopEdgeClearance NOTIFY
                   topEdgeClearanceChanged)
    Q_PROPERTY(bool showMapLogoAndAttribution MEMBER m_showLogo NOTIFY showMapLogoAndAttributionChanged)
    Q_PROPERTY(bool accessibilityElementsHidden MEMBER m_accessibilityElementsHidden NOTIFY
                   accessibilityElementsHiddenChanged)
    Q_PROPERTY(bool darkAppearance READ darkAppearance WRITE setDarkAppearance NOTIFY darkAppearanceChanged)
    Q_PROPERTY(QObject* mapView READ mapViewObject NOTIFY made)

public:
    explicit MapViewRepresentable(QQuickItem* parent = nullptr);
    ~MapViewRepresentable() override;

    // For tests and other hosts, before the item is made; the shared ones otherwise.
    void setScheduler(rx::Scheduler& scheduler) { m_scheduler = &scheduler; }
    void setLocationManager(OrvelLocationManager& manager) { m_locationManager = &manager; }

    MapStore* store() const { return m_store; }
    void setStore(MapStore* store);
    QObject* viewState() const { return m_viewState; }
    void setViewState(QObject* viewState);
    double availableTopSpace() const { return m_availableTopSpace; }
    void setAvailableTopSpace(double value);
    double cardColumnWidth() const { return m_cardColumnWidth; }
    void setCardColumnWidth(double value);
    double topEdgeClearance() const { return m_topEdgeClearance; }
    void setTopEdgeClearance(double value);
    bool darkAppearance() const { return m_dark; }
    void setDarkAppearance(bool dark);

    // The update pass: hands the free space to the controller again (the camera re-frames a
    // selected stop or parking place even when the value is unchanged), then places the logo.
    Q_INVOKABLE void hostUpdated();

    MapViewController* controller() const { return m_controller; }
    map::MapView* mapView() const { return m_mapView; }
    QObject* mapViewObject() const;
    // Sent on every camera change (the map screen's own region-changing events).
    const rx::PassthroughSubject<Unit>& mapRegionChanging() const { return m_mapRegionChanging; }

Q_SIGNALS:
    void storeChanged();
    void viewStateChanged();
    void availableTopSpaceChanged();
    void cardColumnWidthChanged();
    void topEdgeClearanceChanged();
    void showMapLogoAndAttributionChanged();
    void accessibilityElementsHiddenChanged();
    void darkAppearanceChanged();
    void made();
    // Qt side of mapRegionChanging(), for QML.
    void regionChanging();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void makeIfReady();

    rx::Scheduler* m_scheduler = nullptr;
    OrvelLocationManager* m_locationManager = nullptr;
    QPointer<MapStore> m_store;
    QPointer<QObject> m_viewState;
    double m_availableTopSpace = 0;
    double m_cardColumnWidth = 0;
    double m_topEdgeClearance = 0;
    bool m_showLogo = true;
    bool m_accessibilityElementsHidden = true;
    bool m_dark = false;
    bool m_complete = false;
    map::MapView* m_mapView = nullptr;         // child item
    MapViewController* m_controller = nullptr; // child object
    rx::PassthroughSubject<Unit> m_mapRegionChanging;
    rx::AnyCancellable m_regionChangingSignal;
};

} // namespace orvel
