#pragma once

#include "platform/location/Location.h"
#include "platform/reactive/AnyCancellable.h"

#include <QString>

#include <functional>
#include <memory>

namespace orvel {

// The process's permission to use the position, shared by all its location managers. The
// desktop has no system prompt for it, so a policy answers a request (by default: granted as
// asked). Tests and settings change it with setStatus(). A permission granted is kept from one
// launch to the next when the app names a file for it (rememberIn), as a system keeps an app's
// permission: a returning traveller's managers get their first report authorised.
class LocationAuthorization {
public:
    enum class Request { WhenInUse, Always };
    using Policy = std::function<AuthorizationStatus(Request)>;

    explicit LocationAuthorization(AuthorizationStatus status = AuthorizationStatus::NotDetermined,
                                   AccuracyAuthorization accuracy = AccuracyAuthorization::FullAccuracy);
    ~LocationAuthorization();
    LocationAuthorization(const LocationAuthorization&) = delete;
    LocationAuthorization& operator=(const LocationAuthorization&) = delete;

    AuthorizationStatus status() const;
    AccuracyAuthorization accuracy() const;

    // The answer to the next requests.
    void setPolicy(Policy policy);
    // Asks only while nothing is decided; "always" may also be asked once
    // after "when in use" was granted. Any other request changes nothing.
    void request(Request request);
    // Full accuracy for the rest of the session when it is reduced (the desktop grants it).
    void requestTemporaryFullAccuracy();

    // The traveller (or a test) changed the permission; observers hear of every change.
    void setStatus(AuthorizationStatus status);
    void setAccuracy(AccuracyAuthorization accuracy);

    // Keeps a granted permission in the file at `path` (its folder must exist when it is written):
    // one granted in an earlier launch is taken now, while nothing is decided yet, and from now on
    // each change is written there. Only a grant is kept: a refusal (the desktop's location service may
    // refuse on its own) leaves the next launch undecided, to ask again. A file that cannot be read or holds
    // anything else counts as no grant; one that cannot be written is reported on stderr and the permission
    // still holds for this launch.
    void rememberIn(const QString& path);

    // Calls `onChange` after the status or the accuracy changed, until the token goes.
    [[nodiscard]] rx::AnyCancellable observe(std::function<void()> onChange);

    // The process's own.
    static LocationAuthorization& shared();

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace orvel
