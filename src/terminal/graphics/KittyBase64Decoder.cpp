/*
 * Decodes base64 that arrives in pieces and appends the bytes to the caller's vector. The
 * accumulator, its bit count and the digit count last between calls, so a piece may end anywhere
 * within a group of four digits. Characters outside the alphabet are skipped. Padding after a
 * single digit sets a failure that makes later calls return at once, though bytes already decoded
 * stay in the vector.
 */
#include "terminal/graphics/KittyBase64Decoder.h"

#include <array>

namespace pictavo::term {

namespace {

const std::array<std::int8_t, 256> &digitValues() {
    static const std::array<std::int8_t, 256> value = [] {
        std::array<std::int8_t, 256> v{};
        v.fill(-1);
        const char *alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i)
            v[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
        return v;
    }();
    return value;
}

} // namespace

void KittyBase64Decoder::feed(ByteSpan text, std::vector<std::uint8_t> &out) {
    if (failed_)
        return;
    const auto &value = digitValues();
    const std::size_t start = out.size();
    // An upper bound, cut back at the end. At most 6 bits carry over from the last call: 7 digits
    // after one carried digit make 6 bytes, and 7 / 4 * 3 + 3 is 6.
    out.resize(start + text.size() / 4 * 3 + 3);
    std::uint8_t *o = out.data() + start;
    const std::uint8_t *p = text.data(), *end = p + text.size();
    while (p < end) {
        // Whole groups of four digits at a group boundary: the common case, taken four at a time.
        if (bits_ == 0 && digits_ % 4 == 0 && end - p >= 4) {
            const int a = value[p[0]], b = value[p[1]], c = value[p[2]], d = value[p[3]];
            // One -1 makes the OR negative, and the group then goes through the slower path digit
            // by digit.
            if ((a | b | c | d) >= 0) {
                const std::uint32_t v = std::uint32_t(a) << 18 | std::uint32_t(b) << 12 |
                                        std::uint32_t(c) << 6 | std::uint32_t(d);
                o[0] = std::uint8_t(v >> 16);
                o[1] = std::uint8_t(v >> 8);
                o[2] = std::uint8_t(v);
                o += 3;
                p += 4;
                digits_ += 4;
                continue;
            }
        }
        const std::uint8_t ch = *p++;
        if (ch == '=') {
            // Padding ends a group; a group may start again after it.
            if (digits_ % 4 == 1) {
                failed_ = true;
                break;
            }
            // In "TQ==" the first '=' raises the count from 2 to 4 and drops the 4 spare bits; the
            // second finds a full group and changes nothing.
            if (digits_ % 4 != 0) {
                digits_ += 4 - digits_ % 4;
                bits_ = 0;
                acc_ = 0;
            }
            continue;
        }
        const std::int8_t v = value[ch];
        if (v < 0)
            continue;
        acc_ = (acc_ << 6) | static_cast<std::uint32_t>(v);
        bits_ += 6;
        ++digits_;
        if (bits_ >= 8) {
            bits_ -= 8;
            *o++ = static_cast<std::uint8_t>(acc_ >> bits_);
        }
        if (digits_ % 4 == 0) {
            bits_ = 0;
            acc_ = 0;
        }
    }
    out.resize(std::size_t(o - out.data()));
}

} // namespace pictavo::term
