/*
 * Checks distances between positions on the Earth's ellipsoid and the text form of a route. A
 * position outside the latitude and longitude ranges, or not finite, yields no distance and cannot
 * be encoded. Decoding reports malformed text as an error with a kind and a place, and encoding
 * followed by decoding returns the route to within the rounding of the chosen precision.
 */
#include "platform/foundation/GeoCoordinate.h"
#include "platform/foundation/Polyline.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <limits>

namespace orvel {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

TEST(GeoTest, GeodesicDistanceOnWgs84) {
    // The values tell an ellipsoid from a sphere: a degree along the meridian is about 745 m
    // shorter than one along the equator. For the antipodal pair the shortest way leads over a
    // pole, 20004 km against 20038 km along the equator.
    const struct {
        GeoCoordinate a, b;
        double meters;
        double tolerance;
    } cases[] = {
        {{0, 0}, {0, 1}, 111319.49079327357, 1e-6},  // one degree along the equator
        {{0, 0}, {1, 0}, 110574.38855779878, 1e-6},  // one degree along a meridian
        {{-37.8136, 144.9631}, {-37.8136, 144.9631}, 0.0, 0.0},
        {{-37.8183, 144.9671}, {-33.8688, 151.2093}, 714010.0, 1000.0}, // Melbourne to Sydney, about 714 km
        {{0, 0}, {0, 180}, 20003931.458625447, 1e-3},                   // antipodal along the equator
    };
    for (const auto& c : cases) {
        const auto d = distanceMeters(c.a, c.b);
        ASSERT_TRUE(d);
        EXPECT_NEAR(*d, c.meters, c.tolerance);
        EXPECT_NEAR(*distanceMeters(c.b, c.a), *d, 1e-6);
    }
}

TEST(GeoTest, InvalidPositionsGiveNoDistance) {
    const GeoCoordinate bad[] = {{nan, 0}, {0, nan}, {inf, 0}, {90.0001, 0}, {-91, 0}, {0, 180.5}, {0, -inf}};
    for (const auto& b : bad) {
        EXPECT_FALSE(b.isValid());
        EXPECT_FALSE(distanceMeters(b, {0, 0}));
        EXPECT_FALSE(distanceMeters({0, 0}, b));
    }
    // The limits themselves are valid; 90.0001 above is already outside.
    EXPECT_TRUE((GeoCoordinate{90, -180}).isValid());
}

TEST(PolylineTest, DecodesTheReferenceExample) {
    // After the first position the text holds differences: "_ulLnnqC" adds 2.2 and -0.75 to 38.5,
    // -120.2 and gives 40.7, -120.95.
    const auto decoded = decodePolyline(u"_p~iF~ps|U_ulLnnqC_mqNvxq`@");
    ASSERT_TRUE(decoded);
    const std::vector<GeoCoordinate> expected{{38.5, -120.2}, {40.7, -120.95}, {43.252, -126.453}};
    EXPECT_EQ(decoded.value(), expected);
    EXPECT_EQ(encodePolyline(expected).value(), QStringLiteral("_p~iF~ps|U_ulLnnqC_mqNvxq`@"));
    EXPECT_TRUE(decodePolyline(u"").value().empty());
}

TEST(PolylineTest, RoundTripsAtEachPrecision) {
    // Includes a repeated position, whose differences are zero, and values next to the limits,
    // which round onto 90 and -180 and must still decode as valid.
    const std::vector<GeoCoordinate> route{
        {-37.8136276, 144.9630576}, {-37.8183, 144.9671}, {-37.8183, 144.9671},
        {89.9999999, -179.9999999}, {-90, 180},           {0, 0}};
    for (int precision : {0, 1, 5, 6, 7}) {
        SCOPED_TRACE(precision);
        const auto encoded = encodePolyline(route, precision);
        ASSERT_TRUE(encoded);
        const auto decoded = decodePolyline(encoded.value(), precision);
        ASSERT_TRUE(decoded);
        ASSERT_EQ(decoded.value().size(), route.size());
        const double step = std::pow(10.0, -precision);
        for (std::size_t i = 0; i < route.size(); ++i) {
            // Half a step is allowed at each position, however far along the route, so rounding
            // errors must not add up from one difference to the next. The tiny extra covers
            // floating-point noise.
            EXPECT_NEAR(decoded.value()[i].latitude, route[i].latitude, step / 2 + 1e-12);
            EXPECT_NEAR(decoded.value()[i].longitude, route[i].longitude, step / 2 + 1e-12);
        }
    }
}

TEST(PolylineTest, MalformedTextIsAnErrorNeverAnOverread) {
    using Kind = PolylineError::Kind;
    // The place is an offset in the text: its length when it ends too early, the offending
    // character, or the start of the pair that is out of range. Each character carries five bits,
    // and a run of "~" never ends its number, so it is refused at offset 7, after 35 bits.
    const struct {
        const char16_t* text;
        PolylineError error;
    } cases[] = {
        {u"_p~iF", {Kind::Truncated, 5}},              // latitude without longitude
        {u"_p~iF~ps|", {Kind::Truncated, 9}},          // ends inside a number
        {u"_", {Kind::Truncated, 1}},
        {u"_p~iF ps|U", {Kind::BadCharacter, 5}},      // below "?"
        {u"_p~iF\u00e9ps|U", {Kind::BadCharacter, 5}}, // beyond "~"
        {u"~~~~~~~~~~~~~~~~~~~~?", {Kind::NumberTooLong, 7}},
        {u"_gjaR?", {Kind::OutOfRange, 0}},            // latitude 100
        {u"??_gjaR?", {Kind::OutOfRange, 2}},          // second position at latitude 100
        {u"?agsia@", {Kind::OutOfRange, 0}},           // longitude 180.00001
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        const auto decoded = decodePolyline(QStringView(c.text));
        ASSERT_FALSE(decoded);
        EXPECT_EQ(decoded.error().kind, c.error.kind);
        EXPECT_EQ(decoded.error().position, c.error.position);
    }
    EXPECT_EQ(decodePolyline(u"??", 8).error().kind, Kind::BadPrecision);
    EXPECT_EQ(decodePolyline(u"??", -1).error().kind, Kind::BadPrecision);
}

TEST(PolylineTest, EncodingRefusesInvalidPositions) {
    const auto result = encodePolyline({{0, 0}, {nan, 1}});
    ASSERT_FALSE(result);
    // When encoding, the place is the index in the list of positions: the second one is bad, hence
    // 1.
    EXPECT_EQ(result.error(), (PolylineError{PolylineError::Kind::OutOfRange, 1}));
    EXPECT_FALSE(encodePolyline({{0, 0}}, 8));
}

} // namespace
} // namespace orvel
