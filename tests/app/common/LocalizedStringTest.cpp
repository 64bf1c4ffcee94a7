/*
 * Checks the string table behind the app's texts: that the bundled one covers the typed members,
 * how a text is picked by key or count, and how placeholders are filled. Both lookup and
 * countedText read the table in use at each call, whereas a typed member settles on its first
 * text. ScopedStringTable swaps the table for one scope, so tests on the bundled texts run without
 * it. A missing key does not fail but shows as a "[LOC_ERR]" marker, which the tests look for.
 */
#include "app/common/LocalizedString.h"
#include "app/common/DebugLog.h"
#include "app/common/StringFormat.h"

#include <gtest/gtest.h>

#include <QSet>

#include <vector>

using namespace orvel;

namespace {

// Swaps the string table for one test and puts the bundled one back afterwards.
class ScopedStringTable {
public:
    explicit ScopedStringTable(LocalizedString::StringTable table) {
        LocalizedString::setTableForTesting(
            std::make_shared<const LocalizedString::StringTable>(std::move(table)));
    }
    ~ScopedStringTable() { LocalizedString::setTableForTesting(nullptr); }
};

} // namespace

// Every member of the typed table has an English text in the bundled table: no member shows the
// missing-key marker, and each reads exactly what its key looks up.
TEST(LocalizedString, EveryMemberHasAnEnglishText) {
    const auto members = LocalizedString::members();
    QSet<QString> keys;
    for (const auto& member : members) {
        SCOPED_TRACE(member.path);
        const QString& text = member.text();
        EXPECT_FALSE(text.trimmed().isEmpty());
        EXPECT_FALSE(text.startsWith(QLatin1String("[LOC_ERR]")));
        // A member has either a key of its own or another member it copies.
        if (member.key) {
            keys.insert(QString::fromLatin1(member.key));
            EXPECT_EQ(text, LocalizedString::lookup(QString::fromLatin1(member.key)));
        } else {
            ASSERT_NE(member.copyOf, nullptr);
            // Compares addresses: a copy must return the very same string object, not an equal
            // one.
            EXPECT_EQ(&text, &member.copyOf());
        }
    }
    // Adding or removing a member or key means changing these counts. There are fewer keys than
    // members because copies add none and a key may serve several members.
    EXPECT_EQ(members.size(), 352u);
    EXPECT_EQ(keys.size(), 347);
}

TEST(LocalizedString, KeysLookedUpInPlaceHaveTexts) {
    // These keys are passed to lookup as text, so the walk over the typed members above need not
    // reach them.
    for (const char* key :
         {"shared_mins", "shared_hrs", "sign_in_verify_phone_number", "journey_leave_at_from", "ride_stops",
          "settings_deactivate_account_info_message", "settings_contact_support_alert_message",
          "onboarding_page_count", "trams", "ferries"}) {
        SCOPED_TRACE(key);
        const QString text = LocalizedString::lookup(QString::fromLatin1(key));
        EXPECT_FALSE(text.isEmpty());
        EXPECT_FALSE(text.startsWith(QLatin1String("[LOC_ERR]")));
    }
}

// A key's English text says what the key reports where it is shown: the search's empty answer is
// no connection fault, the planner's failed request no guidance advice, and the sign-up tick a
// required consent to the privacy notice, not an optional newsletter.
TEST(LocalizedString, EnglishTextsSayWhatTheirKeysReport) {
    struct Case {
        const char* key;
        std::vector<const char*> says;
        std::vector<const char*> neverSays;
    };
    const Case cases[] = {
        {"error_search_failure_heading", {"No places"}, {"working", "connection"}},
        {"error_search_failure_subtitle", {}, {"connection"}},
        {"error_rerouting_failed_heading", {"journey"}, {"route"}},
        {"error_rerouting_failed_subtitle", {}, {"directions", "Keep following"}},
        {"sign_up_marketing_consent", {"agree", "privacy notice", "create an account"}, {"offers", "news"}},
    };
    for (const Case& c : cases) {
        const QString text = LocalizedString::lookup(QString::fromLatin1(c.key));
        SCOPED_TRACE(std::string(c.key) + ": " + text.toStdString());
        for (const char* word : c.says)
            EXPECT_TRUE(text.contains(QLatin1String(word), Qt::CaseInsensitive)) << word;
        // Matches parts of words in either case, so "news" also rules out "newsletter".
        for (const char* word : c.neverSays)
            EXPECT_FALSE(text.contains(QLatin1String(word), Qt::CaseInsensitive)) << word;
    }
}

TEST(LocalizedString, MembersFollowTheirKeysIncludingIrregularOnes) {
    // The name in code and the key can differ: car reads "drive".
    EXPECT_EQ(LocalizedString::Map::FilterTransport::car(), LocalizedString::lookup(QStringLiteral("drive")));
    EXPECT_EQ(LocalizedString::Map::SortType::btn_cancel(), LocalizedString::ParkingTime::btn_cancel());
    EXPECT_EQ(LocalizedString::UserOnboarding::or_(), LocalizedString::Shared::or_());
    EXPECT_EQ(LocalizedString::Journey::from(), LocalizedString::Shared::from());
    EXPECT_EQ(LocalizedString::JourneyPreview::route_elevation(),
              LocalizedString::lookup(QStringLiteral("Route_elevation")));
}

