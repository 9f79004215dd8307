#include "platform/PngText.h"

#include <QBuffer>
#include <QImage>
#include <fstream>
#include <gtest/gtest.h>
#include <zlib.h>

using namespace pictavo;

namespace {

std::string encode(int w, int h, const std::vector<PngText::Entry> &entries = {},
                   PngText::TextForm form = PngText::TextForm::compressed) {
    std::vector<std::uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = static_cast<std::uint8_t>(i * 7);
    auto png =
        PngText::encodeRgba(rgba.data(), w, h, static_cast<size_t>(w) * 4, entries, nullptr, form);
    EXPECT_TRUE(png.has_value());
    return png.value_or("");
}

std::string chunk(const std::string &type, const std::string &data) {
    std::string out;
    const auto len = static_cast<std::uint32_t>(data.size());
    for (int s = 24; s >= 0; s -= 8)
        out += static_cast<char>((len >> s) & 0xff);
    out += type + data;
    uLong crc = crc32(0, reinterpret_cast<const Bytef *>(type.data() + 0), 4);
    crc = crc32(crc, reinterpret_cast<const Bytef *>(data.data()), static_cast<uInt>(data.size()));
    for (int s = 24; s >= 0; s -= 8)
        out += static_cast<char>((crc >> s) & 0xff);
    return out;
}

// Puts a chunk right before IEND, that is after the image data.
std::string withChunkAtEnd(std::string png, const std::string &type, const std::string &data) {
    const size_t iend = png.size() - 12;
    png.insert(iend, chunk(type, data));
    return png;
}

// A field of /proc/self/status, in KiB.
long statusKiB(const std::string &field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":", 0) == 0)
            return std::stol(line.substr(field.size() + 1));
    return -1;
}

long peakResidentKiB() {
    return statusKiB("VmHWM");
}

long residentKiB() {
    return statusKiB("VmRSS");
}

} // namespace

TEST(PngText, WrittenEntriesReadBackAndPixelsSurvive) {
    struct Case {
        PngText::TextForm form;
        const char *chunkType;
    };
    for (const Case c :
         {Case{PngText::TextForm::compressed, "zTXt"}, Case{PngText::TextForm::plain, "tEXt"}}) {
        SCOPED_TRACE(c.chunkType);
        const std::string png =
            encode(7, 5, {{"Description", "aGVsbG8="}, {"Software", "Pictavo"}}, c.form);
        EXPECT_EQ(PngText::readText(png, "Description"), "aGVsbG8=");
        EXPECT_EQ(PngText::readText(png, "Software"), "Pictavo");
        EXPECT_EQ(PngText::readText(png, "Title"), std::nullopt);
        EXPECT_EQ(PngText::dimensions(png), (std::pair<std::uint32_t, std::uint32_t>{7, 5}));
        // Both entries ahead of the image data, in the chunk of the form asked for.
        const std::string first = png.substr(png.find("IHDR") + 4 + 13 + 4 + 4, 4);
        EXPECT_EQ(first, c.chunkType);
        EXPECT_LT(png.rfind(c.chunkType), png.find("IDAT"));

        QImage img;
        ASSERT_TRUE(img.loadFromData(QByteArray::fromStdString(png), "PNG"));
        const QImage rgba = img.convertToFormat(QImage::Format_RGBA8888);
        EXPECT_EQ(rgba.constBits()[0], 0);
        EXPECT_EQ(rgba.constBits()[5], 35);
    }
}

