#pragma once

#include "CardPresentationStore.h"
#include "CardPresentationViewState.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace orvel {

class MapStore;

// The layout of the map screen's card stack: which layer shows, from the card flags of the view
// state and the stores of the card store and the map store, the free space above an open card,
// the width of the card column, and which shown layer the Escape key closes. Re-evaluated
// whenever one of its inputs changes; the view binds to the results.
//
// Evaluating also closes a stop or parking card whose place is no longer selected on the map
// (it clears the card's flag); those are the only writes it makes.
class CardGeometryLayout : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(
        orvel::CardPresentationViewState* viewState READ viewState WRITE setViewState NOTIFY inputsChanged)
    Q_PROPERTY(orvel::CardPresentationStore* cardStore READ cardStore WRITE setCardStore NOTIFY inputsChanged)
    Q_PROPERTY(double screenWidth READ screenWidth WRITE setScreenWidth NOTIFY inputsChanged)
    Q_PROPERTY(double screenHeight READ screenHeight WRITE setScreenHeight NOTIFY inputsChanged)

    Q_PROPERTY(bool mapLoadingErrorShown READ mapLoadingErrorShown NOTIFY layoutChanged)
    Q_PROPERTY(bool filterGroupShown READ filterGroupShown NOTIFY layoutChanged)
    Q_PROPERTY(bool settingsShown READ settingsShown NOTIFY layoutChanged)
    Q_PROPERTY(bool dashboardShown READ dashboardShown NOTIFY layoutChanged)
    Q_PROPERTY(bool timePickerShown READ timePickerShown NOTIFY layoutChanged)
    Q_PROPERTY(bool sortPickerShown READ sortPickerShown NOTIFY layoutChanged)
    Q_PROPERTY(bool stopCardShown READ stopCardShown NOTIFY layoutChanged)
    Q_PROPERTY(bool parkingCardShown READ parkingCardShown NOTIFY layoutChanged)
    Q_PROPERTY(bool searchShown READ searchShown NOTIFY layoutChanged)
    Q_PROPERTY(bool searchResultShown READ searchResultShown NOTIFY layoutChanged)
    Q_PROPERTY(bool searchResultCardShown READ searchResultCardShown NOTIFY layoutChanged)
    Q_PROPERTY(bool plannerShown READ plannerShown NOTIFY layoutChanged)
    Q_PROPERTY(bool tripDetailsShown READ tripDetailsShown NOTIFY layoutChanged)
    Q_PROPERTY(Overlay overlay READ overlay NOTIFY layoutChanged)
    Q_PROPERTY(bool pinCardShown READ pinCardShown NOTIFY layoutChanged)
    Q_PROPERTY(Sheet sheet READ sheet NOTIFY layoutChanged)
    Q_PROPERTY(double availableTopSpace READ availableTopSpace NOTIFY layoutChanged)
    Q_PROPERTY(double cardColumnWidth READ cardColumnWidth NOTIFY layoutChanged)
    Q_PROPERTY(double mapCardColumnWidth READ mapCardColumnWidth NOTIFY layoutChanged)
    Q_PROPERTY(double mapAvailableTopSpace READ mapAvailableTopSpace NOTIFY layoutChanged)
    Q_PROPERTY(Layer topmostClosable READ topmostClosable NOTIFY layoutChanged)
    Q_PROPERTY(double minDashboardVisibleHeight READ minDashboardVisibleHeight CONSTANT)

