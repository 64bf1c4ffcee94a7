#include "cards/CardPresentationStore.h"

#include "app/backend/IdentityProviding.h"
#include "app/common/OrvelConstants.h"

namespace orvel {

CardPresentationStore::CardPresentationStore(UserDefaults& defaults, IdentityProviding& identity, QObject* parent)
    : QObject(parent) {
    isOnboardingShown.setNotify([this] { Q_EMIT isOnboardingShownChanged(); });
    const bool openedBefore = OrvelUserDefaults::isAppOpenAtLeastOne(defaults);
    isOnboardingShown = openedBefore;
    if (!openedBefore)
        identity.logout();
    OrvelUserDefaults::setIsAppOpenAtLeastOne(defaults, true);
}

} // namespace orvel
