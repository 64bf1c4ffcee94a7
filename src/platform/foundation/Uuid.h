#pragma once

#include <QString>

namespace orvel {

// A new random (version 4) UUID in upper-case hexadecimal,
// "E621E1F8-C36C-495A-93FC-0C247A3E6E5F".
QString uuidString();

// The same form in lower case, for ids the backend expects in lower case (the session id).
QString lowercaseUuidString();

} // namespace orvel
