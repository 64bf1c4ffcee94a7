#include "app/kit/OrvelBannerStore.h"

#include "app/backend/ReachabilityService.h"
#include "app/common/LocalizedString.h"
#include "platform/foundation/Text.h"
#include "platform/reactive/WeakOwner.h"

namespace orvel {

OrvelBannerStore::OrvelBannerStore(ReachabilityService& reachability, rx::Scheduler& scheduler,
                                   QObject* parent)
    : QObject(parent)
    , m_reachability(reachability)
    , m_scheduler(scheduler) {
    isShowBanner.setNotify([this] { Q_EMIT isShowBannerChanged(); });
    for (auto* notify : {&title, &message})
        notify->setNotify([this] { Q_EMIT contentChanged(); });
    retryAction.setNotify([this] { Q_EMIT contentChanged(); });
    type.setNotify([this] { Q_EMIT contentChanged(); });
    // A hidden banner keeps no texts, action or type, whoever hid it; a lasting banner underneath
    // comes back in its place.
    isShowBanner.setDidSet([this](bool) {
        if (isShowBanner.get())
            return;
        resetStore();
        m_generic.reset();
        m_showingNoNetwork = false;
        if (m_lasting)
            display(*m_lasting);
    });

    m_reachability.isNetworkAvailable.publisher()
        .receiveOn(m_scheduler)
        .sink(rx::weakly(this,
                         [](OrvelBannerStore& self, const std::optional<bool>& available) {
                             self.availabilityChanged(available);
                         }))
        .store(m_cancellables);
}

OrvelBannerStore::~OrvelBannerStore() = default;

quint64 OrvelBannerStore::showGenericBanner(std::optional<AnyError> error, Action retryAction,
                                            std::optional<kit::BannerType::Type> type,
                                            BannerLifetime lifetime) {
    GenericBanner banner{m_nextNumber++, std::move(error), std::move(retryAction), type, lifetime};
    show(banner);
    return banner.number;
}

void OrvelBannerStore::show(const GenericBanner& banner) {
    if (banner.lifetime == BannerLifetime::untilHidden) {
        m_lasting = banner;
        m_generic.reset();
    } else {
        m_generic = banner;
    }
    m_showingNoNetwork = false;
    display(banner);
}

void OrvelBannerStore::display(const GenericBanner& banner) {
    isShowBanner = true;
    title = std::nullopt;
    message = std::nullopt;
    error = banner.error;
    retryAction = banner.retryAction;
    type = banner.type;
}

bool OrvelBannerStore::isShowingLasting() const {
    return m_lasting && !m_generic && !m_showingNoNetwork && isShowBanner.get();
}

void OrvelBannerStore::hideGenericBanner(quint64 number) {
    if (m_lasting && m_lasting->number == number) {
        const bool shown = isShowingLasting();
        m_lasting.reset();
        if (shown)
            isShowBanner = false;
        return;
    }
    if (!m_generic || m_generic->number != number)
        return;
    if (m_showingNoNetwork)
        m_generic.reset(); // the no-network banner stays; nothing to give back afterwards
    else
        isShowBanner = false;
}

void OrvelBannerStore::hideBanner() {
    isShowBanner = false;
    if (!isShowBanner.get())
        resetStore();
}

void OrvelBannerStore::resetStore() {
    title = std::nullopt;
    message = std::nullopt;
    retryAction = Action();
    type = std::nullopt;
}

void OrvelBannerStore::availabilityChanged(std::optional<bool> available) {
    if (available == false) {
        // An ordinary screen banner is replaced for good; a lasting one is only covered.
        m_generic.reset();
        m_showingNoNetwork = true;
        isShowBanner = true;
        title = LocalizedString::Error::no_network_detected_heading();
        message = LocalizedString::Error::no_network_detected_subtittle();
        retryAction = Action([] {});
        return;
    }
    // Back online (or not known yet): the banner goes, whatever it shows, except a lasting one,
    // which stays or comes back from under the banner that covered it.
    if (isShowingLasting())
        return;
    isShowBanner = false;
}

void OrvelBannerStore::buttonTapped() {
    // The action may raise a new banner or hide this one; decide on the banner shown before it.
    const bool lasting = isShowingLasting();
    if (const Action action = retryAction.get())
        action();
    if (!lasting && m_reachability.isNetworkAvailable.get() == true)
        isShowBanner = false;
}

QString OrvelBannerStore::bannerTitle() const {
    return title.get().value_or(LocalizedString::Error::alert_generic_title());
}

QString OrvelBannerStore::bannerDetail() const {
    return message.get().value_or(LocalizedString::Error::alert_generic_message());
}

kit::BannerType::Type OrvelBannerStore::bannerType() const {
    if (type.get())
        return *type.get();
    return retryAction.get() ? kit::BannerType::Type::Retry : kit::BannerType::Type::Close;
}

QString OrvelBannerStore::buttonText() const {
    return capitalized(bannerIsRetry() ? LocalizedString::Shared::retry() : LocalizedString::Shared::close());
}

} // namespace orvel

#include "moc_OrvelBannerStore.cpp"
