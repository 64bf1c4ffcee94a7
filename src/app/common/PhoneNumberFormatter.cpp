/*
 * Rewrites phone numbers in two ways. A typed mobile number gets its "+61" form by text edits
 * alone, with no check that it is a real number. A parking place's number is parsed by
 * libphonenumber for a region and shown in national form, with plain text handling when it does
 * not validate.
 */
#include "app/common/PhoneNumberFormatter.h"

#include <QLocale>
#include <QRegularExpression>

#include <phonenumbers/phonenumber.pb.h>
#include <phonenumbers/phonenumberutil.h>

namespace orvel::PhoneNumberFormatter {

QString formatAsAUPhoneNumber(const QString& typed) {
    static const QRegularExpression separators(QStringLiteral("(\\s|-)"));
    static const QRegularExpression prefix(QStringLiteral("^(\\+61|0)"));
    QString number = typed;
    // Separators go first because the prefix matches only at the very start: with a leading blank,
    // " 0412" would keep its 0.
    number.remove(separators);
    number.replace(prefix, QString());
    // The country code is added whatever is left, so empty input gives just "+61".
    return QStringLiteral("+61") + number;
}

QString defaultPhoneRegion() {
    const QLocale locale;
    if (locale.territory() == QLocale::AnyTerritory || locale.language() == QLocale::C)
        return QStringLiteral("AU");
    const QString name = locale.name(); // "de_DE"
    const qsizetype underscore = name.indexOf(QLatin1Char('_'));
    // Takes what follows the first underscore, so "de_DE" gives "DE"; a name without one falls
    // back to "AU".
    return underscore < 0 ? QStringLiteral("AU") : name.mid(underscore + 1);
}

QString formatDisplayPhoneNumber(const QString& text, const QString& region) {
    using i18n::phonenumbers::PhoneNumber;
    using i18n::phonenumbers::PhoneNumberUtil;
    const PhoneNumberUtil* util = PhoneNumberUtil::GetInstance();
    PhoneNumber number;
    // A number parses only when it is a valid number of a known type (a vanity text such as
    // "1300 Parking" reads as digits but is no valid number).
    if (util->Parse(text.toStdString(), region.toStdString(), &number) == PhoneNumberUtil::NO_PARSING_ERROR &&
        util->GetNumberType(number) != PhoneNumberUtil::UNKNOWN) {
        std::string national;
        util->Format(number, PhoneNumberUtil::NATIONAL, &national);
        return QString::fromStdString(national);
    }
    if (!text.toUpper().contains(QLatin1String("PARKING")))
        return text;
    QString tidied = text;
    tidied.remove(QStringLiteral("PARKING"));
    tidied.remove(QStringLiteral("+61"));
    return tidied + QStringLiteral(" PARKING");
}

} // namespace orvel::PhoneNumberFormatter
