#pragma once

#include "platform/json/DecodeError.h"

#include <QHashFunctions>
#include <QJsonObject>
#include <QString>

namespace orvel {

namespace json {
class Value;
}

// One reason the end-of-trip feedback offers.
struct FeedbackReasonCode {
    QString code;
    QString codeDescription;

    friend bool operator==(const FeedbackReasonCode&, const FeedbackReasonCode&) = default;
};

inline size_t qHash(const FeedbackReasonCode& reason, size_t seed = 0) {
    return qHashMulti(seed, reason.code, reason.codeDescription);
}

// {"code", "codeDescription"}, both required strings; other members are ignored.
json::Decoded<FeedbackReasonCode> decodeFeedbackReasonCode(const json::Value& value);
// Both keys, "code" and "codeDescription".
QJsonObject toJson(const FeedbackReasonCode& reason);

} // namespace orvel
