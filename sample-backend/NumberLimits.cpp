#include "NumberLimits.h"

#include <algorithm>

namespace orvel::backend {

namespace {
void forget(std::deque<Seconds>& times, Seconds window, Seconds now) {
    while (!times.empty() && times.front() + window <= now)
        times.pop_front();
}
} // namespace

NumberLimits::Number& NumberLimits::number(const std::string& phone, Seconds now) {
    const auto forgetOld = [&](std::deque<Seconds>& times) { forget(times, kWindow, now); };
    // Numbers with nothing left in their window go, once their count has doubled since the last
    // pruning: the map holds no more than the numbers of one window.
    if (m_numbers.size() > 2 * std::max<std::size_t>(m_prunedAt, 512)) {
        for (auto it = m_numbers.begin(); it != m_numbers.end();) {
            forgetOld(it->second.codes);
            forgetOld(it->second.wrongCodes);
            it = it->second.codes.empty() && it->second.wrongCodes.empty() ? m_numbers.erase(it) : ++it;
        }
        m_prunedAt = m_numbers.size();
    }
    Number& n = m_numbers[phone];
    forgetOld(n.codes);
    forgetOld(n.wrongCodes);
    return n;
}

Seconds NumberLimits::waitFor(const std::deque<Seconds>& times, int bound, Seconds window, Seconds now) {
    if (static_cast<int>(times.size()) < bound)
        return 0;
    // Until the oldest that keeps the count at its bound has left the window.
    return std::max<Seconds>(1, times[times.size() - static_cast<std::size_t>(bound)] + window - now);
}

NumberLimits::Wait NumberLimits::sendCode(const std::string& phone, Seconds now) {
    // Checked first, so that numbers refused by it are not kept either.
    forget(m_allCodes, kAllCodesWindow, now);
    if (const Seconds wait = waitFor(m_allCodes, kAllCodes, kAllCodesWindow, now); wait > 0)
        return {wait, true};
    Number& n = number(phone, now);
    // A code that could not be tried is not sent either.
    if (const Seconds wait = std::max(waitFor(n.codes, kCodes, kWindow, now),
                                      waitFor(n.wrongCodes, kWrongCodes, kWindow, now));
        wait > 0)
        return {wait, false};
    n.codes.push_back(now);
    m_allCodes.push_back(now);
    return {};
}

Seconds NumberLimits::giveTestCode(Seconds now) {
    forget(m_testCodes, kAllCodesWindow, now);
    if (const Seconds wait = waitFor(m_testCodes, kTestCodes, kAllCodesWindow, now); wait > 0)
        return wait;
    m_testCodes.push_back(now);
    return 0;
}

Seconds NumberLimits::tryCode(const std::string& phone, Seconds now) {
    const Number& n = number(phone, now);
    return waitFor(n.wrongCodes, kWrongCodes, kWindow, now);
}

void NumberLimits::wrongCode(const std::string& phone, Seconds now) {
    number(phone, now).wrongCodes.push_back(now);
}

} // namespace orvel::backend
