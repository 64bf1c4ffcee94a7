/*
 * Builds the scene's objects and turns window and application activity into notifications.
 * connectScene creates the view state, the root container on it and the hosting controller, then
 * subscribes to the update alert. followWindow afterwards feeds activations in through
 * sceneWillEnterForeground and sceneDidBecomeActive, which only post to the notification centre;
 * configureChat hears them from there. Call connectScene before followWindow: an app that is
 * already active posts its first activation inside followWindow, and the chat's subscription has
 * to be in place by then.
 */
#include "shell/SceneDelegate.h"

#include "app/backend/IdentityProviding.h"
#include "app/backend/UserStore.h"
#include "app/common/ApplicationState.h"
#include "app/common/ChatService.h"
#include "app/common/EnvironmentSecrets.h"
#include "app/common/OrvelAlert.h"
#include "app/common/OrvelConstants.h"
#include "app/kit/Theme.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/reactive/Scheduler.h"
#include "platform/reactive/WeakOwner.h"
#include "platform/services/IdleTimer.h"
#include "shell/AppContainer.h"
#include "shell/AppContainerViewState.h"
#include "shell/AppHostingController.h"
#include "shell/SettingsStorageNotice.h"
#include "signin/SignInViewState.h"

#include <QPointer>
#include <QWindow>

#include <chrono>
#include <utility>

namespace orvel {

// The dependencies hold references, so moving them copies no service: the scheduler, the stores
// and the idle timer must outlive this object.
SceneDelegate::SceneDelegate(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(dependencies)) {}

// Members are destroyed before QObject deletes the children, so m_exit and m_cancellables are gone
// while the view state and the container still exist.
SceneDelegate::~SceneDelegate() = default;

IdleTimer SceneDelegate::makeIdleTimer(QDBusConnection bus) {
    return IdleTimer(std::move(bus), kit::Theme::shared()->appName(),
                     QStringLiteral("Showing the map while the app is in front"));
}

void SceneDelegate::connectScene() {
    const bool isOrvel = m_deps.flavour == QLatin1String("orvel");
    if (!isOrvel) {
        // Each activation arrives here, not just the first; m_isChatLoaded makes configureChat act
        // once.
        m_deps.notificationCenter.publisher(QString(NotificationName::didBecomeActiveNotification))
            .receiveOn(m_deps.scheduler)
            .sink(rx::weakly(this, [](SceneDelegate& self, const Notification&) { self.configureChat(); }))
            .store(m_cancellables);
    }

    const bool animatedSplash =
        m_deps.flavour == QLatin1String("zelvi") || m_deps.flavour == QLatin1String("pell");
    UserStore& userStore = m_deps.userStore;
    IdentityProviding& identity = m_deps.identity;
    NotificationCenter& center = m_deps.notificationCenter;
    // The sign-in factory captures the services by reference and may run long after this method
    // returns, so it must not capture the local m_deps aliases' owner as a copy.
    m_viewState = new AppContainerViewState(
        m_deps.defaults, m_deps.launchConfigurationStore, userStore, animatedSplash, std::nullopt,
        [&userStore, &identity, &center](QObject* parent) {
            return new SignInViewState(userStore, identity, center, parent);
        },
        this);
    m_appContainer = m_deps.makeAppContainer(*m_viewState, this);
    m_hostingController = new AppHostingController(m_deps.scheduler, this);
    // No member keeps the notice: its parent, this object, owns it and deletes it.
    auto* storageNotice = new SettingsStorageNotice(m_deps.defaults, m_deps.scheduler, this);
    storageNotice->watchSession(m_deps.identity.sessionUnsavedPublisher());

    // Subscribed before this returns, while the first configuration answer can only come later.
    m_viewState->presentUpdateAlertPublisher
        .sink(rx::weakly(this,
                         [](SceneDelegate& self, const Unit&) {
                             OrvelAlert::appUpdateAlert(
                                 OrvelAlert::OrvelAlertId::appContainer,
                                 rx::weakly(&self,
                                            [](SceneDelegate& scene) {
                                                // exitProcess is copied into the delayed call, which
                                                // therefore does not touch the scene when it runs.
                                                // m_exit holds the handle of the pending call.
                                                scene.m_exit = scene.m_deps.scheduler.scheduleAfter(
                                                    std::chrono::milliseconds(500),
                                                    [exitProcess = scene.m_deps.exitProcess] {
                                                        exitProcess(1);
                                                    });
                                            }),
                                 true);
                         }))
        .store(m_cancellables);
}

void SceneDelegate::followWindow(QWindow& window) {
    ApplicationStateMonitor& appState = ApplicationStateMonitor::shared();
    connect(&appState, &ApplicationStateMonitor::stateChanged, this, [this](ApplicationState state) {
        if (state != ApplicationState::active)
            return;
        // The exchange yields the old flag: the first activation reads false and posts only
        // did-become-active, the second reads true and posts will-enter-foreground before it.
        if (std::exchange(m_hasBeenActive, true))
            sceneWillEnterForeground();
        sceneDidBecomeActive();
    });
    // One inhibition however often the focus comes back: the timer asks only when it holds none.
    connect(&window, &QWindow::activeChanged, this, [this, followed = QPointer<QWindow>(&window)] {
        // A window already destroyed leaves the pointer null, which counts as not active and
        // enables the timer again.
        m_deps.idleTimer.setDisabled(followed && followed->isActive());
    });
    // activeChanged reports changes only, so the present focus has to be applied by hand.
    m_deps.idleTimer.setDisabled(window.isActive());
    // Likewise an app that is active already sends no stateChanged for it. This counts as the
    // first activation, so the next one is treated as a return to the foreground.
    if (appState.state() == ApplicationState::active) {
        m_hasBeenActive = true;
        sceneDidBecomeActive();
    }
}

void SceneDelegate::sceneDidBecomeActive() {
    m_deps.notificationCenter.post(QString(NotificationName::didBecomeActiveNotification));
}

void SceneDelegate::sceneWillEnterForeground() {
    m_deps.notificationCenter.post(QString(NotificationName::willEnterForegroundNotification));
}

void SceneDelegate::configureChat() {
    if (m_isChatLoaded)
        return;
    m_isChatLoaded = true;
    ChatService& chat = ChatService::sharedInstance();
    chat.configure(EnvironmentSecrets::ChatSecret, EnvironmentSecrets::ChatAppID);
    // Subscribed after configure, so that no user is registered with a chat that has not been set
    // up.
    m_deps.userStore.user.publisher()
        .receiveOn(m_deps.scheduler)
        .sink([](const std::optional<User>& user) {
            ChatService& chat = ChatService::sharedInstance();
            if (!user)
                chat.registerUnidentifiedUser();
            else
                chat.registerIdentifiedUser(user->id, user->email);
        })
        .store(m_cancellables);
}

} // namespace orvel

#include "moc_SceneDelegate.cpp"
