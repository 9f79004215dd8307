#include "platform/PngText.h"

#include <csetjmp>
#include <cstring>
#include <png.h>

namespace pictavo::PngText {

namespace {

constexpr unsigned char kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

struct Source {
    const unsigned char *data;
    std::size_t size;
    std::size_t pos;
};

void readFromSource(png_structp png, png_bytep out, png_size_t length) {
    auto *src = static_cast<Source *>(png_get_io_ptr(png));
    if (length > src->size - src->pos)
        png_error(png, "truncated PNG");
    std::memcpy(out, src->data + src->pos, length);
    src->pos += length;
}

void quietWarning(png_structp, png_const_charp) {}

void collect(png_structp png, png_infop info, std::vector<Entry> &out) {
    png_textp texts = nullptr;
    int count = 0;
    png_get_text(png, info, &texts, &count);
    for (int i = 0; i < count; ++i) {
        const png_text &t = texts[i];
        const std::size_t len =
            t.compression == PNG_ITXT_COMPRESSION_NONE || t.compression == PNG_ITXT_COMPRESSION_zTXt
                ? t.itxt_length
                : t.text_length;
        out.push_back({t.key ? t.key : "", t.text ? std::string(t.text, len) : std::string()});
    }
    // The entries are copied: drop them from the info so the end chunk's texts are not
    // reported twice.
    png_free_data(png, info, PNG_FREE_TEXT, -1);
}

// Reads the whole stream row by row (only one row in memory) so that text chunks after the
// image data are reached. All libpng state lives in plain locals: libpng reports errors by
// longjmp, which must not cross C++ objects with destructors.
bool readAll(Source &src, std::vector<Entry> &out) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, quietWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    png_infop endInfo = png_create_info_struct(png);
    png_bytep row = nullptr;
    if (!info || !endInfo || setjmp(png_jmpbuf(png))) {
        png_free(png, row);
        png_destroy_read_struct(&png, &info, &endInfo);
        return false;
    }
    png_set_read_fn(png, &src, readFromSource);
    png_set_user_limits(png, maxDimension, maxDimension);
    png_set_chunk_malloc_max(png, maxTextBytes);
    png_set_crc_action(png, PNG_CRC_DEFAULT, PNG_CRC_WARN_DISCARD);
    png_read_info(png, info);
    if (static_cast<std::uint64_t>(png_get_image_width(png, info)) *
            png_get_image_height(png, info) >
        maxPixels)
        png_error(png, "image too large");
    collect(png, info, out);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    row = static_cast<png_bytep>(png_malloc(png, png_get_rowbytes(png, info)));
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(png, row, nullptr);
    png_read_end(png, endInfo);
    collect(png, endInfo, out);
    png_free(png, row);
    png_destroy_read_struct(&png, &info, &endInfo);
    return true;
}

void appendToString(png_structp png, png_bytep data, png_size_t length) {
    auto *out = static_cast<std::string *>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char *>(data), length);
}

void flushNothing(png_structp) {}

void errorToMessage(png_structp png, png_const_charp message) {
    auto *error = static_cast<std::string *>(png_get_error_ptr(png));
    if (error)
        *error = message ? message : "PNG encoding failed";
    png_longjmp(png, 1);
}

bool writeAll(std::string &out, const std::uint8_t *rgba, std::uint32_t width, std::uint32_t height,
              std::size_t stride, png_text *texts, int textCount, std::string *error) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, error, errorToMessage, quietWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, appendToString, flushNothing);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (textCount > 0)
        png_set_text(png, info, texts, textCount);
    png_write_info(png, info);
    for (std::uint32_t y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(rgba + static_cast<std::size_t>(y) * stride));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool hasPngSignature(std::string_view bytes) {
    return bytes.size() >= 8 && std::memcmp(bytes.data(), kSignature, 8) == 0;
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> dimensions(std::string_view png) {
    // Signature, then the IHDR chunk: length, "IHDR", width, height (big-endian).
    if (!hasPngSignature(png) || png.size() < 24 || png.substr(12, 4) != "IHDR")
        return std::nullopt;
    auto be32 = [&](std::size_t at) {
        const auto *p = reinterpret_cast<const unsigned char *>(png.data() + at);
        return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) |
               (std::uint32_t(p[2]) << 8) | std::uint32_t(p[3]);
    };
    return std::pair{be32(16), be32(20)};
}

std::optional<std::vector<Entry>> readEntries(std::string_view png) {
    if (!hasPngSignature(png))
        return std::nullopt;
    Source src{reinterpret_cast<const unsigned char *>(png.data()), png.size(), 0};
    std::vector<Entry> out;
    if (!readAll(src, out))
        return std::nullopt;
    return out;
}

std::optional<std::string> readText(std::string_view png, std::string_view keyword) {
    auto entries = readEntries(png);
    if (!entries)
        return std::nullopt;
    for (auto &e : *entries)
        if (e.keyword == keyword)
            return std::move(e.text);
    return std::nullopt;
}

std::optional<std::string> encodeRgba(const std::uint8_t *rgba, std::uint32_t width,
                                      std::uint32_t height, std::size_t stride,
                                      const std::vector<Entry> &entries, std::string *error) {
    if (!rgba || width == 0 || height == 0 || width > maxDimension || height > maxDimension ||
        stride < static_cast<std::size_t>(width) * 4) {
        if (error)
            *error = "invalid image dimensions";
        return std::nullopt;
    }
    std::vector<png_text> texts(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry &e = entries[i];
        if (e.keyword.empty() || e.keyword.size() > 79) {
            if (error)
                *error = "invalid text keyword";
            return std::nullopt;
        }
        texts[i] = png_text{};
        texts[i].compression = PNG_TEXT_COMPRESSION_zTXt;
        texts[i].key = const_cast<char *>(e.keyword.c_str());
        texts[i].text = const_cast<char *>(e.text.data());
        texts[i].text_length = e.text.size();
    }
    std::string out;
    out.reserve(static_cast<std::size_t>(width) * height + 1024);
    if (!writeAll(out, rgba, width, height, stride, texts.data(), static_cast<int>(texts.size()),
                  error))
        return std::nullopt;
    return out;
}

} // namespace pictavo::PngText
