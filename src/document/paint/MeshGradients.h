#pragma once

#include "document/MeshSpec.h"

#include <QImage>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

class QPainter;
class QRectF;

namespace pictavo {

// The built-in mesh gradients, resolving a mesh number against the user's list, and rendering a
// mesh into a square bitmap on the processor with a process-wide cache of 80 bitmaps.
//
// Rendering, for px × px pixels (u = i / (px − 1), v = j / (px − 1), row 0 at the top):
//   swirl (W = swirl·3.2 ≠ 0): d = (u, v) − centre, t = max(0, 1 − |d| / 0.72), φ = W·t²,
//                              (u, v) = centre + d turned by φ
//   turn and zoom:             (sx, sy) = R(−angle)·((u, v) − ½) / max(scale, 0.05) + ½
//   blend:                     w_p = exp(−sharpness·|(sx, sy) − p|²) + 0.0001,
//                              colour = Σ w_p·colour_p / Σ w_p
//   grain (G = grain in 0...1): a fixed hash of (i, j) gives n in 0...1; G·(n − ½)·0.2 is added
//   each channel:              ⌊clamp(value·255, 0, 255)⌋, alpha 255
// The numbers are first brought into safe ranges (see `renderable`).
class MeshGradients {
public:
    // The blend step alone: the points' colours weighted at (sx, sy), unclamped. Inline, since
    // the renderer calls it once per pixel.
    struct Blend {
        double r = 0, g = 0, b = 0;
    };
    static Blend blendAt(const MeshSpec &spec, double sx, double sy) {
        double sw = 0;
        Blend c;
        for (const MeshPoint &p : spec.points) {
            const double ex = sx - p.x, ey = sy - p.y;
            const double w = std::exp(-spec.sharpness * (ex * ex + ey * ey)) + 0.0001;
            sw += w;
            c.r += w * p.r;
            c.g += w * p.g;
            c.b += w * p.b;
        }
        return {c.r / sw, c.g / sw, c.b / sw};
    }

    static constexpr std::size_t cacheLimit = 80;
    // Largest bitmap edge `render` makes; the canvas sizes are 240, 320 and 560.
    static constexpr int maxPixels = 4096;

    // Positions of the five points of the built-in meshes.
    static const std::array<std::array<double, 2>, 5> &fixedPositions();
    // Specs with at most the first five colours (r, g, b) of each list at the fixed positions and
    // every other parameter at its default.
    using ColourList = std::vector<std::array<double, 3>>;
    static std::vector<MeshSpec> specs(const std::vector<ColourList> &lists);

    // The 20 current built-ins, numbers 0 to 19 of a fresh list.
    static std::vector<MeshSpec> builtins();
    // The earlier built-in sets, used only to recognise old seeded entries when a stored list is
    // migrated. Only the colour lists known for certain are here (see the .cpp).
    static std::vector<MeshSpec> legacySets();
    static std::vector<MeshSpec> legacySetsV2();

    // The user's mesh `number`, clamped into the list; a spec without points (which renders as
    // nothing) when the list is empty.
    static MeshSpec spec(long long number);

    // The bitmap edge `draw` uses: 240 for the plain case (no grain, angle or swirl, scale 1),
    // 560 with a swirl or positive grain, else 320.
    static int bitmapSize(const MeshSpec &spec);

    // The mesh rendered at px × px, from the cache when its size and signature were rendered
    // before (a hit does not refresh the entry). A spec without points gives a transparent image,
    // not cached; px outside 1...maxPixels gives a null image.
    static QImage render(const MeshSpec &spec, int px);

    // Draws the rendered mesh over `rect` with the Source operation at full opacity, smoothly
    // scaled; a spec without points draws nothing. Clipping is the caller's.
    static void draw(QPainter &painter, const MeshSpec &spec, const QRectF &rect);

    // The number of cached bitmaps, and emptying the cache (tests, memory pressure).
    static std::size_t cacheCount();
    static void clearCache();

    // How many point weights renders called on this thread have blended so far (one per point
    // per pixel, the bands other threads render for it included): checks that a render's work
    // follows its size and points whatever its numbers, apart from how busy the machine is;
    // read it before and after.
    static std::uint64_t weightsBlendedOnThisThread();
};

} // namespace pictavo
