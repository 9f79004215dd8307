#include "platform/PngPlainDecode.h"

#include "platform/PngChunks.h"

#include <cstdlib>
#include <cstring>
#include <emmintrin.h>
#include <libdeflate.h>
#include <string>
#include <vector>

namespace pictavo::PngPlainDecode {

namespace {

using pngchunks::be32;

// Chunks that change nothing in the pixels Qt's reader gives (it keeps the texts as the image's
// text entries, which nothing here reads back; the document in them is read from the file).
bool isInert(std::string_view type) {
    return type == "tEXt" || type == "zTXt" || type == "iTXt" || type == "tIME";
}

struct Layout {
    std::uint32_t width = 0, height = 0;
    unsigned channels = 0; // 3 (RGB) or 4 (RGBA)
    std::optional<std::pair<int, int>> dotsPerMeter; // when the resolution is in metres
    std::vector<std::string_view> data;              // the IDAT chunks' data, in order
};

// The file's structure when it is a plain PNG, as the header above says; none otherwise.
std::optional<Layout> read(std::string_view png) {
    // The walk checks the signature, the header's length and CRC, and that each chunk fits.
    const std::optional<std::vector<pngchunks::Chunk>> chunks = pngchunks::walk(png);
    if (!chunks || chunks->size() < 3 || chunks->back().type != "IEND")
        return std::nullopt;
    Layout out;
    const std::string_view header = chunks->front().data;
    const auto *u = reinterpret_cast<const unsigned char *>(header.data());
    out.width = be32(header.data());
    out.height = be32(header.data() + 4);
    const unsigned depth = u[8], colour = u[9];
    if (out.width == 0 || out.height == 0 || out.width > 0x7fffffffu ||
        out.height > 0x7fffffffu || depth != 8 || (colour != 2 && colour != 6) || u[10] != 0 ||
        u[11] != 0 || u[12] != 0)
        return std::nullopt;
    out.channels = colour == 2 ? 3 : 4;

    bool inData = false, dataEnded = false, sawResolution = false;
    for (std::size_t i = 1; i + 1 < chunks->size(); ++i) {
        const pngchunks::Chunk &c = (*chunks)[i];
        if (c.type == "IDAT") {
            if (dataEnded || !pngchunks::crcMatches(c))
                return std::nullopt;
            inData = true;
            out.data.push_back(c.data);
            continue;
        }
        dataEnded = dataEnded || inData;
        inData = false;
        if (c.type == "pHYs") {
            // Qt takes a resolution given before the image, in pixels per metre.
            if (c.data.size() != 9 || dataEnded || sawResolution || !pngchunks::crcMatches(c))
                return std::nullopt;
            sawResolution = true;
            if (static_cast<unsigned char>(c.data[8]) == 1)
                out.dotsPerMeter = {int(be32(c.data.data())), int(be32(c.data.data() + 4))};
        } else if (!isInert(c.type)) {
            return std::nullopt;
        }
    }
    if (out.data.empty())
        return std::nullopt;
    return out;
}

// A stored pixel as the image holds it: 0xAARRGGBB (the alpha byte 0 for RGB, set later).
template <unsigned Bpp> inline std::uint32_t storedPixel(const std::uint8_t *p) {
    const std::uint32_t rgb = std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
    return Bpp == 4 ? rgb | std::uint32_t(p[3]) << 24 : rgb;
}

// Byte-wise sum and floor average of four bytes at once.
inline std::uint32_t addBytes(std::uint32_t x, std::uint32_t y) {
    return ((x & 0x7f7f7f7fu) + (y & 0x7f7f7f7fu)) ^ ((x ^ y) & 0x80808080u);
}
inline std::uint32_t averageBytes(std::uint32_t x, std::uint32_t y) {
    return (x & y) + (((x ^ y) & 0xfefefefeu) >> 1);
}

// The Paeth filter in 16-bit lanes, each lane on its own: left a, up b, up-left c, the stored
// bytes s; the lanes of the pixel it gives, each masked to a byte.
inline __m128i paethStep(__m128i a, __m128i b, __m128i c, __m128i s) {
    const __m128i zero = _mm_setzero_si128();
    const auto abs16 = [zero](__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(zero, v)); };
    const __m128i p = _mm_sub_epi16(b, c), pa = abs16(p);
    const __m128i q = _mm_sub_epi16(a, c);
    const __m128i pb = abs16(q), pc = abs16(_mm_add_epi16(p, q));
    const __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
    const __m128i cOverB = _mm_cmpgt_epi16(pb, pc);
    const __m128i bc = _mm_or_si128(_mm_and_si128(cOverB, c), _mm_andnot_si128(cOverB, b));
    const __m128i pick = _mm_or_si128(_mm_and_si128(notA, bc), _mm_andnot_si128(notA, a));
    return _mm_and_si128(_mm_add_epi16(pick, s), _mm_set1_epi16(0xff));
}

inline __m128i lanesOf(std::uint32_t pixel) {
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(pixel)), _mm_setzero_si128());
}

