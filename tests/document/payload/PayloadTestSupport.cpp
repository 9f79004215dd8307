/*
 * Builds the fixtures the payload tests share: PNG files with known pixels, PNG files altered
 * chunk by chunk, and a payload and a framing state filled in from them. The chunk helpers split a
 * file into chunks, then write the signature and the chunks out again around the change. Pixel
 * data is produced in one place, which the claimed-size helper reuses for its 1 x 1 image. Input
 * that can't be encoded or parsed throws in the helpers that check for it, so a broken fixture
 * fails its test loudly.
 */
#include "PayloadTestSupport.h"

#include "document/payload/FramingFields.h"
#include "document/payload/FramingState.h"
#include "platform/PngChunks.h"
#include "platform/PngText.h"

#include <nlohmann/json.hpp>

#include <random>
#include <stdexcept>
#include <vector>

namespace pictavo::test {

QByteArray makePng(std::uint32_t width, std::uint32_t height, bool noise, std::uint32_t seed) {
    // Widening before the multiplication keeps a large width x height x 4 from wrapping at 32
    // bits; the pixel offset below does the same.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    std::mt19937 rng(seed);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            auto *p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            if (noise) {
                // One 32-bit draw supplies red, green and blue from its three low bytes. The
                // standard fixes the output of mt19937, so a seed gives the same pixels with every
                // library.
                const std::uint32_t r = rng();
                p[0] = r & 0xff;
                p[1] = (r >> 8) & 0xff;
                p[2] = (r >> 16) & 0xff;
                p[3] = 255;
            } else {
                // The divisor is at least 1, so an image one pixel wide doesn't divide by zero.
                // With width 3, x = 0, 1, 2 gives 0, 127, 255.
                p[0] = static_cast<std::uint8_t>(x * 255 / std::max(1u, width - 1));
                p[1] = static_cast<std::uint8_t>(y * 255 / std::max(1u, height - 1));
                p[2] = static_cast<std::uint8_t>((x + y + seed) & 0xff);
                // Alpha runs from 128 to 255 and starts again every 128 columns, so the gradient
                // is translucent but never fully transparent. The seed shifts only the blue
                // channel here.
                p[3] = static_cast<std::uint8_t>(128 + (x & 0x7f));
            }
        }
    auto png = PngText::encodeRgba(rgba.data(), width, height, std::size_t(width) * 4, {});
    if (!png)
        throw std::runtime_error("test PNG not encodable");
    return QByteArray::fromStdString(*png);
}

