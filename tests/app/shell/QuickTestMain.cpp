// Runs the shell's view tests (tst_*.qml): each file gets a fresh engine with the app's modules
// and a ShellTestSupport singleton holding real controllers on the main loop.
#include "QuickTestSetup.h"
#include "app/common/AnalyticsUseCase.h"
#include "app/common/Bundle.h"
#include "app/common/ModalPresenter.h"
#include "app/common/OrvelAlert.h"
#include "app/common/UrlOpener.h"
#include "cards/ViewStateRequiresFullScreen.h"
#include "onboarding/UserOnboardingController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/reactive/CurrentValueSubject.h"
#include "platform/reactive/MainLoopScheduler.h"
#include "shell/AppHostingController.h"
#include "shell/TabBarController.h"

#include <QQmlEngine>
#include <QtQuickTest>

#include "app/AppQmlPlugins.h"

namespace {

class NoAnalytics final : public orvel::AnalyticsUseCase {
public:
    void trackEvent(orvel::AnalyticsConstants::AppEvent) override {}
    void trackEvent(orvel::AnalyticsConstants::NamedEvent, const std::optional<QVariantMap>&) override {}
    void trackState(const QString&, const std::optional<QMap<QString, QString>>&) override {}
    void trackScreen(orvel::AnalyticsConstants::ScreenName) override {}
};

struct PlannerState final : orvel::ViewStateRequiresFullScreen {
    const orvel::rx::CurrentValueSubject<bool>& requiresFullScreenPublisher() const override {
        return subject;
    }
    orvel::rx::CurrentValueSubject<bool> subject{false};
};

} // namespace

// What the view tests drive: an alert queue with its controller, the walkthrough's content and a
// tab container, all real, on the main loop.
class ShellTestSupport : public QObject {
    Q_OBJECT
    Q_PROPERTY(orvel::AppHostingController* hosting READ hosting CONSTANT)
    Q_PROPERTY(orvel::WalkthroughContent* walkthrough READ walkthrough CONSTANT)
    Q_PROPERTY(orvel::TabBarController* tabs READ tabs CONSTANT)
    Q_PROPERTY(int taps MEMBER m_taps NOTIFY tapsChanged)
    Q_PROPERTY(int afterUpdates MEMBER m_afterUpdates NOTIFY tapsChanged)

public:
    ShellTestSupport()
        : m_hosting(orvel::rx::MainLoopScheduler::shared())
        , m_tabs(orvel::rx::MainLoopScheduler::shared(), m_analytics, m_center,
                 [this]() -> orvel::ViewStateRequiresFullScreen& { return m_planner; }) {
        m_tabs.viewDidLoad();
    }
    orvel::AppHostingController* hosting() { return &m_hosting; }
    orvel::WalkthroughContent* walkthrough() { return &m_walkthrough; }
    orvel::TabBarController* tabs() { return &m_tabs; }

    // Sends an alert with the given id (0 to 6) on the app-wide channel; with `withButton` it has
    // a primary button that counts taps, else the presenter's own cancel button.
    Q_INVOKABLE void sendAlert(int id, const QString& title, bool withButton, bool actionSheet = false) {
        orvel::OrvelAlert::Alert alert;
        if (actionSheet)
            alert.preferredStyle = orvel::AlertStyle::ActionSheet;
        alert.id =
            orvel::OrvelAlert::alertIdFromRaw(id).value_or(orvel::OrvelAlert::OrvelAlertId::appContainer);
        alert.title = title;
        alert.message = QStringLiteral("A message for ") + title;
        if (withButton)
            alert.primaryAction =
                orvel::OrvelAlert::Alert::AlertAction{QStringLiteral("OK"), std::nullopt, [this] {
                                                          ++m_taps;
                                                          Q_EMIT tapsChanged();
                                                      }};
        orvel::OrvelAlert::presentAlertPublisher().send(alert);
    }

    // Sends the update alert; `storeOpens` counts the store page being opened, `afterUpdates`
    // the action that follows it.
    Q_INVOKABLE void sendUpdateAlert(bool forced) {
        orvel::OrvelAlert::appUpdateAlert(
            orvel::OrvelAlert::OrvelAlertId::appContainer,
            [this] {
                ++m_afterUpdates;
                Q_EMIT tapsChanged();
            },
            forced);
    }

    // A desktop without a browser: it refuses the links the app hands it, and the build names a
    // store page for the update alert to open. Unset, links are taken and the build is the tests'.
    Q_INVOKABLE void setDesktopWithoutBrowser(bool without) {
        orvel::UrlOpener::setOpenerForTesting([without](const QUrl&) { return !without; });
        orvel::Bundle::setMainForTesting(without
                                             ? std::make_shared<const orvel::Bundle>(orvel::Bundle::fromJson(
                                                   "{\"APP_STORE_URL\": \"https://orvel.example/app\"}"))
                                             : nullptr);
    }

    // Presents the view at `view` on the modal channel with a `label` property.
    Q_INVOKABLE void sendModal(const QUrl& view, const QString& label) {
        orvel::Modal modal;
        modal.view = view;
        modal.properties.insert(QStringLiteral("label"), label);
        orvel::ModalPresenter::presentModalPublisher().send(modal);
    }

Q_SIGNALS:
    void tapsChanged();

private:
    NoAnalytics m_analytics;
    orvel::NotificationCenter m_center;
    PlannerState m_planner;
    orvel::AppHostingController m_hosting;
    orvel::WalkthroughContent m_walkthrough;
    orvel::TabBarController m_tabs;
    int m_taps = 0;
    int m_afterUpdates = 0;
};

class ShellTestSetup : public QObject {
    Q_OBJECT
public slots:
    void applicationAvailable() { orvel::test::prepareQuickTestApplication(); }
    void qmlEngineAvailable(QQmlEngine* engine) {
        orvel::test::prepareQuickTestEngine(engine);
        // A fresh support object per test file; the engine's destruction takes it down.
        auto* support = new ShellTestSupport();
        QObject::connect(engine, &QObject::destroyed, support, [support] { delete support; });
        qmlRegisterSingletonInstance("Orvel.ShellTest", 1, 0, "ShellTestSupport", support);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(shell, ShellTestSetup)

#include "QuickTestMain.moc"
