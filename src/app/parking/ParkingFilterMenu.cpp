/*
 * Keeps the menu's edits on a copy of the filter until they are sent. open() makes the copy, the
 * views change it, and apply() sends that same shared object without closing the menu. Each method
 * sets its state before it signals, so a listener reads the new state.
 */
#include "ParkingFilterMenu.h"

#include "app/common/DistanceFormatter.h"
#include "app/common/LocalizedString.h"

namespace orvel {

ParkingFilterMenu::ParkingFilterMenu(QObject* parent)
    : QObject(parent) {}

void ParkingFilterMenu::setAppliedFilter(ParkingFilterStore* filter) {
    if (m_applied == filter)
        return;
    m_applied = filter;
    Q_EMIT appliedFilterChanged();
}

void ParkingFilterMenu::open() {
    if (m_isOpen)
        return;
    // With no filter applied, or once it has been destroyed, the menu starts from a default one.
    m_copy = m_applied ? m_applied->copy() : std::make_shared<ParkingFilterStore>();
    connect(m_copy.get(), &ParkingFilterStore::parkingTypeSelectChanged, this,
            &ParkingFilterMenu::canApplyChanged);
    m_isOpen = true;
    Q_EMIT workingCopyChanged();
    Q_EMIT canApplyChanged();
    Q_EMIT isOpenChanged();
}

void ParkingFilterMenu::close() {
    if (!m_isOpen)
        return;
    m_isOpen = false;
    Q_EMIT isOpenChanged();
    // The copy stays readable while the panel slides out; the next opening replaces it.
}

void ParkingFilterMenu::apply(const ParkingFilterPresenter& presenter) {
    if (!m_isOpen || !canApply())
        return;
    // A local reference keeps the copy alive if a listener reopens the menu, which replaces
    // m_copy, during the send.
    const std::shared_ptr<ParkingFilterStore> copy = m_copy;
    presenter.tapUpdate.send(copy);
}

QString ParkingFilterMenu::heightText(double metres) const {
    if (metres < 1)
        return LocalizedString::Map::ParkingFilter::parking_any();
    return toDistanceString(metres, 1);
}

} // namespace orvel

#include "moc_ParkingFilterMenu.cpp"
