#pragma once

#include "app/backend/AnyError.h"

#include <functional>

namespace orvel {

class OrvelBannerStore;

// How a failed details load was put in front of the traveller.
enum class DetailsLoadFailureShown { nothing, updateAlert, retryBanner };

// The stop and parking cards' handling of a failed details load. A request stopped on purpose
// (replaced, or its card closed) is no failure and nothing happens. Any other failure is written
// to the debug log and handed to `publish`; then a certificate-pinning failure (the backend's key
// changed: only an update can help) raises the details cards' app-update alert, whose action runs
// `reload`, and any other failure raises the retry banner of `banner` (none: no banner) with
// `bannerRetry` behind its button. Main thread.
DetailsLoadFailureShown presentDetailsLoadFailure(const AnyError& failure,
                                                  const std::function<void(const AnyError&)>& publish,
                                                  std::function<void()> reload, OrvelBannerStore* banner,
                                                  std::function<void()> bannerRetry);

} // namespace orvel
