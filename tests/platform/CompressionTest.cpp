#include "platform/Compression.h"

#include <gtest/gtest.h>

#include <numeric>
#include <zlib.h>

using namespace pictavo;
using Compression::Framing;

namespace {

std::vector<std::uint8_t> sample(std::size_t n) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<std::uint8_t>((i * 7) ^ (i >> 5));
    return v;
}

} // namespace

TEST(Compression, RoundTripsEachFraming) {
    const auto data = sample(300000);
    struct Case {
        Framing written, read;
        bool ok;
    } cases[] = {
        {Framing::zlib, Framing::zlib, true},      {Framing::raw, Framing::raw, true},
        {Framing::zlib, Framing::zlibOrRaw, true}, {Framing::raw, Framing::zlibOrRaw, true},
        {Framing::raw, Framing::zlib, false},
    };
    for (const auto &c : cases) {
        const auto packed = Compression::deflate(data, c.written);
        const auto out = Compression::inflate(packed, data.size(), c.read);
        EXPECT_EQ(out.has_value(), c.ok) << int(c.written) << "->" << int(c.read);
        if (c.ok && out) {
            EXPECT_EQ(*out, data);
        }
    }
}

TEST(Compression, CutStreamFailsAtOnce) {
    const auto data = sample(100000);
    for (Framing f : {Framing::zlib, Framing::raw}) {
        auto packed = Compression::deflate(data, f);
        for (std::size_t keep : {packed.size() / 2, packed.size() - 1, std::size_t(1)}) {
            std::vector<std::uint8_t> cut(packed.begin(), packed.begin() + keep);
            EXPECT_FALSE(Compression::inflate(cut, 1u << 20, Framing::zlibOrRaw)) << keep;
        }
    }
    const std::vector<std::uint8_t> junk = {'n', 'o', 't', ' ', 'd', 'e', 'f', 'l'};
    EXPECT_FALSE(Compression::inflate(junk, 1024, Framing::zlibOrRaw));
}

TEST(Compression, OutputPastTheLimitStopsThere) {
    // A bomb: 64 MiB of zeros packs to about 64 KiB.
    const std::vector<std::uint8_t> zeros(64u << 20, 0);
    const auto packed = Compression::deflate(zeros, Framing::zlib, 9);
    std::size_t produced = 0;
    EXPECT_FALSE(Compression::inflate(packed, 1u << 20, Framing::zlib, &produced));
    EXPECT_EQ(produced, 1u << 20);
    // Exactly at the limit is still whole.
    const auto exact = Compression::inflate(packed, zeros.size(), Framing::zlib, &produced);
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->size(), zeros.size());
}

TEST(Compression, EmptyStreamAndEmptyInput) {
    const auto packed = Compression::deflate({}, Framing::zlib);
    const auto out = Compression::inflate(packed, 16);
    ASSERT_TRUE(out);
    EXPECT_TRUE(out->empty());
    EXPECT_FALSE(Compression::inflate(std::span<const std::uint8_t>(), 16));
}
