#include "app/common/DistanceFormatter.h"

#include "app/common/LocalizedString.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/NumberText.h"

#include <QLocale>

#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>

#include <cmath>
#include <map>
#include <memory>

namespace orvel {
namespace {

// `value` in the device locale's decimal style with its grouping ("1,234" in English, "1.234" in
// German); the plain decimal text when the formatter cannot be made. One formatter per locale is
// made on each thread and kept: making one costs far more than formatting.
QString groupedInteger(qint64 value) {
    thread_local std::map<QByteArray, std::unique_ptr<icu::NumberFormat>> formats;
    const QByteArray localeId = icuLocaleId(QLocale()).toUtf8();
    auto found = formats.find(localeId);
    if (found == formats.end()) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::NumberFormat> made(
            icu::NumberFormat::createInstance(icu::Locale(localeId.constData()), UNUM_DECIMAL, status));
        if (U_FAILURE(status))
            made.reset();
        found = formats.emplace(localeId, std::move(made)).first;
    }
    if (!found->second)
        return QString::number(value);
    icu::UnicodeString text;
    found->second->format(static_cast<int64_t>(value), text);
    if (text.isEmpty())
        return QString::number(value);
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

} // namespace

namespace DistanceFormatter {

QString formatCleanDistance(qint64 meters) {
    if (meters < 1)
        return QStringLiteral("0 m");
    if (meters <= 999)
        return QString::number(meters) + QStringLiteral(" m");
    if (meters / 1000 < 100) {
        const double kilometres = static_cast<double>(meters) / 1000.0;
        const double rounded = std::round(kilometres * 10.0) / 10.0;
        const bool whole = rounded == std::floor(rounded);
        return printfText(whole ? "%.0f km" : "%.1f km", rounded);
    }
    return groupedInteger(meters / 1000) + QStringLiteral(" km");
}

} // namespace DistanceFormatter

QString toDistanceString(double meters, int fractionDigits) {
    // The number is formatted on its own and the unit appended after, so a "%" in a translation
    // can never be read as a placeholder.
    const QByteArray format = "%." + QByteArray::number(qBound(0, fractionDigits, 17)) + 'f';
    if (meters < 1000)
        return printfText(format.constData(), meters) + LocalizedString::TbTNavigation::unit_m();
    return printfText(format.constData(), meters / 1000) + LocalizedString::TbTNavigation::unit_km();
}

} // namespace orvel
