#pragma once

#include "app/backend/AnyError.h"
#include "platform/foundation/FatalError.h"
#include "platform/reactive/AnyPublisher.h"

namespace orvel::kit {

// The same pipeline, type-erased, with the general error type as its failure type, for a
// pipeline that cannot fail. A failure of the input type is impossible, so meeting one is a
// programming error and a fatal stop.
template <class T>
rx::AnyPublisher<T, AnyError>
eraseToAnyPublisherWithFatalError(const rx::AnyPublisher<T, rx::Never>& pipeline) {
    return pipeline
        .mapError([](const rx::Never&) -> AnyError {
            fatalError(QStringLiteral("a pipeline that cannot fail has failed"));
        })
        .eraseToAnyPublisher();
}

} // namespace orvel::kit
