/*
 * Checks the parsing and evaluation of JSON style expressions, and the parsing of colour strings.
 * Most tests are tables of expression text and expected JSON, which a shared helper parses,
 * evaluates against one fixed set of properties at a given zoom, and compares. Errors are kept in
 * two groups: tables cover expressions that parse but fail on the values they meet, while a
 * separate list covers those that must be refused at parsing.
 */
#include "platform/map/Expression.h"

#include <QColor>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace orvel::map;

namespace {
// The text is wrapped in an array so that bare values such as 5 or "red" can be read as a document
// too. Text that is not valid JSON leaves the array empty, and at(0) then gives an undefined
// value.
QJsonValue parseJson(const char* text) {
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray("[") + text + "]");
    return doc.array().at(0);
}

// "nothing" is present but null, which differs from a missing key for "has" though not for "get".
// "numeric" is text that holds a number, for the conversion tests.
const QJsonObject kProperties = QJsonDocument::fromJson(R"({
    "type": "full", "cost": 3.5, "count": 12, "flag": true, "name": "Gare", "numeric": "42", "nothing": null,
    "offset": [0, 1.5], "cluster": true })")
                                    .object();

struct Case {
    const char* expression;
    const char* expected; // JSON of the value, or "error"
    double zoom = 14;
};

// Each row has to parse, so an expected "error" always means a failure during evaluation. An
// ASSERT here leaves the helper and skips the rest of that table.
void runTable(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        auto parsed = Expression::parse(parseJson(c.expression));
        ASSERT_TRUE(parsed.ok()) << c.expression << ": " << parsed.error().toStdString();
        auto value = parsed.value().evaluate({&kProperties, c.zoom});
        // The marker is the bare word. An expected JSON string would carry its own quotes, so the
        // two cannot be confused.
        if (QByteArray(c.expected) == "error") {
            EXPECT_FALSE(value.ok()) << c.expression;
            continue;
        }
        ASSERT_TRUE(value.ok()) << c.expression << ": " << value.error().toStdString();
        const QJsonValue expected = parseJson(c.expected);
        // The tolerance applies to plain numbers only; numbers inside arrays and colours given as
        // strings must match exactly.
        if (expected.isDouble() && value.value().isDouble())
            EXPECT_NEAR(value.value().toDouble(), expected.toDouble(), 1e-9) << c.expression;
        else
            EXPECT_EQ(value.value(), expected)
                << c.expression << " gave "
                << QJsonDocument(QJsonArray{value.value()}).toJson().toStdString();
    }
}
} // namespace

