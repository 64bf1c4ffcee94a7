#pragma once

#include <QString>

namespace orvel::PhoneNumberFormatter {

// The typed mobile number in international Australian form: white space and hyphens removed,
// one leading "+61" or "0" dropped, "+61" put in front ("0412 345 678" -> "+61412345678").
QString formatAsAUPhoneNumber(const QString& typed);

// The region phone numbers are read for: the device locale's territory, or "AU" (the region the
// app serves) when the locale names none.
QString defaultPhoneRegion();

// A parking place's phone number in the national form of `region` ("(03) 9123 4567"). A text that
// is not a valid number is kept, except that one mentioning "PARKING" is tidied to end in
// " PARKING" ("+6113PARKING" -> "13 PARKING").
QString formatDisplayPhoneNumber(const QString& text, const QString& region = defaultPhoneRegion());

} // namespace orvel::PhoneNumberFormatter
