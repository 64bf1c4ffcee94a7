#include "app/kit/OrvelBannerStore.h"

#include "app/backend/ReachabilityService.h"
#include "app/common/LocalizedString.h"
#include "platform/foundation/Text.h"
#include "platform/reactive/WeakOwner.h"

namespace orvel {

OrvelBannerStore::OrvelBannerStore(ReachabilityService& reachability, rx::Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , m_reachability(reachability)
    , m_scheduler(scheduler) {
    isShowBanner.setNotify([this] { Q_EMIT isShowBannerChanged(); });
    for (auto* notify : {&title, &message})
        notify->setNotify([this] { Q_EMIT contentChanged(); });
    retryAction.setNotify([this] { Q_EMIT contentChanged(); });
    type.setNotify([this] { Q_EMIT contentChanged(); });
    // A hidden banner keeps no texts, action or type, whoever hid it.
    isShowBanner.setDidSet([this](bool) {
        if (isShowBanner.get())
            return;
        resetStore();
        m_generic.reset();
        m_showingNoNetwork = false;
    });

    m_reachability.isNetworkAvailable.publisher()
        .receiveOn(m_scheduler)
        .sink(rx::weakly(this, [](OrvelBannerStore& self, const std::optional<bool>& available) {
            self.availabilityChanged(available);
        }))
        .store(m_cancellables);
}

OrvelBannerStore::~OrvelBannerStore() = default;

quint64 OrvelBannerStore::showGenericBanner(std::optional<AnyError> error, Action retryAction,
                                            std::optional<BannerKind> type, BannerLifetime lifetime) {
    GenericBanner banner{m_nextNumber++, std::move(error), std::move(retryAction), type, lifetime};
    show(banner);
    return banner.number;
}

void OrvelBannerStore::show(const GenericBanner& banner) {
    m_showingNoNetwork = false;
    isShowBanner = true;
    title = std::nullopt;
    message = std::nullopt;
    error = banner.error;
    retryAction = banner.retryAction;
    type = banner.type;
    m_generic = banner;
}

void OrvelBannerStore::hideGenericBanner(quint64 number) {
    if (!m_generic || m_generic->number != number)
        return;
    if (m_showingNoNetwork)
        m_generic.reset(); // the no-network banner stays; nothing to give back afterwards
    else
        isShowBanner = false;
}

void OrvelBannerStore::resetStore() {
    title = std::nullopt;
    message = std::nullopt;
    retryAction = Action();
    type = std::nullopt;
}

void OrvelBannerStore::availabilityChanged(std::optional<bool> available) {
    if (available == false) {
        // An ordinary screen banner is replaced for good; one that stays until hidden is covered.
        if (m_generic && m_generic->lifetime == BannerLifetime::ordinary)
            m_generic.reset();
        m_showingNoNetwork = true;
        isShowBanner = true;
        title = LocalizedString::Error::no_network_detected_heading();
        message = LocalizedString::Error::no_network_detected_subtittle();
        retryAction = Action([] {});
        return;
    }
    // Back online (or not known yet): the banner goes, whatever it shows, except one that stays
    // until its raiser hides it; that one comes back from under the no-network banner.
    const bool staysUntilHidden = m_generic && m_generic->lifetime == BannerLifetime::untilHidden;
    if (staysUntilHidden && !m_showingNoNetwork)
        return;
    const std::optional<GenericBanner> covered = staysUntilHidden ? m_generic : std::nullopt;
    isShowBanner = false;
    if (covered)
        show(*covered);
}

void OrvelBannerStore::buttonTapped() {
    // The action may raise a new banner or hide this one; decide on the banner shown before it.
    const bool staysUntilHidden =
        !m_showingNoNetwork && m_generic && m_generic->lifetime == BannerLifetime::untilHidden;
    if (const Action action = retryAction.get())
        action();
    if (!staysUntilHidden && m_reachability.isNetworkAvailable.get() == true)
        isShowBanner = false;
}

QString OrvelBannerStore::bannerTitle() const {
    return title.get().value_or(LocalizedString::Error::alert_generic_title());
}

QString OrvelBannerStore::bannerDetail() const {
    return message.get().value_or(LocalizedString::Error::alert_generic_message());
}

BannerKind OrvelBannerStore::bannerType() const {
    if (type.get())
        return *type.get();
    return retryAction.get() ? BannerKind::retry : BannerKind::close;
}

QString OrvelBannerStore::buttonText() const {
    return capitalized(bannerIsRetry() ? LocalizedString::Shared::retry() : LocalizedString::Shared::close());
}

} // namespace orvel
