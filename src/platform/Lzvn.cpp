// LZVN opcodes, by their first byte (L: literal bytes that follow the opcode, M: match length,
// D: distance; the bits are listed from the most significant):
//   LLMMMDDD DDDDDDDD            small distance   L 0-3, M 3-10, D < 1536 (DDD 0-5)
//   101LLMMM DDDDDDMM DDDDDDDD   medium distance  L 0-3, M 3-34, D < 16384
//   LLMMM111 DDDDDDDD DDDDDDDD   large distance   L 0-3, M 3-10, D < 65536 (little-endian)
//   LLMMM110                     previous distance, L 1-3, M 3-10
//   1110LLLL / 11100000 LLLLLLLL literals only, 1-15 / 16-271
//   1111MMMM / 11110000 MMMMMMMM previous distance again, M 1-15 / 16-271
//   0x06 end of block (followed by 7 bytes of padding), 0x0E and 0x16 nothing;
//   0x1E-0x3E in steps of 8, 0x70-0x7F and 0xD0-0xDF are undefined.
// With L = 1 the MMM values 110 and 111, with L = 2 those from 100 and with L = 3 those from 010
// belong to other opcodes, so a distance opcode's longest match depends on its literal count.
#include "platform/Lzvn.h"

#include <algorithm>
#include <cstring>

