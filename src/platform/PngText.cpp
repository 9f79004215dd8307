#include "platform/PngText.h"

#include "platform/Compression.h"
#include "platform/DebugLog.h"
#include "platform/LargeBuffer.h"
#include "platform/PngBandDeflate.h"
#include "platform/PngChunks.h"

#include <QByteArray>
#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <png.h>
#include <sys/mman.h>

namespace pictavo::PngText {

namespace {

constexpr unsigned char kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

// Where the parts of a text chunk lie: its keyword, and its text as stored.
struct TextChunk {
    std::string_view keyword;
    std::string_view stored;
    bool compressed = false;
};

// The parts of a tEXt, zTXt or iTXt chunk; none when it is malformed.
std::optional<TextChunk> splitTextChunk(const pngchunks::Chunk &c) {
    const std::string_view d = c.data;
    const std::size_t nul = d.find('\0');
    if (nul == std::string_view::npos || nul == 0 || nul > 79)
        return std::nullopt;
    TextChunk t{d.substr(0, nul), d.substr(nul + 1)};
    if (c.type == "zTXt") {
        if (t.stored.empty() || t.stored[0] != 0) // compression method 0 (zlib) only
            return std::nullopt;
        t.stored.remove_prefix(1);
        t.compressed = true;
    } else if (c.type == "iTXt") { // flag, method, language tag, translated keyword, text
        if (t.stored.size() < 2)
            return std::nullopt;
        t.compressed = t.stored[0] != 0;
        if (t.compressed && t.stored[1] != 0)
            return std::nullopt;
        t.stored.remove_prefix(2);
        for (int skip = 0; skip < 2; ++skip) {
            const std::size_t end = t.stored.find('\0');
            if (end == std::string_view::npos)
                return std::nullopt;
            t.stored.remove_prefix(end + 1);
        }
    }
    return t;
}

// The text of a chunk: what is stored, or what it inflates to in `storage` (within `budget`,
// which what was inflated is taken off).
std::optional<std::string_view> textOf(const TextChunk &t, std::string &storage,
                                       std::size_t &budget) {
    if (!t.compressed)
        return t.stored;
    // What was inflated is taken off the budget whether it succeeded or not: the work spent on
    // one file stays bounded however many streams it holds.
    std::size_t produced = 0;
    auto text = Compression::inflate(t.stored, budget, Compression::Framing::zlib, &produced);
    budget -= produced;
    if (!text)
        return std::nullopt;
    storage = std::move(*text);
    return std::string_view(storage);
}

// The chunks of `png` as far as they are whole, when its header claims dimensions within the
// limits.
std::optional<std::vector<pngchunks::Chunk>> readableChunks(std::string_view png) {
    auto chunks = pngchunks::walk(png);
    if (!chunks)
        return std::nullopt;
    const auto dims = dimensions(png);
    if (!dims || dims->first == 0 || dims->second == 0 || dims->first > maxDimension ||
        dims->second > maxDimension ||
        static_cast<std::uint64_t>(dims->first) * dims->second > maxPixels)
        return std::nullopt;
    return chunks;
}

void quietWarning(png_structp, png_const_charp) {}

// Appends what libpng writes to a std::string or a QByteArray.
template <class Out> void appendTo(png_structp png, png_bytep data, png_size_t length) {
    static_cast<Out *>(png_get_io_ptr(png))->append(reinterpret_cast<const char *>(data), length);
}

void flushNothing(png_structp) {}

void errorToMessage(png_structp png, png_const_charp message) {
    auto *error = static_cast<std::string *>(png_get_error_ptr(png));
    if (error)
        *error = message ? message : "PNG encoding failed";
    png_longjmp(png, 1);
}

// The bytes libpng reads: the signature, then the chunks in order.
struct ChunkSource {
    std::vector<std::string_view> pieces;
    std::size_t piece = 0;
    std::size_t at = 0;
};

void readFromChunks(png_structp png, png_bytep out, png_size_t length) {
    auto *source = static_cast<ChunkSource *>(png_get_io_ptr(png));
    while (length > 0) {
        if (source->piece == source->pieces.size())
            png_error(png, "unexpected end of file");
        const std::string_view piece = source->pieces[source->piece];
        const std::size_t n = std::min(length, piece.size() - source->at);
        std::memcpy(out, piece.data() + source->at, n);
        out += n;
        length -= n;
        source->at += n;
        if (source->at == piece.size()) {
            ++source->piece;
            source->at = 0;
        }
    }
}

// Reads every row of the image into `row`, one after the other; false on a libpng error. The
// objects that change are the caller's, so they are intact after the jump back from an error.
bool readAllRows(png_structp read, png_infop info, ChunkSource &source,
                 std::vector<png_byte> &row) {
    if (setjmp(png_jmpbuf(read)))
        return false;
    png_set_read_fn(read, &source, readFromChunks);
    png_set_benign_errors(read, 0); // surplus image data or a failing Adler-32 fail the read
    png_read_info(read, info);
    const int passes = png_set_interlace_handling(read);
    png_read_update_info(read, info);
    row.resize(png_get_rowbytes(read, info));
    const std::uint32_t height = png_get_image_height(read, info);
    for (int pass = 0; pass < passes; ++pass)
        for (std::uint32_t y = 0; y < height; ++y)
            png_read_row(read, row.data(), nullptr);
    png_read_end(read, nullptr);
    return true;
}

// Writes one tEXt chunk whose text, `size` bytes, `write` hands over piece by piece; raises a
// libpng error when the pieces come to another size or hold a NUL byte.
void writePlainText(png_structp png, const std::string &keyword, std::size_t size,
                    const std::function<void(const TextSink &)> &write) {
    png_write_chunk_start(png, reinterpret_cast<png_const_bytep>("tEXt"),
                          static_cast<png_uint_32>(keyword.size() + 1 + size));
    png_write_chunk_data(png, reinterpret_cast<png_const_bytep>(keyword.c_str()),
                         keyword.size() + 1);
    std::size_t written = 0;
    bool nul = false;
    write([&](std::string_view piece) {
        nul = nul || std::memchr(piece.data(), '\0', piece.size());
        if (written + piece.size() <= size)
            png_write_chunk_data(png, reinterpret_cast<png_const_bytep>(piece.data()),
                                 piece.size());
        written += piece.size();
    });
    png_write_chunk_end(png);
    if (written != size || nul)
        png_error(png, written != size ? "text of another size than announced"
                                       : "plain text holding a NUL byte");
}

// Encodes the rows into `out`: the header, the compressed entries, then `writeText` (for plain
// text chunks), then the image data. False on a libpng error.
template <class Out>
bool writeAll(Out &out, const std::uint8_t *rgba, std::uint32_t width, std::uint32_t height,
              std::size_t stride, std::vector<png_text> &compressed,
              const std::function<void(png_structp)> &writeText, std::string *error,
              const ImageOptions &options = {}) {
    // Large images filtered by "up" alone are compressed in bands on several threads; the
    // chunks around the image data are still libpng's. Made before libpng's error handling
    // starts, which jumps over destructors.
    std::optional<std::string> banded;
    if (options.upFilterOnly && std::uint64_t(width) * height >= PngBandDeflate::minPixels)
        banded =
            PngBandDeflate::upFilteredStream(rgba, width, height, stride, options.compressionLevel);
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, error, errorToMessage, quietWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, appendTo<Out>, flushNothing);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!compressed.empty())
        png_set_text(png, info, compressed.data(), static_cast<int>(compressed.size()));
    if (options.compressionLevel >= 0)
        png_set_compression_level(png, std::min(options.compressionLevel, 9));
    if (options.upFilterOnly)
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    if (options.pixelsPerMeterX > 0 && options.pixelsPerMeterY > 0)
        png_set_pHYs(png, info, options.pixelsPerMeterX, options.pixelsPerMeterY,
                     PNG_RESOLUTION_METER);
    png_write_info(png, info);
    if (writeText)
        writeText(png);
    if (banded) {
        constexpr std::size_t kChunk = 1u << 20;
        for (std::size_t at = 0; at < banded->size(); at += kChunk)
            png_write_chunk(png, reinterpret_cast<png_const_bytep>("IDAT"),
                            reinterpret_cast<png_const_bytep>(banded->data() + at),
                            std::min(kChunk, banded->size() - at));
        png_write_chunk(png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
    } else {
        for (std::uint32_t y = 0; y < height; ++y)
            png_write_row(png, const_cast<png_bytep>(rgba + static_cast<std::size_t>(y) * stride));
        png_write_end(png, info);
    }
    png_destroy_write_struct(&png, &info);
    return true;
}

// Why the rows or a keyword cannot be encoded; none when they can.
const char *encodingProblem(const std::uint8_t *rgba, std::uint32_t width, std::uint32_t height,
                            std::size_t stride) {
    if (!rgba || width == 0 || height == 0 || width > maxDimension || height > maxDimension ||
        stride < static_cast<std::size_t>(width) * 4)
        return "invalid image dimensions";
    return nullptr;
}

bool validKeyword(const std::string &keyword) {
    return !keyword.empty() && keyword.size() <= 79 && keyword.find('\0') == std::string::npos;
}

} // namespace

