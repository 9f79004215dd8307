/*
 * Shared support for the graphics tests: helpers that build graphics commands, replies, pixels and
 * PNGs, and a fixture that owns a terminal wired to a recording delegate. Bytes fed to the fixture
 * run through the terminal, which calls back into the delegate with replies and pictures. The
 * delegate records each picture and then inserts it at the cursor as strips, so a test can check
 * the recorded calls, the stored graphics state and the buffer lines after one feed.
 */
#pragma once

#include "terminal/buffer/Buffer.h"
#include "terminal/core/Terminal.h"
#include "terminal/graphics/KittyGraphics.h"
#include "terminal/graphics/KittyImageInsertion.h"
#include "terminal/support/TerminalBase64.h"

#include <png.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pictavo::term::test {

// A host that keeps the image-creation contract the way the view will: pictures become strips
// at the cursor through `KittyImageInsertion`, with a fixed cell size (none when `cell` is
// empty). Replies and created pictures are recorded.
class ImageDelegate : public TerminalDelegate {
public:
    // One picture callback as it arrived. `bitmap` tells decoded pixels from an encoded PNG, so
    // `bytes` holds either raw pixels or the file itself. The context is the one in force during
    // the callback.
    struct Picture {
        bool bitmap = false;
        std::vector<std::uint8_t> bytes;
        std::int64_t width = 0, height = 0;
        std::optional<KittyPlacementContext> context;
    };

    std::vector<std::string> replies;
    std::vector<Picture> pictures;
    // Clearing this makes the terminal see a host that reports no cell size, while insert() falls
    // back to the same 8 by 16 so that strips can still be laid out.
    std::optional<std::pair<std::int64_t, std::int64_t>> cell = std::pair{8, 16};

    void send(Terminal &, std::span<const std::uint8_t> data) override {
        replies.emplace_back(data.begin(), data.end());
    }
    std::optional<std::pair<std::int64_t, std::int64_t>> cellSizeInPixels(Terminal &) override {
        return cell;
    }
    void createImageFromBitmap(Terminal &t, std::vector<std::uint8_t> &bytes, std::int64_t width,
                               std::int64_t height) override {
        // The picture is recorded before the insertion, so `bytes` and the context are kept as the
        // terminal handed them over.
        pictures.push_back({true, bytes, width, height, t.kittyGraphics().placementContext()});
        insert(t, width, height, ImageSizeRequest::automatic(), ImageSizeRequest::automatic(),
               true);
    }
    void createImage(Terminal &t, const std::vector<std::uint8_t> &data, const ImageSizeRequest &w,
                     const ImageSizeRequest &h, bool preserveAspectRatio) override {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        // Only the header is needed, for the pixel size. Data that libpng does not accept is
        // neither recorded nor inserted, so it shows up in a test as a missing picture.
        if (!png_image_begin_read_from_memory(&image, data.data(), data.size()))
            return;
        const std::int64_t width = image.width, height = image.height;
        // Reading stops after the header, so libpng's state has to be released by hand. The size
        // was copied out first.
        png_image_free(&image);
        pictures.push_back({false, data, width, height, t.kittyGraphics().placementContext()});
        insert(t, width, height, w, h, preserveAspectRatio);
    }

private:
    void insert(Terminal &t, std::int64_t width, std::int64_t height, ImageSizeRequest w,
                ImageSizeRequest h, bool keep) {
        KittyImageInsertion in;
        in.pixelWidth = width;
        in.pixelHeight = height;
        in.width = w;
        in.height = h;
        in.preserveAspectRatio = keep;
        in.cellWidth = double(cell ? cell->first : 8);
        in.cellHeight = double(cell ? cell->second : 16);
        // Called for each strip the insertion cuts. Making a KittyImageStrip without pixels is
        // enough here, as the tests look only at where strips lie and which placement they belong
        // to.
        in.makeStrip = [](std::int64_t sw, std::int64_t sh, std::int64_t col, std::int64_t k,
                          const KittyImageStrip::Placement &p) {
            return std::make_shared<KittyImageStrip>(sw, sh, col, k, p);
        };
        in.insert(t);
    }
};

inline std::string b64(std::string_view bytes) {
    return base64Encode(
        std::span(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size()));
}
inline std::string b64(const std::vector<std::uint8_t> &bytes) {
    return base64Encode(bytes);
}

