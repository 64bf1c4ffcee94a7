#include "shell/TabBarController.h"

#include "app/common/AnalyticsUseCase.h"
#include "app/common/LocalizedString.h"
#include "app/common/OrvelConstants.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/reactive/Scheduler.h"
#include "platform/reactive/WeakOwner.h"
#include "shell/ViewStateRequiresFullScreen.h"

#include <chrono>

namespace orvel {

TabBarController::TabBarController(rx::Scheduler& scheduler, AnalyticsUseCase& analytics,
                                   NotificationCenter& notificationCenter,
                                   std::function<ViewStateRequiresFullScreen&()> plannerViewState, QObject* parent)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_analytics(analytics)
    , m_notificationCenter(notificationCenter)
    , m_plannerViewState(std::move(plannerViewState)) {}

QStringList TabBarController::tabTitles() const {
    return {LocalizedString::TabBar::journey_planner(), LocalizedString::TabBar::settings()};
}

void TabBarController::viewDidLoad() {
    setTabBarHidden(true, false);
    m_willEnterForeground = m_notificationCenter.publisher(QString(NotificationName::willEnterForegroundNotification))
                                .receiveOn(m_scheduler)
                                .sink(rx::weakly(this, [](TabBarController& self, const Notification&) {
                                    self.setTabBarHidden(true, false);
                                }));
}

void TabBarController::tabBarDidSelect(int index) {
    if (index < 0 || index >= 2 || index == m_selectedIndex)
        return;
    m_selectedIndex = index;
    Q_EMIT selectedIndexChanged();
    selectedIndexDidChange();
}

void TabBarController::traitCollectionDidChange() {
    m_traitChange = m_scheduler.schedule(rx::weakly(this, [](TabBarController& self) { self.setTabBarHidden(true, false); }));
}

void TabBarController::setTabBarHidden(bool hidden, bool animated) {
    m_currentlyRequiresFullScreen = hidden;
    m_interactive = false;
    m_animationDuration = animated ? 300 : 0;
    Q_EMIT tabBarChanged();
    // A newer move replaces this one: taps stay off until the newest move has finished.
    m_animationEnd = m_scheduler.scheduleAfter(std::chrono::milliseconds(m_animationDuration),
                                               rx::weakly(this, [](TabBarController& self) {
                                                   self.m_interactive = true;
                                                   Q_EMIT self.tabBarChanged();
                                               }));
}

void TabBarController::selectedIndexDidChange() {
    if (m_selectedIndex == 0) {
        subscribeToRequiresFullScreen(m_plannerViewState());
        m_analytics.captureNamedEvent(AnalyticsConstants::NamedEvent::trip_planner_tapped,
                                      LocalizedString::TabBar::journey_planner());
    } else if (m_selectedIndex == 1) {
        m_analytics.captureNamedEvent(AnalyticsConstants::NamedEvent::settings_tapped,
                                      LocalizedString::TabBar::settings());
    }
}

void TabBarController::subscribeToRequiresFullScreen(ViewStateRequiresFullScreen& viewState) {
    m_requiresFullScreen.cancel();
    m_requiresFullScreen = viewState.requiresFullScreenPublisher()
                               .receiveOn(m_scheduler)
                               .sink(rx::weakly(this, [](TabBarController& self, bool) { self.setTabBarHidden(true, true); }));
}

} // namespace orvel
