#pragma once

#include "platform/reactive/AnyCancellable.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>

class QWindow;

namespace orvel {

class AppContainer;
class AppContainerViewState;
class AppHostingController;
class IdentityProviding;
class IdleTimer;
class LaunchConfigurationStore;
class NotificationCenter;
class UserDefaults;
class UserStore;
namespace rx {
class Scheduler;
}

// Builds what the one window shows: the start-up gate, the root container on it, the root
// controller with the alert queue, and the notice of settings that could not be read or saved.
// It also ends the app when the installed version may no longer be used (the update alert's
// button opens the store page, and the process exits with status 1 half a second later), and
// outside the orvel flavour it starts the customer chat on the first activation and keeps the
// chat's user in step with the signed-in user. While the window is the desktop's active window
// (it has the focus) the screen does not dim or lock.
class SceneDelegate : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        QString flavour;
        rx::Scheduler& scheduler;
        UserDefaults& defaults;
        LaunchConfigurationStore& launchConfigurationStore;
        UserStore& userStore;
        IdentityProviding& identity;
        NotificationCenter& notificationCenter;
        // Kept disabled while the window is the desktop's active window.
        IdleTimer& idleTimer;
        // Ends the process with a status (QCoreApplication::exit in the app).
        std::function<void(int status)> exitProcess;
        // Builds the root container on the gate (the composition root knows the shared services).
        std::function<AppContainer*(AppContainerViewState& viewState, QObject* parent)> makeAppContainer;
    };

    explicit SceneDelegate(Dependencies dependencies, QObject* parent = nullptr);
    ~SceneDelegate() override;

    // The idle timer for the scene, on `bus`: its inhibition is named after the flavour
    // (Theme::appName()), so the desktop names the app that keeps the screen on.
    static IdleTimer makeIdleTimer(QDBusConnection bus);

    // The scene connects: gate, root container, root controller, forced-update path.
    void connectScene();
    // Follows the app's window from now on. The window shown and not minimised is the app becoming
    // active (after it was minimised or hidden, its return to the foreground comes first), focused
    // or not. The idle timer alone follows the focus: disabled while the window is the desktop's
    // active window, enabled again as soon as it is not (another window took the focus, even while
    // this one stays shown, or it was minimised or hidden). The window outlives the scene's use of it
    // or goes first; it is not owned.
    void followWindow(QWindow& window);
    // The window became active: posts the did-become-active notification (outside the orvel flavour
    // the first one starts the customer chat). The desktop has no icon badge to clear.
    void sceneDidBecomeActive();
    // The window is about to become active again after it lost its activation: posts the
    // will-enter-foreground notification (the map re-centres on the traveller unless a pin or
    // search result is selected, guidance re-centres too, and the tab bar hides).
    void sceneWillEnterForeground();

    AppContainerViewState* viewState() const { return m_viewState; }
    AppContainer* appContainer() const { return m_appContainer; }
    AppHostingController* hostingController() const { return m_hostingController; }

private:
    void configureChat();

    Dependencies m_deps;
    AppContainerViewState* m_viewState = nullptr;
    AppContainer* m_appContainer = nullptr;
    AppHostingController* m_hostingController = nullptr;
    bool m_isChatLoaded = false;
    bool m_hasBeenActive = false;
    rx::AnyCancellable m_exit;
    rx::CancellableSet m_cancellables;
};

} // namespace orvel
