#pragma once

#include "platform/foundation/GeoCoordinate.h"
#include "platform/foundation/Result.h"

#include <QString>
#include <QStringView>

#include <vector>

namespace orvel {

// The encoded-polyline format (signed deltas of coordinates x 10^precision, five-bit groups,
// each character + 63). Precision 5 is the common one; 6 is used by some routers.
struct PolylineError {
    enum class Kind {
        BadCharacter,      // a character outside "?".."~"
        Truncated,         // the text ends inside a number, or after a latitude without longitude
        NumberTooLong,     // more than seven five-bit groups in one number
        OutOfRange,        // a decoded or given position outside the valid ranges
        BadPrecision,      // precision outside 0..7 (beyond 7, deltas no longer fit seven groups)
    };
    Kind kind;
    qsizetype position = 0; // index in the text (decoding) or in the list (encoding)
    friend bool operator==(const PolylineError&, const PolylineError&) = default;
};

// Decodes the whole text; never reads past its end. An empty text is an empty list.
Result<std::vector<GeoCoordinate>, PolylineError> decodePolyline(QStringView encoded, int precision = 5);

// Encodes positions rounded to `precision` decimals (halves away from zero).
Result<QString, PolylineError> encodePolyline(const std::vector<GeoCoordinate>& coordinates,
                                              int precision = 5);

} // namespace orvel
