#pragma once

#include "platform/reactive/AnyCancellable.h"

#include <QObject>
#include <QString>

#include <functional>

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
// chat's user in step with the signed-in user. While the window is active the screen does not dim
// or lock.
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
        // Kept disabled while the window is active.
        IdleTimer& idleTimer;
        // Ends the process with a status (QCoreApplication::exit in the app).
        std::function<void(int status)> exitProcess;
        // Builds the root container on the gate (the composition root knows the shared services).
        std::function<AppContainer*(AppContainerViewState& viewState, QObject* parent)> makeAppContainer;
    };

    explicit SceneDelegate(Dependencies dependencies, QObject* parent = nullptr);
    ~SceneDelegate() override;

    // The scene connects: gate, root container, root controller, forced-update path.
    void connectScene();
    // The window became active: disables the idle timer, so the screen does not dim or lock while
    // the app is in front, and posts the did-become-active notification (outside the orvel flavour
    // the first one starts the customer chat).
    void sceneDidBecomeActive();
    // The window is no longer active (minimised or hidden): the idle timer runs again, since on the
    // desktop the screen is kept on only while the app is in front.
    void sceneWillResignActive();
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
    rx::AnyCancellable m_exit;
    rx::CancellableSet m_cancellables;
};

} // namespace orvel
