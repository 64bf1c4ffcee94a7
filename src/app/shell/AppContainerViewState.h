#pragma once

#include "app/backend/AnyError.h"
#include "platform/foundation/Result.h"
#include "platform/reactive/AnyCancellable.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"
#include "signin/SignInViewState.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace orvel {

class LaunchConfigurationStore;
class UserDefaults;
class UserStore;

// The start-up gate: which start-up screen is wanted, and the two start-up signals. It combines
// the launch configuration store (fetched once per launch, with its version verdict) and the
// session store (known, guest, signed in, complete profile).
//
// - Every time either store reports completion, the gate re-evaluates: the static splash stays
//   while either is not ready or the configuration is unusable; a refused version (or a
//   certificate-pinning failure) sends the update signal, any other failure the error signal.
// - The welcome screen is wanted until the traveller is a guest or signed in with a complete
//   profile, judged only once both stores are ready, and changed only when that verdict changes.
// Main thread; the pipelines run where the stores change their flags.
class AppContainerViewState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the scene delegate")
    Q_PROPERTY(bool showStaticSplash READ showStaticSplashValue NOTIFY showStaticSplashChanged)
    Q_PROPERTY(bool showAnimatedSplash READ showAnimatedSplashValue WRITE setShowAnimatedSplash NOTIFY
                   showAnimatedSplashChanged)
    Q_PROPERTY(
        bool showWalkthrough READ showWalkthroughValue WRITE setShowWalkthrough NOTIFY showWalkthroughChanged)
    Q_PROPERTY(bool showUserOnboarding READ showUserOnboardingValue WRITE setShowUserOnboarding NOTIFY
                   showUserOnboardingChanged)
    Q_PROPERTY(bool showSignIn READ showSignInValue WRITE setShowSignIn NOTIFY showSignInChanged)
    Q_PROPERTY(
        orvel::SignInViewState* signInViewState READ signInViewStateValue NOTIFY signInViewStateChanged)

public:
    static constexpr const char* hasSeenWalkthroughKey = "AppContainer_HasSeenWalkthroughKey";

    // Makes the state of one sign-in sheet (owned by the gate from then on).
    using SignInViewStateFactory = std::function<SignInViewState*(QObject* parent)>;

    // Reads the walkthrough flag from `defaults` unless `overrideShowWalkthrough` is given.
    AppContainerViewState(UserDefaults& defaults, LaunchConfigurationStore& launchConfigurationStore,
                          UserStore& userStore, std::optional<bool> overrideShowAnimatedSplash,
                          std::optional<bool> overrideShowWalkthrough,
                          SignInViewStateFactory makeSignInViewState, QObject* parent = nullptr);
    ~AppContainerViewState() override;

    LaunchConfigurationStore& launchConfigurationStore() const { return m_launchConfigurationStore; }
    UserStore& userStore() const { return m_userStore; }

    rx::Published<bool> showStaticSplash{true};
    rx::Published<bool> showAnimatedSplash{false};
    rx::Published<bool> showWalkthrough{false};
    rx::Published<bool> showUserOnboarding{true};
    rx::Published<bool> showSignIn{false};
    rx::Published<QPointer<SignInViewState>> signInViewState;

    // The configuration-error signal (the store's error, or none) and the update signal.
    const rx::PassthroughSubject<std::optional<AnyError>> presentErrorAlertPublisher;
    const rx::PassthroughSubject<Unit> presentUpdateAlertPublisher;

    bool showStaticSplashValue() const { return showStaticSplash.get(); }
    bool showAnimatedSplashValue() const { return showAnimatedSplash.get(); }
    bool showWalkthroughValue() const { return showWalkthrough.get(); }
    bool showUserOnboardingValue() const { return showUserOnboarding.get(); }
    bool showSignInValue() const { return showSignIn.get(); }
    SignInViewState* signInViewStateValue() const { return signInViewState.get().data(); }

    void setShowAnimatedSplash(bool value) { showAnimatedSplash = value; }
    void setShowWalkthrough(bool value) { showWalkthrough = value; }
    void setShowUserOnboarding(bool value) { showUserOnboarding = value; }
    // Showing the sheet makes a fresh sign-in state first; hiding it keeps the last one.
    void setShowSignIn(bool value);

Q_SIGNALS:
    void showStaticSplashChanged();
    void showAnimatedSplashChanged();
    void showWalkthroughChanged();
    void showUserOnboardingChanged();
    void showSignInChanged();
    void signInViewStateChanged();

private:
    void evaluateReadiness(bool hasCompleted, bool hasInitialised);

    UserDefaults& m_defaults;
    LaunchConfigurationStore& m_launchConfigurationStore;
    UserStore& m_userStore;
    SignInViewStateFactory m_makeSignInViewState;
    rx::CancellableSet m_cancellables;
};

} // namespace orvel
