// Terminal pictures beside their decoders alone:
// - 50 MB of PNG sent with the graphics protocol in 4 KiB base64 chunks and fed in the host's
//   16 KiB slices, displayed by a host that decodes it with libpng; beside libpng (with zlib)
//   decoding the same PNG directly. Counters: bytes/s of PNG, and the longest slice (the time
//   the host lock is held) in milliseconds. Goal: at most 1.3x the direct decode.
// - A 1000 x 1000 Sixel image of 216 colours, decoded by the terminal's handler beside
//   libsixel's sixel_decode_raw. Goal: at most 1.0x.
#include "terminal/core/Terminal.h"
#include "terminal/graphics/KittyPng.h"
#include "terminal/graphics/SixelDcsHandler.h"
#include "terminal/support/TerminalBase64.h"

#include <benchmark/benchmark.h>
#include <png.h>
#include <sixel/sixel.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using namespace pictavo::term;

namespace {

// A PNG of about 50 MB: noise does not compress.
const std::vector<std::uint8_t> &bigPng() {
    static const std::vector<std::uint8_t> png = [] {
        const std::uint32_t side = 3600;
        std::vector<std::uint8_t> px(std::size_t(side) * side * 4);
        std::mt19937 rng(7);
        for (auto &b : px)
            b = std::uint8_t(rng());
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = side;
        image.height = side;
        image.format = PNG_FORMAT_RGBA;
        png_alloc_size_t size = 0;
        png_image_write_to_memory(&image, nullptr, &size, 0, px.data(), 0, nullptr);
        std::vector<std::uint8_t> out(size);
        png_image_write_to_memory(&image, out.data(), &size, 0, px.data(), 0, nullptr);
        out.resize(size);
        return out;
    }();
    return png;
}

// The protocol stream: 4 KiB of base64 per chunk.
std::string pngStream(const std::vector<std::uint8_t> &png) {
    const std::string text = base64Encode(png);
    std::string out;
    for (std::size_t at = 0; at < text.size(); at += 4096) {
        const bool first = at == 0, last = at + 4096 >= text.size();
        out += "\x1B_G";
        out += first ? "a=T,i=1,f=100,C=1," : "";
        out += last ? "m=0;" : "m=1;";
        out += text.substr(at, 4096);
        out += "\x1B\\";
    }
    return out;
}

// A host that decodes what it is given, as the view does.
class DecodingHost : public TerminalDelegate {
public:
    void send(Terminal &, std::span<const std::uint8_t>) override {}
    void createImage(Terminal &, const std::vector<std::uint8_t> &data, const ImageSizeRequest &,
                     const ImageSizeRequest &, bool) override {
        auto rgba = kittypng::decode(data);
        benchmark::DoNotOptimize(rgba);
    }
};

void GraphicsPngThroughTerminal(benchmark::State &state) {
    const auto &png = bigPng();
    const std::string stream = pngStream(png);
    auto host = std::make_shared<DecodingHost>();
    TerminalOptions o;
    o.cols = 200;
    o.rows = 50;
    double longest = 0;
    for (auto _ : state) {
        Terminal t(host, o);
        for (std::size_t at = 0; at < stream.size(); at += 16384) {
            const auto start = std::chrono::steady_clock::now();
            t.feed(std::string_view(stream).substr(at, 16384));
            const std::chrono::duration<double, std::milli> took =
                std::chrono::steady_clock::now() - start;
            longest = std::max(longest, took.count());
        }
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(png.size()));
    state.counters["longestSliceMs"] = longest;
}
BENCHMARK(GraphicsPngThroughTerminal)->Unit(benchmark::kMillisecond)->Iterations(3);

void GraphicsPngLibpngDirect(benchmark::State &state) {
    const auto &png = bigPng();
    for (auto _ : state) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_memory(&image, png.data(), png.size());
        image.format = PNG_FORMAT_RGBA;
        std::vector<std::uint8_t> out(PNG_IMAGE_SIZE(image));
        png_image_finish_read(&image, nullptr, out.data(), 0, nullptr);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(png.size()));
}
BENCHMARK(GraphicsPngLibpngDirect)->Unit(benchmark::kMillisecond)->Iterations(3);

// 1000 x 1000 pixels in 216 colours (a 6 x 6 x 6 cube): each band of six rows sends, per
// colour present, its sixels with repeats, then a carriage return.
const std::string &sixelStream() {
    static const std::string s = [] {
        const int side = 1000;
        auto colourAt = [](int x, int y) {
            return (x / 40) % 6 * 36 + (y / 40) % 6 * 6 + (x + y) / 170 % 6;
        };
        std::string out = "\"1;1;1000;1000";
        for (int c = 0; c < 216; ++c)
            out += "#" + std::to_string(c) + ";2;" + std::to_string(c / 36 * 20) + ";" +
                   std::to_string(c / 6 % 6 * 20) + ";" + std::to_string(c % 6 * 20);
        for (int band = 0; band < side; band += 6) {
            std::vector<std::vector<std::uint8_t>> bits(216, std::vector<std::uint8_t>(side, 0));
            std::vector<bool> present(216, false);
            for (int b = 0; b < 6 && band + b < side; ++b)
                for (int x = 0; x < side; ++x) {
                    const int c = colourAt(x, band + b);
                    bits[c][x] |= std::uint8_t(1 << b);
                    present[c] = true;
                }
            for (int c = 0; c < 216; ++c) {
                if (!present[c])
                    continue;
                out += "#" + std::to_string(c);
                for (int x = 0; x < side;) {
                    int n = 1;
                    while (x + n < side && bits[c][x + n] == bits[c][x])
                        ++n;
                    const char ch = char(0x3F + bits[c][x]);
                    out += n > 3 ? "!" + std::to_string(n) + ch : std::string(std::size_t(n), ch);
                    x += n;
                }
                out += "$";
            }
            out += "-";
        }
        return out;
    }();
    return s;
}

void GraphicsSixelDecode(benchmark::State &state) {
    const std::string &s = sixelStream();
    const ByteSpan data(reinterpret_cast<const std::uint8_t *>(s.data()), s.size());
    for (auto _ : state) {
        auto image = SixelDcsHandler::decode(data, {});
        benchmark::DoNotOptimize(image);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(s.size()));
}
BENCHMARK(GraphicsSixelDecode)->Unit(benchmark::kMillisecond);

void GraphicsSixelLibsixel(benchmark::State &state) {
    std::string s = "\x1BPq" + sixelStream() + "\x1B\\";
    for (auto _ : state) {
        unsigned char *pixels = nullptr, *palette = nullptr;
        int w = 0, h = 0, ncolors = 0;
        sixel_decode_raw(reinterpret_cast<unsigned char *>(s.data()), int(s.size()), &pixels, &w,
                         &h, &palette, &ncolors, nullptr);
        benchmark::DoNotOptimize(pixels);
        std::free(pixels); // made with malloc when no allocator is given
        std::free(palette);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(s.size()));
}
BENCHMARK(GraphicsSixelLibsixel)->Unit(benchmark::kMillisecond);

} // namespace
