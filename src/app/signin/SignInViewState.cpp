#include "signin/SignInViewState.h"

#include "app/backend/IdentityProviding.h"
#include "app/backend/UserStore.h"
#include "app/common/LocalizedString.h"
#include "app/common/OrvelConstants.h"
#include "platform/foundation/NotificationCenter.h"

namespace orvel {

SignInViewState::SignInViewState(UserStore& userStore, IdentityProviding& identity, NotificationCenter& notifications,
                                 QObject* parent)
    : QObject(parent)
    , m_userStore(userStore)
    , m_identity(identity)
    , m_notifications(notifications) {}

QString SignInViewState::title() const {
    return LocalizedString::SignIn::sign_in_with_mobile();
}

QString SignInViewState::subtitle() const {
    return LocalizedString::UserOnboarding::no_password_needed();
}

QString SignInViewState::closeText() const {
    return LocalizedString::Shared::close();
}

void SignInViewState::close() {
    if (m_userStore.isSignedIn()) {
        m_userStore.setIsGuestUser(true);
        m_identity.logout();
        m_userStore.user = std::nullopt;
    }
    UserStore::requiresSignInPublisher().send(false);
    m_userStore.setHasVerifiedPhoneNumber(false);
    m_notifications.post(QString(NotificationName::signInFailorCancelNotification));
}

} // namespace orvel
