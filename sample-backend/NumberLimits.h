#pragma once
// How many sign-in codes one phone number may be sent, and how many wrong codes may be tried for
// it, within a sliding window. Past either bound the number waits until enough of its window has
// passed: no one can guess a number's code by asking for code after code. The codes sent to all
// numbers together are bounded as well, so asking for codes for number after number costs the
// backend no more than that; while that bound holds, no number is sent a code. Only numbers that
// are sent a message are counted there: the reserved test numbers have a bound of their own, far
// above what tests ask for, so asking for their codes without end costs the backend no more either.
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
    // Codes sent to all numbers together within their own window.
    static constexpr int kAllCodes = 1000;
    static constexpr Seconds kAllCodesWindow = 600;
    // Codes given to the reserved test numbers, all of them together, within that same window.
    static constexpr int kTestCodes = 2000;

    struct Wait {
        Seconds seconds = 0;     // 0: the code may be sent now
        bool allNumbers = false; // the bound of all numbers together holds it back
    };
    // How long until `phone` may be sent a code; when it may now, the code is counted.
    Wait sendCode(const std::string& phone, Seconds now);
    // Seconds until a reserved test number may be given a code, or 0 when one may now (and the code
    // is counted).
    Seconds giveTestCode(Seconds now);
    // Seconds until a code may be tried for `phone`, or 0 when one may now.
    Seconds tryCode(const std::string& phone, Seconds now);
    // Counts a wrong code tried for `phone`.
    void wrongCode(const std::string& phone, Seconds now);

private:
    struct Number {
        std::deque<Seconds> codes, wrongCodes; // when each was sent or tried, oldest first
    };
    Number& number(const std::string& phone, Seconds now);
    static Seconds waitFor(const std::deque<Seconds>& times, int bound, Seconds window, Seconds now);

    std::map<std::string, Number> m_numbers;
    std::deque<Seconds> m_allCodes;  // when each code to any number was sent, oldest first
    std::deque<Seconds> m_testCodes; // when each code to a reserved number was given, oldest first
    std::size_t m_prunedAt = 0;      // how many numbers were kept after the last pruning
};

} // namespace orvel::backend
