// Runs the sign-in sheet's view tests (tst_*.qml): each file gets a fresh engine with the app's
// modules and a SignInTestSupport singleton that makes sheets over a user store answered by hand.
#include "QuickTestSetup.h"
#include "SignInTestSupport.h"

#include "app/kit/KeyboardNotifications.h"
#include "app/kit/KeyboardObserver.h"
#include "onboarding/UserOnboardingController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/reactive/MainLoopScheduler.h"
#include "shell/AppHostingController.h"
#include "signin/SignInViewState.h"

#include <QQmlEngine>
#include <QtQuickTest>

#include <memory>

#include "app/AppQmlPlugins.h"

// What the view tests drive: a fresh sheet state per test over a hand-answered identity service
// on virtual time, with what the sheet sends recorded.
class SignInTestSupport : public QObject {
    Q_OBJECT
    Q_PROPERTY(int alertCount READ alertCount)
    Q_PROPERTY(QString lastAlertTitle READ lastAlertTitle)
    Q_PROPERTY(QStringList requestedNumbers READ requestedNumbers)
    Q_PROPERTY(QVariantList signInRequests READ signInRequests)

public:
    // A new sheet (and a new world under it); the previous one goes.
    Q_INVOKABLE orvel::SignInViewState* newSheet(const QString& flavour = QStringLiteral("orvel")) {
        m_welcome.reset();
        m_sheet.reset();
        m_world = std::make_unique<orvel::test::SignInWorld>();
        m_sheet = std::make_unique<orvel::SignInViewState>(m_world->userStore, m_world->identity,
                                                           m_world->notifications, m_world->scheduler,
                                                           m_world->analytics, flavour);
        QQmlEngine::setObjectOwnership(m_sheet.get(), QQmlEngine::CppOwnership);
        return m_sheet.get();
    }
    // A welcome screen's controller over a new world.
    Q_INVOKABLE orvel::UserOnboardingController* newWelcome() {
        newSheet();
        m_welcome = std::make_unique<orvel::UserOnboardingController>(m_world->userStore, m_world->analytics);
        QQmlEngine::setObjectOwnership(m_welcome.get(), QQmlEngine::CppOwnership);
        return m_welcome.get();
    }
    // The walkthrough's pages and texts, logging nowhere.
    Q_INVOKABLE orvel::WalkthroughContent* newWalkthrough() {
        m_walkthrough = std::make_unique<orvel::WalkthroughContent>();
        QQmlEngine::setObjectOwnership(m_walkthrough.get(), QQmlEngine::CppOwnership);
        return m_walkthrough.get();
    }
    // An observer of the platform's on-screen keyboard, told as it starts to show, as the root
    // container makes one for each sheet.
    Q_INVOKABLE orvel::kit::KeyboardObserver* newKeyboardObserver() {
        m_keyboardObserver.reset();
        if (!m_keyboardNotifications)
            m_keyboardNotifications = std::make_unique<orvel::kit::KeyboardNotifications>(m_keyboardCenter);
        m_keyboardObserver = std::make_unique<orvel::kit::KeyboardObserver>(
            true, m_keyboardCenter, orvel::rx::MainLoopScheduler::shared());
        QQmlEngine::setObjectOwnership(m_keyboardObserver.get(), QQmlEngine::CppOwnership);
        return m_keyboardObserver.get();
    }
    // The keyboard starts to show with the given part over the window, or hides (an empty frame),
    // as the platform's input method tells it.
    Q_INVOKABLE void moveKeyboard(const QRectF& frame) {
        namespace Notice = orvel::kit::KeyboardNotification;
        if (frame.isEmpty())
            m_keyboardCenter.post(Notice::willHide);
        else
            m_keyboardCenter.post(Notice::willShow, {}, QVariantMap{{Notice::frameEndUserInfoKey, frame}});
    }
    // The app's alert queue, which shows what the sheet asks for; made by the first test that wants
    // alerts on screen.
    Q_INVOKABLE orvel::AppHostingController* alertQueue() {
        if (!m_alertQueue) {
            m_alertQueue =
                std::make_unique<orvel::AppHostingController>(orvel::rx::MainLoopScheduler::shared());
            QQmlEngine::setObjectOwnership(m_alertQueue.get(), QQmlEngine::CppOwnership);
        }
        return m_alertQueue.get();
    }
    Q_INVOKABLE bool isGuest() const { return m_world->userStore.isGuestUser(); }
    // The identity service reports a signed-in user with or without details.
    Q_INVOKABLE void reportUser(bool withDetails) {
        m_world->identity.report(withDetails ? orvel::test::userWith(QStringLiteral("Ada Lovelace"),
                                                                     QStringLiteral("ada@example.org"))
                                             : orvel::test::userWith(std::nullopt, std::nullopt));
        flush();
    }
    Q_INVOKABLE void answerVerification(bool sent) {
        orvel::test::HandIdentity::answer(m_world->identity.verification, sent);
        flush();
    }
    Q_INVOKABLE void flush() { m_world->scheduler.runUntilIdle(); }

    int alertCount() const { return static_cast<int>(m_world->alerts.size()); }
    QString lastAlertTitle() const {
        return m_world->alerts.empty() ? QString() : m_world->alerts.back().title;
    }
    QStringList requestedNumbers() const { return m_world->identity.verifiedNumbers; }
    QVariantList signInRequests() const {
        QVariantList list;
        for (const bool value : m_world->requests)
            list.append(value);
        return list;
    }

private:
    std::unique_ptr<orvel::test::SignInWorld> m_world;
    std::unique_ptr<orvel::SignInViewState> m_sheet;
    std::unique_ptr<orvel::UserOnboardingController> m_welcome;
    std::unique_ptr<orvel::WalkthroughContent> m_walkthrough;
    orvel::NotificationCenter m_keyboardCenter;
    std::unique_ptr<orvel::kit::KeyboardNotifications> m_keyboardNotifications;
    std::unique_ptr<orvel::kit::KeyboardObserver> m_keyboardObserver;
    std::unique_ptr<orvel::AppHostingController> m_alertQueue;
};

class SignInTestSetup : public QObject {
    Q_OBJECT
public slots:
    void applicationAvailable() { orvel::test::prepareQuickTestApplication(); }
    // As the app does when it ends: the on-screen keyboard's window goes while the application lives.
    void cleanupTestCase() { orvel::kit::takeDownKeyboardWindows(); }
    void qmlEngineAvailable(QQmlEngine* engine) {
        orvel::test::prepareQuickTestEngine(engine);
        auto* support = new SignInTestSupport();
        QObject::connect(engine, &QObject::destroyed, support, [support] { delete support; });
        qmlRegisterSingletonInstance("Orvel.SignInTest", 1, 0, "SignInTestSupport", support);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(signin, SignInTestSetup)

#include "QuickTestMain.moc"
