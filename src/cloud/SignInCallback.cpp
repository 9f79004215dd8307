/*
 * Takes the code and state out of the address that ends a sign-in. parse works from the outside
 * in: scheme, fragment, authority, query, then the items one by one. Items are split before
 * percentDecoded runs, so an encoded "&" or "=" stays part of its value. A failed check gives
 * none, not a half-filled Fields.
 */
#include "cloud/SignInCallback.h"

#include "platform/Utf8.h"

#include <cctype>

namespace pictavo::SignInCallback {

namespace {

// The digit's value from 0 to 15, or -1 for any other character, which percentDecoded takes as
// "leave the % alone".
int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Percent-decoding; a "%" not followed by two hex digits stays as it is.
std::string percentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // "%2F" gives 2 * 16 + 15 = 47, a "/". A cut-off "%2" at the end fails the length test and
        // is copied. Output is not decoded again: "%2541" becomes "%41".
        if (text[i] == '%' && i + 2 < text.size()) {
            const int hi = hexValue(text[i + 1]);
            const int lo = hexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    // tolower is undefined for negative values other than EOF, hence the casts.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

std::optional<Fields> parse(std::string_view address) {
    const std::size_t colon = address.find("://");
    if (colon == std::string_view::npos || !equalsIgnoringCase(address.substr(0, colon), scheme))
        return std::nullopt;
    std::string_view rest = address.substr(colon + 3);
    // The fragment goes first, so that a "/" or "?" inside it cannot be taken for the end of the
    // authority or the start of the query.
    if (const std::size_t hash = rest.find('#'); hash != std::string_view::npos)
        rest = rest.substr(0, hash);
    // With neither "/" nor "?" the authority is all of the rest. A path after the host is passed
    // over.
    const std::size_t authorityEnd = rest.find_first_of("/?");
    const std::string_view authority = rest.substr(0, authorityEnd);
    if (authority != host)
        return std::nullopt;
    const std::size_t question = rest.find('?');
    if (question == std::string_view::npos)
        return std::nullopt;
    std::string_view query = rest.substr(question + 1);
    std::optional<std::string> code, state;
    bool sawCode = false, sawState = false;
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view item = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        if (item.empty())
            continue;
        // An item without "=" has no value but still counts as the first of its name:
        // "code&code=x" gives none.
        const std::size_t eq = item.find('=');
        const std::string name = percentDecoded(item.substr(0, eq));
        std::optional<std::string> value;
        if (eq != std::string_view::npos)
            value = percentDecoded(item.substr(eq + 1));
        if (name == "code" && !sawCode) {
            sawCode = true;
            code = std::move(value);
        } else if (name == "state" && !sawState) {
            sawState = true;
            state = std::move(value);
        }
    }
    // UTF-8 is tested after decoding, since escapes can produce any bytes.
    if (!code || code->empty() || !state || state->empty() || !isValidUtf8(*code) ||
        !isValidUtf8(*state))
        return std::nullopt;
    return Fields{std::move(*code), std::move(*state)};
}

} // namespace pictavo::SignInCallback
