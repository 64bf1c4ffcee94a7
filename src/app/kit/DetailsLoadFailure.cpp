/*
 * Sorts a failed load into silence, an update alert or a retry banner, and reports the choice to
 * the caller. The tests run in that order, and the first that matches ends the call.
 */
#include "DetailsLoadFailure.h"

#include "OrvelBannerStore.h"
#include "app/common/DebugLog.h"
#include "app/common/OrvelAlert.h"

namespace orvel {

DetailsLoadFailureShown presentDetailsLoadFailure(const AnyError& failure,
                                                  const std::function<void(const AnyError&)>& publish,
                                                  std::function<void()> reload, OrvelBannerStore* banner,
                                                  std::function<void()> bannerRetry) {
    if (failure.isCancellation())
        return DetailsLoadFailureShown::nothing;
    print(QStringLiteral("Error : ") + failure.description());
    publish(failure);
    // The failure is published before this split, so the caller's state has it whichever notice
    // follows.
    if (failure.isCancelledURLError()) {
        OrvelAlert::appUpdateAlert(OrvelAlert::OrvelAlertId::poiDetailsCard, std::move(reload), false);
        return DetailsLoadFailureShown::updateAlert;
    }
    if (banner)
        banner->showGenericBanner(failure, std::move(bannerRetry), std::nullopt);
    return DetailsLoadFailureShown::retryBanner;
}

} // namespace orvel
