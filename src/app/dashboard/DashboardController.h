#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

#include "favourites/FavouriteManager.h"
#include "map/MapStore.h"
#include "parking/OffStreetParkingListModel.h"
#include "parking/ParkingFilterMenu.h"
#include "parking/ParkingTimeStore.h"
#include "platform/reactive/AnyCancellable.h"

#include <memory>

namespace orvel {

class AnalyticsUseCase;
class FavouriteManager;
class MapStore;

// The home card's list: which of its parts show (favourite places strip, favourite stops, explore
// section, or the car parks in parking mode), the favourite places as chips, the favourites'
// loading and saving troubles with their retry, and the offers' links. Main thread.
class DashboardController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvel::FavouriteManager* favourites READ favourites WRITE setFavourites NOTIFY changed)
    // The map shows parking: the car parks take the list's place.
    Q_PROPERTY(bool parkingMode READ parkingMode WRITE setParkingMode NOTIFY changed)
    Q_PROPERTY(bool showsStrip READ showsStrip NOTIFY changed)
    Q_PROPERTY(bool showsList READ showsList NOTIFY changed)
    Q_PROPERTY(bool showsFavouriteStops READ showsFavouriteStops NOTIFY changed)
    Q_PROPERTY(bool showsExplore READ showsExplore NOTIFY changed)
    Q_PROPERTY(QVariantList places READ places NOTIFY changed)
    Q_PROPERTY(int stopCount READ stopCount NOTIFY changed)
    // The map whose car parks, parking window and parking notices the card shows in parking mode.
    Q_PROPERTY(orvel::MapStore* mapStore READ mapStore WRITE setMapStore NOTIFY mapStoreChanged)
    // The off-street car parks in view, fed from the map store.
    Q_PROPERTY(orvel::OffStreetParkingListModel* parkingList READ parkingList CONSTANT)
    // The map is zoomed out too far for parking: a zoom-in panel stands in for the card's header.
    Q_PROPERTY(bool showsZoomPanel READ showsZoomPanel NOTIFY changed)
    // The last parking search of the visible area found nothing: the notice above the card.
    Q_PROPERTY(bool showsNoParkingNotice READ showsNoParkingNotice NOTIFY changed)
    // A favourites read or upload that failed, to show with a retry; empty when all is well.
    Q_PROPERTY(QString problem READ problem NOTIFY changed)
    // The parking filter's side menu, whose open flag the card keeps.
    Q_PROPERTY(
        orvel::ParkingFilterMenu* filterMenu READ filterMenu WRITE setFilterMenu NOTIFY filterMenuChanged)
    // The map screen's carrier of the filter menu's Apply. The card is its listener: each copy sent
    // there closes the side menu, then goes to the map store, which adopts it when it differs.
    Q_PROPERTY(orvel::ParkingFilterPresenter parkingFilterPresenter READ parkingFilterPresenter WRITE
                   setParkingFilterPresenter NOTIFY parkingFilterPresenterChanged)

public:
    struct Services {
        AnalyticsUseCase* analytics = nullptr;
        bool isOrvel = false;
        std::function<bool()> favouritesOn;
        std::function<bool()> offersOn;
        static Services shared();
    };

    explicit DashboardController(QObject* parent = nullptr);
    DashboardController(Services services, QObject* parent = nullptr);
    ~DashboardController() override;

    FavouriteManager* favourites() const { return m_favourites; }
    void setFavourites(FavouriteManager* manager);
    bool parkingMode() const { return m_parkingMode; }
    void setParkingMode(bool parking);

    MapStore* mapStore() const { return m_mapStore; }
    void setMapStore(MapStore* map);
    ParkingFilterMenu* filterMenu() const { return m_filterMenu; }
    void setFilterMenu(ParkingFilterMenu* menu);
    const ParkingFilterPresenter& parkingFilterPresenter() const { return m_parkingFilterPresenter; }
    void setParkingFilterPresenter(const ParkingFilterPresenter& presenter);
    OffStreetParkingListModel* parkingList() const { return m_parkingList.get(); }
    bool showsZoomPanel() const { return m_parkingMode && m_zoomedOutForParking; }
    bool showsNoParkingNotice() const { return m_parkingMode && m_noParkingInArea; }

    bool showsStrip() const;
    bool showsList() const { return !m_parkingMode; }
    bool showsFavouriteStops() const;
    bool showsExplore() const;
    QVariantList places() const;
    int stopCount() const;
    QString problem() const;

    Q_INVOKABLE void retry();
    // Opens an offer's page in the browser and logs the tap; a link that does not parse does nothing.
    Q_INVOKABLE void openOfferDiscountLink(const QString& link);
    // The launch configuration arrived or changed: the switches are read again.
    Q_INVOKABLE void refresh() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();
    void mapStoreChanged();
    void filterMenuChanged();
    void parkingFilterPresenterChanged();

private:
    Services m_services;
    QPointer<FavouriteManager> m_favourites;
    bool m_parkingMode = false;
    QPointer<MapStore> m_mapStore;
    std::unique_ptr<OffStreetParkingListModel> m_parkingList;
    rx::CancellableSet m_mapCancellables;
    QPointer<ParkingFilterMenu> m_filterMenu;
    ParkingFilterPresenter m_parkingFilterPresenter;
    rx::AnyCancellable m_filterApply;
    bool m_zoomedOutForParking = false;
    bool m_noParkingInArea = false;
    std::vector<QMetaObject::Connection> m_connections;
};

} // namespace orvel
