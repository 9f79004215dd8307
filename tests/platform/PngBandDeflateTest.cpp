#include "platform/PngBandDeflate.h"
#include "platform/PngText.h"

#include <QImage>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <vector>

using namespace pictavo;

namespace {

// Rows of flat runs, gradients and noise, `padding` bytes of garbage after each row.
std::vector<std::uint8_t> bandPixels(std::uint32_t w, std::uint32_t h, std::size_t padding) {
    std::vector<std::uint8_t> out((std::size_t(w) * 4 + padding) * h);
    std::uint32_t noise = 12345;
    for (std::uint32_t y = 0; y < h; ++y) {
        std::uint8_t *row = out.data() + (std::size_t(w) * 4 + padding) * y;
        for (std::uint32_t x = 0; x < w; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const bool flat = (x / 37 + y / 11) % 3 == 0;
            row[4 * x + 0] = flat ? 30 : std::uint8_t(x + y);
            row[4 * x + 1] = flat ? 200 : std::uint8_t(noise >> 24);
            row[4 * x + 2] = std::uint8_t(y * 3);
            row[4 * x + 3] = (x + y) % 5 == 0 ? 128 : 255;
        }
        for (std::size_t p = 0; p < padding; ++p)
            row[std::size_t(w) * 4 + p] = std::uint8_t(0xA5 + p);
    }
    return out;
}

// What PNG stores for rows filtered by "up", worked out byte by byte.
std::string upFilteredRows(const std::vector<std::uint8_t> &rgba, std::uint32_t w, std::uint32_t h,
                           std::size_t stride) {
    std::string out;
    for (std::uint32_t y = 0; y < h; ++y) {
        out.push_back(2);
        for (std::size_t i = 0; i < std::size_t(w) * 4; ++i) {
            const std::uint8_t above = y > 0 ? rgba[(y - 1) * stride + i] : 0;
            out.push_back(char(std::uint8_t(rgba[y * stride + i] - above)));
        }
    }
    return out;
}

// zlib's own reader over the whole stream: header, every band, Adler-32.
std::optional<std::string> inflateAll(const std::string &stream, std::size_t expected) {
    std::string out(expected + 1, '\0');
    uLongf size = uLongf(out.size());
    if (uncompress(reinterpret_cast<Bytef *>(out.data()), &size,
                   reinterpret_cast<const Bytef *>(stream.data()), uLong(stream.size())) != Z_OK)
        return std::nullopt;
    out.resize(size);
    return out;
}

} // namespace

// However the rows are cut into bands (one, several, more threads than rows, a single row),
// at any level and with padded rows, the stream inflates to exactly the filtered rows.
TEST(PngBandDeflate, TheBandsInflateToTheUpFilteredRows) {
    struct Case {
        std::uint32_t w, h;
        std::size_t padding;
        int level;
        unsigned threads;
    };
    const Case cases[] = {
        {7, 5, 0, -1, 1},      {7, 5, 4, 6, 3},     {3, 2, 0, 1, 8},    {64, 1, 0, -1, 4},
        {1000, 120, 16, 9, 4}, {5000, 40, 0, 1, 7}, {333, 97, 3, 0, 5}, {2, 300, 1, -1, 8},
    };
    for (const Case &c : cases) {
        const std::size_t stride = std::size_t(c.w) * 4 + c.padding;
        const auto rgba = bandPixels(c.w, c.h, c.padding);
        const std::string expected = upFilteredRows(rgba, c.w, c.h, stride);
        const auto stream =
            PngBandDeflate::upFilteredStream(rgba.data(), c.w, c.h, stride, c.level, c.threads);
        ASSERT_TRUE(stream) << c.w << "x" << c.h;
        const auto rows = inflateAll(*stream, expected.size());
        ASSERT_TRUE(rows) << c.w << "x" << c.h << " threads " << c.threads;
        EXPECT_TRUE(*rows == expected) << c.w << "x" << c.h << " threads " << c.threads;
    }
}

// A band that starts from the data above it compresses as well as one pass does: rows that
// repeat rows just above the cut must not cost their full size again.
TEST(PngBandDeflate, BandsReachBackIntoTheBandAbove) {
    // Two rows of noise, alternating: filtered by "up" every row is noise that repeats the row
    // two above it, so each band's first rows are cheap only with the band above as dictionary.
    const std::uint32_t w = 2000, h = 64;
    const std::size_t rowBytes = std::size_t(w) * 4;
    std::vector<std::uint8_t> rgba(rowBytes * h);
    std::uint32_t noise = 99;
    for (std::size_t i = 0; i < 2 * rowBytes; ++i) {
        noise = noise * 1664525u + 1013904223u;
        rgba[i] = std::uint8_t(noise >> 24);
    }
    for (std::uint32_t y = 2; y < h; ++y)
        std::memcpy(rgba.data() + y * rowBytes, rgba.data() + (y % 2) * rowBytes, rowBytes);
    const auto one = PngBandDeflate::upFilteredStream(rgba.data(), w, h, rowBytes, -1, 1);
    const auto eight = PngBandDeflate::upFilteredStream(rgba.data(), w, h, rowBytes, -1, 8);
    ASSERT_TRUE(one && eight);
    // A band without its dictionary would pay two rows (16 KB) of noise again.
    EXPECT_LT(eight->size(), one->size() + 7 * 256) << one->size() << " vs " << eight->size();
}

// Through the PNG writer: a large up-filtered image with text decodes through libpng and Qt to
// its pixels, keeps its text, and is no larger than the single-pass encoding of the same rows
// by more than a few percent.
TEST(PngBandDeflate, LargeImagesEncodeToTheirPixelsAndText) {
    const std::uint32_t w = 1100, h = 1000; // above the banded threshold
    ASSERT_GE(std::uint64_t(w) * h, PngBandDeflate::minPixels);
    const auto rgba = bandPixels(w, h, 8);
    const std::size_t stride = std::size_t(w) * 4 + 8;
    for (const int level : {1, -1}) {
        PngText::ImageOptions options;
        options.compressionLevel = level;
        options.upFilterOnly = true;
        options.pixelsPerMeterX = options.pixelsPerMeterY = 5669;
        const auto png = PngText::encodeRgba(rgba.data(), w, h, stride, {{"Comment", "banded"}},
                                             nullptr, PngText::TextForm::compressed, options);
        ASSERT_TRUE(png);
        std::string why;
        EXPECT_TRUE(PngText::imageDecodes(*png, &why)) << why;
        EXPECT_EQ(PngText::readText(*png, "Comment"), "banded");
        QImage decoded;
        ASSERT_TRUE(decoded.loadFromData(reinterpret_cast<const uchar *>(png->data()),
                                         int(png->size()), "PNG"));
        decoded = decoded.convertToFormat(QImage::Format_RGBA8888);
        ASSERT_EQ(decoded.size(), QSize(int(w), int(h)));
        EXPECT_EQ(decoded.dotsPerMeterX(), 5669);
        for (std::uint32_t y = 0; y < h; ++y)
            ASSERT_EQ(std::memcmp(decoded.constScanLine(int(y)), rgba.data() + y * stride, w * 4),
                      0)
                << "row " << y << " level " << level;

        const auto single = PngBandDeflate::upFilteredStream(rgba.data(), w, h, stride, level, 1);
        const auto banded = PngBandDeflate::upFilteredStream(rgba.data(), w, h, stride, level, 8);
        ASSERT_TRUE(single && banded);
        EXPECT_LT(double(banded->size()), double(single->size()) * 1.03);
    }
}