// A Paeth row, one pixel a step. Each pixel waits for the one to its left, so the left pixel
// stays in lanes from step to step and only the store packs it.
template <unsigned Bpp>
void paethRow(const std::uint8_t *in, const std::uint32_t *prior, std::uint32_t *out,
              std::uint32_t width, std::uint32_t opaque) {
    __m128i a = _mm_setzero_si128(), c = a;
    for (std::uint32_t x = 0; x < width; ++x, in += Bpp) {
        const __m128i b = lanesOf(prior[x]);
        a = paethStep(a, b, c, lanesOf(storedPixel<Bpp>(in)));
        c = b;
        out[x] = std::uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(a, a))) | opaque;
    }
}

// Two Paeth rows at once, the lower a pixel behind: its pixel x - 1 needs the upper row's
// pixels x - 1 and x - 2, done by then. The two share each step's register (the upper row in the
// low lanes), so a step makes two pixels in the time the chain from pixel to pixel takes for one.
// The lower row's lanes start from zeros, which a step keeps zero until its first pixel.
template <unsigned Bpp>
void paethRowPair(const std::uint8_t *in0, const std::uint8_t *in1, const std::uint32_t *prior,
                  std::uint32_t *out0, std::uint32_t *out1, std::uint32_t width,
                  std::uint32_t opaque) {
    __m128i a = _mm_setzero_si128(), c = a;
    for (std::uint32_t x = 0; x <= width; ++x) {
        const bool upper = x < width, lower = x > 0;
        // Up of the lower row's pixel is the upper row's last pixel, still in the low lanes.
        const __m128i b = _mm_unpacklo_epi64(upper ? lanesOf(prior[x]) : _mm_setzero_si128(), a);
        const __m128i stored =
            _mm_unpacklo_epi64(upper ? lanesOf(storedPixel<Bpp>(in0 + x * Bpp)) : _mm_setzero_si128(),
                               lower ? lanesOf(storedPixel<Bpp>(in1 + (x - 1) * Bpp))
                                     : _mm_setzero_si128());
        a = paethStep(a, b, c, stored);
        c = b;
        const __m128i packed = _mm_packus_epi16(a, a);
        if (upper)
            out0[x] = std::uint32_t(_mm_cvtsi128_si32(packed)) | opaque;
        if (lower)
            out1[x - 1] = std::uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(packed, 4))) | opaque;
    }
}

// One image row from its stored bytes (led by the filter byte) and the image row above, undone
// and widened pixel by pixel: each filter works byte by byte on a pixel and the pixel to its left
// or above, so it works the same on the image's byte order. False for a filter PNG does not have.
// Each pixel is written after its stored bytes are read: in the RGB layout the stored row lies in
// the image's memory at or behind the image row.
template <unsigned Bpp>
bool row(const std::uint8_t *stored, const std::uint32_t *prior, std::uint32_t *out,
         std::uint32_t width) {
    constexpr std::uint32_t opaque = Bpp == 4 ? 0 : 0xff000000u;
    const std::uint8_t *in = stored + 1;
    std::uint32_t left = 0;
    switch (stored[0]) {
    case 0:
        for (std::uint32_t x = 0; x < width; ++x, in += Bpp)
            out[x] = storedPixel<Bpp>(in) | opaque;
        return true;
    case 1:
        for (std::uint32_t x = 0; x < width; ++x, in += Bpp) {
            left = addBytes(storedPixel<Bpp>(in), left);
            out[x] = left | opaque;
        }
        return true;
    case 2:
        for (std::uint32_t x = 0; x < width; ++x, in += Bpp)
            out[x] = addBytes(storedPixel<Bpp>(in), prior[x]) | opaque;
        return true;
    case 3:
        for (std::uint32_t x = 0; x < width; ++x, in += Bpp) {
            left = addBytes(storedPixel<Bpp>(in), averageBytes(left, prior[x]));
            out[x] = left | opaque;
        }
        return true;
    case 4:
        paethRow<Bpp>(in, prior, out, width, opaque);
        return true;
    default:
        return false;
    }
}

