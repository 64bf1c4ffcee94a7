/*
 * Turns instants into text and text into instants through ICU, with Qt types on the outside. A
 * DateFormatter holds only its settings; both directions hand them to cachedFormat, which finds or
 * builds the ICU formatter for exactly that combination on the calling thread, with its zone
 * translated by icuZone. Formatting answers an empty string on failure, while parsing answers an
 * error carrying the text and the pattern. The replaceable device zone is the one piece of state
 * shared between threads, and a mutex guards it.
 */
#include "platform/foundation/DateFormatter.h"

#include <QMutex>
#include <QtDebug>

#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/parsepos.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <memory>
#include <optional>
#include <unordered_map>

namespace orvel {
namespace {

// The POSIX locale with the Gregorian calendar and Latin digits spelled out, so no keyword of
// the process default can creep in.
const QString wireLocaleId = QStringLiteral("en_US_POSIX@calendar=gregorian;numbers=latn");

// Guards g_deviceZone. While that is empty, each read asks Qt for the system zone again.
QMutex g_zoneMutex;
std::optional<QTimeZone> g_deviceZone;

// Copies the text. The length is passed because a view need not end in a null character.
icu::UnicodeString toIcu(QStringView text) {
    return icu::UnicodeString(reinterpret_cast<const char16_t*>(text.utf16()),
                              static_cast<int32_t>(text.size()));
}

QString fromIcu(const icu::UnicodeString& text) {
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// ICU's zone for a QTimeZone: IANA ids pass through; Qt's fixed-offset ids ("UTC+10:00") become
// ICU custom ids ("GMT+10:00"); anything ICU does not know becomes a fixed offset of the same size.
std::unique_ptr<icu::TimeZone> icuZone(const QTimeZone& zone) {
    QString id = QString::fromUtf8(zone.id());
    if (id.startsWith(QLatin1String("UTC+")) || id.startsWith(QLatin1String("UTC-")))
        id.replace(0, 3, QStringLiteral("GMT"));
    std::unique_ptr<icu::TimeZone> tz(icu::TimeZone::createTimeZone(toIcu(id)));
    // createTimeZone never returns null: for an id it does not know it gives a zone named
    // Etc/Unknown that behaves as GMT, so the name has to be checked or times would silently
    // shift.
    icu::UnicodeString resolved;
    tz->getID(resolved);
    if (resolved == icu::UnicodeString(u"Etc/Unknown")) {
        // The standard offset leaves daylight saving out, so the replacement zone never changes
        // its clocks. An invalid zone counts as offset zero.
        const int offset = zone.isValid() ? zone.standardTimeOffset(QDateTime::currentDateTimeUtc()) : 0;
        // The sign is written separately so that offsets under an hour keep it: -1800 seconds
        // gives 30 minutes and "GMT-00:30", and -12600 gives "GMT-03:30".
        const int minutes = std::abs(offset) / 60;
        const QString custom = QStringLiteral("GMT%1%2:%3")
                                   .arg(offset < 0 ? u'-' : u'+')
                                   .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                                   .arg(minutes % 60, 2, 10, QLatin1Char('0'));
        qWarning().noquote() << "DateFormatter: ICU does not know the zone" << id << "- using" << custom;
        tz.reset(icu::TimeZone::createTimeZone(toIcu(custom)));
    }
    return tz;
}

// One ICU formatter per configuration and thread: SimpleDateFormat is not safe to share between
// threads, and creating one costs far more than a lookup.
icu::SimpleDateFormat* cachedFormat(const QString& pattern, const QString& localeId, const QTimeZone& zone,
                                    const QString& am, const QString& pm) {
    thread_local std::unordered_map<QString, std::unique_ptr<icu::SimpleDateFormat>> cache;
    // Keeps neighbouring parts of the key apart, so that markers "a" and "bc" do not share an
    // entry with "ab" and "c".
    const QChar separator(0x1F);
    const QString key = pattern + separator + localeId + separator + QString::fromUtf8(zone.id()) +
                        separator + am + separator + pm;
    if (auto it = cache.find(key); it != cache.end())
        return it->second.get();

    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale(localeId.toUtf8().constData());
    auto format = std::make_unique<icu::SimpleDateFormat>(toIcu(pattern), locale, status);
    // A failure is not cached: each later use of the same bad pattern tries again and warns again.
    if (U_FAILURE(status)) {
        qWarning().noquote() << "DateFormatter: bad pattern" << pattern << u_errorName(status);
        return nullptr;
    }
    // The formatter takes ownership of the zone, hence the release().
    format->adoptTimeZone(icuZone(zone).release());
    format->setLenient(false);
    // One non-empty marker is enough to replace both, so the other is then written as empty text.
    // With both empty the locale's own markers stay.
    if (!am.isEmpty() || !pm.isEmpty()) {
        icu::DateFormatSymbols symbols(*format->getDateFormatSymbols());
        const icu::UnicodeString markers[2] = {toIcu(am), toIcu(pm)};
        symbols.setAmPmStrings(markers, 2);
        format->setDateFormatSymbols(symbols);
    }
    // Clearing destroys every formatter this thread was given earlier, so a caller must not keep
    // the pointer beyond its current call. The new entry goes in afterwards and survives.
    if (cache.size() >= 128)
        cache.clear(); // patterns are a small fixed set; this only bounds a misuse
    return cache.emplace(key, std::move(format)).first->second.get();
}

} // namespace

QTimeZone deviceTimeZone() {
    QMutexLocker lock(&g_zoneMutex);
    return g_deviceZone ? *g_deviceZone : QTimeZone::systemTimeZone();
}

void setDeviceTimeZone(const QTimeZone& zone) {
    QMutexLocker lock(&g_zoneMutex);
    if (zone.isValid())
        g_deviceZone = zone;
    else
        g_deviceZone.reset();
}

QString icuLocaleId(const QLocale& locale) {
    if (locale.language() == QLocale::C)
        return QStringLiteral("en_US_POSIX");
    return locale.name();
}

DateFormatter::DateFormatter(QString pattern, QTimeZone zone, QString localeId)
    : m_pattern(std::move(pattern)), m_zone(std::move(zone)), m_localeId(std::move(localeId)) {}

DateFormatter DateFormatter::wire(QString pattern, QTimeZone zone) {
    return DateFormatter(std::move(pattern), std::move(zone), wireLocaleId);
}

DateFormatter DateFormatter::display(QString pattern, QTimeZone zone, const QLocale& locale) {
    return DateFormatter(std::move(pattern), std::move(zone), icuLocaleId(locale));
}

// The original keeps its markers. They are part of the cache key, so the copy gets an ICU
// formatter of its own.
DateFormatter DateFormatter::withAmPmSymbols(QString am, QString pm) const {
    DateFormatter copy = *this;
    copy.m_am = std::move(am);
    copy.m_pm = std::move(pm);
    return copy;
}

QString DateFormatter::string(const QDateTime& instant) const {
    if (!instant.isValid())
        return {};
    icu::SimpleDateFormat* format = cachedFormat(m_pattern, m_localeId, m_zone, m_am, m_pm);
    if (!format)
        return {};
    icu::UnicodeString out;
    UErrorCode status = U_ZERO_ERROR;
    format->format(static_cast<UDate>(instant.toMSecsSinceEpoch()), out, nullptr, status);
    if (U_FAILURE(status)) {
        qWarning().noquote() << "DateFormatter: cannot format with" << m_pattern << u_errorName(status);
        return {};
    }
    return fromIcu(out);
}

Result<QDateTime, DateParseError> DateFormatter::date(QStringView text) const {
    using R = Result<QDateTime, DateParseError>;
    const auto failure = [&] { return R::failure({text.toString(), m_pattern}); };
    // A pattern ICU rejects gives the same error as a text that does not match.
    icu::SimpleDateFormat* format = cachedFormat(m_pattern, m_localeId, m_zone, m_am, m_pm);
    if (!format)
        return failure();
    // ICU reads any script's digits; a wire text has ASCII digits only.
    if (m_localeId == wireLocaleId) {
        for (const QChar c : text)
            if (c.unicode() > 127 && c.isDigit())
                return failure();
    }
    const icu::UnicodeString input = toIcu(text);
    icu::ParsePosition position(0);
    const UDate parsed = format->parse(input, position);
    // ICU stops where the pattern ends and ignores the rest, so the end position is compared too:
    // "2026-03-04x" under "yyyy-MM-dd" stops at 10 of 11 characters and fails.
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length() || !std::isfinite(parsed))
        return failure();
    // Far outside any real date the millisecond count leaves the 64-bit range.
    if (std::fabs(parsed) > 8.64e15 * 10)
        return failure();
    return R::success(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(parsed), m_zone));
}

QString dateDescription(const QDateTime& instant) {
    return DateFormatter::wire(QStringLiteral("yyyy-MM-dd HH:mm:ss Z")).string(instant);
}

} // namespace orvel
