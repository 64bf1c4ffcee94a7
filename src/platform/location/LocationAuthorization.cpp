/*
 * Holds the permission status and accuracy in one State, tells observers when either changes, and
 * mirrors a granted status into a small text file. A request goes through the policy, and the
 * answer goes to setStatus(), which stores it, updates the file and then notifies, in that order.
 * rememberIn() is the way back from file to status. State has no lock, so callers must keep to one
 * thread at a time.
 */
#include "platform/location/LocationAuthorization.h"

#include "platform/foundation/AtomicFile.h"

#include <QFile>

#include <cstdio>
#include <map>

namespace orvel {

struct LocationAuthorization::State {
    AuthorizationStatus status;
    AccuracyAuthorization accuracy;
    // Set by the first "always" request that reaches the policy, whatever the answer, and not
    // cleared afterwards. It is not written to the file, so a later launch may ask for the upgrade
    // once more.
    bool askedAlways = false;
    Policy policy;
    QString memory; // where a grant is kept across launches; empty: nowhere
    std::map<std::uint64_t, std::function<void()>> observers;
    std::uint64_t nextId = 0;

    // A status without grant text removes the file, so an old grant cannot come back at the next
    // launch. A file that is already absent is no error.
    void remember() const {
        if (memory.isEmpty())
            return;
        const QByteArray kept = grantText(status);
        QString problem;
        if (!kept.isEmpty())
            problem = replaceFileAtomically(memory, kept, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        else if (QFile::exists(memory) && !QFile::remove(memory))
            problem = QStringLiteral("cannot remove %1").arg(memory);
        if (!problem.isEmpty())
            std::fprintf(stderr, "orvel: the location permission is not kept for the next launch: %s\n",
                         qPrintable(problem));
    }

    // The same text is written and compared on reading, so changing a string here makes grants
    // kept by earlier launches unreadable.
    static QByteArray grantText(AuthorizationStatus status) {
        switch (status) {
        case AuthorizationStatus::AuthorizedWhenInUse:
            return QByteArrayLiteral("when-in-use\n");
        case AuthorizationStatus::AuthorizedAlways:
            return QByteArrayLiteral("always\n");
        default:
            return {};
        }
    }

    void notify() {
        // The copy also keeps a callback alive while it runs, even if it drops its own token.
        // Observers added during the round are not in the copy and first hear of the next change.
        const auto observersNow = observers; // an observer may stop observing while told
        for (const auto& [id, onChange] : observersNow) {
            if (observers.count(id))
                onChange();
        }
    }
};

namespace {

AuthorizationStatus grantAsAsked(LocationAuthorization::Request request) {
    return request == LocationAuthorization::Request::Always ? AuthorizationStatus::AuthorizedAlways
                                                             : AuthorizationStatus::AuthorizedWhenInUse;
}

} // namespace

// State is filled by position, so these values must follow the order of its fields.
LocationAuthorization::LocationAuthorization(AuthorizationStatus status, AccuracyAuthorization accuracy)
    : m_state(std::make_shared<State>(State{status, accuracy, false, grantAsAsked, {}, {}, 0})) {}

LocationAuthorization::~LocationAuthorization() = default;

AuthorizationStatus LocationAuthorization::status() const {
    return m_state->status;
}

AccuracyAuthorization LocationAuthorization::accuracy() const {
    return m_state->accuracy;
}

void LocationAuthorization::setPolicy(Policy policy) {
    // Calling an empty std::function throws, so an empty policy is replaced by the default and
    // request() can call it unchecked.
    m_state->policy = policy ? std::move(policy) : Policy(grantAsAsked);
}

void LocationAuthorization::request(Request request) {
    const AuthorizationStatus now = m_state->status;
    const bool upgrade = request == Request::Always && now == AuthorizationStatus::AuthorizedWhenInUse &&
                         !m_state->askedAlways;
    if (now != AuthorizationStatus::NotDetermined && !upgrade)
        return;
    // Marked before the policy runs. If "always" is asked while undecided and the policy answers
    // "when in use", a later "always" request is no longer an upgrade and returns early.
    if (request == Request::Always)
        m_state->askedAlways = true;
    AuthorizationStatus answer = m_state->policy(request);
    // Declining an upgrade keeps what was granted before.
    if (upgrade && !isAuthorized(answer))
        answer = now;
    setStatus(answer);
}

void LocationAuthorization::requestTemporaryFullAccuracy() {
    setAccuracy(AccuracyAuthorization::FullAccuracy);
}

void LocationAuthorization::setStatus(AuthorizationStatus status) {
    if (m_state->status == status)
        return;
    m_state->status = status;
    m_state->remember();
    m_state->notify();
}

void LocationAuthorization::rememberIn(const QString& path) {
    m_state->memory = path;
    if (m_state->status != AuthorizationStatus::NotDetermined) {
        m_state->remember();
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray kept = file.read(64);
    for (const AuthorizationStatus granted :
         {AuthorizationStatus::AuthorizedWhenInUse, AuthorizationStatus::AuthorizedAlways}) {
        if (kept == State::grantText(granted)) {
            // Assigned directly rather than through setStatus(), which would write back the file
            // that was just read.
            m_state->status = granted;
            m_state->notify();
            return;
        }
    }
}

void LocationAuthorization::setAccuracy(AccuracyAuthorization accuracy) {
    if (m_state->accuracy == accuracy)
        return;
    m_state->accuracy = accuracy;
    m_state->notify();
}

rx::AnyCancellable LocationAuthorization::observe(std::function<void()> onChange) {
    // Ids count up and are not reused, so an old token cannot remove a newer observer.
    const std::uint64_t id = m_state->nextId++;
    m_state->observers.emplace(id, std::move(onChange));
    // The token holds the State weakly: it may outlive the authorization, and then cancelling does
    // nothing.
    std::weak_ptr<State> weak = m_state;
    return rx::AnyCancellable([weak, id] {
        if (auto state = weak.lock())
            state->observers.erase(id);
    });
}

LocationAuthorization& LocationAuthorization::shared() {
    static LocationAuthorization authorization;
    return authorization;
}

} // namespace orvel
