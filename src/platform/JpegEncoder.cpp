#include "platform/JpegEncoder.h"

#include "platform/LazyLibrary.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

namespace pictavo::JpegEncoder {

namespace {

// The most rows handed to the library in one call: one band of 4:2:0 blocks.
constexpr int kBandRows = 16;
constexpr std::size_t kOutputChunk = std::size_t(1) << 16;

// How the rows of an image reach the library: the colour space it reads them in, and where a
// pixel's alpha byte sits (none for formats without alpha).
struct RowLayout {
    J_COLOR_SPACE space = JCS_UNKNOWN;
    int bytesPerPixel = 0;
    int alphaByte = -1;
    bool premultiplied = false;
};

std::optional<RowLayout> layoutOf(QImage::Format format) {
    // The 32-bit formats are words: their bytes in memory follow the machine's byte order.
    const bool little = Q_BYTE_ORDER == Q_LITTLE_ENDIAN;
    const J_COLOR_SPACE word = little ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    const int wordAlpha = little ? 3 : 0;
    switch (format) {
    case QImage::Format_RGB32:
        return RowLayout{word, 4, -1, false};
    case QImage::Format_ARGB32:
        return RowLayout{word, 4, wordAlpha, false};
    case QImage::Format_ARGB32_Premultiplied:
        return RowLayout{word, 4, wordAlpha, true};
    case QImage::Format_RGBX8888:
        return RowLayout{JCS_EXT_RGBX, 4, -1, false};
    case QImage::Format_RGBA8888:
        return RowLayout{JCS_EXT_RGBX, 4, 3, false};
    case QImage::Format_RGBA8888_Premultiplied:
        return RowLayout{JCS_EXT_RGBX, 4, 3, true};
    case QImage::Format_RGB888:
        return RowLayout{JCS_RGB, 3, -1, false};
    case QImage::Format_BGR888:
        return RowLayout{JCS_EXT_BGR, 3, -1, false};
    default:
        return std::nullopt;
    }
}

// A channel weighed by its alpha, rounded as Qt's qPremultiply rounds.
inline int premultiplied(int c, int a) {
    const int t = c * a;
    return (t + (t >> 8) + 0x80) >> 8;
}

// `row` over white into `out` (the alpha byte left as it was, the library skips it); false
// when every pixel of the row is opaque, and then `out` is untouched.
template <int alphaByte, bool premultipliedRows>
bool overWhite(const std::uint8_t *row, int width, std::uint8_t *out) {
    int x = 0;
    while (x < width && row[x * 4 + alphaByte] == 0xff)
        ++x;
    if (x == width)
        return false;
    std::copy(row, row + std::size_t(x) * 4, out);
    constexpr int c0 = alphaByte == 0 ? 1 : 0; // the three colour bytes follow from here
    for (; x < width; ++x) {
        const std::uint8_t *p = row + std::size_t(x) * 4;
        std::uint8_t *q = out + std::size_t(x) * 4;
        const int a = p[alphaByte];
        // What SourceOver leaves on white: the colour plus the white the alpha lets through.
        for (int i = c0; i < c0 + 3; ++i) {
            const int c = premultipliedRows ? p[i] : premultiplied(p[i], a);
            q[i] = std::uint8_t(std::min(c + 255 - a, 255));
        }
        q[alphaByte] = std::uint8_t(a);
    }
    return true;
}

// Premultiplied pixels with alpha in the top byte of each 32-bit word over white, four at a time:
// each colour byte plus (255 − alpha), saturating.
bool premultipliedWordsOverWhite(const std::uint8_t *row, int width, std::uint8_t *out) {
    const auto *p = reinterpret_cast<const std::uint32_t *>(row);
    int x = 0;
    while (x < width && (p[x] >> 24) == 0xff)
        ++x;
    if (x == width)
        return false;
    auto *q = reinterpret_cast<std::uint32_t *>(out);
    std::copy(p, p + x, q);
#ifdef __SSE2__
    const __m128i ones = _mm_set1_epi32(0xff);
    for (; x + 4 <= width; x += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + x));
        const __m128i w = _mm_sub_epi32(ones, _mm_srli_epi32(v, 24)); // 255 − alpha per word
        const __m128i white =
            _mm_or_si128(_mm_or_si128(w, _mm_slli_epi32(w, 8)), _mm_slli_epi32(w, 16));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(q + x), _mm_adds_epu8(v, white));
    }
#endif
    for (; x < width; ++x) {
        const std::uint32_t v = p[x], w = 255 - (v >> 24);
        std::uint32_t mixed = v & 0xff000000u;
        for (int shift = 0; shift < 24; shift += 8)
            mixed |= std::min<std::uint32_t>(((v >> shift) & 0xff) + w, 255) << shift;
        q[x] = mixed;
    }
    return true;
}

