#include "NumberLimits.h"

#include <algorithm>

namespace orvel::backend {

NumberLimits::Number& NumberLimits::number(const std::string& phone, Seconds now) {
    const auto forget = [&](std::deque<Seconds>& times) {
        while (!times.empty() && times.front() + kWindow <= now)
            times.pop_front();
    };
    // Numbers with nothing left in their window go, once their count has doubled since the last
    // pruning: the map holds no more than the numbers of one window.
    if (m_numbers.size() > 2 * std::max<std::size_t>(m_prunedAt, 512)) {
        for (auto it = m_numbers.begin(); it != m_numbers.end();) {
            forget(it->second.codes);
            forget(it->second.wrongCodes);
            it = it->second.codes.empty() && it->second.wrongCodes.empty() ? m_numbers.erase(it) : ++it;
        }
        m_prunedAt = m_numbers.size();
    }
    Number& n = m_numbers[phone];
    forget(n.codes);
    forget(n.wrongCodes);
    return n;
}

Seconds NumberLimits::waitFor(const std::deque<Seconds>& times, int bound, Seconds now) const {
    if (static_cast<int>(times.size()) < bound)
        return 0;
    // Until the oldest that keeps the count at its bound has left the window.
    return std::max<Seconds>(1,
                             times[times.size() - static_cast<std::size_t>(bound)] + kWindow - now);
}

Seconds NumberLimits::sendCode(const std::string& phone, Seconds now) {
    Number& n = number(phone, now);
    // A code that could not be tried is not sent either.
    const Seconds wait =
        std::max(waitFor(n.codes, kCodes, now), waitFor(n.wrongCodes, kWrongCodes, now));
    if (wait == 0)
        n.codes.push_back(now);
    return wait;
}

Seconds NumberLimits::tryCode(const std::string& phone, Seconds now) {
    const Number& n = number(phone, now);
    return waitFor(n.wrongCodes, kWrongCodes, now);
}

void NumberLimits::wrongCode(const std::string& phone, Seconds now) {
    number(phone, now).wrongCodes.push_back(now);
}

} // namespace orvel::backend
