/*
 * Turns the view state's card flags and the contents of the stores into one Output value that the
 * view binds to. A setter that gets a new input rebuilds the signal connections and evaluates;
 * after that, a notify signal of a watched object calls evaluate() directly. evaluate() runs
 * compute(), keeps the result in m_out and emits layoutChanged when it differs from the last one.
 * compute() may lower a card's flag, which calls evaluate() from inside itself, so m_evaluating
 * and m_dirty turn that nested call into another pass.
 */
#include "CardGeometryLayout.h"

#include "CardGeometry.h"
#include "CardPresentationStore.h"
#include "CardPresentationViewState.h"
#include "map/MapStore.h"

#include <QMetaMethod>

namespace orvel {

CardGeometryLayout::CardGeometryLayout(QObject* parent)
    : QObject(parent) {}

CardGeometryLayout::~CardGeometryLayout() = default;

void CardGeometryLayout::watch(QObject* source) {
    if (!source)
        return;
    // Every notify signal of the source is an input change.
    const QMetaObject* meta = source->metaObject();
    // The slot is looked up by its signature text, so a renamed evaluate() needs this string
    // changed too, or nothing is connected. UniqueConnection makes properties that share one
    // notify signal call the slot once per emission.
    const QMetaMethod slot = metaObject()->method(metaObject()->indexOfMethod("evaluate()"));
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (property.hasNotifySignal())
            m_connections.append(connect(source, property.notifySignal(), this, slot, Qt::UniqueConnection));
    }
}

void CardGeometryLayout::setViewState(CardPresentationViewState* viewState) {
    if (m_viewState == viewState)
        return;
    m_viewState = viewState;
    scheduleEvaluation();
}

void CardGeometryLayout::setCardStore(CardPresentationStore* store) {
    if (m_cardStore == store)
        return;
    m_cardStore = store;
    // The map store is read from the card store here, at the moment the card store changes.
    m_mapStore = store ? store->mapStore : nullptr;
    scheduleEvaluation();
}

void CardGeometryLayout::setScreenWidth(double value) {
    if (m_screenWidth == value)
        return;
    m_screenWidth = value;
    scheduleEvaluation();
}

void CardGeometryLayout::setScreenHeight(double value) {
    if (m_screenHeight == value)
        return;
    m_screenHeight = value;
    scheduleEvaluation();
}

