/*
 * Turns the reports of the configuration and session stores into start-up flags through two
 * pipelines. One re-evaluates on each report and drives the static splash and the two alert
 * signals; the other lets through only a changed verdict and drives the welcome screen. Each
 * flag's notify hook forwards to a Qt signal, so the constructor installs the hooks first, then
 * the initial values, then the subscriptions.
 */
#include "shell/AppContainerViewState.h"

#include "app/backend/LaunchConfigurationStore.h"
#include "app/backend/UserStore.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/reactive/WeakOwner.h"
#include "signin/SignInViewState.h"

namespace orvel {

AppContainerViewState::AppContainerViewState(UserDefaults& defaults,
                                             LaunchConfigurationStore& launchConfigurationStore,
                                             UserStore& userStore,
                                             std::optional<bool> overrideShowAnimatedSplash,
                                             std::optional<bool> overrideShowWalkthrough,
                                             SignInViewStateFactory makeSignInViewState, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_launchConfigurationStore(launchConfigurationStore)
    , m_userStore(userStore)
    , m_makeSignInViewState(std::move(makeSignInViewState)) {
    showStaticSplash.setNotify([this] { Q_EMIT showStaticSplashChanged(); });
    showAnimatedSplash.setNotify([this] { Q_EMIT showAnimatedSplashChanged(); });
    showWalkthrough.setNotify([this] { Q_EMIT showWalkthroughChanged(); });
    showUserOnboarding.setNotify([this] { Q_EMIT showUserOnboardingChanged(); });
    showSignIn.setNotify([this] { Q_EMIT showSignInChanged(); });
    signInViewState.setNotify([this] { Q_EMIT signInViewStateChanged(); });

    // Initial values, set before the observers exist so they store nothing.
    showAnimatedSplash = overrideShowAnimatedSplash.value_or(false);
    // A stored true gives false here. An override wins over the stored flag and leaves it as it
    // was.
    showWalkthrough =
        overrideShowWalkthrough.value_or(!m_defaults.boolValue(QLatin1String(hasSeenWalkthroughKey)));
    // The hook looks at the current value, not its argument, and writes only on false, so showing
    // the walkthrough again does not erase the key.
    showWalkthrough.setDidSet([this](bool) {
        if (!showWalkthrough.get())
            m_defaults.setValue(QLatin1String(hasSeenWalkthroughKey), true);
    });

    // Readiness and verdict: on every report of either store, equal values included.
    m_launchConfigurationStore.hasCompleted.publisher()
        .combineLatest(m_userStore.hasInitialisedProperty.publisher())
        .sink(rx::weakly(this, [](AppContainerViewState& self, const std::tuple<bool, bool>& flags) {
            self.evaluateReadiness(std::get<0>(flags), std::get<1>(flags));
        }))
        .store(m_cancellables);

    // The welcome-screen rule.
    m_launchConfigurationStore.hasCompleted.publisher()
        .combineLatest(m_userStore.hasInitialisedProperty.publisher())
        .map([](const std::tuple<bool, bool>& flags) { return std::get<0>(flags) && std::get<1>(flags); })
        .combineLatest(m_userStore.isGuestUserProperty.publisher(),
                       m_userStore.isSignedInProperty.publisher(),
                       m_userStore.hasRequiredUserDetailsProperty.publisher())
        .compactMap([](const std::tuple<bool, bool, bool, bool>& values) -> std::optional<bool> {
            const auto& [ready, isGuest, isSignedIn, hasDetails] = values;
            // An empty result is dropped by compactMap, so the welcome flag keeps its initial true
            // until both stores are ready, and its last verdict if one stops being ready.
            if (!ready)
                return std::nullopt;
            // A signed-in traveller without the required details who is not a guest gives false,
            // so the welcome screen stays.
            return (isSignedIn && hasDetails) || isGuest;
        })
        .removeDuplicates()
        .sink(rx::weakly(this, [](AppContainerViewState& self,
                                  bool canSkipWelcome) { self.showUserOnboarding = !canSkipWelcome; }))
        .store(m_cancellables);
}

AppContainerViewState::~AppContainerViewState() = default;

// Each call with true replaces the state, even if a sheet is already up. Without a factory only
// the flag changes.
void AppContainerViewState::setShowSignIn(bool value) {
    if (value && m_makeSignInViewState) {
        QPointer<SignInViewState> previous = signInViewState.get();
        signInViewState = QPointer<SignInViewState>(m_makeSignInViewState(this));
        if (previous)
            previous->deleteLater(); // a sheet on its way out may still read it this turn
    }
    // Raised after the state is in place, so whoever reacts to the flag finds the new state.
    showSignIn = value;
}

void AppContainerViewState::evaluateReadiness(bool hasCompleted, bool hasInitialised) {
    const bool ready = hasCompleted && hasInitialised;
    // The store writes these fields before it reports completion.
    const LaunchConfigurationStore& store = m_launchConfigurationStore;
    const bool failed = !store.meetsRequirements || store.error.has_value();
    showStaticSplash = !ready || failed;
    // While either store is not ready the splash stays but nothing is sent, even if a failure is
    // already recorded.
    if (!ready || !failed)
        return;
    const auto reason = store.requirementFailureReason;
    // The version verdict is tested first, so it decides even when an error is recorded too.
    if (reason == ConfigurationFailureReason::disallowedVersion ||
        reason == ConfigurationFailureReason::versionToLow) {
        presentUpdateAlertPublisher.send();
    } else if (store.error && store.error->isCancelledURLError()) {
        presentUpdateAlertPublisher.send();
    } else {
        // The error may be empty here, when the requirements are not met for another reason and
        // the store holds no error.
        presentErrorAlertPublisher.send(store.error);
    }
}

} // namespace orvel

#include "moc_AppContainerViewState.cpp"
