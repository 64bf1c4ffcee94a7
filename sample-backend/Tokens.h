#pragma once
// Compact JSON web tokens signed with HMAC-SHA256, for the identity service's ID tokens and the
// API's bearer tokens (each with its own key and audience).
#include "WireTime.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

namespace orvel::backend {

class TokenSigner {
public:
    explicit TokenSigner(std::string key);
    std::string sign(const nlohmann::json& claims) const;
    // The claims when the signature matches, the token has not expired ("exp" > now) and its
    // "aud" equals `audience`; nullopt otherwise.
    std::optional<nlohmann::json> verify(const std::string& token, const std::string& audience,
                                         Seconds now) const;

private:
    std::string key_;
};

std::string base64UrlEncode(const std::string& bytes);
std::optional<std::string> base64UrlDecode(const std::string& text);

} // namespace orvel::backend
