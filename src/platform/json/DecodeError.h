#pragma once

#include "platform/foundation/Result.h"

#include <QString>
#include <QVariant>

namespace orvel::json {

// Why a JSON document, or one member of it, could not be read. `path` names the member the way a
// developer would write it ("features[3].properties.name"); it is empty for the document itself.
struct DecodeError {
    enum class Code {
        Syntax,        // not JSON at all, truncated, bad UTF-8, a bare scalar where a document must be
        MissingMember, // a required member is absent
        NullValue,     // a required member holds null
        TypeMismatch,  // a member of another JSON kind, or an integer member given a fraction
        OutOfRange,    // a number that does not fit the member's type
        InvalidValue,  // the right kind, but a value the reader does not accept (an unknown raw value, ...)
    };

    Code code = Code::InvalidValue;
    QString path;
    QString message;
    // The typed error of the reader that failed, for callers that tell its cases apart (the
    // geometry reader's error, say); empty for the plain failures above.
    QVariant detail;

    // "features[3].properties.name: expected string, found number"
    QString toString() const { return path.isEmpty() ? message : path + QStringLiteral(": ") + message; }

    friend bool operator==(const DecodeError&, const DecodeError&) = default;
};

template <class T>
using Decoded = Result<T, DecodeError>;

} // namespace orvel::json
