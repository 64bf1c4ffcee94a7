/*
 * Checks how JSON text becomes typed values, from the single number or string up to nested
 * records. Text goes through Document::parse, its root Value is read directly with read<T> or
 * handed to a Decoder, and finish turns the decoder's state into a record or an error. A decoder
 * keeps its first failure, so tests that need a second error build a second decoder on the same
 * document. Errors are compared as whole strings such as "routes[0]: expected object, found null",
 * which pins both the path and the wording.
 */
#include "platform/json/Decoder.h"
#include "platform/json/Document.h"

#include <QStringList>

#include <gmock/gmock.h>

#include <algorithm>
#include <iterator>
#include <limits>

using namespace orvel::json;
using Code = DecodeError::Code;

namespace {

// For texts that must parse. GoogleTest's ASSERT macros need a void function, so a failure here is
// recorded with EXPECT_TRUE and the test goes on; the document is then moved out of the result.
Document parsed(const char* text) {
    auto document = Document::parse(QByteArray(text));
    EXPECT_TRUE(document.ok()) << (document.ok() ? "" : document.error().toString().toStdString());
    return std::move(document).value();
}

// Decoded by decodeRoute; night comes from the member "nightService", the one name that differs
// between struct and JSON.
struct Route {
    QString id;
    QString name;
    bool night = false;
};

// Braced initialisers run left to right, so members are read in the order id, name, nightService,
// and with several bad ones the error names the first in that order. The reads don't stop at a
// failure: finish decides whether the half-filled route or the error goes out.
Decoded<Route> decodeRoute(const Value& value) {
    Decoder d(value);
    Route route{d.required<QString>("id"), d.required<QString>("name"), d.required<bool>("nightService")};
    return d.finish(std::move(route));
}

struct Stop {
    QString id;
    std::optional<QString> address;
    std::vector<Route> routes;
};

// Passes decodeRoute on to the list, so an error inside a route comes back with "routes[i]." in
// front of its own path. The address must be present but may be null, which leaves the optional
// empty.
Decoded<Stop> decodeStop(const Value& value) {
    Decoder d(value);
    Stop stop{d.required<QString>("id"), d.nullable<QString>("address"), d.list("routes", decodeRoute)};
    return d.finish(std::move(stop));
}

// ---- scalar readers ---------------------------------------------------------------------------

struct ScalarCase {
    // code is looked at only when ok is false; its default covers the commonest refusal, a value
    // of the wrong kind.
    const char* json;
    bool ok;
    Code code = Code::TypeMismatch;
};

// Reads each text as T and compares by index: expected[i] belongs to cases[i]. Entries for refused
// cases are never read and only keep the later ones in line, which is why the tables below hold
// zeros and empty strings there.
template <class T>
void checkScalars(const std::vector<ScalarCase>& cases, const std::vector<T>& expected) {
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].json);
        auto document = parsed(cases[i].json);
        auto value = read<T>(document.root());
        // A failed ASSERT returns from this helper only: the rest of this table is skipped, while
        // the calling test carries on with its next table.
        ASSERT_EQ(value.ok(), cases[i].ok) << (value.ok() ? "" : value.error().toString().toStdString());
        if (value.ok())
            EXPECT_EQ(value.value(), expected[i]);
        else
            EXPECT_EQ(value.error().code, cases[i].code);
    }
}

// What counts is the value, not the spelling: 4.5e1 is 45 and passes, 45.5 is a type mismatch.
// 9223372036854775807 and 9223372036854775808 round to the same double, so accepting the first
// exactly and refusing the second rules out reading integers through a double.
TEST(JsonValue, IntegersAcceptIntegralNumbersOnlyAndNeverWrap) {
    checkScalars<qint64>({{"45", true},
                          {"45.0", true},
                          {"4.5e1", true},
                          {"-0.0", true},
                          {"45.5", false},
                          {"1e300", false, Code::OutOfRange},
                          {"9223372036854775807", true},
                          {"-9223372036854775808", true},
                          {"9223372036854775808", false, Code::OutOfRange},
                          {"9.3e18", false, Code::OutOfRange},
                          {"-9.3e18", false, Code::OutOfRange},
                          {"\"45\"", false},
                          {"true", false},
                          {"null", false, Code::NullValue}},
                         {45, 45, 45, 0, 0, 0, std::numeric_limits<qint64>::max(),
                          std::numeric_limits<qint64>::min(), 0, 0, 0, 0, 0, 0});
}

