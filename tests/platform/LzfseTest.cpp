/*
 * Checks the stream coder by encoding generated inputs and decoding them again, by reading stored
 * blocks spelled out byte by byte, and by giving the decoder cut or altered streams. The inputs
 * come from fixed seeds, so a failure repeats on the next run. The decoder returns the number of
 * bytes it wrote, with 0 for a refused stream, and decodeAll makes that number the length of its
 * result. An empty result can therefore mean an empty input or a refusal, and the tests tell these
 * apart by what they passed in.
 */
#include "platform/Compression.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace pictavo;

namespace {

std::vector<std::uint8_t> bytesOf(const std::string &s) {
    return {s.begin(), s.end()};
}

std::vector<std::uint8_t> randomBytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> v(n);
    for (auto &b : v)
        b = static_cast<std::uint8_t>(rng());
    return v;
}

// Text-like bytes: lines drawn from a small vocabulary, as terminal records are.
std::vector<std::uint8_t> textLike(std::size_t n, unsigned seed) {
    static const char *words[] = {"cell",   "text", "width", "attribute", "count", "\x1b[0m",
                                  "日本語", " ",    "\n",    "0",         "1",     "trueColor"};
    std::mt19937 rng(seed);
    std::string s;
    // The last word may run past n, so the text is cut to length afterwards, possibly inside a
    // multi-byte character. That does no harm here because the coder is given bytes, not
    // characters.
    while (s.size() < n)
        s += words[rng() % std::size(words)];
    s.resize(n);
    return bytesOf(s);
}

std::vector<std::uint8_t> decodeAll(const std::vector<std::uint8_t> &stream, std::size_t size) {
    std::vector<std::uint8_t> out(size);
    // The size passed in is room, not a promise: with room for 100 bytes and 7 decoded, the result
    // is 7 bytes long.
    out.resize(Compression::lzfseDecode(stream, out));
    return out;
}

} // namespace

TEST(Lzfse, RoundTripsInputsOfEveryShape) {
    struct Case {
        const char *name;
        std::vector<std::uint8_t> data;
    } cases[] = {
        {"empty", {}},
        {"one byte", {0x41}},
        {"seven bytes", bytesOf("abcdefg")},
        {"short text", bytesOf("hello hello hello hello hello")},
        {"random (stored blocks)", randomBytes(300000, 1)},
        {"text over many blocks", textLike(2'000'000, 2)},
        {"one byte repeated (matches longer than a triple)",
         std::vector<std::uint8_t>(100000, 'x')},
        {"random runs between repeats (literal runs over 315)",
         [] {
             // The second copy of the 5000 bytes offers a long match at distance 5000. The 900
             // fresh bytes after it repeat nothing of that length, which gives the long literal
             // run.
             auto a = randomBytes(5000, 3);
             auto b = a;
             b.insert(b.end(), a.begin(), a.end());
             auto c = randomBytes(900, 4);
             b.insert(b.end(), c.begin(), c.end());
             return b;
         }()},
    };
    for (const auto &c : cases) {
        const auto stream = Compression::lzfseEncode(c.data);
        EXPECT_EQ(decodeAll(stream, c.data.size()), c.data) << c.name;
        // A stream ends with the end-of-stream block.
        ASSERT_GE(stream.size(), 4u) << c.name;
        EXPECT_EQ(std::string(stream.end() - 4, stream.end()), "bvx$") << c.name;
    }
}

TEST(Lzfse, CompressesRepetitiveDataAndNeverGrowsMuch) {
    const auto text = textLike(1'000'000, 5);
    EXPECT_LT(Compression::lzfseEncode(text).size(), text.size() / 3);
    const auto noise = randomBytes(1'000'000, 6);
    EXPECT_LT(Compression::lzfseEncode(noise).size(), noise.size() + noise.size() / 100);
}

TEST(Lzfse, DecoderStopsWhenTheOutputIsFull) {
    const auto text = textLike(200000, 7);
    const auto stream = Compression::lzfseEncode(text);
    // Each room is smaller than the 200000 bytes of text. A full output counts as success, so the
    // decoder returns the room's size and not 0.
    for (std::size_t cap : {std::size_t(1), std::size_t(4095), std::size_t(150000)}) {
        std::vector<std::uint8_t> out(cap);
        ASSERT_EQ(Compression::lzfseDecode(stream, out), cap);
        EXPECT_TRUE(std::equal(out.begin(), out.end(), text.begin())) << cap;
    }
}

TEST(Lzfse, ReadsStoredBlocksWrittenByHand) {
    // "bvx-", 5 raw bytes, "bvx-", 2 more, "bvx$".
    const std::vector<std::uint8_t> stream = {'b', 'v', 'x', '-', 5,   0,   0,   0,   'h',
                                              'e', 'l', 'l', 'o', 'b', 'v', 'x', '-', 2,
                                              0,   0,   0,   '!', '!', 'b', 'v', 'x', '$'};
    EXPECT_EQ(decodeAll(stream, 100), bytesOf("hello!!"));
}

TEST(Lzfse, DamagedStreamsFailWithoutHarm) {
    const auto text = textLike(100000, 8);
    const auto stream = Compression::lzfseEncode(text);
    // The hand-written rows pass a length to std::string because their zero bytes would end a
    // plain C string: 4 + 4 + 4 + 1 = 13 for the LZVN row, 4 + 4 + 2 = 10 for the stored one. The
    // stored row announces 255 bytes and brings 2.
    struct Case {
        const char *name;
        std::vector<std::uint8_t> stream;
    } cases[] = {
        {"empty", {}},
        {"no end block", {stream.begin(), stream.end() - 4}},
        {"cut in the middle", {stream.begin(), stream.begin() + std::ptrdiff_t(stream.size() / 2)}},
        {"unknown magic", bytesOf("bvxZ")},
        {"LZVN block ending before its size", bytesOf(std::string("bvxn\x01\0\0\0\x01\0\0\0\x06", 13))},
        {"stored block longer than the input", bytesOf(std::string("bvx-\xff\0\0\0ab", 10))},
    };
    for (const auto &c : cases)
        EXPECT_EQ(decodeAll(c.stream, text.size()).size(), 0u) << c.name;
    // Any single damaged byte: the decoder ends (with or without output) and stays in bounds.
    std::mt19937 rng(9);
    for (int i = 0; i < 2000; ++i) {
        auto bad = stream;
        // The mask lies between 1 and 255, never 0, so the chosen byte really changes.
        bad[rng() % bad.size()] ^= static_cast<std::uint8_t>(1 + rng() % 255);
        std::vector<std::uint8_t> out(text.size());
        EXPECT_LE(Compression::lzfseDecode(bad, out), out.size());
    }
}