// For RGB the alpha byte of the row above is 0xff, not the 0 a stored pixel carries; that lane's
// results are thrown away by the `opaque` bits above and no lane reaches another.
template <unsigned Bpp> bool rows(const std::uint8_t *raw, const Layout &layout, QImage &image) {
    const std::size_t storedBytes = std::size_t(layout.width) * Bpp + 1;
    const std::vector<std::uint32_t> none(layout.width, 0);
    std::uint8_t *const pixels = image.bits();
    const std::size_t stride = std::size_t(image.bytesPerLine());
    const auto outRow = [&](std::uint32_t y) {
        return reinterpret_cast<std::uint32_t *>(pixels + std::size_t(y) * stride);
    };
    constexpr std::uint32_t opaque = Bpp == 4 ? 0 : 0xff000000u;
    // The lower image row of a pair can reach the upper row's stored bytes (the stored rows are
    // longer than the image's, or as long): those are read from a copy.
    std::vector<std::uint8_t> upper(storedBytes - 1);
    const std::uint32_t *prior = none.data();
    for (std::uint32_t y = 0; y < layout.height;) {
        const std::uint8_t *in = raw + std::size_t(y) * storedBytes;
        if (y + 1 < layout.height && in[0] == 4 && in[storedBytes] == 4) {
            std::memcpy(upper.data(), in + 1, upper.size());
            paethRowPair<Bpp>(upper.data(), in + storedBytes + 1, prior, outRow(y), outRow(y + 1),
                              layout.width, opaque);
            prior = outRow(y + 1);
            y += 2;
            continue;
        }
        if (!row<Bpp>(in, prior, outRow(y), layout.width))
            return false;
        prior = outRow(y);
        ++y;
    }
    return true;
}

} // namespace

std::optional<QImage> decode(std::string_view png, std::uint64_t maxSide, std::uint64_t maxPixels) {
    const std::optional<Layout> layout = read(png);
    if (!layout || layout->width > maxSide || layout->height > maxSide ||
        std::uint64_t(layout->width) * layout->height > maxPixels)
        return std::nullopt;

    std::string joined;
    std::string_view stream = layout->data.front();
    if (layout->data.size() > 1) {
        std::size_t total = 0;
        for (std::string_view part : layout->data)
            total += part.size();
        joined.reserve(total);
        for (std::string_view part : layout->data)
            joined.append(part);
        stream = joined;
    }

    // The stored rows (a filter byte and 3 or 4 bytes a pixel) are inflated into the image's
    // own memory, ending where it ends, and image row y never reaches stored row y + 1: no second
    // buffer of fresh pages. RGB's rows fit inside the image's 4 bytes a pixel; RGBA's need a
    // byte a row more, so that image is made over memory of its own with that room behind it.
    const std::size_t width = layout->width, height = layout->height;
    const std::size_t rawBytes = (width * layout->channels + 1) * height;
    // Deflate makes at most 1,032 bytes of each byte it stores (a longest match in a code of a
    // few bits): a header claiming more than its data can hold is not decoded, nor allocated for.
    if (rawBytes / 1032 > stream.size())
        return std::nullopt;
    QImage image;
    if (layout->channels == 3) {
        image = QImage(int(width), int(height), QImage::Format_RGB32);
    } else if (void *memory = std::malloc(4 * width * height + height)) {
        image = QImage(static_cast<uchar *>(memory), int(width), int(height),
                       qsizetype(4 * width), QImage::Format_ARGB32,
                       [](void *block) { std::free(block); }, memory);
        if (image.isNull())
            std::free(memory);
    }
    if (image.isNull() || std::size_t(image.bytesPerLine()) != 4 * width)
        return std::nullopt;
    const std::size_t imageBytes = layout->channels == 3 ? 4 * width * height : rawBytes;
    std::uint8_t *const raw = image.bits() + (imageBytes - rawBytes);

    libdeflate_decompressor *inflater = libdeflate_alloc_decompressor();
    if (!inflater)
        return std::nullopt;
    const libdeflate_result inflated =
        libdeflate_zlib_decompress(inflater, stream.data(), stream.size(), raw, rawBytes, nullptr);
    libdeflate_free_decompressor(inflater);
    if (inflated != LIBDEFLATE_SUCCESS)
        return std::nullopt;

    if (!(layout->channels == 3 ? rows<3>(raw, *layout, image) : rows<4>(raw, *layout, image)))
        return std::nullopt;
    if (layout->dotsPerMeter) {
        image.setDotsPerMeterX(layout->dotsPerMeter->first);
        image.setDotsPerMeterY(layout->dotsPerMeter->second);
    }
    return image;
}

} // namespace pictavo::PngPlainDecode
