/*
 * Holds PngPlainDecode to one rule: it gives the image Qt's own PNG reader gives, or nothing.
 * PngFile and noisyPng write test files chunk by chunk, qtRead and fast decode the same bytes by
 * the two routes, and the tests compare the images or expect a refusal. Accepted layouts come
 * first, then files and damage to be turned down, then the size limits, and last random inputs
 * through the fuzz entry.
 */
#include "../../fuzz/payload/PlainDecodeFuzz.h"
#include "platform/PngChunks.h"
#include "platform/PngPlainDecode.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace pictavo;

namespace {

// Far above the side and pixel count of the images decoded with it, so a refusal under this
// default comes from the file's content and not from a limit.
constexpr std::uint64_t kNoLimit = std::uint64_t(1) << 40;

// PNG stores its integers most significant byte first: 3779 is 0x0ec3 and becomes 00 00 0e c3.
std::string be32(std::uint32_t v) {
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// A PNG put together chunk by chunk, so that any filter, chunk order or damage can be written.
struct PngFile {
    // The header is written from these fields and never checked against `stored`, so a test can
    // make the two disagree on purpose.
    std::uint32_t width = 0, height = 0;
    int depth = 8, colour = 2, interlace = 0;
    std::string stored;                                      // the filtered rows, as inflated
    std::vector<std::pair<std::string, std::string>> before; // chunks ahead of the image data
    std::vector<std::pair<std::string, std::string>> after;  // chunks between it and IEND
    // Must not be 0, or the loop that cuts the stream in bytes() would never advance.
    std::size_t idatSize = 1 << 20;                          // bytes of the stream per IDAT
    std::function<void(std::string &)> damageStream;         // applied to the zlib stream

    std::string bytes() const {
        // The length is given because the signature is exactly 8 bytes, without the literal's
        // closing NUL.
        std::string out("\x89PNG\r\n\x1a\n", 8);
        std::string header = be32(width) + be32(height);
        // The two zeros are the compression and filter methods, the only values PNG defines. With
        // the two sizes they bring IHDR to its 13 bytes.
        header += {char(depth), char(colour), 0, 0, char(interlace)};
        pngchunks::append(out, "IHDR", header);
        for (const auto &[type, data] : before)
            pngchunks::append(out, type, data);
        // compressBound gives the worst case; compress2 then sets `size` to what it really wrote,
        // and the string is cut to that.
        uLongf size = compressBound(uLong(stored.size()));
        std::string stream(size, '\0');
        compress2(reinterpret_cast<Bytef *>(stream.data()), &size,
                  reinterpret_cast<const Bytef *>(stored.data()), uLong(stored.size()), 6);
        stream.resize(size);
        // Damage goes in after compression but before the stream is cut into chunks, so each IDAT
        // gets a CRC that matches the damaged bytes. The fault must then be noticed in the zlib
        // stream or the rows, not by the chunk check.
        if (damageStream)
            damageStream(stream);
        for (std::size_t at = 0; at < stream.size(); at += idatSize)
            pngchunks::append(out, "IDAT", stream.substr(at, idatSize));
        for (const auto &[type, data] : after)
            pngchunks::append(out, type, data);
        pngchunks::append(out, "IEND", "");
        return out;
    }
};

// Rows of noise, each led by the filter byte `filterOf(y)`: any bytes make a valid image, and
// noise reaches every branch of every filter.
PngFile noisyPng(std::uint32_t w, std::uint32_t h, int channels,
                 const std::function<int(std::uint32_t)> &filterOf) {
    PngFile png;
    png.width = w;
    png.height = h;
    png.colour = channels == 3 ? 2 : 6;
    // The generator is a xorshift, which would stay at zero forever if it started there; the
    // constant keeps the state nonzero for the small sizes used. Equal sizes start from the same
    // state.
    std::uint32_t noise = 2463534242u ^ (w * 31 + h);
    for (std::uint32_t y = 0; y < h; ++y) {
        png.stored.push_back(char(filterOf(y)));
        for (std::uint32_t i = 0; i < w * std::uint32_t(channels); ++i) {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            // Runs of small steps among the noise, as screenshots have after filtering.
            png.stored.push_back(char(i % 7 < 3 ? noise >> 24 : (noise >> 28) & 3));
        }
    }
    return png;
}

// Gives a null image when Qt cannot read the bytes. QBuffer only points at `data`, so `data` has
// to outlive the reading.
QImage qtRead(const std::string &bytes) {
    QByteArray data(bytes.data(), qsizetype(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    return reader.read();
}

std::optional<QImage> fast(const std::string &bytes, std::uint64_t maxSide = kNoLimit,
                           std::uint64_t maxPixels = kNoLimit) {
    return PngPlainDecode::decode(bytes, maxSide, maxPixels);
}

} // namespace

TEST(PngPlainDecode, GivesWhatQtsReaderGivesForEveryFilterLayoutAndResolution) {
    const std::function<int(std::uint32_t)> each = [](std::uint32_t y) { return int(y % 5); };
    struct Case {
        const char *name;
        std::uint32_t w, h;
        int channels;
        std::function<int(std::uint32_t)> filter;
        std::size_t idatSize;
        std::vector<std::pair<std::string, std::string>> before, after;
    };
    // The two axes differ so that swapping them would show. The last byte is the unit: 1 means per
    // metre, while 0 in `noUnit` leaves only a ratio between the axes.
    const std::string metres = be32(3779) + be32(2835) + std::string(1, '\x01');
    const std::string noUnit = be32(2) + be32(1) + std::string(1, '\0');
    // The mixed Paeth case uses filter 4 on rows 0 to 4, then 1 and 2 on rows 5 and 6, and Paeth
    // again from row 7, so runs of five rows begin and end beside other filters.
    const std::vector<Case> cases{
        {"rgb, every filter in turn", 61, 40, 3, each, 1 << 20, {}, {}},
        {"rgba, every filter in turn", 61, 40, 4, each, 1 << 20, {}, {}},
        {"rgb, paeth on every row", 33, 17, 3, [](std::uint32_t) { return 4; }, 1 << 20, {}, {}},
        {"rgba, paeth on every row", 34, 18, 4, [](std::uint32_t) { return 4; }, 1 << 20, {}, {}},
        {"paeth in pairs and alone among others", 45, 31, 3,
         [](std::uint32_t y) { return y % 7 < 5 ? 4 : int(y % 4); }, 1 << 20, {}, {}},
        {"rgba, average on every row", 33, 17, 4, [](std::uint32_t) { return 3; }, 1 << 20, {}, {}},
        {"one pixel", 1, 1, 3, each, 1 << 20, {}, {}},
        {"one column", 1, 9, 4, each, 1 << 20, {}, {}},
        {"one column of paeth", 1, 9, 3, [](std::uint32_t) { return 4; }, 1 << 20, {}, {}},
        {"two paeth rows", 2, 2, 4, [](std::uint32_t) { return 4; }, 1 << 20, {}, {}},
        {"one row", 97, 1, 3, [](std::uint32_t) { return 1; }, 1 << 20, {}, {}},
        {"many small IDAT chunks", 64, 64, 3, each, 100, {}, {}},
        {"resolution in metres, texts and a time", 20, 12, 3, each, 1 << 20,
         {{"pHYs", metres}, {"tEXt", std::string("Software\0test", 13)}},
         {{"tIME", std::string(7, '\x01')}, {"iTXt", std::string("Comment\0\0\0\0\0hello", 17)}}},
        {"resolution without a unit", 20, 12, 4, each, 1 << 20, {{"pHYs", noUnit}}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PngFile png = noisyPng(c.w, c.h, c.channels, c.filter);
        png.idatSize = c.idatSize;
        png.before = c.before;
        png.after = c.after;
        const std::string bytes = png.bytes();
        // Qt's result is checked first: without that, a file neither side can read would not be
        // told apart from a real match.
        const QImage expected = qtRead(bytes);
        ASSERT_FALSE(expected.isNull());
        const std::optional<QImage> ours = fast(bytes);
        ASSERT_TRUE(ours.has_value());
        EXPECT_EQ(ours->format(), expected.format());
        EXPECT_EQ(*ours, expected);
        // QImage's equality does not look at the resolution, so it is compared on its own.
        EXPECT_EQ(ours->dotsPerMeterX(), expected.dotsPerMeterX());
        EXPECT_EQ(ours->dotsPerMeterY(), expected.dotsPerMeterY());
        EXPECT_EQ(ours->colorSpace(), expected.colorSpace());
    }
}

TEST(PngPlainDecode, LeavesEveryOtherFileToQtsReader) {
    const auto plain = [] { return noisyPng(16, 8, 3, [](std::uint32_t y) { return int(y % 5); }); };
    struct Case {
        const char *name;
        std::function<void(PngFile &)> change;
    };
    // The plain image has 8 rows of 1 + 16 × 3 bytes, 392 in all; the short and long cases store
    // 391 and 393 under an unchanged header.
    const std::vector<Case> cases{
        {"grey", [](PngFile &p) { p.colour = 0; }},
        {"a palette",
         [](PngFile &p) {
             p.colour = 3;
             p.before = {{"PLTE", std::string(3, '\0')}};
         }},
        {"16 bits a sample", [](PngFile &p) { p.depth = 16; }},
        {"interlaced", [](PngFile &p) { p.interlace = 1; }},
        {"a gamma", [](PngFile &p) { p.before = {{"gAMA", be32(45455)}}; }},
        {"sRGB", [](PngFile &p) { p.before = {{"sRGB", std::string(1, '\0')}}; }},
        {"a colour profile", [](PngFile &p) { p.before = {{"iCCP", std::string("p\0\0", 3)}}; }},
        {"transparency", [](PngFile &p) { p.before = {{"tRNS", std::string(6, '\0')}}; }},
        {"an unknown critical chunk", [](PngFile &p) { p.before = {{"ZZZZ", "x"}}; }},
        {"two resolutions",
         [](PngFile &p) {
             // Both chunks are valid and identical, so only the repetition sets this file apart
             // from one with a single resolution.
             const std::string r = be32(1) + be32(1) + std::string(1, '\x01');
             p.before = {{"pHYs", r}, {"pHYs", r}};
         }},
        {"a filter PNG does not have", [](PngFile &p) { p.stored[0] = 5; }},
        {"rows short of the header's", [](PngFile &p) { p.stored.pop_back(); }},
        {"rows beyond the header's", [](PngFile &p) { p.stored.push_back(0); }},
        {"a damaged stream",
         [](PngFile &p) { p.damageStream = [](std::string &s) { s[s.size() / 2] ^= 0x5a; }; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PngFile png = plain();
        c.change(png);
        EXPECT_FALSE(fast(png.bytes()).has_value());
    }

    // Damage to the chunks themselves, made on the bytes of a file the decoder reads.
    PngFile split = plain();
    // Small enough to spread the stream over several IDAT chunks, which the case that puts a text
    // between two of them needs.
    split.idatSize = 40;
    const std::string good = split.bytes();
    ASSERT_TRUE(fast(good).has_value());
    const std::size_t idat = good.find("IDAT") - 4; // the first image data chunk's length
    // Reads only the lowest byte of the big-endian length, which is enough while idatSize stays
    // below 256.
    const std::size_t idatLength = std::size_t(std::uint8_t(good[idat + 3])); // 40: one byte
    struct Damage {
        const char *name;
        std::function<void(std::string &)> apply;
    };
    // A chunk is length, type, data and CRC, 4 + 4 + n + 4 bytes. The first IDAT starts at 33,
    // after the signature and IHDR, so with 40 bytes of data its CRC is at 81 and the next chunk
    // at 85. The length 0x7ffffff0 is one PNG allows but the file cannot hold; 0x80000000 is above
    // PNG's maximum of 2^31-1.
    const std::vector<Damage> damages{
        {"a bad CRC on the image data", [&](std::string &b) { b[idat + 8 + idatLength] ^= 1; }},
        {"a text between image data chunks",
         [&](std::string &b) {
             std::string text;
             pngchunks::append(text, "tEXt", std::string("a\0b", 3));
             b.insert(idat + 12 + idatLength, text);
         }},
        {"no IEND", [](std::string &b) { b.resize(b.size() - 12); }},
        {"cut inside the image data", [&](std::string &b) { b.resize(idat + 20); }},
        {"cut inside the header", [](std::string &b) { b.resize(20); }},
        {"only the signature", [](std::string &b) { b.resize(8); }},
        {"a length beyond the file", [&](std::string &b) { b.replace(idat, 4, be32(0x7ffffff0u)); }},
        {"a length beyond any chunk", [&](std::string &b) { b.replace(idat, 4, be32(0x80000000u)); }},
    };
    for (const Damage &d : damages) {
        SCOPED_TRACE(d.name);
        std::string bytes = good;
        d.apply(bytes);
        EXPECT_FALSE(fast(bytes).has_value());
    }
}

TEST(PngPlainDecode, AllocatesNothingForAPictureAboveTheLimits) {
    PngFile huge = noisyPng(4, 4, 3, [](std::uint32_t) { return 0; });
    // Both limits are inclusive: 4 × 4 passes with a side of 4 and 16 pixels, and lowering either
    // one by a single step refuses it.
    EXPECT_TRUE(fast(huge.bytes(), 4, 16).has_value());
    EXPECT_FALSE(fast(huge.bytes(), 3, 16).has_value());
    EXPECT_FALSE(fast(huge.bytes(), 4, 15).has_value());
    // A header claiming 2^31-1 squared pixels over a few bytes of data is refused from the
    // header alone.
    PngFile liar = huge;
    // The side limit below equals the claimed side, so it is the pixel limit that has to refuse
    // this file.
    liar.width = liar.height = 0x7fffffffu;
    EXPECT_FALSE(fast(liar.bytes(), 0x7fffffffu, 1ull << 28).has_value());
}

// The fuzz entry over a bounded set of inputs: images built from random rows (every filter byte,
// any length of rows, RGB and RGBA, the stream cut into chunks) and mutations of whole files.
// It aborts when the decoder gives an image Qt's reader does not give.
TEST(PngPlainDecode, FuzzedInputsDecodeAsQtsReaderDoesOrNotAtAll) {
    // Broken inputs would fill the log with Qt's warnings. The previous handler is put back at the
    // end, since it applies to the whole process.
    const QtMessageHandler before = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &,
                                                              const QString &) {});
    std::mt19937 rng(77);
    const auto feed = [](const std::string &input) {
        return fuzz::plainDecode(reinterpret_cast<const std::uint8_t *>(input.data()),
                                 input.size());
    };
    int decoded = 0;
    for (int i = 0; i < 1500; ++i) {
        // Five control bytes come before the rows. The first is odd, which selects a built image;
        // the next two give width and height, and the low bit of the fourth chooses RGBA over RGB.
        std::string built(5, '\x01');
        for (int k = 1; k < 5; ++k)
            built[k] = char(rng());
        // Has to agree with how the fuzz entry reads these bytes, or the rows would not fit the
        // header. A second byte of 85 gives 85 % 40 + 1 = 6 pixels. The cast matters because char
        // may be signed.
        const std::uint32_t w = 1 + std::uint8_t(built[1]) % 40, h = 1 + std::uint8_t(built[2]) % 24;
        const std::size_t rowBytes = 1 + w * ((built[3] & 1) ? 4 : 3);
        // Mostly exactly the rows the header asks for (filter bytes mostly valid), at times a
        // few bytes short or long.
        std::size_t length = rowBytes * h;
        if (rng() % 8 == 0)
            length += rng() % 5 - 2;
        // A filter byte is 0 to 4 except about once in 64 rows, when it may be any value; with
        // more bad ones, few images would decode.
        for (std::size_t at = 0; at < length; ++at)
            built.push_back(char(at % rowBytes == 0 ? rng() % (rng() % 64 ? 5 : 256) : rng()));
        EXPECT_EQ(feed(built), 0);
        // Decodes the same image again directly, because the 0 from the entry does not tell a
        // match from a refusal.
        decoded += PngPlainDecode::decode(fuzz::detail::builtPng(
                                              reinterpret_cast<const std::uint8_t *>(built.data()),
                                              built.size()),
                                          1 << 14, 1 << 24)
                       .has_value();
    }
    // A decoder that refused everything would satisfy the fuzz entry, so the count guards against
    // a test that compares nothing.
    EXPECT_GT(decoded, 700) << "the built images mostly decode: the check compares pixels";

    const std::string seed = noisyPng(23, 11, 4, [](std::uint32_t y) { return int(y % 5); }).bytes();
    for (int i = 0; i < 500; ++i) {
        std::string m = seed;
        switch (rng() % 3) {
        case 0:
            // The bound is drawn afresh on each turn: the first byte is always overwritten, a
            // fourth is possible, a fifth is not.
            for (int k = 0; k < 1 + int(rng() % 4); ++k)
                m[rng() % m.size()] = char(rng());
            break;
        case 1:
            // The new length may be 0, hence the check for an empty string before m[0] is read.
            m.resize(rng() % m.size());
            break;
        default:
            m.insert(rng() % m.size(), m.substr(rng() % m.size(), 64));
            break;
        }
        // A PNG begins with 0x89, which is odd and would be taken as the control byte of a built
        // image; 0x88 has the low bit clear.
        if (!m.empty() && (m[0] & 1))
            m[0] = char(0x88); // the file itself, not a built image
        EXPECT_EQ(feed(m), 0);
    }
    qInstallMessageHandler(before);
}
