#pragma once

#include <QString>
#include <QStringList>

namespace orvel {

// What the app last asked of a stand-in for an outside service, oldest first: enough for one
// session's steps, never a growing record.
class RecentCalls {
public:
    void record(const QString& call) {
        m_calls.append(call);
        if (m_calls.size() > kKept)
            m_calls.remove(0, m_calls.size() - kKept);
    }
    const QStringList& list() const { return m_calls; }
    void clear() { m_calls.clear(); }

private:
    static constexpr qsizetype kKept = 16;
    QStringList m_calls;
};

} // namespace orvel