// The limits are 2^31 - 1 and -2^31. The last case lies one below the lower limit and is written
// with a fraction part, so the range check has to cover that spelling too.
TEST(JsonValue, IntIsRangeChecked) {
    checkScalars<int>({{"2147483647", true},
                       {"2147483648", false, Code::OutOfRange},
                       {"-2147483649.0", false, Code::OutOfRange}},
                      {2147483647, 0, 0});
}

TEST(JsonValue, DoublesAcceptIntegersAndFloatsAreRangeChecked) {
    // 18446744073709551615 is 2^64 - 1, more than a double can hold exactly; the nearest double is
    // the right answer here, not a range error.
    checkScalars<double>({{"12", true}, {"-1.5", true}, {"18446744073709551615", true}, {"\"1.5\"", false}},
                         {12.0, -1.5, 18446744073709551615.0, 0});
    // 1e39 fits a double but not a float, whose largest value is about 3.4e38, so it must be
    // refused instead of becoming infinity.
    checkScalars<float>({{"2.3", true}, {"1e39", false, Code::OutOfRange}}, {2.3f, 0});
}

TEST(JsonValue, StringsAndBooleansAreStrict) {
    checkScalars<QString>({{"\"Flinders St\"", true},
                           {"\"\\u00e9t\\u00e9\"", true},
                           {"12", false},
                           {"null", false, Code::NullValue}},
                          {QStringLiteral("Flinders St"), QStringLiteral("été"), QString(), QString()});
    checkScalars<bool>({{"true", true}, {"false", true}, {"1", false}, {"\"true\"", false}},
                       {true, false, false, false});
}

// ---- documents ---------------------------------------------------------------------------------

TEST(JsonDocument, MalformedTextIsAnErrorNeverACrash) {
    // Besides cut-off texts the list has a closing brace too many, a byte that is not valid UTF-8
    // (0xff), a number with a leading zero and a trailing comma. Each must fail the whole parse
    // with the same code.
    const char* bodies[] = {"",    "{",          "{\"a\":",  "[1,2",       "{\"a\" 1}",
                            "nul", "{\"a\":1}}", "\"\xff\"", "{\"a\":01}", "[1,]"};
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        auto document = Document::parse(QByteArray(body));
        ASSERT_FALSE(document.ok());
        EXPECT_EQ(document.error().code, Code::Syntax);
    }
}

// Only the kind of the outermost value matters: an empty array passes where a bare number or
// string is turned away, and without the option the number is accepted.
TEST(JsonDocument, ScalarsCanBeRejectedAtTheTop) {
    EXPECT_TRUE(Document::parse("12").ok());
    EXPECT_FALSE(Document::parse("12", Document::Scalars::Rejected).ok());
    EXPECT_FALSE(Document::parse("\"x\"", Document::Scalars::Rejected).ok());
    EXPECT_TRUE(Document::parse("[]", Document::Scalars::Rejected).ok());
}

TEST(JsonDocument, ValueWritesItselfBackAsCompactJson) {
    // The spaces in the input are there to vanish: the output has none, while member order and the
    // spelling 2.5 stay.
    auto document = parsed(R"({"a": [1, 2.5, "x", null], "b": {"c": true}})");
    EXPECT_EQ(document.root().member("a")->toJson(), QByteArray(R"([1,2.5,"x",null])"));
    EXPECT_EQ(document.root().toJson(), QByteArray(R"({"a":[1,2.5,"x",null],"b":{"c":true}})"));
}

