#include "app/common/OrvelStringFormatters.h"

#include "app/common/LocalizedString.h"
#include "platform/foundation/NumberText.h"

#include <unicode/dcfmtsym.h>
#include <unicode/decimfmt.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>

namespace orvel::OrvelStringFormatters::Output {
namespace {

// Grouping "," by three, decimal point ".", at most two decimals, whatever the device's locale.
// The formatter is made once per thread and reused: making one costs far more than formatting.
QString groupedPrice(double value) {
    struct Format {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::DecimalFormat> format;
        Format() {
            icu::DecimalFormatSymbols symbols(icu::Locale("en_US_POSIX"), status);
            symbols.setSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol, icu::UnicodeString(u","));
            symbols.setSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol, icu::UnicodeString(u"."));
            format = std::make_unique<icu::DecimalFormat>(icu::UnicodeString(u"#,##0.##"), symbols, status);
            if (U_FAILURE(status))
                return;
            format->setGroupingUsed(true);
            format->setGroupingSize(3);
            format->setMaximumFractionDigits(2);
        }
    };
    thread_local const Format cached;
    if (U_FAILURE(cached.status) || !cached.format)
        return printfText("%.2f", value);
    icu::UnicodeString text;
    cached.format->format(value, text);
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// Whether the shortest text of the price has a fraction that reads as a whole number above zero
// ("2.5", "1.001"), as opposed to "3.0" or an exponent form.
bool hasCents(float price) {
    const QStringList pieces = shortestDecimalText(price).split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (pieces.size() < 2)
        return false;
    const auto fraction = parseInt64(pieces.constLast());
    return fraction && *fraction > 0;
}

} // namespace

QString getPriceAmountString(float price) {
    if (hasCents(price))
        return printfText("%.2f", static_cast<double>(price));
    return groupedPrice(static_cast<double>(price));
}

QString getPriceString(float price) {
    return LocalizedString::Map::Parking::unit_price() + getPriceAmountString(price);
}

} // namespace orvel::OrvelStringFormatters::Output
