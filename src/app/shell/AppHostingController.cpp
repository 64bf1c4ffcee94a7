/*
 * Turns the alerts released by the store and the modals sent on the modal channel into properties
 * the view binds to. An alert arrives through presentAlert, gets a new serial and stays in m_shown
 * until buttonTapped or alertClosed passes that serial back. Both end in release, which tells the
 * store to move on. Modals have no queue and no serial: m_modal holds the current one, and alerts
 * do not affect it.
 */
#include "shell/AppHostingController.h"

#include "app/common/LocalizedString.h"
#include "cards/CardGeometry.h"
#include "platform/foundation/Text.h"
#include "platform/reactive/WeakOwner.h"
#include "shell/AppHostingStore.h"

namespace orvel {

// The store is a QObject child, deleted by the base class after this object's members, so the
// subscriptions in m_cancellables go before the store does.
AppHostingController::AppHostingController(rx::Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , m_store(new AppHostingStore(scheduler, this)) {
    m_store->setupSubscribers();
    m_store->alertPresentationPublisher()
        .receiveOn(scheduler)
        .sink(rx::weakly(this, [](AppHostingController& self,
                                  const OrvelAlert::Alert& alert) { self.presentAlert(alert); }))
        .store(m_cancellables);
    ModalPresenter::presentModalPublisher()
        .receiveOn(scheduler)
        .sink(rx::weakly(this,
                         [](AppHostingController& self, const Modal& modal) {
                             // A modal sent while another is shown replaces it.
                             self.m_modal = modal;
                             Q_EMIT self.modalChanged();
                         }))
        .store(m_cancellables);
    // Dismissing takes down the modal view; an alert shown over it stays until it is answered.
    ModalPresenter::dismissModalPublisher()
        .receiveOn(scheduler)
        .sink(rx::weakly(this,
                         [](AppHostingController& self, const Unit&) {
                             // With nothing shown there is no change to signal.
                             if (!self.m_modal)
                                 return;
                             self.m_modal.reset();
                             Q_EMIT self.modalChanged();
                         }))
        .store(m_cancellables);
}

AppHostingController::~AppHostingController() = default;

// The order here is the index order buttonTapped expects, primary first. A destructive primary
// with a cancel action gives the roles 2, 1.
std::vector<AppHostingController::Button> AppHostingController::buttonsOf(const OrvelAlert::Alert& alert) {
    std::vector<Button> buttons;
    if (const auto& primary = alert.primaryAction) {
        // The primary button is never cancel-styled.
        const ButtonRole role =
            primary->style == AlertActionStyle::Destructive ? DestructiveRole : DefaultRole;
        buttons.push_back({primary->title, role, primary->handler});
    }
    if (const auto& cancel = alert.cancelAction)
        buttons.push_back({cancel->title, CancelRole, cancel->handler});
    // An alert without actions still needs a way out, so it gets one cancel button with no
    // handler.
    if (!alert.primaryAction && !alert.cancelAction)
        buttons.push_back({capitalized(LocalizedString::Shared::cancel()), CancelRole, {}});
    return buttons;
}

// The state is complete before the signal, because bindings read the properties again when it
// fires. The serial starts at 0, so the first alert is 1, and the same alert shown twice gets two
// serials.
void AppHostingController::presentAlert(const OrvelAlert::Alert& alert) {
    m_shown = alert;
    m_buttons = buttonsOf(alert);
    ++m_serial;
    Q_EMIT alertChanged();
}

// m_shown is emptied before the signal: if the view closes its dialog in response and calls
// alertClosed, that call finds nothing to release. The serial stays as it is until the next alert.
void AppHostingController::release() {
    m_shown.reset();
    m_buttons.clear();
    Q_EMIT alertChanged();
    m_store->alertWillDismiss();
}

void AppHostingController::dismissModal() {
    // Through the channel, so the close is taken on the same turn as any other dismissal.
    ModalPresenter::dismissModalPublisher().send(Unit{});
}

void AppHostingController::buttonTapped(int serial, int index) {
    // Turns away a late tap: once alert 5 is shown, a tap for alert 4 does nothing. With two
    // buttons only the indexes 0 and 1 pass.
    if (serial != m_serial || !m_shown || index < 0 || index >= static_cast<int>(m_buttons.size()))
        return;
    // Copied, not referenced, because release clears m_buttons.
    const std::function<void()> handler = m_buttons[static_cast<std::size_t>(index)].handler;
    release();
    if (handler)
        handler();
}

// Closing the dialog after a button tap also ends up here, and the empty m_shown makes it a no-op.
void AppHostingController::alertClosed(int serial) {
    if (serial == m_serial && m_shown)
        release();
}

QString AppHostingController::alertTitle() const {
    return m_shown ? m_shown->title : QString();
}

// No alert and an alert without a message both read as an empty string.
QString AppHostingController::alertMessage() const {
    return m_shown ? m_shown->message.value_or(QString()) : QString();
}

bool AppHostingController::alertIsActionSheet() const {
    return m_shown && m_shown->preferredStyle == AlertStyle::ActionSheet;
}

double AppHostingController::cardColumnWidth(double windowWidth) const {
    return CardGeometry::cardColumnWidth(windowWidth);
}

// Runs parallel to alertButtonRoles, since both walk m_buttons in the same order.
QStringList AppHostingController::alertButtonTitles() const {
    QStringList titles;
    for (const Button& button : m_buttons)
        titles.append(button.title);
    return titles;
}

QList<int> AppHostingController::alertButtonRoles() const {
    QList<int> roles;
    for (const Button& button : m_buttons)
        roles.append(button.role);
    return roles;
}

} // namespace orvel

#include "moc_AppHostingController.cpp"
