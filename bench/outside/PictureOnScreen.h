#pragma once

// Whether a window shows the launch row's picture, read from the window's own pixels: the picture
// is four large flat blocks of saturated colours that no program's chrome uses (magenta, green,
// orange, azure), so it is recognised whatever its scale and place in the window: each colour
// must cover at least `minShare` of the window, within a small tolerance per channel (scaling
// blends only the blocks' borders). The window is read as evenly spaced rows of one pixel, all
// asked for before the first answer is awaited: a whole 1632x918 window read per drawing would
// hold the probe up for longer than the drawings it times. The same reading finds where one of
// those colours lies in a window (an object drawn in it, to be clicked).
// Needs xcb; the window must be mapped (an unmapped one reads as not showing the picture).
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>
#include <xcb/xcb.h>

namespace pictavo::bench {

struct PictureColour {
    std::uint8_t r, g, b;
    const char *name;
};

// The four blocks, top left, top right, bottom left, bottom right.
inline constexpr std::array<PictureColour, 4> pictureColours{{
    {0xE0, 0x10, 0xD0, "magenta"},
    {0x10, 0xD0, 0x20, "green"},
    {0xF0, 0x80, 0x00, "orange"},
    {0x00, 0x70, 0xF0, "azure"},
}};

// ffmpeg's arguments that make the picture, `width`x`height` (even), as one frame of lavfi.
inline std::vector<std::string> pictureFfmpegArgs(int width, int height) {
    const std::string block = ":s=" + std::to_string(width / 2) + "x" + std::to_string(height / 2);
    std::string graph;
    for (std::size_t i = 0; i < pictureColours.size(); ++i) {
        char colour[16];
        std::snprintf(colour, sizeof colour, "0x%02X%02X%02X", pictureColours[i].r,
                      pictureColours[i].g, pictureColours[i].b);
        graph += "color=c=" + std::string(colour) + block + ":d=1[c" + std::to_string(i) + "];";
    }
    graph += "[c0][c1]hstack[top];[c2][c3]hstack[bottom];[top][bottom]vstack[out0]";
    return {"-f", "lavfi", "-i", graph, "-frames:v", "1"};
}

// The share of the sampled pixels of each colour of the picture, in pictureColours' order.
struct PictureShares {
    std::array<double, 4> share{};
    std::size_t samples = 0;

    bool showsPicture(double minShare) const {
        if (samples == 0)
            return false;
        for (double s : share)
            if (s < minShare)
                return false;
        return true;
    }
};

// Calls `pixel(x, y, r, g, b)` for every pixel of `rows` evenly spaced rows of `window` (a 24- or
// 32-bit TrueColor window, as Xvfb's screens are); answers how many pixels it read.
template <typename Pixel>
std::size_t forEachSampledPixel(xcb_connection_t *conn, xcb_window_t window, int rows,
                                Pixel &&pixel) {
    auto *geometry = xcb_get_geometry_reply(conn, xcb_get_geometry(conn, window), nullptr);
    if (!geometry)
        return 0;
    const int width = geometry->width, height = geometry->height;
    free(geometry);
    if (width <= 0 || height <= 0)
        return 0;
    rows = std::max(1, std::min(rows, height));
    std::vector<xcb_get_image_cookie_t> cookies;
    std::vector<int> ys;
    cookies.reserve(std::size_t(rows));
    for (int i = 0; i < rows; ++i) {
        const int y = int((i + 0.5) * height / rows);
        ys.push_back(y);
        cookies.push_back(xcb_get_image(conn, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, std::int16_t(y),
                                        std::uint16_t(width), 1, ~0u));
    }
    std::size_t samples = 0;
    for (std::size_t i = 0; i < cookies.size(); ++i) {
        xcb_generic_error_t *error = nullptr;
        xcb_get_image_reply_t *reply = xcb_get_image_reply(conn, cookies[i], &error);
        free(error);
        if (!reply)
            continue;
        const std::uint8_t *data = xcb_get_image_data(reply);
        const int length = xcb_get_image_data_length(reply);
        // Depth 24 and 32 come as four bytes a pixel, blue first (the server's byte order on
        // every machine this runs on).
        if ((reply->depth == 24 || reply->depth == 32) && length >= width * 4) {
            for (int x = 0; x < width; ++x) {
                const std::uint8_t *p = data + 4 * x;
                pixel(x, ys[i], p[2], p[1], p[0]);
            }
            samples += std::size_t(width);
        }
        free(reply);
    }
    return samples;
}

inline bool near(const PictureColour &k, int r, int g, int b, int tolerance) {
    return std::abs(r - k.r) <= tolerance && std::abs(g - k.g) <= tolerance &&
           std::abs(b - k.b) <= tolerance;
}

// Reads `rows` rows of `window` and counts its pixels near each colour of the picture
// (`tolerance` per channel).
inline PictureShares readPictureShares(xcb_connection_t *conn, xcb_window_t window, int rows = 48,
                                       int tolerance = 40) {
    PictureShares out;
    std::array<std::size_t, 4> counts{};
    out.samples = forEachSampledPixel(conn, window, rows, [&](int, int, int r, int g, int b) {
        for (std::size_t c = 0; c < pictureColours.size(); ++c)
            if (near(pictureColours[c], r, g, b, tolerance)) {
                ++counts[c];
                break;
            }
    });
    for (std::size_t c = 0; c < counts.size(); ++c)
        out.share[c] = out.samples ? double(counts[c]) / double(out.samples) : 0;
    return out;
}

// The box around the sampled pixels of `window` near `colour`, in window pixels, as left, top,
// right and bottom (exclusive); nothing when no sampled pixel is.
inline std::optional<std::array<int, 4>> colourBox(xcb_connection_t *conn, xcb_window_t window,
                                                   const PictureColour &colour, int rows = 96,
                                                   int tolerance = 40) {
    std::array<int, 4> box{1 << 30, 1 << 30, -1, -1};
    forEachSampledPixel(conn, window, rows, [&](int x, int y, int r, int g, int b) {
        if (!near(colour, r, g, b, tolerance))
            return;
        box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x + 1),
               std::max(box[3], y + 1)};
    });
    if (box[2] < 0)
        return std::nullopt;
    return box;
}

} // namespace pictavo::bench
