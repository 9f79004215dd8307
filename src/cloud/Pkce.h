#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The proof-key values of the browser sign-in (RFC 7636, S256).
namespace pictavo::Pkce {

// Base64 with "-" for "+", "_" for "/" and no "=".
std::string base64url(std::string_view bytes);
// base64url of `count` secure random bytes; none when the system gives no random bytes.
std::optional<std::string> randomURLBase64(std::size_t count);
// base64url of the SHA-256 of the verifier's bytes.
std::string challenge(std::string_view verifier);

} // namespace pictavo::Pkce