namespace pictavo::Compression::Lzvn {

namespace {

constexpr std::uint8_t lzvnEndOpcode = 0x06;
constexpr std::size_t lzvnEndPadding = 7;
constexpr std::size_t lzvnMaxDistance = 0xFFFF;
constexpr std::size_t lzvnSmallDistanceLimit = 0x600;
constexpr std::size_t lzvnMediumDistanceLimit = 0x4000;
constexpr std::size_t lzvnMediumMaxMatch = 34;
constexpr std::size_t lzvnLongRun = 271; // 16 + 255: the longest literal run or match tail
constexpr std::size_t lzvnMinMatch = 4;  // what the encoder looks for

bool lzvnUndefined(std::uint8_t op) {
    if ((op & 0xF0) == 0x70 || (op & 0xF0) == 0xD0)
        return true;
    return op < 0x40 && (op & 7) == 6 && op >= 0x1E;
}

// The longest match a distance opcode can carry beside `literals` literal bytes.
std::size_t lzvnMaxMatchBeside(std::size_t literals) {
    static constexpr std::size_t longest[4] = {10, 8, 6, 4};
    return longest[literals];
}

} // namespace

Outcome decodeBlock(std::span<const std::uint8_t> payload, std::size_t rawSize,
                    std::span<std::uint8_t> out, std::size_t &o) {
    const std::uint8_t *p = payload.data();
    const std::uint8_t *const end = p + payload.size();
    const std::size_t blockEnd = o + rawSize;
    if (blockEnd < o)
        return Outcome::damaged;
    std::size_t previousDistance = 0;

    // Literal bytes from the opcode stream, then a match; both are cut where `out` ends.
    const auto literals = [&](std::size_t count) -> Outcome {
        if (std::size_t(end - p) < count || count > blockEnd - o)
            return Outcome::damaged;
        const std::size_t take = std::min(count, out.size() - o);
        std::memcpy(out.data() + o, p, take);
        p += count;
        o += take;
        return take < count ? Outcome::outputFull : Outcome::finished;
    };
    const auto match = [&](std::size_t length, std::size_t distance) -> Outcome {
        if (distance == 0 || distance > o || length > blockEnd - o)
            return Outcome::damaged;
        const std::size_t take = std::min(length, out.size() - o);
        std::uint8_t *to = out.data() + o;
        const std::uint8_t *from = to - distance;
        if (distance >= take)
            std::memcpy(to, from, take);
        else
            for (std::size_t i = 0; i < take; ++i) // overlapping: each byte may be a copy made here
                to[i] = from[i];
        o += take;
        previousDistance = distance;
        return take < length ? Outcome::outputFull : Outcome::finished;
    };

    while (p < end) {
        const std::uint8_t op = *p;
        std::size_t L = 0, M = 0, D = 0;
        if (op == lzvnEndOpcode)
            return o == blockEnd ? Outcome::finished : Outcome::damaged;
        if (op == 0x0E || op == 0x16) {
            ++p;
            continue;
        }
        if (lzvnUndefined(op))
            return Outcome::damaged;
        if ((op & 0xF0) == 0xE0 || (op & 0xF0) == 0xF0) {
            const bool isLong = (op & 0x0F) == 0;
            if (isLong && end - p < 2)
                return Outcome::damaged;
            const std::size_t count = isLong ? 16 + std::size_t(p[1]) : std::size_t(op & 0x0F);
            p += isLong ? 2 : 1;
            const Outcome done =
                (op & 0xF0) == 0xE0 ? literals(count) : match(count, previousDistance);
            if (done != Outcome::finished)
                return done;
            continue;
        }
        if ((op & 0xE0) == 0xA0) {
            if (end - p < 3)
                return Outcome::damaged;
            L = (op >> 3) & 3;
            M = (std::size_t(op & 7) << 2 | (p[1] & 3)) + 3;
            D = std::size_t(p[1] >> 2) | std::size_t(p[2]) << 6;
            p += 3;
        } else {
            L = op >> 6;
            M = ((op >> 3) & 7) + 3;
            switch (op & 7) {
            case 7:
                if (end - p < 3)
                    return Outcome::damaged;
                D = std::size_t(p[1]) | std::size_t(p[2]) << 8;
                p += 3;
                break;
            case 6:
                D = previousDistance;
                p += 1;
                break;
            default:
                if (end - p < 2)
                    return Outcome::damaged;
                D = std::size_t(op & 7) << 8 | p[1];
                p += 2;
                break;
            }
        }
        if (const Outcome done = literals(L); done != Outcome::finished)
            return done;
        if (const Outcome done = match(M, D); done != Outcome::finished)
            return done;
    }
    return Outcome::damaged; // the opcodes ran out before the end opcode
}

std::vector<std::uint8_t> encodeBlock(std::span<const std::uint8_t> in) {
    std::vector<std::uint8_t> out;
    out.reserve(in.size() + in.size() / 64 + 16);
    const std::uint8_t *src = in.data();
    const std::size_t n = in.size();
    std::size_t previousDistance = 0;

    const auto literalRuns = [&](std::size_t from, std::size_t count) {
        while (count > 0) {
            const std::size_t run = std::min(count, lzvnLongRun);
            if (run < 16) {
                out.push_back(std::uint8_t(0xE0 | run));
            } else {
                out.push_back(0xE0);
                out.push_back(std::uint8_t(run - 16));
            }
            out.insert(out.end(), src + from, src + from + run);
            from += run;
            count -= run;
        }
    };
    // The literals at [from, from + count), then a match of `length` bytes `distance` back.
    const auto putMatch = [&](std::size_t from, std::size_t count, std::size_t length,
                              std::size_t distance) {
        // All but the last three literals go as runs of their own.
        if (count > 3) {
            literalRuns(from, count - 3);
            from += count - 3;
            count = 3;
        }
        std::size_t m = 0;
        if (distance == previousDistance && count == 0) {
            // The whole match continues the previous distance.
        } else if (distance == previousDistance) {
            m = std::min(length, lzvnMaxMatchBeside(count));
            out.push_back(std::uint8_t(count << 6 | (m - 3) << 3 | 6));
        } else if (distance < lzvnSmallDistanceLimit && length <= lzvnMaxMatchBeside(count)) {
            m = length;
            out.push_back(std::uint8_t(count << 6 | (m - 3) << 3 | distance >> 8));
            out.push_back(std::uint8_t(distance));
        } else if (distance < lzvnMediumDistanceLimit) {
            m = std::min(length, lzvnMediumMaxMatch);
            const std::size_t coded = m - 3;
            out.push_back(std::uint8_t(0xA0 | count << 3 | coded >> 2));
            out.push_back(std::uint8_t((distance & 0x3F) << 2 | (coded & 3)));
            out.push_back(std::uint8_t(distance >> 6));
        } else {
            m = std::min(length, lzvnMaxMatchBeside(count));
            out.push_back(std::uint8_t(count << 6 | (m - 3) << 3 | 7));
            out.push_back(std::uint8_t(distance));
            out.push_back(std::uint8_t(distance >> 8));
        }
        out.insert(out.end(), src + from, src + from + count);
        previousDistance = distance;
        for (std::size_t rest = length - m; rest > 0;) {
            const std::size_t part = std::min(rest, lzvnLongRun);
            if (part < 16) {
                out.push_back(std::uint8_t(0xF0 | part));
            } else {
                out.push_back(0xF0);
                out.push_back(std::uint8_t(part - 16));
            }
            rest -= part;
        }
    };

    // Greedy matching on a hash of the next four bytes.
    constexpr int hashBits = 14;
    std::vector<std::int32_t> table(std::size_t(1) << hashBits, -1);
    const auto hashAt = [&](std::size_t i) {
        std::uint32_t v;
        std::memcpy(&v, src + i, 4);
        return (v * 2654435761u) >> (32 - hashBits);
    };
    std::size_t literalStart = 0;
    std::size_t i = 0;
    while (i + lzvnMinMatch <= n) {
        const std::uint32_t h = hashAt(i);
        const std::int32_t candidate = table[h];
        table[h] = std::int32_t(i);
        if (candidate >= 0 && i - std::size_t(candidate) <= lzvnMaxDistance &&
            std::memcmp(src + candidate, src + i, lzvnMinMatch) == 0) {
            std::size_t length = lzvnMinMatch;
            while (i + length < n && src[std::size_t(candidate) + length] == src[i + length])
                ++length;
            putMatch(literalStart, i - literalStart, length, i - std::size_t(candidate));
            i += length;
            literalStart = i;
        } else {
            ++i;
        }
    }
    literalRuns(literalStart, n - literalStart);
    out.push_back(lzvnEndOpcode);
    out.insert(out.end(), lzvnEndPadding, 0);
    return out;
}

} // namespace pictavo::Compression::Lzvn
