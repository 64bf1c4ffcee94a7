#pragma once

#include "app/backend/AnyError.h"
#include "platform/reactive/AnyPublisher.h"

#include <QByteArray>

namespace orvel {

// The end-of-trip feedback upload of guidance: sent once, at call time, for the trip in progress.
class TBTFeedbackDataSource {
public:
    virtual ~TBTFeedbackDataSource() = default;
    virtual rx::AnyPublisher<QByteArray, AnyError> feedback(int score, const QString& code,
                                                            const QString& comment) = 0;
};

} // namespace orvel
