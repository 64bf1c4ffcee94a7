/*
 * Checks that eraseToAnyPublisherWithFatalError widens a publisher that cannot fail to one with
 * the AnyError type, without changing what flows through it. A subject is driven by hand and each
 * sink records what reaches it; a failure forced into the subject must end in a fatal error
 * instead of arriving downstream.
 */
#include "PublisherExtensions.h"

#include "platform/foundation/FatalError.h"
#include "platform/reactive/PassthroughSubject.h"

#include <gtest/gtest.h>

#include <optional>
#include <type_traits>
#include <vector>

namespace orvel::kit {
namespace {

struct Received {
    std::vector<int> values;
    // Stays empty until a completion arrives, so a test can tell "not ended" from "ended".
    std::optional<rx::Completion<AnyError>> completion;
};

TEST(PublisherExtensions, ErasedPipelinePassesValuesAndCompletionWithTheGeneralErrorType) {
    rx::PassthroughSubject<int> subject;
    auto erased = eraseToAnyPublisherWithFatalError<int>(subject);
    static_assert(std::is_same_v<decltype(erased), rx::AnyPublisher<int, AnyError>>);

    Received first;
    Received second;
    auto a = erased.sink([&](rx::Completion<AnyError> c) { first.completion = c; },
                         [&](const int& v) { first.values.push_back(v); });
    subject.send(1);
    // Joins after 1 was sent and must not get it replayed, hence {2, 3} against {1, 2, 3}.
    auto b = erased.sink([&](rx::Completion<AnyError> c) { second.completion = c; },
                         [&](const int& v) { second.values.push_back(v); });
    subject.send(2);
    subject.send(3);
    EXPECT_FALSE(first.completion);
    subject.complete(rx::Completion<rx::Never>::finished());

    EXPECT_EQ(first.values, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(second.values, (std::vector<int>{2, 3}));
    ASSERT_TRUE(first.completion && second.completion);
    EXPECT_TRUE(first.completion->isFinished());
    EXPECT_TRUE(second.completion->isFinished());
}

TEST(PublisherExtensions, ErasedPipelineStopsAtAFailureTheInputCannotHave) {
    // Turns the fatal error into a FatalErrorForTesting exception, so the test can observe it and
    // carry on.
    ScopedThrowingFatalErrorHandler throwing;
    rx::PassthroughSubject<int> subject;
    Received received;
    auto token = eraseToAnyPublisherWithFatalError<int>(subject).sink(
        [&](rx::Completion<AnyError> c) { received.completion = c; },
        [&](const int& v) { received.values.push_back(v); });
    EXPECT_THROW(subject.complete(rx::Completion<rx::Never>::failed(rx::Never{})), FatalErrorForTesting);
    // The error is raised before the sink hears anything, so no completion is recorded.
    EXPECT_FALSE(received.completion);
}

} // namespace
} // namespace orvel::kit