bool hasPngSignature(std::string_view bytes) {
    return bytes.size() >= 8 && std::memcmp(bytes.data(), kSignature, 8) == 0;
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> dimensions(std::string_view png) {
    // Signature, then the IHDR chunk: length, "IHDR", width, height (big-endian).
    if (!hasPngSignature(png) || png.size() < 24 || png.substr(12, 4) != "IHDR")
        return std::nullopt;
    return std::pair{pngchunks::be32(png.data() + 16), pngchunks::be32(png.data() + 20)};
}

bool imageDecodes(std::string_view png, std::string *error) {
    const auto chunks = readableChunks(png);
    if (!chunks) {
        if (error)
            *error = "not a PNG within the size limits";
        return false;
    }
    // Only what the pixels depend on; the critical chunks and the image data of the first frame.
    ChunkSource source;
    source.pieces.push_back(png.substr(0, 8));
    for (const auto &c : *chunks)
        if (c.type == "IHDR" || c.type == "PLTE" || c.type == "IDAT" || c.type == "IEND")
            source.pieces.push_back(c.whole);

    std::string reason;
    png_structp read =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &reason, errorToMessage, quietWarning);
    if (!read)
        return false;
    png_infop info = png_create_info_struct(read);
    std::vector<png_byte> row;
    const bool decoded = info && readAllRows(read, info, source, row);
    png_destroy_read_struct(&read, &info, nullptr);
    if (!decoded && error)
        *error = reason.empty() ? "image data does not decode" : reason;
    return decoded;
}

