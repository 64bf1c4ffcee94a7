/*
 * Turns writes of the card flags into QML change signals, folds ten of the flags into one
 * full-screen value, and marks the time during which a change counts as animated. A flag write
 * takes two routes: straight to the flag's own signal, and, for those ten, through combined
 * streams and the scheduler to m_requiresFullScreenPublisher. The animation methods raise a depth
 * counter while a callback runs, so code asking during the callback learns which animation
 * applies. mapEvents() connects the map to the card-opening subjects.
 */
#include "cards/CardPresentationViewState.h"

#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/WeakOwner.h"

#include <tuple>

namespace orvel {

namespace {

// Gives true while at least one of the flags is set. combineLatest joins the newest value of each,
// so a change of one is judged with the others as they stand: (false, true, false) gives true, and
// clearing the second then gives false.
rx::AnyPublisher<bool> anyOf(const rx::Published<bool>& a, const rx::Published<bool>& b,
                             const rx::Published<bool>& c) {
    return a.publisher()
        .combineLatest(b.publisher(), c.publisher())
        .map([](const std::tuple<bool, bool, bool>& v) {
            return std::get<0>(v) || std::get<1>(v) || std::get<2>(v);
        });
}

rx::AnyPublisher<bool> anyOf(const rx::Published<bool>& a, const rx::Published<bool>& b,
                             const rx::Published<bool>& c, const rx::Published<bool>& d) {
    return a.publisher()
        .combineLatest(b.publisher(), c.publisher(), d.publisher())
        .map([](const std::tuple<bool, bool, bool, bool>& v) {
            return std::get<0>(v) || std::get<1>(v) || std::get<2>(v) || std::get<3>(v);
        });
}

} // namespace

CardPresentationViewState::CardPresentationViewState(rx::Scheduler& scheduler, QObject* parent)
    : QObject(parent) {
    // The setters only assign the Published value, so these hooks are what makes QML bindings
    // follow a write. A new flag needs its own hook here, or its bindings keep the old value.
    dashboardCardPresented.setNotify([this] { Q_EMIT dashboardCardPresentedChanged(); });
    pointOfInterestDetailsCardPresented.setNotify(
        [this] { Q_EMIT pointOfInterestDetailsCardPresentedChanged(); });
    pOIParkingDetailsCardPresented.setNotify([this] { Q_EMIT pOIParkingDetailsCardPresentedChanged(); });
    searchDestinationViewPresented.setNotify([this] { Q_EMIT searchDestinationViewPresentedChanged(); });
    selectedSearchResultCardPresented.setNotify(
        [this] { Q_EMIT selectedSearchResultCardPresentedChanged(); });
    journeySearchViewPresented.setNotify([this] { Q_EMIT journeySearchViewPresentedChanged(); });
    journeyDetailsCardPresented.setNotify([this] { Q_EMIT journeyDetailsCardPresentedChanged(); });
    mapLoadingErrorPresented.setNotify([this] { Q_EMIT mapLoadingErrorPresentedChanged(); });
    turnbyTurnNavigationPresented.setNotify([this] { Q_EMIT turnbyTurnNavigationPresentedChanged(); });
    endOfTripFeedbackPresented.setNotify([this] { Q_EMIT endOfTripFeedbackPresentedChanged(); });
    pickerDateTimePresented.setNotify([this] { Q_EMIT pickerDateTimePresentedChanged(); });
    findingOnMapPresented.setNotify([this] { Q_EMIT findingOnMapPresentedChanged(); });
    pinOnMapDetailInfoCardPresented.setNotify([this] { Q_EMIT pinOnMapDetailInfoCardPresentedChanged(); });
    searchItemsOnMapPresented.setNotify([this] { Q_EMIT searchItemsOnMapPresentedChanged(); });
    isAddNewFavouriteViaLocationSearch.setNotify(
        [this] { Q_EMIT isAddNewFavouriteViaLocationSearchChanged(); });
    editFavoutiteItemCardPresented.setNotify([this] { Q_EMIT editFavoutiteItemCardPresentedChanged(); });
    isSettingPresented.setNotify([this] { Q_EMIT isSettingPresentedChanged(); });
    isParkingTimePickerPresented.setNotify([this] { Q_EMIT isParkingTimePickerPresentedChanged(); });
    showSortByParkingTimePickerPresented.setNotify(
        [this] { Q_EMIT showSortByParkingTimePickerPresentedChanged(); });
    isShowSideMenu.setNotify([this] { Q_EMIT isShowSideMenuChanged(); });
    setupSubscribers(scheduler);
}

CardPresentationViewState::~CardPresentationViewState() = default;

namespace {
// Runs `change` with `depth` raised, lowered again however the change ends.
void runAtDepth(int& depth, const std::function<void()>& change) {
    // A counter rather than a bool lets changes nest: an inner change takes the depth from 1 to 2
    // and back to 1, and the outer one still counts as animated.
    ++depth;
    // The destructor lowers the depth even when the change throws; otherwise every later change
    // would count as animated.
    struct Leave {
        int& depth;
        ~Leave() { --depth; }
    } leave{depth};
    change();
}
} // namespace

void CardPresentationViewState::runInCardAnimation(const std::function<void()>& change) {
    runAtDepth(m_cardAnimationDepth, change);
}

void CardPresentationViewState::animateCards(const QJSValue& change) {
    if (!change.isCallable())
        return;
    runInCardAnimation([&change] { QJSValue(change).call(); });
}

void CardPresentationViewState::animateDefault(const QJSValue& change) {
    if (!change.isCallable())
        return;
    // Uses a counter separate from the card animation's, so isInCardAnimation() is not raised by
    // this call.
    runAtDepth(m_defaultAnimationDepth, [&change] { QJSValue(change).call(); });
}

// Combines the flags in three groups and then joins the groups. With only findingOnMapPresented
// set, search and journey are false and details is true, so the result is true. A new full-screen
// card has to join one of these groups to count.
void CardPresentationViewState::setupSubscribers(rx::Scheduler& scheduler) {
    const auto search =
        anyOf(searchDestinationViewPresented, selectedSearchResultCardPresented, searchItemsOnMapPresented);
    const auto journey =
        anyOf(journeySearchViewPresented, journeyDetailsCardPresented, editFavoutiteItemCardPresented);
    const auto details = anyOf(findingOnMapPresented, pinOnMapDetailInfoCardPresented,
                               pOIParkingDetailsCardPresented, pointOfInterestDetailsCardPresented);
    search.combineLatest(journey, details)
        .map([](const std::tuple<bool, bool, bool>& v) {
            return std::get<0>(v) || std::get<1>(v) || std::get<2>(v);
        })
        .receiveOn(scheduler)
        .sink(rx::weakly(this,
                         [](CardPresentationViewState& self, bool requiresFullScreen) {
                             // The value is stored before the signal goes out, because
                             // requiresFullScreenValue() reads it from the publisher: a binding
                             // woken by the signal must find the new value.
                             self.m_requiresFullScreenPublisher.send(requiresFullScreen);
                             Q_EMIT self.requiresFullScreenChanged();
                         }))
        .store(m_cancellables);
}

// Dropped pins and saved favourites go to different subjects, so the receiver can tell them apart
// without inspecting the annotation.
MapViewControllerEvents CardPresentationViewState::mapEvents() const {
    MapViewControllerEvents events;
    events.selectedPointOfInterestAnnotation = presentPointOfInterestDetailsCard;
    events.selectedPOIParkingAnnotation = presentPOIParkingDetailsCard;
    events.selectedPinOnMapAnnotation = presentPinOnMapCard;
    events.selectedFavouriteItemAnnotation = presentFavouritedPinOnMapCard;
    events.mapLoadingError = mapLoadingError;
    return events;
}

} // namespace orvel

#include "moc_CardPresentationViewState.cpp"
