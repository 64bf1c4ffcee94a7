/*
 * Checks the value types Coordinate and User: reading and writing JSON, equality, and the text
 * made for logs. The two directions for Coordinate are not mirror images, since decoding takes the
 * position alone while encoding writes all four fields. For User the tests separate an absent
 * value from an empty one, which differ in equality but look the same in the description.
 */
#include "app/common/Coordinate.h"
#include "app/common/DebugLog.h"
#include "app/common/User.h"
#include "platform/json/Document.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvel;

namespace {

// Passes a parse error on in the same result type as a decoding error, so the tests have a single
// kind of failure to look at.
json::Decoded<Coordinate> decode(const char* text) {
    auto document = json::Document::parse(QByteArray(text));
    if (!document.ok())
        return json::Decoded<Coordinate>::failure(document.error());
    return decodeCoordinate(document.value().root());
}

} // namespace

TEST(Coordinate, DecodingReadsThePositionOnlyAndMarksNoFix) {
    // The speed of 40 and the accuracy of 5 in the text are ignored; both fields come out as -1.
    const auto decoded =
        decode(R"({"latitude": 10.5, "longitude": 20.25, "speed": 40, "horizontalAccuracy": 5})");
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded.value().latitude, 10.5);
    EXPECT_EQ(decoded.value().longitude, 20.25);
    EXPECT_EQ(decoded.value().speed, -1);
    EXPECT_EQ(decoded.value().horizontalAccuracy, -1);
}

TEST(Coordinate, DecodingFailsOnAMissingOrMistypedPosition) {
    struct Case {
        const char* json;
        json::DecodeError::Code code;
        const char* path;
    };
    // The path names the member at fault. It is empty for the array because there the root itself
    // has the wrong type. An explicit null is told apart from a missing member.
    const Case cases[] = {
        {R"({"latitude": 10.5})", json::DecodeError::Code::MissingMember, "longitude"},
        {R"({"latitude": "x", "longitude": 1})", json::DecodeError::Code::TypeMismatch, "latitude"},
        {R"({"latitude": null, "longitude": 1})", json::DecodeError::Code::NullValue, "latitude"},
        {R"([1, 2])", json::DecodeError::Code::TypeMismatch, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const auto decoded = decode(c.json);
        // Has to stop the test on failure, as the next lines read an error that a successful
        // result does not have.
        ASSERT_FALSE(decoded.ok());
        EXPECT_EQ(decoded.error().code, c.code);
        EXPECT_EQ(decoded.error().path, QString::fromLatin1(c.path));
    }
}

TEST(Coordinate, EqualityLooksAtThePositionOnly) {
    // Only speed and accuracy differ here, so comparing two coordinates cannot show that either
    // has changed.
    EXPECT_EQ((Coordinate{-37.8, 144.9, 0, 5}), (Coordinate{-37.8, 144.9, 12, -1}));
    EXPECT_NE((Coordinate{-37.8, 144.9, 0, 5}), (Coordinate{-37.8, 144.95, 0, 5}));
    // The numbers are compared as floating point, where NaN is unequal to itself, so such a
    // coordinate does not even equal its own copy.
    const Coordinate nan{std::nan(""), 144.9, -1, -1};
    EXPECT_NE(nan, nan);
}

TEST(Coordinate, EncodingWritesAllFourKeysAndRefusesNonFiniteNumbers) {
    const auto encoded = toJson(Coordinate{-37.8136, 144.9631, -1, -1});
    ASSERT_TRUE(encoded.ok());
    EXPECT_EQ(
        encoded.value(),
        (QJsonObject{
            {"latitude", -37.8136}, {"longitude", 144.9631}, {"speed", -1}, {"horizontalAccuracy", -1}}));

    // JSON has no way to write NaN, so encoding fails as a whole and names the field, although the
    // position is sound.
    const auto bad = toJson(Coordinate{-37.8, 144.9, std::nan(""), 3});
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().path, QStringLiteral("speed"));
}

