/*
 * Checks that a lenient list drops the elements it cannot decode without failing the object around
 * it. The parse helper runs the whole path: it reads the JSON text, decodes the enclosing object,
 * and hands the same decoder to failableDecodeArray with decodePrice for the elements, so an error
 * leaking out of the list would show in objectOk.
 */
#include "app/common/FailableDecodable.h"
#include "app/common/DebugLog.h"
#include "platform/json/Document.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {

struct Price {
    QString name;
    double amount = 0;
};

// Both fields are required, so an element without "name" or "amount", such as {"unexpected": 1},
// yields no Price from finish.
json::Decoded<Price> decodePrice(const json::Value& value) {
    json::Decoder d(value);
    Price price{d.required<QString>("name"), d.required<double>("amount")};
    return d.finish(std::move(price));
}

// Decodes {"id": ..., "prices": ...} and the lenient "prices" list; the enclosing object must
// still decode whatever "prices" holds.
struct Parsed {
    bool objectOk = false;
    std::optional<std::vector<Price>> prices;
};

Parsed parse(const char* text) {
    auto document = json::Document::parse(QByteArray(text));
    EXPECT_TRUE(document.ok());
    json::Decoder d(document.value().root());
    (void)d.required<QString>("id");
    Parsed parsed;
    parsed.prices = failableDecodeArray(d, "prices", &decodePrice);
    // Read after the list, since a failure there would otherwise go unseen.
    parsed.objectOk = d.ok();
    return parsed;
}

} // namespace

TEST(FailableDecodable, ALenientListKeepsTheElementsThatDecode) {
    ScopedPrintCapture capture;
    const Parsed parsed = parse(R"({"id": "a", "prices": [{"name": "1h", "amount": 4.5}, {"unexpected": 1},
                                                          {"name": "2h", "amount": 8}]})");
    EXPECT_TRUE(parsed.objectOk);
    ASSERT_TRUE(parsed.prices);
    ASSERT_EQ(parsed.prices->size(), 2u);
    EXPECT_EQ((*parsed.prices)[0].name, QStringLiteral("1h"));
    EXPECT_EQ((*parsed.prices)[1].amount, 8.0);
    EXPECT_EQ(capture.lines().size(), 1); // the dropped element is named
}

TEST(FailableDecodable, NoArrayGivesNoListWithoutFailingTheObject) {
    // Absent, null and a wrong kind all give no list, unlike [] below, which gives an empty one.
    for (const char* text :
         {R"({"id": "a"})", R"({"id": "a", "prices": null})", R"({"id": "a", "prices": "x"})"}) {
        SCOPED_TRACE(text);
        const Parsed parsed = parse(text);
        EXPECT_TRUE(parsed.objectOk);
        EXPECT_FALSE(parsed.prices);
    }
    const Parsed empty = parse(R"({"id": "a", "prices": []})");
    ASSERT_TRUE(empty.prices);
    EXPECT_TRUE(empty.prices->empty());
}

TEST(FailableDecodable, AValueOfTheWrongKindHasNoBase) {
    auto document = json::Document::parse(QByteArray(R"(["12", 12])"));
    ASSERT_TRUE(document.ok());
    std::vector<FailableDecodable<int>> values;
    document.value().root().forEachElement([&](const json::Value& v) {
        values.push_back(decodeFailable<int>(v));
        return true;
    });
    ASSERT_EQ(values.size(), 2u);
    // There is no conversion between kinds: "12" as text gives no int.
    EXPECT_FALSE(values[0].base);
    EXPECT_EQ(values[1].base, 12);
}
