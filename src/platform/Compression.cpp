/*
 * Inflates and deflates zlib or raw DEFLATE data held in memory. Both inflate overloads share one
 * template that differs only in the output container: it grows the output up to the caller's limit
 * and feeds zlib in bounded steps until the stream ends or fails.
 */
#include "platform/Compression.h"

#include <algorithm>
#include <zlib.h>

namespace pictavo::Compression {

namespace {

// Whether two bytes form a valid RFC 1950 header: method 8, a window of at most 32 KiB and the
// check bits that make the pair a multiple of 31.
bool hasZlibHeader(const std::uint8_t *data, std::size_t size) {
    if (size < 2)
        return false;
    const unsigned cmf = data[0], flg = data[1];
    // The pair 0x78 0x9C passes: the low four bits are 8, the high four are 7, and 120 * 256 + 156
    // = 30876 = 31 * 996.
    return (cmf & 0x0F) == 8 && (cmf >> 4) <= 7 && (cmf * 256 + flg) % 31 == 0;
}

template <typename Out>
std::optional<Out> inflateImpl(const std::uint8_t *data, std::size_t size, std::size_t limit,
                               Framing framing, std::size_t *producedOut) {
    if (producedOut)
        *producedOut = 0;
    const bool zlib =
        framing == Framing::zlib || (framing == Framing::zlibOrRaw && hasZlibHeader(data, size));
    z_stream zs{};
    // Negative window bits tell zlib to expect neither header nor checksum.
    if (inflateInit2(&zs, zlib ? MAX_WBITS : -MAX_WBITS) != Z_OK)
        return std::nullopt;
    Out out;
    // A guess that saves regrowing: 100 input bytes start with 65536 bytes of room, 100000 with
    // 400000, both cut to the limit.
    out.resize(std::min<std::size_t>(limit, std::max<std::size_t>(65536, size * 4)));
    zs.next_in = const_cast<Bytef *>(data);
    std::size_t inLeft = size;
    std::size_t produced = 0;
    bool ok = true;
    int rc = Z_OK;
    // Only the stream's own end mark finishes the loop normally; input after it stays unread.
    while (rc != Z_STREAM_END) {
        if (produced == out.size()) {
            if (out.size() >= limit) {
                ok = false; // more than the limit allows
                break;
            }
            out.resize(std::min(limit, std::max<std::size_t>(out.size() * 2, 65536)));
        }
        // zlib counts room and input in 32-bit fields, so a call gets at most 1 GiB of either,
        // while inLeft and produced keep the full totals.
        const std::size_t inStep = std::min<std::size_t>(inLeft, 1u << 30);
        const std::size_t room = std::min<std::size_t>(out.size() - produced, 1u << 30);
        zs.avail_in = static_cast<uInt>(inStep);
        // Set anew each round because the resize above may have moved the buffer.
        zs.next_out = reinterpret_cast<Bytef *>(out.data()) + produced;
        zs.avail_out = static_cast<uInt>(room);
        rc = ::inflate(&zs, Z_NO_FLUSH);
        produced += room - zs.avail_out;
        inLeft -= inStep - zs.avail_in;
        // An error, or a stream that stopped before its end although output room was left: the
        // input is used up and will never be completed.
        if ((rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) ||
            (rc != Z_STREAM_END && inLeft == 0 && zs.avail_out != 0)) {
            // A stream that asks for a preset dictionary fails here too.
            ok = false;
            break;
        }
    }
    inflateEnd(&zs);
    // Reported before the failure test, so the caller learns what a failed stream cost.
    if (producedOut)
        *producedOut = produced;
    if (!ok)
        return std::nullopt;
    out.resize(produced);
    return out;
}

} // namespace

std::optional<std::string> inflate(std::string_view in, std::size_t limit, Framing framing,
                                   std::size_t *produced) {
    return inflateImpl<std::string>(reinterpret_cast<const std::uint8_t *>(in.data()), in.size(),
                                    limit, framing, produced);
}

std::optional<std::vector<std::uint8_t>> inflate(std::span<const std::uint8_t> in,
                                                 std::size_t limit, Framing framing,
                                                 std::size_t *produced) {
    return inflateImpl<std::vector<std::uint8_t>>(in.data(), in.size(), limit, framing, produced);
}

std::vector<std::uint8_t> deflate(std::span<const std::uint8_t> in, Framing framing, int level) {
    z_stream zs{};
    deflateInit2(&zs, level, Z_DEFLATED, framing == Framing::raw ? -MAX_WBITS : MAX_WBITS, 8,
                 Z_DEFAULT_STRATEGY);
    // deflateBound covers the worst case for one finishing call, so the buffer needs no growing,
    // only the cut to total_out.
    std::vector<std::uint8_t> out(deflateBound(&zs, static_cast<uLong>(in.size())));
    zs.next_in = const_cast<Bytef *>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    ::deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

} // namespace pictavo::Compression
