#pragma once

// Chunk-level reading and writing of PNG files, for putting a text entry into a PNG without
// decoding or re-encoding its image: the pixels, bit depth, palette and colour profile stay
// exactly as they are.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pictavo::pngchunks {

struct Chunk {
    std::string_view type; // four letters
    std::string_view data;
    std::string_view whole; // length, type, data and CRC as stored
};

// The chunks of a structurally sound PNG: the signature, chunk lengths inside the bytes, IHDR
// first with 13 bytes, at least one IDAT, IEND present (anything after it is dropped), and a
// correct CRC on every chunk but the image data (which is not decoded here, so not checked
// either). None for anything else.
std::optional<std::vector<Chunk>> parse(std::string_view png);

// The chunks of a PNG as far as its structure holds: the signature, IHDR first with 13 bytes
// and a correct CRC, then every chunk whose declared length lies inside the bytes, up to IEND or
// the first chunk that does not fit; a file cut short or with garbage behind its last whole
// chunk still gives the chunks before. Only the chunk headers are read: the CRCs of the other
// chunks are left to crcMatches, for the chunks the caller reads. None when the signature or
// IHDR is wrong. For reading what a damaged file still holds.
std::optional<std::vector<Chunk>> walk(std::string_view png);

// The big-endian 32-bit number at `at`, as PNG stores lengths, sizes and CRCs.
std::uint32_t be32(const char *at);

// True when the CRC stored with `chunk` matches its type and data.
bool crcMatches(const Chunk &chunk);

// The keyword of a tEXt, zTXt or iTXt chunk; none for other chunks.
std::optional<std::string_view> textKeyword(const Chunk &chunk);

// True for the chunks of an animated PNG (acTL, fcTL, fdAT).
bool isAnimationChunk(const Chunk &chunk);

// CRC-32 of the PNG format (ISO 3309) over `type` then `data`.
std::uint32_t crc(std::string_view type, std::string_view data);

// Appends one chunk (length, type, data, CRC) to `out`.
void append(std::string &out, std::string_view type, std::string_view data);

} // namespace pictavo::pngchunks