TEST(PngText, EntriesAfterTheImageDataAndEveryChunkFormAreRead) {
    const std::string plain = encode(4, 4);
    struct Case {
        const char *name;
        std::string png;
        std::string expected;
    } cases[] = {
        {"tEXt after IDAT", withChunkAtEnd(plain, "tEXt", std::string("Description\0abc", 15)),
         "abc"},
        {"iTXt after IDAT",
         withChunkAtEnd(plain, "iTXt", std::string("Description\0\0\0\0\0日本", 16 + 6)), "日本"},
        {"zTXt before IDAT", encode(4, 4, {{"Description", "zzz"}}), "zzz"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PngText::readText(c.png, "Description"), c.expected) << c.name;
}

TEST(PngText, TextSurvivesDamagedImageDataAndBadTextChunksAreSkipped) {
    std::string png = encode(16, 16, {{"Description", "keep me"}});
    // Scribble over the compressed image data: the image no longer decodes.
    const size_t idat = png.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    for (size_t i = idat + 6; i < idat + 20; ++i)
        png[i] = static_cast<char>(0xA5);
    EXPECT_EQ(PngText::readText(png, "Description"), "keep me");

    // A text chunk whose CRC fails, and one whose compressed text is cut short, are skipped.
    std::string badCrc = chunk("tEXt", std::string("Title\0x", 7));
    badCrc[badCrc.size() - 1] ^= 0x55;
    std::string cut = chunk("zTXt", std::string("Comment\0\0\x78\x9c\x4b", 11));
    const std::string plain = encode(2, 2);
    const std::string withBad = plain.substr(0, 33) + badCrc + cut + plain.substr(33);
    const auto entries = PngText::readEntries(withBad);
    ASSERT_TRUE(entries.has_value());
    EXPECT_TRUE(entries->empty());
}

TEST(PngText, LargeTextAboveLibpngsDefaultLimitIsKept) {
    // libpng refuses ancillary chunks above 8 MB unless told otherwise.
    std::string text(12'000'000, 'A');
    for (size_t i = 0; i < text.size(); i += 97)
        text[i] = static_cast<char>('a' + (i % 26));
    const std::string png = encode(2, 2, {{"Description", text}});
    EXPECT_EQ(PngText::readText(png, "Description"), text);
}

TEST(PngText, ManyHugeCompressedEntriesCostNoMoreThanTheLimit) {
    auto zlibOf = [](const std::string &text) {
        uLongf size = compressBound(text.size());
        std::string packed(size, '\0');
        EXPECT_EQ(compress2(reinterpret_cast<Bytef *>(packed.data()), &size,
                            reinterpret_cast<const Bytef *>(text.data()), text.size(), 9),
                  Z_OK);
        packed.resize(size);
        return packed;
    };
    // `count` zTXt chunks of `stream` under `keyword`, then a compressed Description.
    const std::string kWanted(1000, 'w');
    auto withChunks = [&](int count, const std::string &keyword, const std::string &stream) {
        std::string png = encode(2, 2);
        std::string chunks;
        for (int i = 0; i < count; ++i)
            chunks += chunk("zTXt", keyword + std::string(2, '\0') + stream);
        chunks += chunk("zTXt", "Description" + std::string(2, '\0') + zlibOf(kWanted));
        png.insert(png.find("IDAT") - 4, chunks);
        return png;
    };

    // 100 chunks of 8 MiB of zeros under another keyword (8 KiB each in the file): 800 MiB of
    // text, more than a file may make the reader inflate. They are not inflated at all: reading
    // the wanted entry costs next to no memory (the peak resident size is reset, then read).
    static_assert(std::size_t(100) * (8u << 20) > PngText::maxTextBytes);
    const std::string others = withChunks(100, "Comment", zlibOf(std::string(8u << 20, '\0')));
    std::ofstream("/proc/self/clear_refs") << "5";
    EXPECT_EQ(PngText::readText(others, "Description"), kWanted);
    EXPECT_LT(peakResidentKiB() - residentKiB(), 100 * 1024);

    // Entries under the wanted keyword that inflate in full and then fail their Adler-32: once
    // they have made the budget's worth of text, nothing further is read, however many more
    // follow. (The budget is small here; a file's default is maxTextBytes.)
    std::string failing = zlibOf(std::string(1u << 20, '\0'));
    failing.back() = static_cast<char>(failing.back() ^ 1);
    constexpr std::size_t kBudget = 40u << 20;
    struct Case {
        int count;
        bool found;
    };
    for (const Case c : {Case{39, true}, Case{40, false}, Case{100, false}}) {
        const std::string png = withChunks(c.count, "Description", failing);
        EXPECT_EQ(PngText::readText(png, "Description", kBudget).has_value(), c.found) << c.count;
        const auto entries = PngText::readEntries(png, kBudget);
        ASSERT_TRUE(entries.has_value());
        EXPECT_EQ(entries->size(), c.found ? 1u : 0u) << c.count;
    }
}

TEST(PngText, RefusesWhatIsNotAPngOrClaimsHugeDimensions) {
    EXPECT_EQ(PngText::readEntries("not a png at all"), std::nullopt);
    std::string png = encode(3, 3, {{"Description", "x"}});
    // A file cut short in its image data still gives the text that came before.
    EXPECT_EQ(PngText::readText(png.substr(0, png.find("IDAT") + 6), "Description"), "x");

    // Rewrite the header to claim 100000 x 100000 (with a correct CRC): refused without decoding.
    std::string ihdr = png.substr(16, 13);
    const unsigned char huge[4] = {0x00, 0x01, 0x86, 0xA0};
    ihdr.replace(0, 4, reinterpret_cast<const char *>(huge), 4);
    ihdr.replace(4, 4, reinterpret_cast<const char *>(huge), 4);
    const std::string claimed = png.substr(0, 8) + chunk("IHDR", ihdr) + png.substr(33);
    EXPECT_EQ(PngText::dimensions(claimed),
              (std::pair<std::uint32_t, std::uint32_t>{100000, 100000}));
    EXPECT_EQ(PngText::readEntries(claimed), std::nullopt);
}

TEST(PngText, StreamedTextIsWrittenAsAnnouncedOrNotAtAll) {
    const std::uint8_t px[16] = {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255};
    const std::vector<std::string> pieces{"first ", "", "second ", std::string(70000, 'x')};
    std::string whole;
    for (const auto &p : pieces)
        whole += p;
    struct Case {
        const char *name;
        std::size_t announced;
        std::string extra; // appended as one more piece
        bool written;
    };
    const Case cases[] = {
        {"as announced", whole.size(), "", true},
        {"shorter than announced", whole.size() + 1, "", false},
        {"longer than announced", whole.size(), "!", false},
        {"with a NUL byte", whole.size() + 1, std::string(1, '\0'), false},
    };
    for (const auto &c : cases) {
        const PngText::TextWriter text{"Description", c.announced, [&](const PngText::TextSink &s) {
                                           for (const auto &p : pieces)
                                               s(p);
                                           if (!c.extra.empty())
                                               s(c.extra);
                                       }};
        QByteArray out;
        std::string error;
        const bool ok = PngText::encodeRgba(out, px, 2, 2, 8, text, &error);
        EXPECT_EQ(ok, c.written) << c.name << ": " << error;
        if (!ok)
            continue;
        const std::string png = out.toStdString();
        EXPECT_EQ(PngText::readText(png, "Description"), whole) << c.name;
        QImage image;
        ASSERT_TRUE(image.loadFromData(out, "PNG"));
        EXPECT_EQ(image.convertToFormat(QImage::Format_RGBA8888).pixel(1, 1),
                  qRgba(10, 11, 12, 255));
    }
}

TEST(PngText, EncodingRefusesBadInput) {
    std::string error;
    const std::uint8_t px[4] = {1, 2, 3, 4};
    EXPECT_FALSE(PngText::encodeRgba(px, 0, 1, 4, {}, &error));
    EXPECT_FALSE(PngText::encodeRgba(px, 1, 1, 2, {}, &error)); // stride too short
    EXPECT_FALSE(PngText::encodeRgba(px, 1, 1, 4, {{"", "x"}}, &error));
    // Plain text ends at a NUL byte: such text could not be read back whole.
    EXPECT_FALSE(PngText::encodeRgba(px, 1, 1, 4, {{"Comment", std::string("a\0b", 3)}}, &error,
                                     PngText::TextForm::plain));
    EXPECT_FALSE(error.empty());
}