// ---- member rules ------------------------------------------------------------------------------

TEST(JsonDecoder, MemberRulesForMissingNullAndWrongKinds) {
    struct Case {
        const char* json;
        const char* rule;
        bool ok;
        std::optional<QString> value;
        QString error;
    };
    // The rules differ in what they forgive. required takes neither a missing member nor null;
    // optional takes both as empty but still refuses a wrong kind; nullable wants the member
    // there, though it may be null; lenient turns every one of these into an empty value without
    // failing the decoder. The value column is ignored for failing rows, the error column for
    // passing ones.
    const Case cases[] = {
        {R"({"k":"v"})", "required", true, "v", {}},
        {R"({})", "required", false, {}, "k: missing"},
        {R"({"k":null})", "required", false, {}, "k: expected string, found null"},
        {R"({"k":1})", "required", false, {}, "k: expected string, found number"},
        {R"({"k":"v"})", "optional", true, "v", {}},
        {R"({})", "optional", true, std::nullopt, {}},
        {R"({"k":null})", "optional", true, std::nullopt, {}},
        {R"({"k":1})", "optional", false, {}, "k: expected string, found number"},
        {R"({})", "nullable", false, {}, "k: missing"},
        {R"({"k":null})", "nullable", true, std::nullopt, {}},
        {R"({"k":"v"})", "nullable", true, "v", {}},
        {R"({"k":[]})", "nullable", false, {}, "k: expected string, found array"},
        {R"({})", "lenient", true, std::nullopt, {}},
        {R"({"k":null})", "lenient", true, std::nullopt, {}},
        {R"({"k":1})", "lenient", true, std::nullopt, {}},
        {R"({"k":"v"})", "lenient", true, "v", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rule) + " " + c.json);
        auto document = parsed(c.json);
        Decoder d(document.root());
        std::optional<QString> value;
        const std::string rule = c.rule;
        // The rule is chosen by its name in the table, and any name not matched ends in the
        // lenient branch.
        if (rule == "required")
            value = d.required<QString>("k");
        else if (rule == "optional")
            value = d.optional<QString>("k");
        else if (rule == "nullable")
            value = d.nullable<QString>("k");
        else
            value = d.lenient<QString>("k");
        ASSERT_EQ(d.ok(), c.ok);
        if (c.ok)
            EXPECT_EQ(value, c.value);
        else
            EXPECT_EQ(d.error().toString(), c.error);
    }
}

// The second route of the second stop has a number for its name. Each level adds its own part in
// front of the path, giving stops[1].routes[1].name, and the third stop, which has no id, doesn't
// change the error.
TEST(JsonDecoder, ErrorsNameTheWholePathAndTheFirstFailureWins) {
    auto document = parsed(R"({"stops":[{"id":"a","address":null,"routes":[]},
                                        {"id":"b","address":"x",
                                         "routes":[{"id":"r","name":"1","nightService":false},
                                                   {"id":"s","name":2,"nightService":false}]},
                                        {"address":"never read"}]})");
    Decoder d(document.root());
    auto stops = d.list("stops", decodeStop);
    ASSERT_FALSE(d.ok());
    // The first stop was fine, yet it is not handed out: a strict list is complete or empty.
    EXPECT_TRUE(stops.empty());
    EXPECT_EQ(d.error().toString(), QStringLiteral("stops[1].routes[1].name: expected string, found number"));
    EXPECT_EQ(d.error().code, Code::TypeMismatch);
    // Later reads neither overwrite the first failure nor look at the document.
    EXPECT_EQ(d.required<QString>("absent"), QString());
    // "absent" would have failed with a path of its own, so an unchanged path shows that the first
    // failure was kept.
    EXPECT_EQ(d.error().path, QStringLiteral("stops[1].routes[1].name"));
}

