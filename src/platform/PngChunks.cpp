/*
 * Splits a PNG held in memory into its chunks and writes single chunks in the same layout, without
 * inflating anything. Both readers step from one length field to the next; the strict one rejects
 * the file at the first mismatch, while the lenient one keeps the chunks gathered so far. The
 * chunks are views into the caller's bytes, which must outlive them.
 */
#include "platform/PngChunks.h"

#include <algorithm>
#include <cstring>
#include <libdeflate.h>

namespace pictavo::pngchunks {

namespace {

constexpr unsigned char kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
// The format caps a chunk length at 2^31 - 1.
constexpr std::uint32_t kMaxChunkLength = 0x7fffffffu;

void putBe32(std::string &out, std::uint32_t v) {
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    out.append(b, 4);
}

bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace

// Reads four bytes that the caller has checked to be there, at any alignment. They go through
// unsigned char so that values from 0x80 up are not sign-extended.
std::uint32_t be32(const char *at) {
    const auto *p = reinterpret_cast<const unsigned char *>(at);
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 |
           std::uint32_t(p[3]);
}

// The checksum of the type seeds that of the data, which gives the CRC of the two in a row without
// joining them.
std::uint32_t crc(std::string_view type, std::string_view data) {
    // libdeflate's CRC-32 is the PNG one (zlib's), with carry-less multiplies: several times
    // zlib's speed over the image data and a large text entry.
    return libdeflate_crc32(libdeflate_crc32(0, type.data(), type.size()), data.data(),
                            data.size());
}

std::optional<std::vector<Chunk>> parse(std::string_view png) {
    if (png.size() < 8 || std::memcmp(png.data(), kSignature, 8) != 0)
        return std::nullopt;
    std::vector<Chunk> chunks;
    bool sawIdat = false;
    std::size_t pos = 8;
    while (true) {
        // Length, type and CRC take 4 bytes each, so 12 is the smallest chunk. As pos never passes
        // the end, the subtraction cannot wrap.
        if (png.size() - pos < 12)
            return std::nullopt; // ended before IEND
        const std::uint32_t length = be32(png.data() + pos);
        // Compares with the room left instead of adding the length to pos: with 100 bytes and pos
        // at 33, up to 55 bytes of data fit.
        if (length > kMaxChunkLength || png.size() - pos - 12 < length)
            return std::nullopt;
        const std::string_view type = png.substr(pos + 4, 4);
        for (char c : type)
            if (!isLetter(c))
                return std::nullopt;
        const Chunk chunk{type, png.substr(pos + 8, length), png.substr(pos, 12 + length)};
        const bool idat = type == "IDAT";
        if (!idat && crc(type, chunk.data) != be32(png.data() + pos + 8 + length))
            return std::nullopt;
        if (chunks.empty() && (type != "IHDR" || length != 13))
            return std::nullopt;
        sawIdat = sawIdat || idat;
        chunks.push_back(chunk);
        // A 13-byte IHDR moves pos from 8 to 33, where the next length begins.
        pos += 12 + length;
        if (type == "IEND")
            break;
    }
    if (!sawIdat)
        return std::nullopt;
    return chunks;
}

std::optional<std::vector<Chunk>> walk(std::string_view png) {
    if (png.size() < 8 || std::memcmp(png.data(), kSignature, 8) != 0)
        return std::nullopt;
    std::vector<Chunk> chunks;
    std::size_t pos = 8;
    while (png.size() - pos >= 12) {
        const std::uint32_t length = be32(png.data() + pos);
        if (length > kMaxChunkLength || png.size() - pos - 12 < length)
            break;
        const std::string_view type = png.substr(pos + 4, 4);
        if (!std::all_of(type.begin(), type.end(), isLetter))
            break;
        const Chunk chunk{type, png.substr(pos + 8, length), png.substr(pos, 12 + length)};
        // Only the first chunk can void the result here; the checks above merely end the walk.
        if (chunks.empty() && (type != "IHDR" || length != 13 || !crcMatches(chunk)))
            return std::nullopt;
        chunks.push_back(chunk);
        pos += 12 + length;
        if (type == "IEND")
            break;
    }
    if (chunks.empty())
        return std::nullopt;
    // The last chunk is IEND only if the walk got that far, so a caller that needs a whole file
    // must check its type.
    return chunks;
}

bool crcMatches(const Chunk &chunk) {
    return crc(chunk.type, chunk.data) == be32(chunk.whole.data() + chunk.whole.size() - 4);
}

std::optional<std::string_view> textKeyword(const Chunk &chunk) {
    if (chunk.type != "tEXt" && chunk.type != "zTXt" && chunk.type != "iTXt")
        return std::nullopt;
    // A zero byte ends the keyword; without one, the whole data is returned.
    const auto end = chunk.data.find('\0');
    return chunk.data.substr(0, end == std::string_view::npos ? chunk.data.size() : end);
}

bool isAnimationChunk(const Chunk &chunk) {
    return chunk.type == "acTL" || chunk.type == "fcTL" || chunk.type == "fdAT";
}

void append(std::string &out, std::string_view type, std::string_view data) {
    putBe32(out, static_cast<std::uint32_t>(data.size()));
    out.append(type);
    out.append(data);
    // The CRC covers type and data but not the length.
    putBe32(out, crc(type, data));
}

} // namespace pictavo::pngchunks
