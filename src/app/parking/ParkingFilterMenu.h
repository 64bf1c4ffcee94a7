#pragma once

#include "ParkingFilterStore.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace orvel {

// The parking filter side menu's state: whether it is open, and the working copy the menu
// edits. The copy is made from the applied filter when the menu opens and kept until it closes,
// so nothing the host publishes meanwhile (a parking search that lands, a new window) throws
// away what the traveller is editing. Apply only sends the copy on the presenter it is given;
// the host that listens there closes the menu and hands the copy to the map store, which adopts
// it only when it differs from the applied filter.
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

    // Opens the menu on a fresh copy of the applied filter (once; opening an open menu keeps
    // the copy).
    Q_INVOKABLE void open();
    // Closes without applying: the copy is dropped.
    Q_INVOKABLE void close();
    // Sends the copy on `presenter`; nothing else happens here. Nothing while closed or without a
    // type selected.
    Q_INVOKABLE void apply(const orvel::ParkingFilterPresenter& presenter);

    // The entry-height row's value: the "any" text below 1 m, else metres with one decimal.
    Q_INVOKABLE QString heightText(double metres) const;

Q_SIGNALS:
    void appliedFilterChanged();
    void isOpenChanged();
    void workingCopyChanged();
    void canApplyChanged();

private:
    QPointer<ParkingFilterStore> m_applied;
    std::shared_ptr<ParkingFilterStore> m_copy;
    bool m_isOpen = false;
};

} // namespace orvel
