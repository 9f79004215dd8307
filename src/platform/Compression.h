#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pictavo::Compression {

// How a DEFLATE stream is framed: with the two-byte header and checksum of RFC 1950, bare
// (RFC 1951), or whichever the first two bytes show.
enum class Framing { zlib, raw, zlibOrRaw };

// Inflates all of `in` into at most `limit` bytes. Fails on a damaged stream, on one that ends
// before its final block (at once: nothing waits for more input), and on output past `limit`
// (inflation stops there, so a small bomb costs at most `limit` bytes). `produced`, when given,
// receives the bytes made, also on failure, so callers can bound the work of many streams.
std::optional<std::string> inflate(std::string_view in, std::size_t limit,
                                   Framing framing = Framing::zlib,
                                   std::size_t *produced = nullptr);
std::optional<std::vector<std::uint8_t>> inflate(std::span<const std::uint8_t> in,
                                                 std::size_t limit, Framing framing = Framing::zlib,
                                                 std::size_t *produced = nullptr);

// Compresses `in` as a zlib (RFC 1950) or raw (RFC 1951) stream.
std::vector<std::uint8_t> deflate(std::span<const std::uint8_t> in, Framing framing = Framing::zlib,
                                  int level = 6);

// LZFSE streams (blocks of LZ matches coded with finite-state entropy tables, ended by "bvx$").
// The encoder writes compressed blocks, or a stored block where compression would not pay; an
// input under 4 KiB becomes one LZVN block when that is smaller.
std::vector<std::uint8_t> lzfseEncode(std::span<const std::uint8_t> in);
// Decodes the stream in `in` into `out`, writing at most `out.size()` bytes: a stream longer than
// that stops when `out` is full. Returns the bytes written, or 0 for a damaged or unfinished
// stream. Reads compressed blocks of both table forms, LZVN blocks and stored blocks.
std::size_t lzfseDecode(std::span<const std::uint8_t> in, std::span<std::uint8_t> out);

} // namespace pictavo::Compression
