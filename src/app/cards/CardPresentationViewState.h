#pragma once

#include "app/backend/AnyError.h"
#include "app/map/MapEventsSource.h"
#include "app/model/PinAnnotations.h"
#include "app/search/SearchCardHost.h"
#include "cards/ViewStateRequiresFullScreen.h"
#include "platform/foundation/Result.h"
#include "platform/reactive/AnyCancellable.h"
#include "platform/reactive/CurrentValueSubject.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"

#include <QJSValue>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace orvel {

namespace rx {
class Scheduler;
}

class FavouriteItemAnnotation;
class JourneyDetailItem;
class LocationSearchResult;
class POIParkingAnnotation;
class PointOfInterestAnnotation;
class SearchDestinationListItem;

// A journey planner request: from an optional origin (none means the traveller's position) to an
// optional destination.
struct JourneySearchRequest {
    std::shared_ptr<const LocationSearchResult> source;
    std::shared_ptr<const LocationSearchResult> target;
};

// The map screen's card flags and card-opening events.
//
// - One flag per card or panel; QML binds to them and the screen's actions write them. Only the
//   dashboard starts shown.
// - One subject per event that opens a card. The map view controller and the cards send on them;
//   the card coordinator is their only subscriber.
// - requiresFullScreenPublisher: whether any of the ten full-screen cards is up (search, picked
//   place, search items on the map, planner, trip details, favourite editing, choosing on the
//   map, dropped pin, parking and stop details). It is derived on a later turn of the scheduler
//   after every write of one of those flags, without dropping repeats, so a reader right after a
//   write still sees the previous value.
// Main thread only.
class CardPresentationViewState : public QObject,
                                  public ViewStateRequiresFullScreen,
                                  public MapEventsSource,
                                  public SearchCardEvents {
    Q_OBJECT
    Q_INTERFACES(orvel::MapEventsSource orvel::SearchCardEvents)
    QML_ELEMENT
    QML_UNCREATABLE("made by the root container")
    Q_PROPERTY(bool dashboardCardPresented READ dashboardCardPresentedValue WRITE setDashboardCardPresented
                   NOTIFY dashboardCardPresentedChanged)
    Q_PROPERTY(bool pointOfInterestDetailsCardPresented READ pointOfInterestDetailsCardPresentedValue WRITE
                   setPointOfInterestDetailsCardPresented NOTIFY pointOfInterestDetailsCardPresentedChanged)
    Q_PROPERTY(bool pOIParkingDetailsCardPresented READ pOIParkingDetailsCardPresentedValue WRITE
                   setPOIParkingDetailsCardPresented NOTIFY pOIParkingDetailsCardPresentedChanged)
    Q_PROPERTY(bool searchDestinationViewPresented READ searchDestinationViewPresentedValue WRITE
                   setSearchDestinationViewPresented NOTIFY searchDestinationViewPresentedChanged)
    Q_PROPERTY(bool selectedSearchResultCardPresented READ selectedSearchResultCardPresentedValue WRITE
                   setSelectedSearchResultCardPresented NOTIFY selectedSearchResultCardPresentedChanged)
    Q_PROPERTY(bool journeySearchViewPresented READ journeySearchViewPresentedValue WRITE
                   setJourneySearchViewPresented NOTIFY journeySearchViewPresentedChanged)
    Q_PROPERTY(bool journeyDetailsCardPresented READ journeyDetailsCardPresentedValue WRITE
                   setJourneyDetailsCardPresented NOTIFY journeyDetailsCardPresentedChanged)
    Q_PROPERTY(bool mapLoadingErrorPresented READ mapLoadingErrorPresentedValue WRITE
                   setMapLoadingErrorPresented NOTIFY mapLoadingErrorPresentedChanged)
    Q_PROPERTY(bool turnbyTurnNavigationPresented READ turnbyTurnNavigationPresentedValue WRITE
                   setTurnbyTurnNavigationPresented NOTIFY turnbyTurnNavigationPresentedChanged)
    Q_PROPERTY(bool endOfTripFeedbackPresented READ endOfTripFeedbackPresentedValue WRITE
                   setEndOfTripFeedbackPresented NOTIFY endOfTripFeedbackPresentedChanged)
    Q_PROPERTY(bool pickerDateTimePresented READ pickerDateTimePresentedValue WRITE setPickerDateTimePresented
                   NOTIFY pickerDateTimePresentedChanged)
    Q_PROPERTY(bool findingOnMapPresented READ findingOnMapPresentedValue WRITE setFindingOnMapPresented
                   NOTIFY findingOnMapPresentedChanged)
    Q_PROPERTY(bool pinOnMapDetailInfoCardPresented READ pinOnMapDetailInfoCardPresentedValue WRITE
                   setPinOnMapDetailInfoCardPresented NOTIFY pinOnMapDetailInfoCardPresentedChanged)
    Q_PROPERTY(bool searchItemsOnMapPresented READ searchItemsOnMapPresentedValue WRITE
                   setSearchItemsOnMapPresented NOTIFY searchItemsOnMapPresentedChanged)
    Q_PROPERTY(bool isAddNewFavouriteViaLocationSearch READ isAddNewFavouriteViaLocationSearchValue WRITE
                   setIsAddNewFavouriteViaLocationSearch NOTIFY isAddNewFavouriteViaLocationSearchChanged)
    Q_PROPERTY(bool editFavoutiteItemCardPresented READ editFavoutiteItemCardPresentedValue WRITE
                   setEditFavoutiteItemCardPresented NOTIFY editFavoutiteItemCardPresentedChanged)
    Q_PROPERTY(bool isSettingPresented READ isSettingPresentedValue WRITE setIsSettingPresented NOTIFY
                   isSettingPresentedChanged)
    Q_PROPERTY(bool isParkingTimePickerPresented READ isParkingTimePickerPresentedValue WRITE
                   setIsParkingTimePickerPresented NOTIFY isParkingTimePickerPresentedChanged)
    Q_PROPERTY(bool showSortByParkingTimePickerPresented READ showSortByParkingTimePickerPresentedValue WRITE
                   setShowSortByParkingTimePickerPresented NOTIFY showSortByParkingTimePickerPresentedChanged)
    Q_PROPERTY(
        bool isShowSideMenu READ isShowSideMenuValue WRITE setIsShowSideMenu NOTIFY isShowSideMenuChanged)
    Q_PROPERTY(bool requiresFullScreen READ requiresFullScreenValue NOTIFY requiresFullScreenChanged)

public:
    explicit CardPresentationViewState(rx::Scheduler& scheduler, QObject* parent = nullptr);
    ~CardPresentationViewState() override;

    rx::Published<bool> dashboardCardPresented{true};
    rx::Published<bool> pointOfInterestDetailsCardPresented{false};
    rx::Published<bool> pOIParkingDetailsCardPresented{false};
    rx::Published<bool> searchDestinationViewPresented{false};
    rx::Published<bool> selectedSearchResultCardPresented{false};
    rx::Published<bool> journeySearchViewPresented{false};
    rx::Published<bool> journeyDetailsCardPresented{false};
    rx::Published<bool> mapLoadingErrorPresented{false};
    rx::Published<bool> turnbyTurnNavigationPresented{false};
    rx::Published<bool> endOfTripFeedbackPresented{false};
    rx::Published<bool> pickerDateTimePresented{false};
    rx::Published<bool> findingOnMapPresented{false};
    rx::Published<bool> pinOnMapDetailInfoCardPresented{false};
    rx::Published<bool> searchItemsOnMapPresented{false};
    rx::Published<bool> isAddNewFavouriteViaLocationSearch{false};
    rx::Published<bool> editFavoutiteItemCardPresented{false};
    rx::Published<bool> isSettingPresented{false};
    rx::Published<bool> isParkingTimePickerPresented{false};
    rx::Published<bool> showSortByParkingTimePickerPresented{false};
    rx::Published<bool> isShowSideMenu{false};

    // Card-opening events.
    const rx::PassthroughSubject<std::shared_ptr<PointOfInterestAnnotation>>
        presentPointOfInterestDetailsCard;
    const rx::PassthroughSubject<std::shared_ptr<POIParkingAnnotation>> presentPOIParkingDetailsCard;
    const rx::PassthroughSubject<Unit> presentSearchDestinationView;
    const rx::PassthroughSubject<std::shared_ptr<const LocationSearchResult>> presentSelectedSearchResultView;
    const rx::PassthroughSubject<JourneySearchRequest> presentJourneySearchView;
    const rx::PassthroughSubject<std::shared_ptr<JourneyDetailItem>> presentJourneyDetailsCard;
    // Senders pass none: no loading error is to be shown.
    const rx::PassthroughSubject<std::optional<AnyError>> mapLoadingError;
    const rx::PassthroughSubject<std::shared_ptr<JourneyDetailItem>> presentTbTNavigation;
    const rx::PassthroughSubject<Unit> presentPickerDateTimeView;
    const rx::PassthroughSubject<PinOnMapRequest> presentPinOnMapCard;
    const rx::PassthroughSubject<SearchItemsOnMapRequest> presentSearchItemsOnMap;
    const rx::PassthroughSubject<std::shared_ptr<FavouriteItemAnnotation>> presentFavouritedPinOnMapCard;

    const rx::CurrentValueSubject<bool>& requiresFullScreenPublisher() const override {
        return m_requiresFullScreenPublisher;
    }
    // The map's events go out on the card-opening subjects above.
    MapViewControllerEvents mapEvents() const override;
    void presentPickedPlace(const std::shared_ptr<const LocationSearchResult>& place) override {
        presentSelectedSearchResultView.send(place);
    }
    void presentItemsOnMap(const SearchItemsOnMapRequest& request) override {
        presentSearchItemsOnMap.send(request);
    }

    // Favourite actions waiting for sign-in: a card's favourite button (the card that asked decides
    // what resumes: the stop's favourite editing, or the picked place's favourite pin) and adding a
    // new favourite through search. Each resumes once, after the next successful sign-in.
    enum class PendingFavouriteAction { none, favouriteStop, favouriteSearchResult };
    PendingFavouriteAction pendingFavouriteAction = PendingFavouriteAction::none;
    bool shouldContinueHandleFavouriteItem() const {
        return pendingFavouriteAction != PendingFavouriteAction::none;
    }
    bool shouldContinueHandleAddFavouriteItem = false;

    bool requiresFullScreenValue() const { return m_requiresFullScreenPublisher.value(); }

    bool dashboardCardPresentedValue() const { return dashboardCardPresented.get(); }
    bool pointOfInterestDetailsCardPresentedValue() const {
        return pointOfInterestDetailsCardPresented.get();
    }
    bool pOIParkingDetailsCardPresentedValue() const { return pOIParkingDetailsCardPresented.get(); }
    bool searchDestinationViewPresentedValue() const { return searchDestinationViewPresented.get(); }
    bool selectedSearchResultCardPresentedValue() const { return selectedSearchResultCardPresented.get(); }
    bool journeySearchViewPresentedValue() const { return journeySearchViewPresented.get(); }
    bool journeyDetailsCardPresentedValue() const { return journeyDetailsCardPresented.get(); }
    bool mapLoadingErrorPresentedValue() const { return mapLoadingErrorPresented.get(); }
    bool turnbyTurnNavigationPresentedValue() const { return turnbyTurnNavigationPresented.get(); }
    bool endOfTripFeedbackPresentedValue() const { return endOfTripFeedbackPresented.get(); }
    bool pickerDateTimePresentedValue() const { return pickerDateTimePresented.get(); }
    bool findingOnMapPresentedValue() const { return findingOnMapPresented.get(); }
    bool pinOnMapDetailInfoCardPresentedValue() const { return pinOnMapDetailInfoCardPresented.get(); }
    bool searchItemsOnMapPresentedValue() const { return searchItemsOnMapPresented.get(); }
    bool isAddNewFavouriteViaLocationSearchValue() const { return isAddNewFavouriteViaLocationSearch.get(); }
    bool editFavoutiteItemCardPresentedValue() const { return editFavoutiteItemCardPresented.get(); }
    bool isSettingPresentedValue() const { return isSettingPresented.get(); }
    bool isParkingTimePickerPresentedValue() const { return isParkingTimePickerPresented.get(); }
    bool showSortByParkingTimePickerPresentedValue() const {
        return showSortByParkingTimePickerPresented.get();
    }
    bool isShowSideMenuValue() const { return isShowSideMenu.get(); }

    void setDashboardCardPresented(bool value) { dashboardCardPresented = value; }
    void setPointOfInterestDetailsCardPresented(bool value) { pointOfInterestDetailsCardPresented = value; }
    void setPOIParkingDetailsCardPresented(bool value) { pOIParkingDetailsCardPresented = value; }
    void setSearchDestinationViewPresented(bool value) { searchDestinationViewPresented = value; }
    void setSelectedSearchResultCardPresented(bool value) { selectedSearchResultCardPresented = value; }
    void setJourneySearchViewPresented(bool value) { journeySearchViewPresented = value; }
    void setJourneyDetailsCardPresented(bool value) { journeyDetailsCardPresented = value; }
    void setMapLoadingErrorPresented(bool value) { mapLoadingErrorPresented = value; }
    void setTurnbyTurnNavigationPresented(bool value) { turnbyTurnNavigationPresented = value; }
    void setEndOfTripFeedbackPresented(bool value) { endOfTripFeedbackPresented = value; }
    void setPickerDateTimePresented(bool value) { pickerDateTimePresented = value; }
    void setFindingOnMapPresented(bool value) { findingOnMapPresented = value; }
    void setPinOnMapDetailInfoCardPresented(bool value) { pinOnMapDetailInfoCardPresented = value; }
    void setSearchItemsOnMapPresented(bool value) { searchItemsOnMapPresented = value; }
    void setIsAddNewFavouriteViaLocationSearch(bool value) { isAddNewFavouriteViaLocationSearch = value; }
    void setEditFavoutiteItemCardPresented(bool value) { editFavoutiteItemCardPresented = value; }
    void setIsSettingPresented(bool value) { isSettingPresented = value; }
    void setIsParkingTimePickerPresented(bool value) { isParkingTimePickerPresented = value; }
    void setShowSortByParkingTimePickerPresented(bool value) { showSortByParkingTimePickerPresented = value; }
    void setIsShowSideMenu(bool value) { isShowSideMenu = value; }

    // True while the coordinator switches cards inside the card animation (an ease-in of
    // cardAnimationMilliseconds): the screen animates a card's change only then; cards closed
    // outside it go without animation.
    static constexpr int cardAnimationMilliseconds = 300;
    Q_INVOKABLE bool isInCardAnimation() const { return m_cardAnimationDepth > 0; }
    void runInCardAnimation(const std::function<void()>& change) override;
    // The same for the screen's own controls: runs the QML function `change` inside the card
    // animation.
    Q_INVOKABLE void animateCards(const QJSValue& change);
    // True while a change runs inside the default animation (the kit's, 0.35 s ease-in-out), as a
    // swipe that closes a detail card does: the screen then moves a card with that animation.
    Q_INVOKABLE bool isInDefaultAnimation() const { return m_defaultAnimationDepth > 0; }
    // Runs the QML function `change` inside the default animation.
    Q_INVOKABLE void animateDefault(const QJSValue& change);

    // QML-side senders of the events that carry no payload.
    Q_INVOKABLE void requestSearchDestinationView() { presentSearchDestinationView.send(); }

Q_SIGNALS:
    void dashboardCardPresentedChanged();
    void pointOfInterestDetailsCardPresentedChanged();
    void pOIParkingDetailsCardPresentedChanged();
    void searchDestinationViewPresentedChanged();
    void selectedSearchResultCardPresentedChanged();
    void journeySearchViewPresentedChanged();
    void journeyDetailsCardPresentedChanged();
    void mapLoadingErrorPresentedChanged();
    void turnbyTurnNavigationPresentedChanged();
    void endOfTripFeedbackPresentedChanged();
    void pickerDateTimePresentedChanged();
    void findingOnMapPresentedChanged();
    void pinOnMapDetailInfoCardPresentedChanged();
    void searchItemsOnMapPresentedChanged();
    void isAddNewFavouriteViaLocationSearchChanged();
    void editFavoutiteItemCardPresentedChanged();
    void isSettingPresentedChanged();
    void isParkingTimePickerPresentedChanged();
    void showSortByParkingTimePickerPresentedChanged();
    void isShowSideMenuChanged();
    void requiresFullScreenChanged();

private:
    void setupSubscribers(rx::Scheduler& scheduler);

    const rx::CurrentValueSubject<bool> m_requiresFullScreenPublisher{false};
    int m_cardAnimationDepth = 0;
    int m_defaultAnimationDepth = 0;
    rx::CancellableSet m_cancellables;
};

} // namespace orvel