// ESC _ G keys ; payload ESC \ .
inline std::string apc(std::string_view keys, std::string_view payload = {}) {
    std::string s = "\x1B_G";
    s += keys;
    // With no payload the semicolon is left out as well: apc("a=p,i=9") yields ESC _ G a=p,i=9 ESC
    // backslash.
    if (!payload.empty()) {
        s += ';';
        s += payload;
    }
    s += "\x1B\\";
    return s;
}

// The reply framed as the terminal sends it in 7-bit controls.
inline std::string reply(std::string_view text) {
    return "\x1B_" + std::string(text) + "\x1B\\";
}

// An RGBA pixel run of `n` pixels, each (r, g, b, a).
inline std::string pixels(std::size_t n, std::uint8_t r = 10, std::uint8_t g = 20,
                          std::uint8_t b = 30, std::uint8_t a = 255) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i)
        s += {char(r), char(g), char(b), char(a)};
    return s;
}

// A PNG of the given size (opaque gradient), made with libpng's simplified writer.
inline std::vector<std::uint8_t> makePng(std::uint32_t width, std::uint32_t height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> px(std::size_t(width) * height * 4);
    // Red is the pixel index and green the row, both modulo 256. At width 64, pixel 130 starts at
    // byte 520 and gets red 130 and green 2, so misplaced pixels can be told apart.
    for (std::size_t i = 0; i < px.size(); i += 4) {
        px[i] = std::uint8_t(i / 4);
        px[i + 1] = std::uint8_t(i / 4 / width);
        px[i + 2] = 128;
        px[i + 3] = 255;
    }
    // The first write has no buffer and only reports the size needed, the second fills a buffer of
    // that size. The final resize trims it to the bytes actually written.
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, px.data(), 0, nullptr);
    std::vector<std::uint8_t> out(size);
    png_image_write_to_memory(&image, out.data(), &size, 0, px.data(), 0, nullptr);
    out.resize(size);
    return out;
}

// A terminal with an image delegate.
struct GraphicsFixture {
    // The default cache limit is 320 MiB. A test of eviction can pass a smaller one.
    explicit GraphicsFixture(std::int64_t cols = 80, std::int64_t rows = 24,
                             std::int64_t cacheLimit = 335544320) {
        delegate = std::make_shared<ImageDelegate>();
        TerminalOptions o;
        o.cols = cols;
        o.rows = rows;
        o.kittyImageCacheLimitBytes = cacheLimit;
        terminal = std::make_unique<Terminal>(delegate, o);
    }
    Terminal &t() { return *terminal; }
    KittyGraphics &g() { return terminal->kittyGraphics(); }
    KittyGraphicsState &state() { return g().state(); }
    void feed(std::string_view s) { terminal->feed(s); }
    // Feeds and returns the replies it caused.
    std::vector<std::string> run(std::string_view s) {
        // Clearing first limits the result to this feed. It also discards replies recorded
        // earlier, so a test that needs them must read them before.
        delegate->replies.clear();
        feed(s);
        return delegate->replies;
    }
    // The placement strips on an absolute line of the active buffer, as (image, placement).
    std::vector<std::pair<std::uint32_t, std::uint32_t>> stripsOn(std::int64_t line,
                                                                  Buffer *in = nullptr) {
        Buffer &b = in ? *in : terminal->activeBuffer();
        std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
        // A line past the end of the buffer gives an empty list, the same as a line without
        // pictures. Images that are not Kitty placements, such as Sixel strips, are left out, and
        // a missing id is shown as 0.
        if (line >= b.lines().count() || !b.lines()[line].hasImages())
            return out;
        for (const auto &img : *b.lines()[line].images())
            if (auto *k = dynamic_cast<const KittyPlacementImage *>(img.get()))
                out.emplace_back(k->kittyImageId().value_or(0), k->kittyPlacementId().value_or(0));
        return out;
    }
    std::int64_t linesWithStrips(Buffer &b) {
        std::int64_t n = 0;
        // Counts lines with any kind of image, over the whole buffer and not just the visible
        // screen. hasLine() comes first so that only lines present in the buffer are accessed.
        for (std::int64_t i = 0; i < b.lines().count(); ++i)
            if (b.lines().hasLine(i) && b.lines()[i].hasImages())
                ++n;
        return n;
    }
    std::pair<std::int64_t, std::int64_t> cursor() { return t().getCursorLocation(); }

    std::shared_ptr<ImageDelegate> delegate;
    std::unique_ptr<Terminal> terminal;
};

} // namespace pictavo::term::test
