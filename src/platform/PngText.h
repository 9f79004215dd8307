#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QByteArray;

namespace pictavo {

// PNG text entries (tEXt, zTXt and iTXt chunks). Text chunks may sit before or after the image
// data; both places are read. They are read at the chunk level, without decoding the image: an
// editable capture carries its whole document in one entry, which must come back quickly and
// even when the image data is damaged. Entries may be far larger than libpng's default limit
// for text, up to `maxTextBytes`. Writing goes through libpng.
namespace PngText {

inline constexpr std::size_t maxTextBytes = 768u * 1024 * 1024;
// Dimensions a PNG may claim before it is refused without decoding anything.
inline constexpr std::uint32_t maxDimension = 1'000'000;
inline constexpr std::uint64_t maxPixels = 400'000'000;

struct Entry {
    std::string keyword;
    std::string text; // UTF-8 for iTXt, Latin-1 bytes as stored for tEXt and zTXt
};

bool hasPngSignature(std::string_view bytes);

// Every text entry of the PNG, in file order; absent when the bytes are not a PNG (or claim
// dimensions above the limits). Malformed text chunks, or ones whose CRC fails, are skipped. The
// text made from one file is held to `budget` bytes in all: compressed text counts as inflated,
// and what an entry that fails to inflate made counts too. Entries beyond are skipped.
std::optional<std::vector<Entry>> readEntries(std::string_view png,
                                              std::size_t budget = maxTextBytes);

// The text of the first intact entry named `keyword`; absent when there is none or the PNG is
// unreadable. Entries under other keywords are not inflated, and the text made for this keyword
// is held to `budget` bytes in all, as for readEntries. An entry skipped for its CRC or its
// content is logged.
std::optional<std::string> readText(std::string_view png, std::string_view keyword,
                                    std::size_t budget = maxTextBytes);

// readText without a copy: the text points into `png` when it is stored as is, or into
// `storage` when it was inflated there.
std::optional<std::string_view> findText(std::string_view png, std::string_view keyword,
                                         std::string &storage, std::size_t budget = maxTextBytes);

// True when libpng decodes every row of the image of `png` (the first frame of an animation),
// its checksums included; otherwise false with libpng's reason in `error`. One row is held at a
// time: this costs the time of a decode, not its memory. Text and other ancillary chunks are
// not read.
bool imageDecodes(std::string_view png, std::string *error = nullptr);

// Width and height from the header, without decoding; absent when not a PNG.
std::optional<std::pair<std::uint32_t, std::uint32_t>> dimensions(std::string_view png);

// How encodeRgba stores text entries.
enum class TextForm {
    compressed, // zTXt: deflated
    plain,      // tEXt: as is; read back without inflating (the text must hold no NUL byte)
};

// How the image data is written.
struct ImageOptions {
    // zlib level 0–9; below 0, libpng's default.
    int compressionLevel = -1;
    // Every row filtered by "up" alone instead of libpng's adaptive choice among all five:
    // several times quicker, and screenshots, flat and repetitive, compress nearly as well.
    // Images of a megapixel or more are then also compressed in bands on several threads.
    bool upFilterOnly = false;
    // The physical density (a pHYs chunk) in pixels per metre; left out when either is 0.
    std::uint32_t pixelsPerMeterX = 0, pixelsPerMeterY = 0;
};

// Encodes straight (not premultiplied) 8-bit RGBA rows as a PNG carrying `entries` as text
// chunks of the given form ahead of the image data, in one pass. `stride` is the byte distance
// of two rows. Absent (with `error` set) on failure.
std::optional<std::string>
encodeRgba(const std::uint8_t *rgba, std::uint32_t width, std::uint32_t height, std::size_t stride,
           const std::vector<Entry> &entries, std::string *error = nullptr,
           TextForm form = TextForm::compressed, const ImageOptions &options = {});

// Where a streamed text goes, piece by piece.
using TextSink = std::function<void(std::string_view)>;

// A plain (tEXt) entry handed over piece by piece while the PNG is written, so that a large text
// is never held whole: `size` bytes in all, which `write` passes to the sink in order. It must
// not throw; pieces that come to another size or hold a NUL byte fail the encoding.
struct TextWriter {
    std::string keyword;
    std::size_t size = 0;
    std::function<void(const TextSink &)> write;
};

// encodeRgba with one streamed plain entry, into `out` (replacing what it held); false (with
// `error` set) on failure.
bool encodeRgba(QByteArray &out, const std::uint8_t *rgba, std::uint32_t width,
                std::uint32_t height, std::size_t stride, const TextWriter &text,
                std::string *error = nullptr);

} // namespace PngText

} // namespace pictavo
