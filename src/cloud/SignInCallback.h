#pragma once

#include <optional>
#include <string>
#include <string_view>

// The address the browser returns to after the cloud's sign-in page:
// pictavo://auth?code=…&state=…. Any program or web page can hand the running instance such an
// address, so it is read strictly, from the text as it was sent.
namespace pictavo::SignInCallback {

inline constexpr const char *scheme = "pictavo";
inline constexpr const char *host = "auth";

struct Fields {
    std::string code;
    std::string state;
};

// The first "code" and the first "state" item, percent-decoded. None unless the scheme is ours,
// the host is exactly "auth" as sent (no user, port or other letter case), and both values are
// present, not empty and UTF-8 text ("+" stays "+").
std::optional<Fields> parse(std::string_view address);

} // namespace pictavo::SignInCallback