TEST(User, DetailsNeedANonEmptyEmailAndDisplayName) {
    struct Case {
        std::optional<QString> email;
        std::optional<QString> displayName;
        bool hasDetails;
    };
    // Both values must be present and non-empty. Nothing is trimmed, so an email of a single space
    // counts as present.
    const Case cases[] = {
        {QStringLiteral("al@example.com"), QStringLiteral(""), false},
        {QStringLiteral(" "), QStringLiteral("Al"), true},
        {std::nullopt, QStringLiteral("Al"), false},
        {QStringLiteral("al@example.com"), std::nullopt, false},
        {QStringLiteral("al@example.com"), QStringLiteral("Al"), true},
    };
    for (const Case& c : cases) {
        const User user{QStringLiteral("id"), QStringLiteral("+61400000000"), c.email, c.displayName};
        EXPECT_EQ(user.hasDetails(), c.hasDetails) << c.email.value_or("<none>").toStdString() << " / "
                                                   << c.displayName.value_or("<none>").toStdString();
    }
}

TEST(User, IsMadeOnlyFromARecordWithAPhoneNumber) {
    ScopedPrintCapture capture;
    EXPECT_FALSE(User::fromIdentityUser(std::nullopt));
    EXPECT_FALSE(User::fromIdentityUser(IdentityUserRecord{QStringLiteral("u1"), std::nullopt,
                                                           QStringLiteral("a@b.c"), QStringLiteral("Al")}));
    // Both calls above give no user, yet only one line is printed between them.
    EXPECT_EQ(capture.lines(), QStringList{QStringLiteral("ERROR: Identity User Phone Number Nil")});

    const auto user = User::fromIdentityUser(IdentityUserRecord{
        QStringLiteral("u1"), QStringLiteral("+61412345678"), std::nullopt, QStringLiteral("Al")});
    ASSERT_TRUE(user);
    EXPECT_EQ(*user, (User{QStringLiteral("u1"), QStringLiteral("+61412345678"), std::nullopt,
                           QStringLiteral("Al")}));
    // An absent email and an empty one make different users.
    EXPECT_NE(*user, (User{QStringLiteral("u1"), QStringLiteral("+61412345678"), QStringLiteral(""),
                           QStringLiteral("Al")}));
}

TEST(User, DescriptionPadsItsLabelsAndMasksPersonalValues) {
    const User user{QStringLiteral("u1"), QStringLiteral("+61412345678"),
                    QStringLiteral("jane.doe@example.com"), QStringLiteral("Jane Doe")};
    // The phone number keeps its last three characters: 12 characters become nine stars and 678.
    // The email keeps its first letter and everything from the "@"; its three stars are fixed in
    // number and so do not reveal the length. The labels are padded to 16 characters, and the id
    // is shown in full.
    EXPECT_EQ(user.description(),
              QStringLiteral("\nUser Id         : u1\nPhone Number    : *********678\nEmail Address   : "
                             "j***@example.com\nDisplay Name    : J***\n"));

    struct Case {
        std::optional<QString> phone, email, name;
        QString expected;
    };
    // These rows mark the limits. Three characters of a phone number are all hidden, while four
    // show the last three. With nothing before the "@" there is no first letter to keep, and an
    // accented initial is kept as one letter. Absent and empty values both leave the label with
    // nothing after it.
    const Case cases[] = {
        {std::nullopt, std::nullopt, std::nullopt,
         QStringLiteral(
             "\nUser Id         : u1\nPhone Number    : \nEmail Address   : \nDisplay Name    : \n")},
        // Too short to show any part of it, an address without "@", empty values.
        {QStringLiteral("123"), QStringLiteral("nobody"), QStringLiteral(""),
         QStringLiteral("\nUser Id         : u1\nPhone Number    : ***\nEmail Address   : n***"
                        "\nDisplay Name    : \n")},
        {QStringLiteral("1234"), QStringLiteral("@host.org"), QStringLiteral("\u00c9lise"),
         QStringLiteral("\nUser Id         : u1\nPhone Number    : *234\nEmail Address   : ***@host.org"
                        "\nDisplay Name    : \u00c9***\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ((User{QStringLiteral("u1"), c.phone, c.email, c.name}.description()), c.expected);
    }
}
