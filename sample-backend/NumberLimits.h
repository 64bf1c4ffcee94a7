#pragma once
// How many sign-in codes one phone number may be sent, and how many wrong codes may be tried for
// it, within a sliding window. Past either bound the number waits until enough of its window has
// passed: no one can guess a number's code by asking for code after code.
#include "WireTime.h"

#include <deque>
#include <map>
#include <string>

namespace orvel::backend {

class NumberLimits {
public:
    // Codes sent, and wrong codes tried, per number within the window.
    static constexpr int kCodes = 5;
    static constexpr int kWrongCodes = 10;
    static constexpr Seconds kWindow = 3600;

    // Seconds until `phone` may be sent a code, or 0 when it may now (the code is then counted).
    Seconds sendCode(const std::string& phone, Seconds now);
    // Seconds until a code may be tried for `phone`, or 0 when one may now.
    Seconds tryCode(const std::string& phone, Seconds now);
    // Counts a wrong code tried for `phone`.
    void wrongCode(const std::string& phone, Seconds now);

private:
    struct Number {
        std::deque<Seconds> codes, wrongCodes; // when each was sent or tried, oldest first
    };
    Number& number(const std::string& phone, Seconds now);
    Seconds waitFor(const std::deque<Seconds>& times, int bound, Seconds now) const;

    std::map<std::string, Number> m_numbers;
    std::size_t m_prunedAt = 0; // how many numbers were kept after the last pruning
};

} // namespace orvel::backend
