/*
 * Drives the card that adds, edits or removes one favourite, either a stop with its chosen lines
 * or a place with a type and nickname. The constructor works out whether the target is already
 * saved and fills the starting values; taps then change only the card's own copy, and stateChanged
 * makes the views read the derived answers again. Saving and deleting go to the manager first.
 * Only when it accepts, or when a new target is merely cancelled, is the nickname reset and are
 * the actions called to update the map; otherwise the card stays open with a refusal.
 */
#include "EditFavouriteController.h"

#include "FavouriteManager.h"
#include "LimitedTextModel.h"
#include "app/common/DebugLog.h"
#include "app/common/LocalizedString.h"
#include "platform/foundation/Text.h"
#include "platform/reactive/WeakOwner.h"
#include "stops/PointOfInterestDetailsStore.h"

#include <QVariantMap>

#include <algorithm>

namespace orvel {

namespace {

// Limits the suggested nickname only; it is cut by graphemes, so a character made of several code
// points is not split.
constexpr int kNicknameCandidateLength = 25;

// Sorting makes the comparison in isModified blind to the order of tapping: B then A equals a
// stored A, B.
std::vector<QString> sortedIds(const std::vector<Route>& routes) {
    std::vector<QString> ids;
    for (const Route& route : routes)
        ids.push_back(route.id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Gives null both for a plain place and for no place at all. The result points into the shared
// place, so it must not outlive it.
const FavouriteItem* asFavourite(const std::shared_ptr<const LocationSearchResult>& place) {
    return dynamic_cast<const FavouriteItem*>(place.get());
}

// A place's identity among the favourites: the coordinate id its favourite would get.
QString favouriteIdOf(const LocationSearchResult& place) {
    if (const auto* favourite = dynamic_cast<const FavouriteItem*>(&place))
        return favourite->id();
    return FavouriteItem::draftItem(place, FavouriteType::other).id();
}

// The name of a removed favourite place once it is a plain place again: the name it was picked
// under, not the nickname or type it was saved as. A favourite read from the backend keeps no
// other name than its label, which may be a nickname: its address names the place then.
QString ownNameOf(const FavouriteItem& removed) {
    if (removed.originIsPicked() && !removed.originName().isEmpty())
        return removed.originName();
    // An address of blanks only counts as missing, and the favourite's label is kept.
    const QString address = removed.address().value_or(QString());
    return address.trimmed().isEmpty() ? removed.name() : address;
}

} // namespace

// The manager is held by reference and must outlive this object, whereas the nickname model is
// checked for null before each later use.
EditFavouriteController::EditFavouriteController(FavouriteManager& manager, LimitedTextModel& nickname,
                                                 Target target, Actions actions, QObject* parent)
    : QObject(parent)
    , m_manager(manager)
    , m_nickname(&nickname)
    , m_target(std::move(target))
    , m_actions(std::move(actions)) {
    QString candidate;
    if (m_target.isPublicTransport) {
        if (const auto& stop = m_target.pointOfInterest) {
            m_isEdited = manager.isPOIFavourited(stop->id);
            candidate = stop->name;
        }
    } else if (const auto& pin = m_target.pinItem) {
        // The match goes by coordinate id, so a plain pin dropped on a saved place also opens as
        // an edit.
        const QString id = favouriteIdOf(*pin);
        const auto& places = manager.favouriteItems.get();
        m_isEdited = std::any_of(places.begin(), places.end(),
                                 [&](const FavouriteItem& item) { return item.id() == id; });
        // Only the type "other" carries a nickname of its own. The other types are saved under
        // their type's label, so the address is the more useful suggestion if the traveller
        // switches to "other".
        if (const FavouriteItem* favourite = asFavourite(pin)) {
            m_favType = favourite->type();
            candidate = favourite->type() == FavouriteType::other ? favourite->name()
                                                                  : favourite->address().value_or(QString());
        } else {
            candidate = pin->name();
        }
    }
    print(QStringLiteral("initValType ") + toRaw(m_favType));
    // The flag is set once the traveller has touched the field. A card rebuilt in the meantime
    // then keeps the typed text instead of writing the suggestion over it.
    if (!nickname.shouldkeepPrevious.get())
        nickname.text = graphemePrefix(candidate.trimmed(), kNicknameCandidateLength);
    // Starts from the saved lines; an empty selection stands for all lines.
    if (m_target.pointOfInterest)
        m_selectedRoutesFilters = m_target.pointOfInterest->favouritedRoutes;

    // Told after the values are stored, so the derived rules read the new ones.
    connect(&nickname, &LimitedTextModel::textChanged, this, &EditFavouriteController::stateChanged);
    connect(&manager, &FavouriteManager::statusChanged, this, &EditFavouriteController::stateChanged);
    // Once the favourites can be edited, an earlier refusal no longer holds and must not stay on
    // the card.
    connect(&manager, &FavouriteManager::canEditChanged, this, [this] {
        if (m_manager.canEdit())
            m_refusal.clear();
        Q_EMIT stateChanged();
    });
}

EditFavouriteController::~EditFavouriteController() = default;

QString EditFavouriteController::typeLabel(FavouriteType type) {
    switch (type) {
    case FavouriteType::home:
        return LocalizedString::Favourite::fav_type_home();
    case FavouriteType::work:
        return LocalizedString::Favourite::fav_type_work();
    case FavouriteType::education:
        return LocalizedString::Favourite::fav_type_school();
    case FavouriteType::other:
        return LocalizedString::Favourite::fav_type_other_address();
    case FavouriteType::public_transport:
        return LocalizedString::Favourite::fav_type_public_transport();
    }
    // Reached only by a value outside the enum. With no default case, the compiler can warn when a
    // new type lacks a label.
    return {};
}

QString EditFavouriteController::title() const {
    return m_target.isPublicTransport ? LocalizedString::Favourite::default_favorite_stop_title()
                                      : LocalizedString::Favourite::default_favorite_place_title();
}

QString EditFavouriteController::addressInfo() const {
    if (m_target.isPublicTransport) {
        if (!m_target.pointOfInterest)
            return {};
        const PointOfInterest& stop = *m_target.pointOfInterest;
        // Name "Central" and address "1 Main St" give two lines. An address equal to the name is
        // not repeated, and an empty name leaves no blank first line.
        QString info = stop.name;
        const QString address = stop.address.value_or(QString());
        if (!address.isEmpty() && address != stop.name) {
            if (!info.isEmpty())
                info += QLatin1Char('\n');
            info += address;
        }
        return info;
    }
    return m_target.pinItem ? m_target.pinItem->address().value_or(QString()) : QString();
}

// Home, work and education can each be held once, so a type already taken is left out unless this
// very place holds it. With home and work saved, a new pin is offered education and other; the
// saved home itself is offered home, education and other.
std::vector<FavouriteType> EditFavouriteController::favouriteItemType() const {
    const FavouriteItem* favourite = asFavourite(m_target.pinItem);
    const FavouriteType current = favourite ? favourite->type() : FavouriteType::other;
    const auto& places = m_manager.favouriteItems.get();
    std::vector<FavouriteType> offered;
    for (FavouriteType type : {FavouriteType::home, FavouriteType::work, FavouriteType::education}) {
        const bool held = std::any_of(places.begin(), places.end(),
                                      [&](const FavouriteItem& item) { return item.type() == type; });
        if (type == current || !held)
            offered.push_back(type);
    }
    offered.push_back(FavouriteType::other);
    return offered;
}

QVariantList EditFavouriteController::typesOffered() const {
    QVariantList list;
    // The chosen mark follows the type picked on the card, which may differ from the saved one.
    for (FavouriteType type : favouriteItemType())
        list.append(QVariantMap{{QStringLiteral("type"), toRaw(type)},
                                {QStringLiteral("label"), typeLabel(type)},
                                {QStringLiteral("icon"), favouriteTypeIcon(type)},
                                {QStringLiteral("chosen"), type == m_favType}});
    return list;
}

QVariantList EditFavouriteController::routes() const {
    QVariantList list;
    if (!m_target.pointOfInterest)
        return list;
    for (const Route& route : m_target.pointOfInterest->routes) {
        // Routes are matched by id. With all lines chosen the selection is empty, so no chip is
        // marked.
        const bool selected = std::any_of(m_selectedRoutesFilters.begin(), m_selectedRoutesFilters.end(),
                                          [&](const Route& r) { return r.id == route.id; });
        list.append(PointOfInterestDetailsStore::routeChip(route, selected, false));
    }
    return list;
}

QString EditFavouriteController::stopType() const {
    return m_target.pointOfInterest ? toRaw(m_target.pointOfInterest->type) : QString();
}

// A stop needs no name, and home, work and education get their label on saving. Only "other"
// depends on the nickname, which must hold more than blanks.
bool EditFavouriteController::isValid() const {
    if (m_target.isPublicTransport)
        return true;
    if (m_favType != FavouriteType::other)
        return true;
    return m_nickname && !m_nickname->text.get().trimmed().isEmpty();
}

bool EditFavouriteController::isModified() const {
    // Something not saved yet always counts as modified, so it can be saved without touching
    // anything.
    if (!m_isEdited)
        return true;
    if (m_target.isPublicTransport) {
        const std::vector<Route> stored =
            m_target.pointOfInterest ? m_target.pointOfInterest->favouritedRoutes : std::vector<Route>{};
        return sortedIds(stored) != sortedIds(m_selectedRoutesFilters);
    }
    const FavouriteItem* favourite = asFavourite(m_target.pinItem);
    const FavouriteType storedType = favourite ? favourite->type() : FavouriteType::other;
    const QString storedName = favourite ? favourite->name() : QString();
    if (m_favType != storedType)
        return true;
    // The nickname matters only for "other": text left in the field while home is chosen is not a
    // change, since saving would ignore it.
    if (m_favType == FavouriteType::other)
        return m_nickname && m_nickname->text.get() != storedName;
    return false;
}

bool EditFavouriteController::isLoading() const {
    return m_manager.status.get() == FavouritesStoreStatus::fetchingData;
}

void EditFavouriteController::chooseType(const QString& raw) {
    // An unknown raw name changes nothing and emits nothing.
    const auto type = favouriteTypeFromRaw(raw);
    if (!type)
        return;
    m_favType = *type;
    Q_EMIT stateChanged();
    // Passes on a draft with the new type so that the choice can be shown; the manager hears of it
    // only on saving.
    if (!m_target.isPublicTransport && m_target.pinItem && m_actions.trySwitchFavouriteType)
        m_actions.trySwitchFavouriteType(FavouriteItem::draftItem(*m_target.pinItem, *type));
}

void EditFavouriteController::toggleRoute(const QString& routeId) {
    if (!m_target.pointOfInterest)
        return;
    // Only the card's selection changes. The target keeps its saved lines, which isModified needs
    // for its comparison.
    m_selectedRoutesFilters =
        toggledRouteSelection(m_selectedRoutesFilters, routeId, m_target.pointOfInterest->routes, true);
    Q_EMIT stateChanged();
}

void EditFavouriteController::chooseAllLines() {
    m_selectedRoutesFilters.clear();
    Q_EMIT stateChanged();
}

void EditFavouriteController::nicknameTouched() {
    if (m_nickname)
        m_nickname->shouldkeepPrevious = true;
}

void EditFavouriteController::clearNickname() {
    if (!m_nickname)
        return;
    // Without the flag, a rebuilt card would fill the field the traveller has just emptied with
    // the suggestion again.
    m_nickname->shouldkeepPrevious = true;
    m_nickname->text = QString();
}

// Ends the use of the shared nickname model: with the flag down, the next card fills in its own
// suggestion. It runs when the card is done, never after a refusal, so the typed text survives for
// another try.
void EditFavouriteController::resetNickname() {
    if (!m_nickname)
        return;
    m_nickname->text = QString();
    m_nickname->shouldkeepPrevious = false;
}

void EditFavouriteController::refuse() {
    // The favourites were never read since sign-in (or the read failed): saving now would
    // overwrite the traveller's favourites on the backend. The card stays open.
    m_refusal = QStringLiteral("favourites_not_loaded");
    Q_EMIT stateChanged();
}

void EditFavouriteController::handleAddFavouriteItem() {
    dismissKeyboard();
    if (m_target.isPublicTransport) {
        if (!m_target.pointOfInterest) {
            resetNickname();
            return;
        }
        // Works on a copy, so a refusal leaves the target as it was.
        PointOfInterest saved = *m_target.pointOfInterest;
        saved.isFavourite = true;
        saved.favouritedRoutes = m_selectedRoutesFilters;
        if (!m_manager.adddFavouritePOIItem(saved))
            return refuse();
        resetNickname();
        if (m_actions.rebuildFavouriteAnnotations)
            m_actions.rebuildFavouriteAnnotations();
        if (m_actions.selectFavouriteItem)
            m_actions.selectFavouriteItem(saved);
        return;
    }
    if (!m_target.pinItem) {
        resetNickname();
        return;
    }
    FavouriteItem draft = FavouriteItem::draftItem(*m_target.pinItem, m_favType);
    // The nickname must be read here, before resetNickname empties it.
    draft.setName(itemCouldExistOne(m_favType) ? typeLabel(m_favType)
                                               : (m_nickname ? m_nickname->text.get() : QString()));
    // A saved home turned into work is replaced, while a saved home kept as home, or a plain pin,
    // goes through the ordinary add.
    const FavouriteItem* existing = asFavourite(m_target.pinItem);
    // A type change is the old entry's removal and the new one's addition, uploaded once.
    const bool accepted = existing && existing->type() != m_favType
                              ? m_manager.replaceFavouriteItem(draft.id(), draft)
                              : m_manager.addFavouriteItem(draft);
    if (!accepted)
        return refuse();
    resetNickname();
    if (m_actions.rebuildFavouriteAnnotations)
        m_actions.rebuildFavouriteAnnotations();
    if (m_actions.selectFavouriteItem)
        m_actions.selectFavouriteItem(std::make_shared<const FavouriteItem>(draft));
}

void EditFavouriteController::deleteDraftFavoutite() {
    dismissKeyboard();
    if (m_target.isPublicTransport) {
        if (!m_target.pointOfInterest) {
            resetNickname();
            return;
        }
        // Delete and cancel are one operation: a new stop's cancel uploads the unchanged list.
        // While the favourites are unread nothing is uploaded, and a new stop's cancel, which
        // had nothing saved, still closes the card.
        PointOfInterest removed = *m_target.pointOfInterest;
        // The delete call stands first on purpose: testing m_isEdited before it would skip the
        // call, and with it the upload, for a new stop.
        if (!m_manager.deleteFavouritePOIItem(removed) && m_isEdited)
            return refuse();
        resetNickname();
        // Cleared after the manager has run, so that the action receives the stop as a plain one.
        removed.isFavourite = false;
        removed.favouritedRoutes.clear();
        if (m_actions.rebuildFavouriteAnnotations)
            m_actions.rebuildFavouriteAnnotations();
        if (m_actions.deleteFavouriteItem)
            m_actions.deleteFavouriteItem(removed);
        return;
    }
    if (!m_target.pinItem) {
        resetNickname();
        return;
    }
    FavouriteItem draft = FavouriteItem::draftItem(*m_target.pinItem, m_favType);
    // Delete and cancel are one operation: a new place's cancel uploads the unchanged list
    // (none while the favourites are unread: the card closes all the same).
    if (!m_manager.deleteFavouriteItem(draft) && m_isEdited)
        return refuse();
    resetNickname();
    // The name changes only after the deletion, so the manager still gets the draft under its
    // saved name. A place that was never saved already has its own name.
    if (m_isEdited)
        draft.setName(ownNameOf(draft));
    if (m_actions.rebuildFavouriteAnnotations)
        m_actions.rebuildFavouriteAnnotations();
    if (m_actions.deleteFavouriteItem)
        m_actions.deleteFavouriteItem(std::make_shared<const FavouriteItem>(draft));
}

// Leaves without asking the manager for anything, unlike the cancel in deleteDraftFavoutite.
void EditFavouriteController::back() {
    resetNickname();
    dismissKeyboard();
    if (m_actions.back)
        m_actions.back();
}

void EditFavouriteController::retryLoading() {
    // Cleared before the retry, so that a status change signalled during it does not show the old
    // refusal; the last signal covers a retry that changes no status.
    m_refusal.clear();
    m_manager.retry();
    Q_EMIT stateChanged();
}

} // namespace orvel

#include "moc_EditFavouriteController.cpp"
