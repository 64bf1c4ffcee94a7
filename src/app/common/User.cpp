#include "app/common/User.h"

#include "app/common/DebugLog.h"

namespace orvel {

std::optional<User> User::fromIdentityUser(const std::optional<IdentityUserRecord>& record) {
    if (!record)
        return std::nullopt;
    if (!record->phoneNumber) {
        print("ERROR: Identity User Phone Number Nil");
        return std::nullopt;
    }
    return User{record->uid, record->phoneNumber, record->email, record->displayName};
}

bool User::hasDetails() const {
    return email && !email->isEmpty() && displayName && !displayName->isEmpty();
}

QString User::description() const {
    return QStringLiteral("\nUser Id         : ") + id + QStringLiteral("\nPhone Number    : ") +
           phoneNumber.value_or(QString()) + QStringLiteral("\nEmail Address   : ") +
           email.value_or(QString()) + QStringLiteral("\nDisplay Name    : ") +
           displayName.value_or(QString()) + QLatin1Char('\n');
}

} // namespace orvel