TEST(JsonDecoder, NestedRecordsDecode) {
    auto document =
        parsed(R"({"id":"s1","address":null,"routes":[{"id":"r","name":"96","nightService":true}]})");
    auto stop = decodeStop(document.root());
    ASSERT_TRUE(stop.ok());
    EXPECT_EQ(stop->id, QStringLiteral("s1"));
    EXPECT_FALSE(stop->address.has_value());
    ASSERT_EQ(stop->routes.size(), 1u);
    EXPECT_EQ(stop->routes[0].name, QStringLiteral("96"));
    EXPECT_TRUE(stop->routes[0].night);
}

// The kind is checked as the decoder is constructed, before any member is asked for. The root has
// an empty path, so its message starts without a prefix. A null element reads like any wrong kind
// in the message but carries the code NullValue.
TEST(JsonDecoder, NotAnObjectFailsAtOnce) {
    auto document = parsed(R"([1])");
    Decoder d(document.root());
    EXPECT_FALSE(d.ok());
    EXPECT_EQ(d.error().toString(), QStringLiteral("expected object, found array"));
    auto nested = parsed(R"({"routes":[null]})");
    Decoder n(nested.root());
    n.list("routes", decodeRoute);
    EXPECT_EQ(n.error().toString(), QStringLiteral("routes[0]: expected object, found null"));
    EXPECT_EQ(n.error().code, Code::NullValue);
}

TEST(JsonDecoder, LenientListsDropBadElementsAndReportThem) {
    auto document = parsed(R"({"routes":[{"id":"a","name":"1","nightService":false}, 7, null,
                                         {"id":"b","name":"2"}, {"id":"c","name":"3","nightService":true}],
                              "notAList": {"id":"a"}})");
    Decoder d(document.root());
    QStringList skipped;
    // Called for each dropped element with the reason. Indexes in the reasons count positions in
    // the JSON array, not in the result: the record "b" is routes[3], though only one element was
    // kept before it.
    auto routes = d.lenientList("routes", decodeRoute, [&](const Value& element, const DecodeError& why) {
        skipped << QString::fromUtf8(element.toJson()) + QStringLiteral(" -> ") + why.toString();
    });
    ASSERT_TRUE(routes.has_value());
    ASSERT_EQ(routes->size(), 2u);
    EXPECT_EQ((*routes)[0].id, QStringLiteral("a"));
    EXPECT_EQ((*routes)[1].id, QStringLiteral("c"));
    EXPECT_THAT(skipped, ::testing::ElementsAre(
                             QStringLiteral("7 -> routes[1]: expected object, found number"),
                             QStringLiteral("null -> routes[2]: expected object, found null"),
                             QStringLiteral(R"({"id":"b","name":"2"} -> routes[3].nightService: missing)")));
    // An empty optional tells "no usable list" apart from a list whose elements were all dropped.
    EXPECT_FALSE(d.lenientList("notAList", decodeRoute).has_value());
    EXPECT_FALSE(d.lenientList("absent", decodeRoute).has_value());
    // Neither the three dropped elements nor the two unusable lists count as a failure of the
    // record.
    EXPECT_TRUE(d.ok());
}

TEST(JsonDecoder, ListsOfScalarsAndRequiredListRules) {
    auto document = parsed(R"({"ids":["a","b"], "mixed":["a",1], "none":null})");
    Decoder d(document.root());
    EXPECT_THAT(d.list<QString>("ids"), ::testing::ElementsAre(QStringLiteral("a"), QStringLiteral("b")));
    EXPECT_TRUE(d.ok());
    d.list<QString>("mixed");
    EXPECT_EQ(d.error().toString(), QStringLiteral("mixed[1]: expected string, found number"));
    // d already holds the failure from "mixed" and would go on reporting it, so the null list
    // needs a decoder of its own.
    Decoder n(document.root());
    n.list<QString>("none");
    EXPECT_EQ(n.error().toString(), QStringLiteral("none: expected array, found null"));
}

