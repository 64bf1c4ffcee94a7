/*
 * Subscribes to the app-wide sign-in channel on construction and passes each changed value on to
 * the gate's setShowSignIn.
 */
#include "shell/AppContainerCoordinator.h"

#include "app/backend/UserStore.h"
#include "platform/reactive/WeakOwner.h"
#include "shell/AppContainerViewState.h"

namespace orvel {

AppContainerCoordinator::AppContainerCoordinator(AppContainerViewState& viewState, rx::Scheduler& scheduler,
                                                 QObject* parent)
    : QObject(parent)
    , m_viewState(viewState) {
    // Repeats are dropped before the hop: true, true, false reaches the gate as two calls, and
    // only one sign-in state is made.
    UserStore::requiresSignInPublisher()
        .removeDuplicates()
        .receiveOn(scheduler)
        .sink(rx::weakly(
            this, [](AppContainerCoordinator& self, bool show) { self.m_viewState.setShowSignIn(show); }))
        .store(m_cancellables);
}

} // namespace orvel

#include "moc_AppContainerCoordinator.cpp"