// A missing property reads as null without an error. An array that starts with a number, or the
// lone font name, is taken as a literal even without "literal".
TEST(Expression, LookupsAndLiterals) {
    runTable({
        {R"(["get", "cost"])", "3.5"},
        {R"(["get", "missing"])", "null"},
        {R"(["has", "nothing"])", "true"},
        {R"(["has", "missing"])", "false"},
        {R"(["literal", [1, 2]])", "[1, 2]"},
        {R"([0, 1.5])", "[0, 1.5]"},
        {R"(["Arial Unicode MS Bold"])", R"(["Arial Unicode MS Bold"])"},
        {R"("#ff0000")", R"("#ff0000")"},
        {R"(["zoom"])", "14"},
    });
}

// Equality between different types is simply false, so the number 12 is not equal to "12".
// Ordering needs two values of a comparable type: text against a number, or a missing value
// against a number, is an error.
TEST(Expression, Comparisons) {
    runTable({
        {R"(["==", ["get", "type"], "full"])", "true"},
        {R"(["==", ["get", "count"], "12"])", "false"}, // strictly typed
        {R"(["!=", ["get", "missing"], true])", "true"},
        {R"(["!=", ["get", "cluster"], true])", "false"},
        {R"(["==", ["get", "missing"], null])", "true"},
        {R"(["<", ["get", "cost"], 4])", "true"},
        {R"(["<=", 4, 4])", "true"},
        {R"([">", "b", "a"])", "true"},
        {R"([">=", ["get", "count"], 1000])", "false"},
        {R"(["<", ["get", "name"], 3])", "error"},
        {R"([">=", ["get", "missing"], 3])", "error"},
    });
}

// Conditions must be real booleans: a number or text in "all", "!" or "case" is an error and is
// not read as true or false. "all" without arguments is true, "match" accepts a list of labels and
// falls back to its last value, and "coalesce" passes over missing and null values alike.
TEST(Expression, LogicAndChoices) {
    runTable({
        {R"(["all", ["==", ["get", "flag"], true], ["has", "name"]])", "true"},
        {R"(["all"])", "true"},
        {R"(["any", false, ["==", 1, 2]])", "false"},
        {R"(["any", false, true])", "true"},
        {R"(["!", ["has", "name"]])", "false"},
        {R"(["!", ["get", "name"]])", "error"},
        {R"(["all", ["get", "count"]])", "error"},
        {R"(["match", ["get", "type"], "vacancies", "green", "full", "red", "grey"])", R"("red")"},
        {R"(["match", ["get", "type"], ["a", "full"], 1, 0])", "1"},
        {R"(["match", ["get", "missing"], "full", 1, 0])", "0"},
        {R"(["match", ["get", "count"], 12, "twelve", "other"])", R"("twelve")"},
        {R"(["case", [">=", ["get", "count"], 1000], 12, 16])", "16"},
        {R"(["case", ["get", "flag"], "yes", "no"])", R"("yes")"},
        {R"(["case", ["get", "name"], "yes", "no"])", "error"},
        {R"(["coalesce", ["get", "missing"], ["get", "nothing"], ["get", "name"]])", R"("Gare")"},
        {R"(["coalesce", ["get", "missing"]])", "null"},
    });
}

TEST(Expression, StepAndInterpolate) {
    // The first output, 14, applies below the first stop. A count of 12 is under 20 and gives 14,
    // while an input of exactly 20 already takes 15.4.
    const char* radius = R"(["step", ["get", "count"], 14, 20, 15.4, 50, 16.8])";
    // At zoom 16, halfway from 14 to 18, the result is 3 + 0.5 * (6 - 3) = 4.5. Outside the stops
    // the end values hold: zoom 10 gives 3 and zoom 22 gives 6. Colours are mixed per channel, and
    // 127.5 is rounded to 128. Arrays are mixed element by element, and outputs that cannot be
    // mixed fail only on evaluation.
    runTable({
        {radius, "14"},
        {R"(["step", 20, 14, 20, 15.4, 50, 16.8])", "15.4"},
        {R"(["step", 100, 14, 20, 15.4, 50, 16.8])", "16.8"},
        {R"(["step", ["get", "name"], 1, 2, 3])", "error"},
        {R"(["interpolate", ["linear"], ["zoom"], 14, 3, 18, 6])", "3", 10},
        {R"(["interpolate", ["linear"], ["zoom"], 14, 3, 18, 6])", "4.5", 16},
        {R"(["interpolate", ["linear"], ["zoom"], 14, 3, 18, 6])", "6", 22},
        {R"(["interpolate", ["exponential", 2], ["zoom"], 10, 0, 12, 30])", "10",
         11}, // (2^1-1)/(2^2-1) = 1/3
        {R"(["interpolate", ["linear"], ["zoom"], 0, "#000000", 10, "#ffffff"])",
         R"x("rgba(128,128,128,1)")x", 5},
        {R"(["interpolate", ["linear"], ["zoom"], 0, [0, 0], 10, [10, 20]])", "[5, 10]", 5},
        {R"(["interpolate", ["linear"], ["get", "name"], 0, 1, 1, 2])", "error"},
        {R"(["interpolate", ["linear"], ["zoom"], 0, "a", 10, 1])", "error", 5},
    });
}

// "to-number" tries its arguments in order, so "Gare" is passed over and "42" is used; it fails
// only when none converts. "to-string" turns null into an empty string, while "min" and "max" do
// not convert and fail on text.
TEST(Expression, ArithmeticAndConversions) {
    runTable({
        {R"(["min", ["get", "cost"], 2, 7])", "2"},
        {R"(["max", ["get", "cost"], 2, 7])", "7"},
        {R"(["max", ["get", "name"], 2])", "error"},
        {R"(["to-string", ["get", "count"]])", R"("12")"},
        {R"(["to-string", ["get", "cost"]])", R"("3.5")"},
        {R"(["to-string", ["get", "flag"]])", R"("true")"},
        {R"(["to-string", ["get", "nothing"]])", R"("")"},
        {R"(["to-number", ["get", "numeric"]])", "42"},
        {R"(["to-number", ["get", "flag"]])", "1"},
        {R"(["to-number", ["get", "name"], ["get", "numeric"]])", "42"},
        {R"(["to-number", ["get", "name"]])", "error"},
    });
}

TEST(Expression, MalformedExpressionsAreParseErrors) {
    // Besides wrong argument counts and unknown operators, the list has stops that do not rise (5
    // then 4 in "step", 5 then 3 in "interpolate"), a stop that is not a number, and "match" and
    // "case" without a fallback.
    for (const char* bad : {
             R"(["get"])",
             R"(["get", 3])",
             R"(["match", ["get", "a"], "x", 1])",
             R"(["case", true, 1])",
             R"(["step", 1, 2, "x", 3])",
             R"(["step", 1, 2, 5, 3, 4, 5])",
             R"(["interpolate", ["cubic"], ["zoom"], 1, 2])",
             R"(["interpolate", ["linear"], ["zoom"], 5, 1, 3, 2])",
             R"(["frobnicate", ["get", "a"]])",
             R"(["!", 1, 2])",
             R"({"not": "an expression"})",
             R"(["==", 1])",
             R"(["to-string"])",
         }) {
        EXPECT_FALSE(Expression::parse(parseJson(bad)).ok()) << bad;
    }
}

// The two kinds of dependency are reported separately: reading a property does not count as
// depending on zoom, nor the reverse. A literal is constant.
TEST(Expression, ReportsWhatItDependsOn) {
    auto data = Expression::parse(parseJson(R"(["get", "a"])")).value();
    auto zoom = Expression::parse(parseJson(R"(["interpolate", ["linear"], ["zoom"], 1, 1, 2, 2])")).value();
    EXPECT_TRUE(data.isFeatureDependent());
    EXPECT_FALSE(data.isZoomDependent());
    EXPECT_TRUE(zoom.isZoomDependent());
    EXPECT_FALSE(zoom.isFeatureDependent());
    EXPECT_TRUE(Expression::parse(parseJson("5")).value().isConstant());
}

// Alpha comes last in the eight-digit form, so 80 in hex is 128. A fractional alpha is scaled and
// rounded: 0.5 * 255 = 127.5 becomes 128. Channels out of range are clamped, 300 to 255 and -5 to
// 0, whereas nan or a missing alpha in rgba makes the whole colour invalid.
TEST(Expression, ParsesColours) {
    EXPECT_EQ(parseColor("#f00"), qRgb(255, 0, 0));
    EXPECT_EQ(parseColor("#00ff0080"), qRgba(0, 255, 0, 128));
    EXPECT_EQ(parseColor("rgba(10, 20, 30, 0.5)"), qRgba(10, 20, 30, 128));
    EXPECT_EQ(parseColor("rgb(300, -5, 30)"), qRgb(255, 0, 30));
    EXPECT_EQ(parseColor("white"), qRgb(255, 255, 255));
    for (const char* bad :
         {"", "#12", "#zzzzzz", "rgba(1,2,3)", "rgb(a,b,c)", "chartreuse-ish", "rgb(nan,1,1)"})
        EXPECT_FALSE(parseColor(bad).has_value()) << bad;
}
