#pragma once

namespace orvel {

// Failures the identity wrapper raises itself (the service's own errors pass through unchanged).
enum class IdentityError {
    verificationIdUnavailable, // sign-in with a code while no verification id is stored
    noCurrentUser,             // the operation needs a signed-in user and there is none
    nilToken,                  // the service answered a token request with neither token nor error
};

const char* toRaw(IdentityError error);

} // namespace orvel