// Evaluates at once, after replacing the connections. The old ones go first, because a view state
// or store that has been swapped out would otherwise go on triggering evaluations.
void CardGeometryLayout::scheduleEvaluation() {
    for (const auto& connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    watch(m_viewState);
    watch(m_cardStore);
    watch(m_mapStore);
    Q_EMIT inputsChanged();
    evaluate();
}

double CardGeometryLayout::minDashboardVisibleHeight() const {
    return CardGeometry::kMinDashboardVisibleHeight;
}

void CardGeometryLayout::clearMapLoadingError() const {
    if (m_viewState)
        m_viewState->mapLoadingError.send(std::nullopt);
}

void CardGeometryLayout::evaluate() {
    // A clean-up write re-enters through the flag's notify signal; evaluate again afterwards.
    if (m_evaluating) {
        m_dirty = true;
        return;
    }
    m_evaluating = true;
    Output out;
    int passes = 0;
    do {
        // Cleared before compute() so that a write made during this pass asks for another. A stop
        // card that lost its place takes two passes: the first lowers its flag, the second finds
        // it down and writes nothing. The loop ends after eight passes at the latest.
        m_dirty = false;
        out = compute();
    } while (m_dirty && ++passes < 8);
    // Reset before layoutChanged is emitted, so a binding that changes an input in response starts
    // a fresh evaluation instead of just setting m_dirty.
    m_evaluating = false;
    if (out == m_out)
        return;
    m_out = out;
    Q_EMIT layoutChanged();
}

CardGeometryLayout::Output CardGeometryLayout::compute() {
    Output out;
    out.cardColumnWidth = CardGeometry::cardColumnWidth(m_screenWidth);
    // Until all three sources are there, only the sizes are worked out; the other fields keep
    // Output's defaults, which show the filter group and nothing else.
    if (!m_viewState || !m_cardStore || !m_mapStore) {
        out.availableTopSpace = CardGeometry::availableTopSpace(m_screenHeight, false, false,
                                                                CardGeometry::kMinDashboardVisibleHeight);
        return out;
    }
    CardPresentationViewState& vs = *m_viewState;
    CardPresentationStore& store = *m_cardStore;
    MapStore& map = *m_mapStore;

    // Item and flag are both needed: a closing trip lowers its flag first and the coordinator
    // drops the item afterwards.
    const bool tripUp = store.journeyDetailsItem.get() && vs.journeyDetailsCardPresented.get();
    const bool editing = vs.editFavoutiteItemCardPresented.get();

    // A stop or parking card whose place is no longer selected on the map closes. Only a raised
    // flag is written, so the write cannot feed itself.
    if (!map.selectedAnnotation.get() && store.pointOfInterestDetailsStore.get() &&
        vs.pointOfInterestDetailsCardPresented.get())
        vs.pointOfInterestDetailsCardPresented = false;
    if (!map.selectedParkingAnnotation.get() && store.pOIParkingDetailsStore.get() &&
        vs.pOIParkingDetailsCardPresented.get())
        vs.pOIParkingDetailsCardPresented = false;

    const bool stopShown =
        store.pointOfInterestDetailsStore.get() && vs.pointOfInterestDetailsCardPresented.get() && !editing;
    const bool parkingShown = store.pOIParkingDetailsStore.get() && vs.pOIParkingDetailsCardPresented.get();
    const bool searchShown =
        vs.searchDestinationViewPresented.get() && store.searchDestinationStore.get() && !tripUp;
    const bool resultShown = store.selectedSearchResult.get() && vs.selectedSearchResultCardPresented.get() &&
                             !vs.searchDestinationViewPresented.get() &&
                             !vs.pointOfInterestDetailsCardPresented.get() && !editing && !tripUp;
    const bool plannerShown =
        store.journeySearchStore.get() && vs.journeySearchViewPresented.get() && !tripUp;
    // The order counts from here: a dropped pin gives way to a stop or parking card, and finding
    // on the map gives way to the pin as well.
    const bool pinShown = vs.pinOnMapDetailInfoCardPresented.get() && !stopShown && !parkingShown && !editing;
    const bool findingShown =
        vs.findingOnMapPresented.get() && !stopShown && !parkingShown && !pinShown && !editing;
    const bool parkingFilter = map.filterActive.get() == FilterPOIType::parking;
    // Under the parking filter a picked place or dropped pin brings the dashboard in, although
    // pinShown rules it out in the first half of out.dashboard.
    const bool nearbyParking = (resultShown || pinShown) && !parkingShown && parkingFilter;
    const bool noDetailCard = !tripUp && !stopShown && !parkingShown && !pinShown &&
                              !vs.searchItemsOnMapPresented.get() && !findingShown && !editing &&
                              !resultShown;

    out.mapLoadingError = vs.mapLoadingErrorPresented.get();
    out.filterGroup = noDetailCard && !out.mapLoadingError;
    out.settings = vs.isSettingPresented.get();
    out.dashboard =
        (vs.dashboardCardPresented.get() && !findingShown && !pinShown && !parkingShown) || nearbyParking;
    out.timePicker = vs.pickerDateTimePresented.get() || vs.isParkingTimePickerPresented.get();
    out.sortPicker = vs.showSortByParkingTimePickerPresented.get();
    out.stopCard = stopShown;
    out.parkingCard = !stopShown && parkingShown;
    const bool belowDetail = !stopShown && !parkingShown;
    out.search = belowDetail && searchShown;
    out.searchResult = belowDetail && resultShown;
    out.searchResultCard = out.searchResult && !parkingFilter;
    out.planner = belowDetail && plannerShown;
    out.tripDetails = belowDetail && tripUp;
    if (belowDetail) {
        // While guidance is flagged no other overlay is considered, so a guidance store or state
        // that is absent gives NoOverlay.
        if (vs.turnbyTurnNavigationPresented.get()) {
            // The guidance layer needs both its store and its state.
            if (store.turnByTurnNavigationStore.get() && store.turnByTurnNavigationState.get())
                out.overlay = Overlay::GuidanceOverlay;
        } else if (findingShown) {
            out.overlay = Overlay::FindingOnMapOverlay;
        } else if (pinShown) {
            out.overlay = Overlay::PinOnMapOverlay;
        } else if (vs.searchItemsOnMapPresented.get()) {
            out.overlay = Overlay::ItemsOnMapOverlay;
        }
        if (editing)
            out.sheet = Sheet::EditFavouriteSheet;
        else if (vs.endOfTripFeedbackPresented.get())
            out.sheet = Sheet::FeedbackSheet;
    }
    out.pinCard =
        out.overlay == Overlay::PinOnMapOverlay && !parkingFilter && store.selectedSearchResult.get();
    // A detail card is tested before a trip: on a screen 800 high with both up, the space is 240,
    // not 600.
    out.availableTopSpace = CardGeometry::availableTopSpace(m_screenHeight, stopShown || parkingShown, tripUp,
                                                            CardGeometry::kMinDashboardVisibleHeight);

    // Escape closes the topmost layer that can be closed, in stacking order from the top.
    if (out.settings)
        out.topmost = Layer::Settings;
    else if (out.sortPicker)
        out.topmost = Layer::SortPicker;
    else if (out.timePicker)
        out.topmost = Layer::TimePicker;
    else if (out.sheet == Sheet::FeedbackSheet)
        out.topmost = Layer::Feedback;
    else if (out.sheet == Sheet::EditFavouriteSheet)
        out.topmost = Layer::EditFavourite;
    else if (out.overlay == Overlay::PinOnMapOverlay)
        out.topmost = Layer::PinOnMap;
    else if (out.overlay == Overlay::FindingOnMapOverlay)
        out.topmost = Layer::FindingOnMap;
    else if (out.overlay == Overlay::ItemsOnMapOverlay)
        out.topmost = Layer::ItemsOnMap;
    else if (out.stopCard)
        out.topmost = Layer::StopCard;
    else if (out.parkingCard)
        out.topmost = Layer::ParkingCard;
    else if (out.planner)
        out.topmost = Layer::Planner;
    else if (out.tripDetails)
        out.topmost = Layer::TripDetails;
    else if (out.search)
        out.topmost = Layer::Search;
    else if (out.searchResult)
        out.topmost = Layer::SearchResult;
    return out;
}

} // namespace orvel

#include "moc_CardGeometryLayout.cpp"