TEST(LocalizedString, AMissingKeyShowsTheMarkerAndTheKey) {
    ScopedStringTable empty{LocalizedString::StringTable{}};
    EXPECT_EQ(LocalizedString::lookup(QStringLiteral("drive")), QStringLiteral("[LOC_ERR] drive"));
    // The count is left out of the marker, and page_count below does not try to fill in its
    // numbers.
    EXPECT_EQ(LocalizedString::countedText(QStringLiteral("shared_mins"), 3),
              QStringLiteral("[LOC_ERR] shared_mins"));
    EXPECT_EQ(LocalizedString::Walkthrough::page_count(1, 3),
              QStringLiteral("[LOC_ERR] onboarding_page_count"));
}

TEST(LocalizedString, AMemberKeepsItsFirstTextWhenTheTableChanges) {
    // Has to be read before the swap: the first call fixes the member's text, which could
    // otherwise come from the German table.
    const QString before = LocalizedString::Shared::close();
    ScopedStringTable other{LocalizedString::StringTable::fromJson(R"({"shared_close": "Schließen"})", "de")};
    EXPECT_EQ(LocalizedString::lookup(QStringLiteral("shared_close")), QStringLiteral("Schließen"));
    EXPECT_EQ(LocalizedString::Shared::close(), before);
}

TEST(LocalizedString, CountedTextsChooseTheirPluralForm) {
    // Entries come as a plural pair or a plain text. A pair is chosen by count, with 0 taking
    // "other"; the number appears where the text has %d, so "mins" stays without it. A plain entry
    // serves whatever the count.
    ScopedStringTable table{LocalizedString::StringTable::fromJson(
        R"({"shared_mins": {"one": "min", "other": "mins"},
            "ride_stops": {"one": "Ride %d stop", "other": "Ride %d stops"},
            "plain": "hrs", "onboarding_page_count": "%@ / %@"})",
        "en")};
    EXPECT_EQ(LocalizedString::countedText(QStringLiteral("shared_mins"), 1), QStringLiteral("min"));
    EXPECT_EQ(LocalizedString::countedText(QStringLiteral("shared_mins"), 0), QStringLiteral("mins"));
    EXPECT_EQ(LocalizedString::countedText(QStringLiteral("ride_stops"), 1), QStringLiteral("Ride 1 stop"));
    EXPECT_EQ(LocalizedString::countedText(QStringLiteral("ride_stops"), 7), QStringLiteral("Ride 7 stops"));
    EXPECT_EQ(LocalizedString::countedText(QStringLiteral("plain"), 4), QStringLiteral("hrs"));
    EXPECT_EQ(LocalizedString::Walkthrough::page_count(2, 3), QStringLiteral("2 / 3"));
}

TEST(LocalizedString, AnUnreadableTableIsEmptyAndSaysSo) {
    ScopedPrintCapture capture;
    // The JSON breaks off after "a", and not even that entry is kept; one printed line reports it.
    const auto table = LocalizedString::StringTable::fromJson(R"({"a": "x", )", "en");
    EXPECT_TRUE(table.entries.isEmpty());
    EXPECT_EQ(capture.lines().size(), 1);

    // Readable JSON loses just its unusable entries: "b" is no text and "c" lacks the "other"
    // form.
    const auto partly =
        LocalizedString::StringTable::fromJson(R"({"a": "x", "b": 3, "c": {"one": "y"}})", "en");
    EXPECT_EQ(partly.entries.keys(), QStringList{QStringLiteral("a")});
}

TEST(StringFormat, FillsTheTablesPlaceholdersAndNeverReadsPastTheArguments) {
    struct Case {
        const char* format;
        std::vector<FormatArgument> arguments;
        const char* expected;
    };
    // Placeholders take arguments in order, or by position counted from 1, as in %2$@. One with no
    // argument left stays as written, as do %s, %.2f and a lone %, and surplus arguments are
    // ignored. "%%" becomes a single sign, so 80 gives "80% full".
    const Case cases[] = {
        {"Page %@ of %@", {QStringLiteral("1"), QStringLiteral("3")}, "Page 1 of 3"},
        {"%2$@ before %1$@", {QStringLiteral("a"), QStringLiteral("b")}, "b before a"},
        {"Ride %ld stops", {qint64(4)}, "Ride 4 stops"},
        {"%d%% full", {qint64(80)}, "80% full"},
        {"%@ and %@", {QStringLiteral("one")}, "one and %@"},
        {"%s %.2f %", {qint64(1)}, "%s %.2f %"},
        {"no placeholder", {qint64(5)}, "no placeholder"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatString(QString::fromUtf8(c.format), c.arguments), QString::fromUtf8(c.expected))
            << c.format;
}