std::optional<std::vector<Entry>> readEntries(std::string_view png, std::size_t budget) {
    const auto chunks = readableChunks(png);
    if (!chunks)
        return std::nullopt;
    std::vector<Entry> out;
    for (const auto &c : *chunks) {
        if (!pngchunks::textKeyword(c) || !pngchunks::crcMatches(c))
            continue;
        const auto t = splitTextChunk(c);
        std::string storage;
        if (!t || !textOf(*t, storage, budget))
            continue;
        if (!t->compressed) { // copied out: counts as well
            if (t->stored.size() > budget)
                continue;
            budget -= t->stored.size();
            storage = std::string(t->stored);
        }
        out.push_back({std::string(t->keyword), std::move(storage)});
    }
    return out;
}

std::optional<std::string_view> findText(std::string_view png, std::string_view keyword,
                                         std::string &storage, std::size_t budget) {
    const auto chunks = readableChunks(png);
    if (!chunks)
        return std::nullopt;
    for (const auto &c : *chunks) {
        if (pngchunks::textKeyword(c) != keyword)
            continue;
        const std::string what = "PngText: a " + std::string(c.type) + " chunk \"" +
                                 std::string(keyword) + "\" of " + std::to_string(c.data.size()) +
                                 " bytes is skipped: ";
        if (!pngchunks::crcMatches(c)) {
            DebugLog::log(what + "its checksum does not match");
            continue;
        }
        if (const auto t = splitTextChunk(c))
            if (auto text = textOf(*t, storage, budget))
                return text;
        DebugLog::log(what + "its text is malformed or too large");
    }
    return std::nullopt;
}

std::optional<std::string> readText(std::string_view png, std::string_view keyword,
                                    std::size_t budget) {
    std::string storage;
    const auto text = findText(png, keyword, storage, budget);
    if (!text)
        return std::nullopt;
    if (text->data() == storage.data())
        return storage;
    return std::string(*text);
}

std::optional<std::string> encodeRgba(const std::uint8_t *rgba, std::uint32_t width,
                                      std::uint32_t height, std::size_t stride,
                                      const std::vector<Entry> &entries, std::string *error,
                                      TextForm form, const ImageOptions &options) {
    auto fail = [&](const char *why) -> std::optional<std::string> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (const char *problem = encodingProblem(rgba, width, height, stride))
        return fail(problem);
    std::size_t textBytes = 0;
    for (const Entry &e : entries) {
        if (!validKeyword(e.keyword))
            return fail("invalid text keyword");
        if (form == TextForm::plain && e.text.find('\0') != std::string::npos)
            return fail("plain text holding a NUL byte");
        if (e.text.size() > maxTextBytes)
            return fail("text entry too large");
        textBytes += e.text.size();
    }
    std::vector<png_text> compressed;
    std::function<void(png_structp)> writeText;
    if (form == TextForm::compressed) {
        for (const Entry &e : entries) {
            png_text t{};
            t.compression = PNG_TEXT_COMPRESSION_zTXt;
            t.key = const_cast<char *>(e.keyword.c_str());
            t.text = const_cast<char *>(e.text.data());
            t.text_length = e.text.size();
            compressed.push_back(t);
        }
    } else {
        writeText = [&](png_structp png) {
            for (const Entry &e : entries)
                writePlainText(png, e.keyword, e.text.size(),
                               [&](const TextSink &sink) { sink(e.text); });
        };
    }
    std::string out;
    reserveLarge(out, static_cast<std::size_t>(width) * height + textBytes + 1024);
    if (!writeAll(out, rgba, width, height, stride, compressed, writeText, error, options))
        return std::nullopt;
    return out;
}

bool encodeRgba(QByteArray &out, const std::uint8_t *rgba, std::uint32_t width,
                std::uint32_t height, std::size_t stride, const TextWriter &text,
                std::string *error) {
    auto fail = [&](const char *why) {
        if (error)
            *error = why;
        return false;
    };
    if (const char *problem = encodingProblem(rgba, width, height, stride))
        return fail(problem);
    if (!validKeyword(text.keyword))
        return fail("invalid text keyword");
    if (text.size > maxTextBytes)
        return fail("text entry too large");
    std::vector<png_text> none;
    out.clear();
    reserveLarge(out, static_cast<std::size_t>(width) * height + text.size + 1024);
    return writeAll(
        out, rgba, width, height, stride, none,
        [&](png_structp png) { writePlainText(png, text.keyword, text.size, text.write); }, error);
}

} // namespace pictavo::PngText
