/*
 * Loads the string table from JSON and serves texts from it, with ICU choosing the plural form of
 * counted keys. Lookups go through currentTable(), which prefers a table set for testing and
 * otherwise reads the bundled one a single time. The typed members and the catalogue returned by
 * members() are both generated from LocalizedStringMembers.inc, included twice under different
 * macros, so the two cannot drift apart.
 */
#include "app/common/LocalizedString.h"

#include "app/common/DebugLog.h"
#include "app/common/StringFormat.h"
#include "platform/json/Document.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/unistr.h>

namespace orvel::LocalizedString {
namespace {

// The development language's table, bundled with the app.
const QString bundledLanguage = QStringLiteral("en");

// Gives an empty table rather than null when the resource cannot be opened, because lookups
// dereference the result without a check.
std::shared_ptr<const StringTable> loadBundledTable() {
    const QString path = QStringLiteral(":/strings/%1/Localizable.json").arg(bundledLanguage);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        print(QStringLiteral("LocalizedString: the string table %1 is missing").arg(path));
        return std::make_shared<const StringTable>();
    }
    return std::make_shared<const StringTable>(StringTable::fromJson(file.readAll(), bundledLanguage));
}

// Guards g_testTable only; the bundled table relies on the thread-safe initialisation of its
// static.
QMutex g_tableMutex;
std::shared_ptr<const StringTable> g_testTable;

// Hands out shared ownership: a lookup keeps its table, and its iterators into it, alive even if
// setTableForTesting swaps the table meanwhile.
std::shared_ptr<const StringTable> currentTable() {
    {
        QMutexLocker lock(&g_tableMutex);
        if (g_testTable)
            return g_testTable;
    }
    // Loaded by the first call that finds no test table, after the lock is released, so no file is
    // read while holding it.
    static const std::shared_ptr<const StringTable> bundled = loadBundledTable();
    return bundled;
}

// The CLDR plural category of `count` in `language` ("one", "other", ...).
QString pluralCategory(const QString& language, qint64 count) {
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::PluralRules> rules(
        icu::PluralRules::forLocale(icu::Locale(language.toUtf8().constData()), status));
    if (U_FAILURE(status) || !rules)
        return QStringLiteral("other");
    // ICU's integer overload takes 32 bits, so larger counts are held at the limit instead of
    // wrapping: 3000000000 picks the form of 2147483647.
    const icu::UnicodeString keyword =
        rules->select(static_cast<int32_t>(qBound<qint64>(qint64(INT32_MIN), count, qint64(INT32_MAX))));
    std::string utf8;
    keyword.toUTF8String(utf8);
    return QString::fromStdString(utf8);
}

} // namespace

StringTable StringTable::fromJson(const QByteArray& text, const QString& language) {
    StringTable table;
    table.language = language;
    auto document = json::Document::parse(text, json::Document::Scalars::Rejected);
    if (!document.ok() || !document.value().root().isObject()) {
        print(QStringLiteral("LocalizedString: unreadable string table:"),
              document.ok() ? QStringLiteral("not an object") : document.error().toString());
        return table;
    }
    document.value().root().forEachMember([&](std::string_view key, const json::Value& value) {
        const QString name = QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
        if (auto plain = value.toString(); plain.ok()) {
            table.entries.insert(name, Entry{plain.value(), {}});
        } else if (value.isObject()) {
            Entry entry;
            // A form that is not a text is skipped alone; if it was "other", the whole entry is
            // dropped below.
            value.forEachMember([&](std::string_view form, const json::Value& formText) {
                if (auto text = formText.toString(); text.ok())
                    entry.forms.insert(QString::fromUtf8(form.data(), static_cast<qsizetype>(form.size())),
                                       text.value());
                return true;
            });
            // The "other" form doubles as the entry's plain text: lookup() returns it, and
            // countedText falls back to it when the chosen category has no form. Hence an entry
            // without it is refused.
            entry.text = entry.forms.value(QStringLiteral("other"));
            if (entry.forms.contains(QStringLiteral("other")))
                table.entries.insert(name, std::move(entry));
            else
                print(QStringLiteral("LocalizedString: plural entry without an \"other\" form:"), name);
        } else {
            print(QStringLiteral("LocalizedString: entry is neither a text nor plural forms:"), name);
        }
        return true;
    });
    return table;
}

