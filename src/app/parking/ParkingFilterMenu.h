#pragma once

#include "ParkingFilterStore.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace orvel {

// The parking filter side menu's state: whether it is open, and the working copy the menu
// edits. The copy is made from the applied filter when the menu opens and kept until it closes
// or applies, so nothing the host publishes meanwhile (a parking search that lands, a new
// window) throws away what the traveller is editing. Apply sends the copy on the presenter and
// as `applied`, then closes; the host hands it to the map store, which adopts it only when it
// differs from the applied filter.
class ParkingFilterMenu : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvel::ParkingFilterStore* appliedFilter READ appliedFilter WRITE setAppliedFilter NOTIFY
                   appliedFilterChanged)
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY isOpenChanged)
    Q_PROPERTY(orvel::ParkingFilterStore* workingCopy READ workingCopyObject NOTIFY workingCopyChanged)
    Q_PROPERTY(bool canApply READ canApply NOTIFY canApplyChanged)

public:
    explicit ParkingFilterMenu(QObject* parent = nullptr);

    ParkingFilterStore* appliedFilter() const { return m_applied; }
    void setAppliedFilter(ParkingFilterStore* filter);
    bool isOpen() const { return m_isOpen; }
    const std::shared_ptr<ParkingFilterStore>& workingCopy() const { return m_copy; }
    ParkingFilterStore* workingCopyObject() const { return m_copy.get(); }
    // Apply needs at least one parking type.
    bool canApply() const { return m_copy && !m_copy->parkingTypeSelect.get().isEmpty(); }

    // Carries Apply; the host may subscribe here instead of to `applied`.
    ParkingFilterPresenter presenter;

    // Opens the menu on a fresh copy of the applied filter (once; opening an open menu keeps
    // the copy).
    Q_INVOKABLE void open();
    // Closes without applying: the copy is dropped.
    Q_INVOKABLE void close();
    // Hands the copy over and closes. Nothing without a type selected.
    Q_INVOKABLE void apply();

    // The entry-height row's value: the "any" text below 1 m, else metres with one decimal.
    Q_INVOKABLE QString heightText(double metres) const;

Q_SIGNALS:
    void appliedFilterChanged();
    void isOpenChanged();
    void workingCopyChanged();
    void canApplyChanged();
    void applied(orvel::ParkingFilterStore* copy);

private:
    QPointer<ParkingFilterStore> m_applied;
    std::shared_ptr<ParkingFilterStore> m_copy;
    bool m_isOpen = false;
};

} // namespace orvel
