#pragma once

#include "app/backend/AnyError.h"
#include "app/kit/BannerType.h"
#include "platform/reactive/AnyCancellable.h"
#include "platform/reactive/Published.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace orvel {

class ReachabilityService;
namespace rx {
class Scheduler;
}

// How long a screen's banner stays: until the network comes back or the button is tapped while
// online (ordinary), or until the code that raised it hides it by its number (untilHidden).
enum class BannerLifetime { ordinary, untilHidden };

// The state of the failure banner at the top of the screen: a title, a detail line and one button
// (retry or close). Screens that fail to load raise a generic banner with a retry; the store
// raises a no-network banner itself while the network is gone.
//
// A returning network takes down the no-network banner and every ordinary screen banner. A banner
// raised as one that stays until its raiser takes it down (the launch configuration's retry) is
// only covered by the no-network banner or by a screen's ordinary banner, and comes back as soon
// as the covering banner goes, however it goes; its button runs the retry but leaves it up, so it
// never disappears before the retry has succeeded.
// Main thread; availability reports are taken on a later turn of the main loop.
class OrvelBannerStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the root container")
    Q_PROPERTY(bool isShowBanner READ isShowBannerValue WRITE setIsShowBanner NOTIFY isShowBannerChanged)
    // What the banner shows, derived from the state: generic texts when none are set, the button
    // from the type, else retry when there is an action.
    Q_PROPERTY(QString bannerTitle READ bannerTitle NOTIFY contentChanged)
    Q_PROPERTY(QString bannerDetail READ bannerDetail NOTIFY contentChanged)
    Q_PROPERTY(bool bannerIsRetry READ bannerIsRetry NOTIFY contentChanged)
    Q_PROPERTY(QString buttonText READ buttonText NOTIFY contentChanged)

public:
    using Action = std::function<void()>;

    OrvelBannerStore(ReachabilityService& reachability, rx::Scheduler& scheduler, QObject* parent = nullptr);
    ~OrvelBannerStore() override;

    rx::Published<bool> isShowBanner{false};
    rx::Published<std::optional<QString>> title;
    rx::Published<std::optional<QString>> message;
    rx::Published<Action> retryAction;
    rx::Published<std::optional<AnyError>> error;
    rx::Published<std::optional<kit::BannerType::Type>> type;

    // Shows the generic texts with `retryAction` behind the button. Answers the banner's number,
    // with which its raiser can take it down again (hideGenericBanner).
    quint64 showGenericBanner(std::optional<AnyError> error, Action retryAction,
                              std::optional<kit::BannerType::Type> type,
                              BannerLifetime lifetime = BannerLifetime::ordinary);
    // Takes down the generic banner `number` if it is still shown or covered by the no-network
    // banner; a later banner is left alone.
    void hideGenericBanner(quint64 number);
    // Clears title, message, action and type (not the error, not the visibility).
    void resetStore();
    // Takes down whatever banner shows and clears its texts; a lasting banner underneath comes
    // back in its place.
    void hideBanner();

    // The banner's button: runs the action, then hides the banner only while the network is
    // known to be available.
    Q_INVOKABLE void buttonTapped();

    bool isShowBannerValue() const { return isShowBanner.get(); }
    void setIsShowBanner(bool value) { isShowBanner = value; }
    QString bannerTitle() const;
    QString bannerDetail() const;
    kit::BannerType::Type bannerType() const;
    bool bannerIsRetry() const { return bannerType() == kit::BannerType::Type::Retry; }
    QString buttonText() const;
    // Whether the no-network banner is up (covering any generic one).
    bool isShowingNoNetworkBanner() const { return m_showingNoNetwork; }

Q_SIGNALS:
    void isShowBannerChanged();
    void contentChanged();

private:
    struct GenericBanner {
        quint64 number = 0;
        std::optional<AnyError> error;
        Action retryAction;
        std::optional<kit::BannerType::Type> type;
        BannerLifetime lifetime = BannerLifetime::ordinary;
    };
    void availabilityChanged(std::optional<bool> available);
    void show(const GenericBanner& banner);
    void display(const GenericBanner& banner);
    // Whether the lasting banner is the one on screen (nothing covers it).
    bool isShowingLasting() const;

    ReachabilityService& m_reachability;
    rx::Scheduler& m_scheduler;
    std::optional<GenericBanner> m_generic; // the ordinary screen banner shown
    std::optional<GenericBanner> m_lasting; // the untilHidden banner, shown or covered
    bool m_showingNoNetwork = false;
    quint64 m_nextNumber = 1;
    rx::CancellableSet m_cancellables;
};

} // namespace orvel
