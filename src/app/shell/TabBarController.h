#pragma once

#include "platform/reactive/AnyCancellable.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace orvel {

class AnalyticsUseCase;
class NotificationCenter;
class ViewStateRequiresFullScreen;
namespace rx {
class Scheduler;
}

// A two-tab container (journey planner, settings) whose tab bar is kept below the screen: it is
// moved away when the view loads, when the app returns to the front, after a change of the
// window's traits, and on every full-screen report of the planner once the planner tab has been
// chosen. While the bar moves it takes no taps. Choosing a tab logs it. The app's window shows
// the root container instead, so nothing creates this container today.
class TabBarController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its owner")
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectedIndexChanged)
    Q_PROPERTY(bool tabBarHidden READ tabBarHidden NOTIFY tabBarChanged)
    Q_PROPERTY(bool tabBarInteractive READ tabBarInteractive NOTIFY tabBarChanged)
    Q_PROPERTY(int animationDuration READ animationDuration NOTIFY tabBarChanged)
    Q_PROPERTY(QStringList tabTitles READ tabTitles CONSTANT)

public:

    // `plannerViewState` gives the planner's card view state, made on first use.
    TabBarController(rx::Scheduler& scheduler, AnalyticsUseCase& analytics, NotificationCenter& notificationCenter,
                     std::function<ViewStateRequiresFullScreen&()> plannerViewState, QObject* parent = nullptr);

    void viewDidLoad();
    // A tab bar item was chosen.
    Q_INVOKABLE void tabBarDidSelect(int index);
    Q_INVOKABLE void traitCollectionDidChange();

    int selectedIndex() const { return m_selectedIndex; }
    bool tabBarHidden() const { return m_currentlyRequiresFullScreen; }
    bool tabBarInteractive() const { return m_interactive; }
    int animationDuration() const { return m_animationDuration; }
    QStringList tabTitles() const;

Q_SIGNALS:
    void selectedIndexChanged();
    void tabBarChanged();

private:
    void setTabBarHidden(bool hidden, bool animated);
    void selectedIndexDidChange();
    void subscribeToRequiresFullScreen(ViewStateRequiresFullScreen& viewState);

    rx::Scheduler& m_scheduler;
    AnalyticsUseCase& m_analytics;
    NotificationCenter& m_notificationCenter;
    std::function<ViewStateRequiresFullScreen&()> m_plannerViewState;
    int m_selectedIndex = 0;
    bool m_currentlyRequiresFullScreen = false;
    bool m_interactive = true;
    int m_animationDuration = 0;
    rx::AnyCancellable m_willEnterForeground;
    rx::AnyCancellable m_requiresFullScreen;
    rx::AnyCancellable m_animationEnd;
    rx::AnyCancellable m_traitChange;
};

} // namespace orvel