QString missingKeyText(const QString& key) {
    return QStringLiteral("[LOC_ERR] ") + key;
}

// For a plural entry this returns the "other" form unfilled, placeholders included; use
// countedText to fill it.
QString lookup(const QString& key) {
    const auto table = currentTable();
    const auto it = table->entries.constFind(key);
    return it == table->entries.constEnd() ? missingKeyText(key) : it->text;
}

QString countedText(const QString& key, qint64 count) {
    const auto table = currentTable();
    const auto it = table->entries.constFind(key);
    // Returns before the formatting step, so the marker shows the key exactly as written.
    if (it == table->entries.constEnd())
        return missingKeyText(key);
    // With forms "one" and "other" in English, a count of 1 takes "one" and 45 takes "other". A
    // plain text skips the choice but is still read as a format below.
    QString text = it->text;
    if (!it->forms.isEmpty())
        text = it->forms.value(pluralCategory(table->language, count), it->text);
    return formatString(text, {count});
}

void setTableForTesting(std::shared_ptr<const StringTable> table) {
    QMutexLocker lock(&g_tableMutex);
    g_testTable = std::move(table);
}

// The members: each keeps the text of its first use (a function-local static is initialised
// once, thread-safely).
#define ORVEL_LOCALIZED_GROUP_BEGIN(group) namespace group {
#define ORVEL_LOCALIZED_GROUP_END() }
// A marker is kept like any other text: a key missing at first use stays missing in its member,
// even if a later test table has it.
#define ORVEL_LOCALIZED(group, member, key)                                                                  \
    const QString& member() {                                                                                \
        static const QString text = lookup(QStringLiteral(key));                                             \
        return text;                                                                                         \
    }
// Holds no text of its own; the first call through either member fixes the text for both.
#define ORVEL_LOCALIZED_COPY(group, member, from)                                                            \
    const QString& member() {                                                                                \
        return from();                                                                                       \
    }
#include "app/common/LocalizedStringMembers.inc"
#undef ORVEL_LOCALIZED_GROUP_BEGIN
#undef ORVEL_LOCALIZED_GROUP_END
#undef ORVEL_LOCALIZED
#undef ORVEL_LOCALIZED_COPY

namespace Walkthrough {
// Both numbers go in as texts, so the format's placeholders must accept texts, unlike those of
// countedText, which gets an integer.
QString page_count(int page, int of) {
    return formatString(lookup(QStringLiteral("onboarding_page_count")),
                        {QString::number(page), QString::number(of)});
}
} // namespace Walkthrough

std::span<const Member> members() {
// The group macros expand to nothing this time, so the members of all groups land in one flat
// array.
#define ORVEL_LOCALIZED_GROUP_BEGIN(group)
#define ORVEL_LOCALIZED_GROUP_END()
// Adjacent literals join into the path: Shared and close give "Shared::close".
#define ORVEL_LOCALIZED(group, member, key) {#group "::" #member, key, &group::member, nullptr},
// The source is resolved here from outside the groups, but in the definitions above from inside
// one, so the list must name it in a way that works in both places.
#define ORVEL_LOCALIZED_COPY(group, member, from) {#group "::" #member, nullptr, &group::member, &from},
    static const Member all[] = {
#include "app/common/LocalizedStringMembers.inc"
    };
#undef ORVEL_LOCALIZED_GROUP_BEGIN
#undef ORVEL_LOCALIZED_GROUP_END
#undef ORVEL_LOCALIZED
#undef ORVEL_LOCALIZED_COPY
    // The span stays valid after the return because the array is static.
    return all;
}

} // namespace orvel::LocalizedString
