#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace pictavo {

// The bounds of one render, checked before anything is loaded: a page's view must stay within
// what the engine can draw and what a snapshot may cost in memory.
struct HTMLRenderSize {
    // The engine's zoom range; a scale outside it is clamped.
    static constexpr double minScale = 0.25, maxScale = 5.0;
    // The widest layout, in CSS pixels.
    static constexpr double maxWidthCSS = 16384;
    // The largest view, in device pixels: each side, and the whole (a 256 MiB snapshot).
    static constexpr double maxSidePx = 16384;
    static constexpr double maxAreaPx = 64.0 * 1024 * 1024;
    // The longest HTML text, in UTF-16 code units.
    static constexpr qsizetype maxHTMLLength = 4 * 1024 * 1024;

    double width = 0; // CSS px
    double scale = 1; // clamped

    // The size to render at, or nothing when the width or scale is not finite, the width is
    // below 1 or above maxWidthCSS, or the view (`extraWidth` CSS px wider) would be wider than
    // maxSidePx.
    static std::optional<HTMLRenderSize> check(double width, double scale, double extraWidth = 0);

    // A page height a script measured: its number raised to at least 1 CSS px, or `otherwise`
    // when the script gave no finite number.
    static double measuredHeight(const std::optional<nlohmann::json> &value, double otherwise);

    // Whether a view of this width (plus `extraWidth`) and `heightCSS` fits the pixel bounds.
    bool fits(double heightCSS, double extraWidth = 0) const;
};

} // namespace pictavo
