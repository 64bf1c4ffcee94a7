#pragma once

#include <QHash>
#include <QString>

#include <memory>
#include <span>

// Every text the traveller reads is looked up by key in the app's string table "Localizable"
// (resources/strings/<language>/Localizable.json) through this typed table:
//
//     LocalizedString::Shared::close()            // "Close"
//     LocalizedString::Map::FilterTransport::car() // looks up "drive"
//
// Each member is looked up once, on first use, and keeps its text for the life of the process
// (thread-safe). A key the table lacks reads "[LOC_ERR] " followed by the key, so a missing text
// shows on screen instead of an empty label.
namespace orvel::LocalizedString {

#define ORVEL_LOCALIZED_GROUP_BEGIN(group) namespace group {
#define ORVEL_LOCALIZED_GROUP_END() }
#define ORVEL_LOCALIZED(group, member, key) const QString& member();
#define ORVEL_LOCALIZED_COPY(group, member, from) const QString& member();
#include "app/common/LocalizedStringMembers.inc"
#undef ORVEL_LOCALIZED_GROUP_BEGIN
#undef ORVEL_LOCALIZED_GROUP_END
#undef ORVEL_LOCALIZED
#undef ORVEL_LOCALIZED_COPY

namespace Walkthrough {
// "Page 1 of 3": "onboarding_page_count" looked up afresh on every call and filled with the two
// numbers as texts.
QString page_count(int page, int of);
} // namespace Walkthrough

// The marker a key without a text shows: "[LOC_ERR] " + key.
QString missingKeyText(const QString& key);

// The table's text for `key`, or the marker. Looked up on every call (for keys the code uses in
// place, such as "shared_mins").
QString lookup(const QString& key);

// The text of a counted key (a plural entry chooses its form by `count`), filled as a format with
// `count` as its one integer argument: "45 " + countedText("shared_mins", 45) reads "45 mins".
QString countedText(const QString& key, qint64 count);

// One language's string table: a key's text, or for counted keys the plural forms ("one",
// "other", ... as CLDR names them).
struct StringTable {
    struct Entry {
        QString text;                  // the text, or the "other" form of a plural entry
        QHash<QString, QString> forms; // plural forms; empty for a plain text
    };
    QString language = QStringLiteral("en"); // decides the plural rules
    QHash<QString, Entry> entries;

    // Reads a table file: a JSON object of key -> text, or key -> {"one": ..., "other": ...}.
    // A malformed file gives an empty table and a debug line; it never stops the app.
    static StringTable fromJson(const QByteArray& json, const QString& language);
};

// Replaces the table that lookups read (nullptr goes back to the bundled one). Members already
// read keep their texts.
void setTableForTesting(std::shared_ptr<const StringTable> table);

// Every member with the key it looks up, in declaration order (for checks of the string table).
struct Member {
    const char* path; // "Map::FilterTransport::car"
    const char* key;  // nullptr for a copy of another member
    const QString& (*text)();
    const QString& (*copyOf)(); // the member a copy takes its text from; nullptr otherwise
};
std::span<const Member> members();

} // namespace orvel::LocalizedString
