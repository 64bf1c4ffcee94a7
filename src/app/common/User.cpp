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

namespace {

// The debug log goes to standard output, so personal values are shown only as far as needed to
// tell users apart: the last three characters of a phone number (none of one that short), the
// first letter of a name or of an address's local part.
QString maskedPhoneNumber(const QString& number) {
    const qsizetype shown = number.size() > 3 ? 3 : 0;
    return QString(number.size() - shown, QLatin1Char('*')) + number.right(shown);
}

QString maskedName(const QString& name) {
    if (name.isEmpty())
        return {};
    // A whole first character, even outside the basic plane.
    const qsizetype first = name.size() > 1 && name.at(0).isHighSurrogate() ? 2 : 1;
    return name.left(first) + QStringLiteral("***");
}

QString maskedEmail(const QString& email) {
    const qsizetype at = email.indexOf(QLatin1Char('@'));
    if (at < 0)
        return maskedName(email);
    return (at == 0 ? QStringLiteral("***") : maskedName(email.left(at))) + email.mid(at);
}

} // namespace

QString User::description() const {
    return QStringLiteral("\nUser Id         : ") + id + QStringLiteral("\nPhone Number    : ") +
           maskedPhoneNumber(phoneNumber.value_or(QString())) + QStringLiteral("\nEmail Address   : ") +
           maskedEmail(email.value_or(QString())) + QStringLiteral("\nDisplay Name    : ") +
           maskedName(displayName.value_or(QString())) + QLatin1Char('\n');
}

} // namespace orvel