TEST(JsonDecoder, RecordsOwnFailuresCarryTheMemberPath) {
    auto document = parsed(R"({"inner":{"type":"LineString"}})");
    // Shows a record refusing a value that is well-formed but not supported. The type is judged
    // only while d is ok, since a failed read yields just a default string. fail names the member
    // relative to this record, and the outer decoder puts "inner." in front.
    auto decodeInner = [](const Value& value) -> Decoded<QString> {
        Decoder d(value);
        QString type = d.required<QString>("type");
        if (d.ok() && type != QLatin1String("Point"))
            d.fail("type", Code::InvalidValue, QStringLiteral("unsupported geometry %1").arg(type));
        return d.finish(type);
    };
    Decoder d(document.root());
    d.required("inner", decodeInner);
    EXPECT_EQ(d.error().toString(), QStringLiteral("inner.type: unsupported geometry LineString"));
    EXPECT_EQ(d.error().code, Code::InvalidValue);
}

} // namespace

// The keys include a repeated name, a missing one and the empty name, which is a legal JSON
// member. found is filled slot by slot in step with keys, and every slot must agree with a
// separate member call in presence, content and path.
TEST(JsonValue, SeveralMembersInOnePassGiveWhatMemberGives) {
    const Document document = parsed(R"({"b":1,"a":"x","b":2,"c":null,"":true})");
    const Value& root = document.root();
    constexpr std::string_view keys[] = {"a", "b", "missing", "b", "c", ""};
    std::optional<Value> found[std::size(keys)];
    root.members(keys, found);
    for (std::size_t i = 0; i < std::size(keys); ++i) {
        const auto single = root.member(keys[i]);
        // Fatal on purpose: the lines below dereference both optionals.
        ASSERT_EQ(found[i].has_value(), single.has_value()) << keys[i];
        if (single) {
            EXPECT_EQ(found[i]->toJson(), single->toJson()) << keys[i];
            EXPECT_EQ(found[i]->path(), single->path()) << keys[i];
        }
    }
    EXPECT_EQ(found[1]->toInt().value(), 1); // the first of a repeated name, listed once or twice
    EXPECT_EQ(found[3]->toInt().value(), 1);

    const Document array = parsed("[1]");
    // The slots still hold values from the first call, and slot 0 is filled again here, so finding
    // all of them empty proves that members clears its output even on a value that has no members.
    found[0] = array.root();
    array.root().members(keys, found);
    EXPECT_TRUE(
        std::none_of(std::begin(found), std::end(found), [](const auto& v) { return v.has_value(); }));
}

TEST(JsonValue, SharedAndComposedTextsReadLikeToString) {
    const Document document = parsed(R"(["bus","","Zoë ✓","bus","\u00e9\ud83d\ude00",7])");
    StringPool pool;
    std::vector<QString> pooled;
    document.root().forEachElement([&](const Value& element) {
        const auto plain = element.toString();
        const auto shared = pool.toString(element);
        EXPECT_EQ(shared.ok(), plain.ok());
        if (plain.ok()) {
            EXPECT_EQ(shared.value(), plain.value());
            // QString's == treats a null and an empty string as equal, so the "" element needs
            // this separate check.
            EXPECT_EQ(shared.value().isNull(), plain.value().isNull());
            // The view is dereferenced only in this branch, where toString has shown that the
            // element is a string.
            EXPECT_EQ(textFromUtf8(u"Stop, ", *element.stringView()),
                      QStringLiteral("Stop, ") + plain.value());
            pooled.push_back(shared.value());
        } else {
            EXPECT_EQ(shared.error(), plain.error());
        }
        // Keeps the walk going to the last element.
        return true;
    });
    // Six elements, five strings: the 7 fails in both readers and is not pooled. As it comes last,
    // the indexes below match those of the array.
    ASSERT_EQ(pooled.size(), 5u);
    EXPECT_TRUE(pooled[0].isSharedWith(pooled[3])); // one text for equal strings
    EXPECT_EQ(pooled[2], QStringLiteral(u"Zoë ✓"));
    EXPECT_EQ(pooled[4], QStringLiteral(u"é\U0001F600"));
}