bool overWhite(const std::uint8_t *row, int width, const RowLayout &layout, std::uint8_t *out) {
    // Both premultiplied layouts hold alpha in the top byte of a little-endian word.
    if (layout.premultiplied && layout.alphaByte == 3 && Q_BYTE_ORDER == Q_LITTLE_ENDIAN)
        return premultipliedWordsOverWhite(row, width, out);
    if (layout.alphaByte == 3)
        return layout.premultiplied ? overWhite<3, true>(row, width, out)
                                    : overWhite<3, false>(row, width, out);
    return layout.premultiplied ? overWhite<0, true>(row, width, out)
                                : overWhite<0, false>(row, width, out);
}

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void failJump(j_common_ptr info) {
    auto *errors = reinterpret_cast<ErrorManager *>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

void noMessage(j_common_ptr) {}

// The compressed bytes, collected chunk by chunk straight into the result.
struct Destination {
    jpeg_destination_mgr base;
    std::vector<JOCTET> chunk;
    QByteArray *out = nullptr;
};

void initDestination(j_compress_ptr info) {
    auto *d = reinterpret_cast<Destination *>(info->dest);
    d->base.next_output_byte = d->chunk.data();
    d->base.free_in_buffer = d->chunk.size();
}

boolean emptyOutput(j_compress_ptr info) {
    auto *d = reinterpret_cast<Destination *>(info->dest);
    d->out->append(reinterpret_cast<const char *>(d->chunk.data()), qsizetype(d->chunk.size()));
    d->base.next_output_byte = d->chunk.data();
    d->base.free_in_buffer = d->chunk.size();
    return TRUE;
}

void termDestination(j_compress_ptr info) {
    auto *d = reinterpret_cast<Destination *>(info->dest);
    d->out->append(reinterpret_cast<const char *>(d->chunk.data()),
                   qsizetype(d->chunk.size() - d->base.free_in_buffer));
}

// What the compression needs across the library's jump back on failure: everything with a
// destructor lives here, outside the frame that calls setjmp.
struct Job {
    const QImage *image = nullptr;
    RowLayout layout;
    Options options;
    Destination destination;
    std::vector<std::uint8_t> scratch; // composited rows of one band
    QByteArray out;
};

void setDensity(jpeg_compress_struct &info, const QImage &image) {
    if (image.dotsPerMeterX() <= 0 || image.dotsPerMeterY() <= 0)
        return;
    auto dpi = [](int perMeter) {
        return UINT16(std::clamp<long>(std::lround(perMeter * 0.0254), 1, 65535));
    };
    info.density_unit = 1; // dots per inch
    info.X_density = dpi(image.dotsPerMeterX());
    info.Y_density = dpi(image.dotsPerMeterY());
}

// Runs the whole compression; false with `message` set when the library failed. No locals
// with destructors: the library's failure jumps back into this frame.
bool compress(Job &job, char *message) {
    jpeg_compress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = failJump;
    errors.base.output_message = noMessage;
    errors.message[0] = '\0';
    if (setjmp(errors.jump)) {
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", errors.message);
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    job.destination.base.init_destination = initDestination;
    job.destination.base.empty_output_buffer = emptyOutput;
    job.destination.base.term_destination = termDestination;
    info.dest = &job.destination.base;

    const QImage &image = *job.image;
    info.image_width = JDIMENSION(image.width());
    info.image_height = JDIMENSION(image.height());
    info.input_components = job.layout.bytesPerPixel;
    info.in_color_space = job.layout.space;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, std::clamp(job.options.quality, 1, 100), TRUE);
    // The brightness component's sampling against the colour components' one each.
    info.comp_info[0].h_samp_factor = job.options.chroma == Chroma::full ? 1 : 2;
    info.comp_info[0].v_samp_factor = job.options.chroma == Chroma::quarter ? 2 : 1;
    if (job.options.progressive)
        jpeg_simple_progression(&info);
    setDensity(info, image);
    jpeg_start_compress(&info, TRUE);

    const int width = image.width();
    const bool alpha = job.layout.alphaByte >= 0;
    JSAMPROW rows[kBandRows];
    while (info.next_scanline < info.image_height) {
        const int first = int(info.next_scanline);
        const int count = std::min(kBandRows, image.height() - first);
        for (int i = 0; i < count; ++i) {
            const std::uint8_t *row = image.constScanLine(first + i);
            std::uint8_t *mixed = job.scratch.data() + std::size_t(i) * std::size_t(width) * 4;
            // The library only reads the rows it is given, though it takes them without const.
            rows[i] = alpha && overWhite(row, width, job.layout, mixed) ? mixed
                                                                        : const_cast<JSAMPROW>(row);
        }
        jpeg_write_scanlines(&info, rows, JDIMENSION(count));
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

std::optional<QByteArray> encode(const QImage &image, const Options &options, std::string *error) {
    auto fail = [error](const std::string &why) -> std::optional<QByteArray> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (image.isNull())
        return fail("the image is empty");
    if (image.width() > JPEG_MAX_DIMENSION || image.height() > JPEG_MAX_DIMENSION)
        return fail("the image is larger than JPEG allows (" + std::to_string(JPEG_MAX_DIMENSION) +
                    " pixels a side)");
    if (std::string why; !LazyLibrary::ensure(LazyLibrary::Group::stillformats, &why))
        return fail(why);
    Job job;
    std::optional<RowLayout> layout = layoutOf(image.format());
    QImage converted;
    if (!layout) {
        // Formats of other depths and palettes: one converted copy, alpha kept.
        converted = image.convertToFormat(
            image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        if (converted.isNull())
            return fail("the image could not be converted");
        layout = layoutOf(converted.format());
    }
    job.image = converted.isNull() ? &image : &converted;
    job.layout = *layout;
    job.options = options;
    job.destination.chunk.resize(kOutputChunk);
    job.destination.out = &job.out;
    if (job.layout.alphaByte >= 0)
        job.scratch.resize(std::size_t(kBandRows) * std::size_t(image.width()) * 4);
    // Photographs come out near a tenth of their raw size at the usual qualities.
    job.out.reserve(qsizetype(std::min<std::size_t>(
        std::size_t(image.width()) * std::size_t(image.height()) / 4 + kOutputChunk, std::size_t(1)
                                                                                         << 28)));
    char message[JMSG_LENGTH_MAX] = {};
    if (!compress(job, message))
        return fail(std::string("libjpeg: ") + message);
    return std::move(job.out);
}

} // namespace pictavo::JpegEncoder