QByteArray claimingPng(std::uint32_t width, std::uint32_t height) {
    const std::string tiny = makePng(1, 1).toStdString();
    const auto small = pngchunks::parse(tiny).value();
    // PNG stores integers with the high byte first: 258 becomes the bytes 0, 0, 1, 2.
    auto be32 = [](std::uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    std::string out("\x89PNG\r\n\x1a\n", 8);
    std::string ihdr(small.front().data);
    // Width and height are the first 8 bytes of the header data. The bytes after them, such as bit
    // depth and colour type, stay as the encoder wrote them.
    ihdr.replace(0, 8, be32(width) + be32(height));
    pngchunks::append(out, "IHDR", ihdr);
    // Starts at 1 because the rewritten header replaces chunk 0; the others are copied whole, with
    // their own checksums.
    for (std::size_t i = 1; i < small.size(); ++i)
        out.append(small[i].whole);
    return QByteArray::fromStdString(out);
}

EditablePayload payloadFor(const QByteArray &png, double scale) {
    EditablePayload p;
    p.baseImagePNG = png;
    const auto dims = PngText::dimensions(std::string_view(png.constData(), png.size()));
    // A file whose dimensions can't be read gets a size of 1 x 1 points instead of failing. 200
    // pixels at scale 2 give 100 points; scale must not be 0.
    p.basePointWidth = dims ? dims->first / scale : 1;
    p.basePointHeight = dims ? dims->second / scale : 1;
    return p;
}

FramingState distinctFramingState() {
    FramingState s;
    double next = 0.125;
    std::int64_t nextInt = 100;
    // The first call returns 1.125, the next 2.125. The fraction is exact in binary and keeps
    // these apart from the whole numbers, which start at 101.
    auto number = [&] { return next += 1.0; };
    auto integer = [&] { return ++nextInt; };
    // One overload per field type. The value parameters are non-const references, so a field of a
    // type without an overload fails to compile instead of being skipped. The two counters are
    // held by reference, so all overloads draw from the same sequences.
    struct Filler {
        decltype(number) &num;
        decltype(integer) &in;
        void operator()(std::string_view, std::int64_t &v) { v = in(); }
        void operator()(std::string_view, double &v) { v = num(); }
        // A flag has just two values, so it is flipped from its default, which shows when it gets
        // lost.
        void operator()(std::string_view, bool &v) { v = !v; }
        void operator()(std::string_view, std::vector<double> &v) {
            v = {num(), num(), num(), num()};
        }
        void operator()(std::string_view, std::optional<std::vector<double>> &v) {
            v = std::vector<double>{num(), num(), num(), num()};
        }
        void operator()(std::string_view, std::vector<GradientStop> &v) {
            v = {GradientStop{{num(), 0, 0, 1}, 0.25}, GradientStop{{0, 0, 1, 1}, num()}};
        }
        void operator()(std::string_view, std::optional<MeshSpec> &v) {
            MeshSpec m;
            m.sharpness = num();
            v = m;
        }
        void operator()(std::string_view, GlobalLight &v) { v = {true, num(), num()}; }
        void operator()(std::string_view, std::optional<std::vector<ShadowSpec>> &v) {
            ShadowSpec a;
            a.blur = num();
            // Two different shadows, so a swapped order or a dropped entry shows.
            v = std::vector<ShadowSpec>{a, ShadowSpec::legacyDrop(0.5, 0.3, {1, 0, 0})};
        }
        void operator()(std::string_view, std::optional<ColorAdjustment> &v) {
            ColorAdjustment c;
            c.brightness = num();
            c.curve = {{0, 0}, {0.5, 0.6}, {1, 1}};
            v = c;
        }
        void operator()(std::string_view, std::optional<HalftoneSpec> &v) {
            HalftoneSpec h;
            h.on = true;
            h.dotSize = num();
            h.fg = std::vector<double>{1, 0, 0, 1};
            v = h;
        }
    } filler{number, integer};
    // Walks the field table through its member pointers, so a field added to the table is filled
    // without a change here.
    framing_fields::forEach([&](const auto &r) { filler(r.stateKey, s.*r.state); });
    return s;
}

QImage rgbaPixels(const QByteArray &file) {
    QImage image;
    if (!image.loadFromData(file))
        return {};
    // One fixed, non-premultiplied format lets tests compare pixels whatever format the decoder
    // chose.
    return image.convertToFormat(QImage::Format_RGBA8888);
}

QByteArray insertChunk(const QByteArray &png, const std::string &type, const std::string &data,
                       const std::string &before) {
    const auto chunks = pngchunks::parse(std::string_view(png.constData(), png.size()));
    if (!chunks)
        throw std::runtime_error("test PNG not parseable");
    std::string out("\x89PNG\r\n\x1a\n", 8);
    bool inserted = false;
    for (const auto &c : *chunks) {
        // The flag limits this to the first match: with several IDAT chunks and `before` set to
        // IDAT, the new chunk goes in front of the first one only.
        if (!inserted && (c.type == before || c.type == "IEND")) {
            pngchunks::append(out, type, data);
            inserted = true;
        }
        out.append(c.whole);
    }
    return QByteArray::fromStdString(out);
}

} // namespace pictavo::test

namespace pictavo {
// gtest finds this by argument-dependent lookup, so it has to sit in the namespace of
// EditablePayload and not in the test namespace.
void PrintTo(const EditablePayload &payload, std::ostream *os) {
    auto j = payload.toJson();
    j["baseImagePNG"] = std::to_string(payload.baseImagePNG.size()) + " bytes";
    if (payload.baseImageOriginalPNG)
        j["baseImageOriginalPNG"] = "present";
    *os << j.dump();
}
} // namespace pictavo