public:
    // The first of guidance, finding on map, the dropped-pin layer and the items on the map.
    enum class Overlay {
        NoOverlay,
        GuidanceOverlay,
        FindingOnMapOverlay,
        PinOnMapOverlay,
        ItemsOnMapOverlay
    };
    Q_ENUM(Overlay)
    // The first of favourite editing and end-of-trip feedback.
    enum class Sheet { NoSheet, EditFavouriteSheet, FeedbackSheet };
    Q_ENUM(Sheet)
    // Layers that can be closed, for the Escape key.
    enum class Layer {
        NoLayer,
        Settings,
        SortPicker,
        TimePicker,
        Feedback,
        EditFavourite,
        PinOnMap,
        FindingOnMap,
        ItemsOnMap,
        StopCard,
        ParkingCard,
        Planner,
        TripDetails,
        Search,
        SearchResult
    };
    Q_ENUM(Layer)

    explicit CardGeometryLayout(QObject* parent = nullptr);
    ~CardGeometryLayout() override;

    CardPresentationViewState* viewState() const { return m_viewState; }
    void setViewState(CardPresentationViewState* viewState);
    CardPresentationStore* cardStore() const { return m_cardStore; }
    void setCardStore(CardPresentationStore* store);
    double screenWidth() const { return m_screenWidth; }
    void setScreenWidth(double value);
    double screenHeight() const { return m_screenHeight; }
    void setScreenHeight(double value);

    bool mapLoadingErrorShown() const { return m_out.mapLoadingError; }
    bool filterGroupShown() const { return m_out.filterGroup; }
    bool settingsShown() const { return m_out.settings; }
    bool dashboardShown() const { return m_out.dashboard; }
    bool timePickerShown() const { return m_out.timePicker; }
    bool sortPickerShown() const { return m_out.sortPicker; }
    bool stopCardShown() const { return m_out.stopCard; }
    bool parkingCardShown() const { return m_out.parkingCard; }
    bool searchShown() const { return m_out.search; }
    bool searchResultShown() const { return m_out.searchResult; }
    // The result card itself (the layer shows only its back button under the parking filter).
    bool searchResultCardShown() const { return m_out.searchResultCard; }
    bool plannerShown() const { return m_out.planner; }
    bool tripDetailsShown() const { return m_out.tripDetails; }
    Overlay overlay() const { return m_out.overlay; }
    // The dropped-pin card itself (the layer shows only its back button under the parking filter
    // or without a selected place).
    bool pinCardShown() const { return m_out.pinCard; }
    Sheet sheet() const { return m_out.sheet; }
    double availableTopSpace() const { return m_out.availableTopSpace; }
    double cardColumnWidth() const { return m_out.cardColumnWidth; }
    // The column width the map leaves free for the cards: 0 when the cards span the window.
    double mapCardColumnWidth() const {
        return m_out.cardColumnWidth < m_screenWidth ? m_out.cardColumnWidth : 0;
    }
    // The free height the camera frames the selection into: above the cards, or, beside a card
    // column, the whole height. Results shown on the map keep to the free height above the map
    // controls at the window's foot, where the cards span the window or not.
    double mapAvailableTopSpace() const {
        return mapCardColumnWidth() > 0 && m_out.overlay != Overlay::ItemsOnMapOverlay
                   ? m_screenHeight
                   : m_out.availableTopSpace;
    }
    Layer topmostClosable() const { return m_out.topmost; }
    double minDashboardVisibleHeight() const;

    // Sends "no error" on the view state's map-loading error events (the error panel's retry).
    Q_INVOKABLE void clearMapLoadingError() const;

public Q_SLOTS:
    // Evaluates now (done on every input change).
    void evaluate();

Q_SIGNALS:
    void inputsChanged();
    void layoutChanged();

private:
    struct Output {
        bool mapLoadingError = false;
        bool filterGroup = true;
        bool settings = false;
        bool dashboard = false;
        bool timePicker = false;
        bool sortPicker = false;
        bool stopCard = false;
        bool parkingCard = false;
        bool search = false;
        bool searchResult = false;
        bool searchResultCard = false;
        bool planner = false;
        bool tripDetails = false;
        Overlay overlay = Overlay::NoOverlay;
        bool pinCard = false;
        Sheet sheet = Sheet::NoSheet;
        double availableTopSpace = 0;
        double cardColumnWidth = 0;
        Layer topmost = Layer::NoLayer;
        bool operator==(const Output&) const = default;
    };

    void watch(QObject* source);
    void scheduleEvaluation();
    Output compute();

    QPointer<CardPresentationViewState> m_viewState;
    QPointer<CardPresentationStore> m_cardStore;
    QPointer<MapStore> m_mapStore;
    double m_screenWidth = 0;
    double m_screenHeight = 0;
    Output m_out;
    bool m_evaluating = false;
    bool m_dirty = false;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace orvel
