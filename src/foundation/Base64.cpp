#include "foundation/Base64.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace pictavo::Base64 {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The two characters of every 12-bit value: documents carry images of tens of megabytes, so the
// coder works a whole group at a time rather than a character at a time.
constexpr std::array<std::array<char, 2>, 4096> makePairs() {
    std::array<std::array<char, 2>, 4096> pairs{};
    for (int v = 0; v < 4096; ++v)
        pairs[v] = {kAlphabet[v >> 6], kAlphabet[v & 63]};
    return pairs;
}
constexpr auto kPairs = makePairs();

// For each place in a group of four, every character's six bits shifted to where they go in the
// group's 24 bits; a character outside the alphabet sets bit 24 instead.
constexpr std::uint32_t kInvalid = 1u << 24;
using DecodeTables = std::array<std::array<std::uint32_t, 256>, 4>;

constexpr DecodeTables makeDecodeTables() {
    DecodeTables tables{};
    for (auto &table : tables)
        for (auto &v : table)
            v = kInvalid;
    for (std::uint32_t i = 0; i < 64; ++i)
        for (int place = 0; place < 4; ++place)
            tables[place][static_cast<unsigned char>(kAlphabet[i])] = i << (18 - 6 * place);
    return tables;
}
constexpr DecodeTables kDecode = makeDecodeTables();

std::uint32_t group(const unsigned char *c) {
    return kDecode[0][c[0]] | kDecode[1][c[1]] | kDecode[2][c[2]] | kDecode[3][c[3]];
}

} // namespace

std::string encode(const QByteArray &bytes) {
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const std::size_t n = static_cast<std::size_t>(bytes.size());
    std::string out((n + 2) / 3 * 4, '=');
    char *o = out.data();
    std::size_t i = 0;
    for (; i + 3 <= n; i += 3, o += 4) {
        const std::uint32_t v = (p[i] << 16) | (p[i + 1] << 8) | p[i + 2];
        std::memcpy(o, kPairs[v >> 12].data(), 2);
        std::memcpy(o + 2, kPairs[v & 0xfff].data(), 2);
    }
    if (n - i == 1) {
        const std::uint32_t v = p[i] << 4;
        std::memcpy(o, kPairs[v].data(), 2); // "==" is already in place
    } else if (n - i == 2) {
        const std::uint32_t v = (p[i] << 16) | (p[i + 1] << 8);
        std::memcpy(o, kPairs[v >> 12].data(), 2);
        o[2] = kAlphabet[(v >> 6) & 63];
    }
    return out;
}

std::optional<QByteArray> decode(std::string_view text, std::size_t maxBytes) {
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=')
        padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
    const std::size_t decodedSize = text.size() / 4 * 3 - padding;
    if (decodedSize > maxBytes)
        return std::nullopt;

    QByteArray out;
    out.resize(static_cast<qsizetype>(decodedSize));
    auto *dst = reinterpret_cast<unsigned char *>(out.data());
    const auto *src = reinterpret_cast<const unsigned char *>(text.data());
    // Every group but a padded last one; a stray character anywhere shows in `seen` at the end.
    const std::size_t whole = text.size() / 4 - (padding ? 1 : 0);
    std::uint32_t seen = 0;
    for (std::size_t g = 0; g < whole; ++g, src += 4, dst += 3) {
        const std::uint32_t v = group(src);
        seen |= v;
        dst[0] = static_cast<unsigned char>(v >> 16);
        dst[1] = static_cast<unsigned char>(v >> 8);
        dst[2] = static_cast<unsigned char>(v);
    }
    if (seen & kInvalid)
        return std::nullopt;
    if (padding) {
        // "xx==" or "xxx=": the padding stands in for characters whose bits are then zero.
        const unsigned char third = padding == 2 ? static_cast<unsigned char>('A') : src[2];
        const unsigned char last[4] = {src[0], src[1], third, 'A'};
        const std::uint32_t v = group(last);
        if (v & kInvalid)
            return std::nullopt;
        // Bits that padding drops must be zero, or two texts would decode to the same bytes.
        if ((padding == 1 && (v & 0xFF) != 0) || (padding == 2 && (v & 0xFFFF) != 0))
            return std::nullopt;
        dst[0] = static_cast<unsigned char>(v >> 16);
        if (padding == 1)
            dst[1] = static_cast<unsigned char>(v >> 8);
    }
    return out;
}

} // namespace pictavo::Base64
