#pragma once

// What a backend publisher delivered to one subscriber: its last value, its failure, and whether
// it completed. The unit tests drain virtual time and the end-to-end tests wait on the main loop;
// both read the outcome the same way.
#include "app/backend/AnyError.h"
#include "platform/reactive/AnyPublisher.h"

#include <memory>
#include <optional>

namespace orvel::test {

template <class T>
struct Outcome {
    std::optional<T> value;
    std::optional<AnyError> error;
    bool completed = false;
};

// A subscription that records into `outcome` for as long as `token` lives.
template <class T>
struct OutcomeRecording {
    std::shared_ptr<Outcome<T>> outcome = std::make_shared<Outcome<T>>();
    rx::AnyCancellable token;
};

template <class T>
OutcomeRecording<T> recordOutcome(const rx::AnyPublisher<T, AnyError>& publisher) {
    OutcomeRecording<T> recording;
    auto outcome = recording.outcome;
    recording.token = publisher.sink(
        [outcome](const rx::Completion<AnyError>& c) {
            outcome->completed = true;
            if (!c.isFinished())
                outcome->error = c.error();
        },
        [outcome](const T& v) { outcome->value = v; });
    return recording;
}

} // namespace orvel::test
