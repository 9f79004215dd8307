/*
 * Checks the LZVN block format from both sides: blocks built opcode by opcode go through the
 * decoder, and the output of the block coder is decoded back to its input. Decoding is reached
 * through the stream decoder, so lzvnStream wraps the opcodes in a block header and an
 * end-of-stream block first. The raw size in that header is whatever the caller claims, which lets
 * the tests for damage state a size that disagrees with the opcodes. lzvnDecode turns a count of 0
 * into nullopt, so tests with an empty expected output have to allow for nullopt as well.
 */
#include "platform/Lzvn.h"
#include "platform/Compression.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace pictavo;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Taking ints lets one list mix opcodes, characters and arithmetic such as 255 - 16 - 3 without
// narrowing errors; each value keeps its low 8 bits.
Bytes lzvnBytes(std::initializer_list<int> values) {
    Bytes b;
    for (int v : values)
        b.push_back(static_cast<std::uint8_t>(v));
    return b;
}

Bytes lzvnText(const std::string &s) {
    return {s.begin(), s.end()};
}

// Least significant byte first: 271 is 0x10F and goes out as 0F 01 00 00.
void lzvnPut32(Bytes &out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A stream of one "bvxn" block: its header, the opcodes, the end-of-stream block.
Bytes lzvnStream(std::uint32_t rawSize, const Bytes &opcodes, Bytes before = {}) {
    Bytes s = std::move(before);
    s.insert(s.end(), {'b', 'v', 'x', 'n'});
    lzvnPut32(s, rawSize);
    // The opcode length includes the end opcode when the caller joined one on. It sits at byte 8
    // of the block, after the 4-byte magic and the 4-byte raw size.
    lzvnPut32(s, static_cast<std::uint32_t>(opcodes.size()));
    s.insert(s.end(), opcodes.begin(), opcodes.end());
    s.insert(s.end(), {'b', 'v', 'x', '$'});
    return s;
}

Bytes lzvnEnd() {
    return lzvnBytes({0x06, 0, 0, 0, 0, 0, 0, 0});
}

Bytes lzvnJoin(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const auto &p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Decodes into room for `capacity` bytes; nullopt when the decoder reports damage.
std::optional<std::string> lzvnDecode(const Bytes &stream, std::size_t capacity = 4096) {
    // The default room of 4096 exceeds the longest hand-built output, 271 * 3 + 252 + 3 = 1068
    // bytes, so those cases run to their end opcode instead of stopping at a full buffer.
    Bytes out(capacity);
    const std::size_t n = Compression::lzfseDecode(stream, out);
    if (n == 0)
        return std::nullopt;
    return std::string(out.begin(), out.begin() + std::ptrdiff_t(n));
}

// The last unit may be cut short: "ab" at length 25 ends in "a". The unit must not be empty when
// length is above 0, or the loop would not end.
std::string lzvnRepeat(const std::string &unit, std::size_t length) {
    std::string s;
    while (s.size() < length)
        s += unit;
    s.resize(length);
    return s;
}

} // namespace

// Blocks written opcode by opcode, one case per opcode form.
TEST(Lzvn, DecodesHandBuiltBlocks) {
    // It has no end-of-stream block of its own, so an LZVN block can follow it in the same stream
    // and copy from its output.
    const Bytes storedHello =
        lzvnJoin({lzvnText("bvx-"), lzvnBytes({5, 0, 0, 0}), lzvnText("hello")});
    // Small-distance opcodes pack two bits of literal count, three bits of match length less 3 and
    // the top three distance bits, then a distance byte. 0x80 0x02 is two literals, 3 bytes,
    // distance 2: "ab" grows to "ababa". 0x03 0xFF is distance 1023, which from position 1065
    // reaches back to 42, among the a's. In the medium form 0xA4 0x11 0x00, the length is 4 * 4 +
    // 1 + 3 = 20 and the distance 4. 0x4E is one literal and 4 bytes at the distance last used,
    // turning "ababa" into "ababacacac".
    struct Case {
        const char *name;
        Bytes stream;
        std::string expected;
    } cases[] = {
        {"short literal run",
         lzvnStream(5, lzvnJoin({lzvnBytes({0xE5}), lzvnText("hello"), lzvnEnd()})), "hello"},
        {"long literal run (16 + 4)",
         lzvnStream(20,
                    lzvnJoin({lzvnBytes({0xE0, 4}), lzvnText("abcdefghijklmnopqrst"), lzvnEnd()})),
         "abcdefghijklmnopqrst"},
        {"small distance with two literals",
         lzvnStream(5, lzvnJoin({lzvnBytes({0x80, 0x02}), lzvnText("ab"), lzvnEnd()})), "ababa"},
        {"small distance, longest match overlapping its source",
         lzvnStream(11, lzvnJoin({lzvnBytes({0xE1, 'x', 0x38, 0x01}), lzvnEnd()})),
         std::string(11, 'x')},
        {"small distance with the high distance bits",
         lzvnStream(271 * 3 + 252 + 3,
                    lzvnJoin({lzvnBytes({0xE0, 255}), Bytes(255 + 16, 'a'), lzvnBytes({0xE0, 255}),
                              Bytes(255 + 16, 'b'), lzvnBytes({0xE0, 255}), Bytes(255 + 16, 'c'),
                              lzvnBytes({0xE0, 255 - 16 - 3}), Bytes(255 - 3, 'd'),
                              lzvnBytes({0x03, 0xFF}), lzvnEnd()})),
         std::string(271, 'a') + std::string(271, 'b') + std::string(271, 'c') +
             std::string(252, 'd') + "aaa"},
        {"medium distance, match of 20",
         lzvnStream(24, lzvnJoin({lzvnBytes({0xE4}), lzvnText("abcd"),
                                  lzvnBytes({0xA4, 0x11, 0x00}), lzvnEnd()})),
         lzvnRepeat("abcd", 24)},
        {"medium distance with a literal and the distance's high byte",
         lzvnStream(
             70 + 1 + 3,
             lzvnJoin({lzvnBytes({0xE0, 70 - 16}), lzvnText(lzvnRepeat("0123456789", 70)),
                       lzvnBytes({0xA8, (70 & 0x3F) << 2, 70 >> 6}), lzvnText("z"), lzvnEnd()})),
         lzvnRepeat("0123456789", 70) + "z123"},
        {"large distance",
         lzvnStream(6, lzvnJoin({lzvnBytes({0xE3}), lzvnText("xyz"), lzvnBytes({0x07, 0x03, 0x00}),
                                 lzvnEnd()})),
         "xyzxyz"},
        {"previous distance with a literal",
         lzvnStream(10, lzvnJoin({lzvnBytes({0xE2}), lzvnText("ab"), lzvnBytes({0x00, 0x02, 0x4E}),
                                  lzvnText("c"), lzvnEnd()})),
         "ababacacac"},
        {"short match tail",
         lzvnStream(8, lzvnJoin({lzvnBytes({0xE2}), lzvnText("ab"), lzvnBytes({0x00, 0x02, 0xF3}),
                                 lzvnEnd()})),
         "abababab"},
        {"long match tail",
         lzvnStream(25, lzvnJoin({lzvnBytes({0xE2}), lzvnText("ab"),
                                  lzvnBytes({0x00, 0x02, 0xF0, 4}), lzvnEnd()})),
         lzvnRepeat("ab", 25)},
        {"padding opcodes between others",
         lzvnStream(6, lzvnJoin({lzvnBytes({0x0E, 0xE3}), lzvnText("abc"),
                                 lzvnBytes({0x16, 0x0E, 0x00, 0x03}), lzvnEnd()})),
         "abcabc"},
        {"match reaching into the block before",
         lzvnStream(5, lzvnJoin({lzvnBytes({0x10, 0x05}), lzvnEnd()}), storedHello), "hellohello"},
        {"empty block", lzvnStream(0, lzvnEnd()), ""},
    };
    for (const auto &c : cases) {
        const auto got = lzvnDecode(c.stream);
        // A block that decodes to nothing also comes back as nullopt, so nullopt is accepted just
        // where the expected text is empty.
        ASSERT_TRUE(got || c.expected.empty()) << c.name;
        EXPECT_EQ(got.value_or(""), c.expected) << c.name;
    }
}

TEST(Lzvn, RefusesDamagedBlocks) {
    // Many of these headers state the size the opcodes would give if the damage were let through,
    // so that a size mismatch cannot cause the refusal. In "distance beyond the output", one
    // literal and a match of 3 make the stated 4 bytes, and the fault left to find is a distance
    // of 2 with one byte written.
    struct Case {
        const char *name;
        Bytes stream;
    } cases[] = {
        {"distance beyond the output",
         lzvnStream(4, lzvnJoin({lzvnBytes({0xE1, 'a', 0x00, 0x02}), lzvnEnd()}))},
        {"previous distance before any",
         lzvnStream(5, lzvnJoin({lzvnBytes({0xE1, 'a', 0x4E, 'b'}), lzvnEnd()}))},
        {"match tail before any distance",
         lzvnStream(3, lzvnJoin({lzvnBytes({0xE1, 'a', 0xF2}), lzvnEnd()}))},
        {"large distance of zero",
         lzvnStream(4, lzvnJoin({lzvnBytes({0xE1, 'a', 0x07, 0x00, 0x00}), lzvnEnd()}))},
        // After a match, read as the previous-distance form these would copy 6 and 10 bytes.
        {"undefined opcode 0x1E",
         lzvnStream(11, lzvnJoin({lzvnBytes({0xE2, 'a', 'b', 0x00, 0x02, 0x1E}), lzvnEnd()}))},
        {"undefined opcode 0x3E",
         lzvnStream(15, lzvnJoin({lzvnBytes({0xE2, 'a', 'b', 0x00, 0x02, 0x3E}), lzvnEnd()}))},
        // Read as small-distance opcodes these would be whole: a literal and 9 bytes, three and 5.
        {"undefined opcode 0x70",
         lzvnStream(15, lzvnJoin({lzvnBytes({0xE2, 'a', 'b', 0x00, 0x02, 0x70, 0x02, 'c'}), lzvnEnd()}))},
        {"undefined opcode 0xD0",
         lzvnStream(13, lzvnJoin({lzvnBytes({0xE2, 'a', 'b', 0x00, 0x02, 0xD0, 0x02, 'x', 'y', 'z'}),
                                  lzvnEnd()}))},
        {"no end opcode", lzvnStream(3, lzvnJoin({lzvnBytes({0xE3}), lzvnText("abc")}))},
        {"more bytes than the header says",
         lzvnStream(2, lzvnJoin({lzvnBytes({0xE3}), lzvnText("abc"), lzvnEnd()}))},
        {"match past the header's size",
         lzvnStream(4, lzvnJoin({lzvnBytes({0xE2}), lzvnText("ab"), lzvnBytes({0x00, 0x02}), lzvnEnd()}))},
        {"fewer bytes than the header says",
         lzvnStream(5, lzvnJoin({lzvnBytes({0xE3}), lzvnText("abc"), lzvnEnd()}))},
        {"literals past the opcodes' end", lzvnStream(5, lzvnJoin({lzvnBytes({0xE5}), lzvnText("ab")}))},
        {"medium opcode cut short", lzvnStream(9, lzvnBytes({0xE1, 'a', 0xA0, 0x04}))},
        {"large opcode cut short", lzvnStream(9, lzvnBytes({0xE1, 'a', 0x07}))},
        {"long run cut short", lzvnStream(9, lzvnBytes({0xE0}))},
        {"opcodes longer than the stream",
         [] {
             Bytes s = lzvnStream(3, lzvnJoin({lzvnBytes({0xE3}), lzvnText("abc"), lzvnEnd()}));
             // Byte 8 is the low byte of the opcode length. The true length is 1 + 3 + 8 = 12,
             // while 200 reaches far past the 16 bytes that follow the header.
             s[8] = 200;
             return s;
         }()},
        {"header cut short", lzvnText("bvxn\x03\0\0")},
    };
    for (const auto &c : cases)
        EXPECT_FALSE(lzvnDecode(c.stream)) << c.name;
}

TEST(Lzvn, StopsWhereTheOutputEnds) {
    const Bytes stream = lzvnStream(25, lzvnJoin({lzvnBytes({0xE2}), lzvnText("ab"),
                                                  lzvnBytes({0x00, 0x02, 0xF0, 4}), lzvnEnd()}));
    // The rooms end at different points of the stream: 1 inside the literals, 2 right after them,
    // 4 inside the first match, 5 at its end, 24 inside the long tail, and 25 exactly at the end
    // of the block.
    for (std::size_t cap : {1u, 2u, 4u, 5u, 24u, 25u}) {
        const auto got = lzvnDecode(stream, cap);
        ASSERT_TRUE(got) << cap;
        EXPECT_EQ(*got, lzvnRepeat("ab", cap)) << cap;
    }
}

// Inputs made of literal runs and copies at chosen distances and lengths, so the coder writes
// every opcode form; each decodes back to the input.
TEST(Lzvn, EncodedBlocksDecodeToTheirInput) {
    std::mt19937 rng(66);
    const auto randomRun = [&](std::size_t n) {
        std::string s(n, '\0');
        for (auto &ch : s)
            ch = static_cast<char>(rng());
        return s;
    };
    // Appends, for every mix of distance, length and literal count, some fresh random bytes and
    // then a copy from d bytes back. The first row of distances gives 5 * 7 * 7 = 245 copies. Each
    // caller passes a start longer than its largest distance, such as 66000 for 65535, so the
    // first copies already have a source that far back.
    const auto withCopies = [&](std::initializer_list<std::size_t> distances,
                                std::initializer_list<std::size_t> lengths, std::size_t start) {
        std::string s = randomRun(start);
        for (std::size_t d : distances)
            for (std::size_t len : lengths)
                for (std::size_t lit : {0u, 1u, 2u, 3u, 4u, 17u, 300u}) {
                    s += randomRun(lit);
                    // Measured after the fresh bytes are added, so d counts back from the place
                    // where the copy begins. The min keeps the subtraction from wrapping below
                    // zero if d exceeds the text so far.
                    const std::size_t from = s.size() - std::min(d, s.size());
                    // Copied byte by byte because the source may overlap the bytes being added:
                    // with d = 1 and len = 4 the last byte is repeated four times.
                    for (std::size_t k = 0; k < len; ++k)
                        s.push_back(s[from + k]);
                }
        return s;
    };
    struct Case {
        const char *name;
        std::string input;
    } cases[] = {
        {"empty", ""},
        {"three bytes", "abc"},
        {"one byte repeated", std::string(5000, 'q')},
        {"short distances", withCopies({1, 2, 7, 300, 1535}, {4, 9, 10, 11, 40, 300, 700}, 2000)},
        {"medium distances", withCopies({1536, 5000, 16383}, {4, 6, 34, 35, 280}, 17000)},
        {"large distances", withCopies({16384, 40000, 65535}, {4, 8, 10, 11, 600}, 66000)},
        {"distances too far for a match", withCopies({70000}, {50}, 71000)},
        {"text", lzvnRepeat("terminal cells 日本語 \x1b[0m\n", 3000)},
        {"noise", randomRun(3000)},
    };
    for (const auto &c : cases) {
        const Bytes input(c.input.begin(), c.input.end());
        const Bytes opcodes = Compression::Lzvn::encodeBlock(input);
        // encodeBlock gives bare opcodes, so the header and end block are added here. The spare
        // byte of room means the output is not yet full when the input's length is reached, and a
        // surplus byte would show up in the comparison.
        const auto got =
            lzvnDecode(lzvnStream(std::uint32_t(input.size()), opcodes), input.size() + 1);
        ASSERT_TRUE(got || input.empty()) << c.name;
        EXPECT_EQ(got.value_or(""), c.input) << c.name;
    }
}

// Short inputs go out as one LZVN block when that is smaller, and decode from it.
TEST(Lzvn, ShortInputsOfTheStreamCoderUseIt) {
    const std::string text = lzvnRepeat("prompt$ ls --color\n", 2000);
    const Bytes input(text.begin(), text.end());
    const Bytes stream = Compression::lzfseEncode(input);
    ASSERT_GE(stream.size(), 4u);
    EXPECT_EQ(std::string(stream.begin(), stream.begin() + 4), "bvxn");
    EXPECT_LT(stream.size(), input.size() / 10);
    // The room is exactly the input's size, so a block that fills its output to the last byte must
    // still decode.
    EXPECT_EQ(lzvnDecode(stream, input.size()), text);

    // The same text at 4096 bytes no longer goes out as an LZVN block, so for this text the
    // changeover lies above 2000 bytes and at or below 4096.
    const std::string longer = lzvnRepeat("prompt$ ls --color\n", 4096);
    const Bytes big = Compression::lzfseEncode(Bytes(longer.begin(), longer.end()));
    EXPECT_NE(std::string(big.begin(), big.begin() + 4), "bvxn");
}
