/*
 * Converts lists of positions to and from encoded polyline text. Positions are scaled by
 * 10^precision to integers, and each is stored as its difference from the one before, latitude
 * first, in five-bit groups of printable characters. The text does not record the precision, so
 * both directions must be given the same one. Errors carry a place: a character index when
 * decoding, an index into the list when encoding.
 */
#include "platform/foundation/Polyline.h"

#include <cmath>
#include <cstdint>

namespace orvel {
namespace {

using Kind = PolylineError::Kind;

double factorFor(int precision) {
    return std::pow(10.0, precision);
}

bool validPrecision(int precision) {
    return precision >= 0 && precision <= 7;
}

// Reads one zig-zag encoded number starting at `i`; advances `i` past it.
Result<std::int64_t, PolylineError> readNumber(QStringView text, qsizetype& i) {
    std::uint64_t accumulated = 0;
    int shift = 0;
    while (true) {
        if (i >= text.size())
            return Result<std::int64_t, PolylineError>::failure({Kind::Truncated, i});
        const char16_t c = text[i].unicode();
        // Six bits offset by 63 span exactly the characters 63 to 126.
        if (c < 63 || c > 126)
            return Result<std::int64_t, PolylineError>::failure({Kind::BadCharacter, i});
        const std::uint64_t chunk = c - 63;
        // A 32-bit value needs at most seven groups (35 bits).
        if (shift > 30)
            return Result<std::int64_t, PolylineError>::failure({Kind::NumberTooLong, i});
        // Groups arrive lowest bits first; bit 0x20 of a group says that another follows.
        accumulated |= (chunk & 0x1F) << shift;
        shift += 5;
        ++i;
        if (chunk < 0x20)
            break;
    }
    // The lowest bit carries the sign: 4 decodes to 2, while 3 has magnitude 1 and decodes to -2.
    const auto magnitude = static_cast<std::int64_t>(accumulated >> 1);
    return Result<std::int64_t, PolylineError>::success((accumulated & 1) ? -magnitude - 1 : magnitude);
}

// Inverse of readNumber. 100 becomes 200, whose low five bits are 8; with the continuation bit and
// the offset that is 103, "g", and the remaining 6 gives 69, "E". Zero still writes one character,
// "?".
void writeNumber(std::int64_t value, QString& out) {
    // The shift is done unsigned so that it is well defined for negative values.
    std::uint64_t v =
        value < 0 ? ~(static_cast<std::uint64_t>(value) << 1) : static_cast<std::uint64_t>(value) << 1;
    while (v >= 0x20) {
        out += QChar(static_cast<char16_t>((0x20 | (v & 0x1F)) + 63));
        v >>= 5;
    }
    out += QChar(static_cast<char16_t>(v + 63));
}

} // namespace

Result<std::vector<GeoCoordinate>, PolylineError> decodePolyline(QStringView encoded, int precision) {
    using R = Result<std::vector<GeoCoordinate>, PolylineError>;
    if (!validPrecision(precision))
        return R::failure({Kind::BadPrecision, 0});
    const double factor = factorFor(precision);
    std::vector<GeoCoordinate> coordinates;
    std::int64_t latitude = 0;
    std::int64_t longitude = 0;
    qsizetype i = 0;
    // An empty text skips the loop and succeeds with an empty list.
    while (i < encoded.size()) {
        // Kept so that a range error points at the start of the pair, not past its end.
        const qsizetype start = i;
        auto dLat = readNumber(encoded, i);
        if (!dLat)
            return R::failure(dLat.error());
        if (i >= encoded.size())
            return R::failure({Kind::Truncated, i});
        auto dLng = readNumber(encoded, i);
        if (!dLng)
            return R::failure(dLng.error());
        // Deltas are at most 35 bits, so the sums cannot overflow before the range check fails.
        latitude += dLat.value();
        longitude += dLng.value();
        // The running sums stay integers and are divided only for output, so no floating-point
        // error builds up along the line.
        const GeoCoordinate c{static_cast<double>(latitude) / factor,
                              static_cast<double>(longitude) / factor};
        if (!c.isValid())
            return R::failure({Kind::OutOfRange, start});
        coordinates.push_back(c);
    }
    return R::success(std::move(coordinates));
}

Result<QString, PolylineError> encodePolyline(const std::vector<GeoCoordinate>& coordinates, int precision) {
    using R = Result<QString, PolylineError>;
    if (!validPrecision(precision))
        return R::failure({Kind::BadPrecision, 0});
    const double factor = factorFor(precision);
    QString out;
    std::int64_t previousLat = 0;
    std::int64_t previousLng = 0;
    for (std::size_t k = 0; k < coordinates.size(); ++k) {
        const GeoCoordinate& c = coordinates[k];
        const double lat = std::round(c.latitude * factor);
        const double lng = std::round(c.longitude * factor);
        // Valid positions at precision <= 7 stay far inside the 64-bit range; the check keeps
        // the conversions defined for anything else.
        if (!c.isValid() || std::fabs(lat) > 0x1.0p52 || std::fabs(lng) > 0x1.0p52)
            return R::failure({Kind::OutOfRange, static_cast<qsizetype>(k)});
        const auto ilat = static_cast<std::int64_t>(lat);
        const auto ilng = static_cast<std::int64_t>(lng);
        // Differences are taken between already rounded positions. Rounding each difference
        // instead would let the errors add up from point to point.
        writeNumber(ilat - previousLat, out);
        writeNumber(ilng - previousLng, out);
        previousLat = ilat;
        previousLng = ilng;
    }
    return R::success(std::move(out));
}

} // namespace orvel
