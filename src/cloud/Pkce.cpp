/*
 * Builds the proof-key texts of a sign-in. randomURLBase64 and challenge both end in base64url,
 * the first with random bytes, the second with a SHA-256 digest. No state is kept between calls,
 * so the caller holds on to the verifier.
 */
#include "cloud/Pkce.h"

#include "platform/SecureRandom.h"
#include "platform/Sha256.h"

namespace pictavo::Pkce {

std::string base64url(std::string_view bytes) {
    static constexpr char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    // The padded length, at most two characters too many: 32 bytes reserve 44 and fill 43.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Without the cast a byte from 0x80 up could be negative and smear ones over its neighbours'
    // bits.
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    for (; i + 3 <= bytes.size(); i += 3) {
        const unsigned v = (at(i) << 16) | (at(i + 1) << 8) | at(i + 2);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    const std::size_t left = bytes.size() - i;
    // One byte left gives two characters, two bytes give three; the missing low bits are zero.
    // 0xFF becomes "_w".
    if (left == 1) {
        const unsigned v = at(i) << 16;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
    } else if (left == 2) {
        const unsigned v = (at(i) << 16) | (at(i + 1) << 8);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
    }
    return out;
}

std::optional<std::string> randomURLBase64(std::size_t count) {
    auto bytes = SecureRandom::bytes(count);
    if (!bytes)
        return std::nullopt;
    return base64url(*bytes);
}

std::string challenge(std::string_view verifier) {
    // The hash covers the verifier's characters as passed, not the bytes they encode; the raw
    // digest is encoded, not its hex form.
    const auto digest = Sha256::digest(verifier);
    return base64url(
        std::string_view(reinterpret_cast<const char *>(digest.data()), digest.size()));
}

} // namespace pictavo::Pkce
