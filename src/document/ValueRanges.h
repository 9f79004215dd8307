#pragma once

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

namespace pictavo {

struct Annotation;

// The ranges of an annotation's sizes, widths, radii and counts: the one table the inspector's
// sliders take their ranges from and every annotation is held to, however it was made (a
// control request, a setter, an opened file, a paste). A value outside its range is brought
// back to the nearest end, so nothing asks the drawing for more pixels than a canvas can show.
namespace ValueRanges {

// The longest canvas side the ranges allow for, in points: the sliders of lengths reach further
// on a larger canvas (see Range::sliderMaximum), and a value stays within what they reach there.
inline constexpr double largestCanvasSide = 40000;

struct Range {
    double lower = 0, upper = 0; // the slider's range on a small canvas
    // Points of slider maximum per point of the canvas's shorter side (0: a fixed maximum).
    double perCanvasPoint = 0;
    // The least value held (below the slider's lower end where scaling an annotation down
    // gives smaller values).
    double floor = 0;
    // The greatest value held when the slider does not grow with the canvas (0: `upper`).
    double most = 0;

    // The slider's maximum on a canvas whose shorter side shows `canvasPoints` points.
    double sliderMaximum(double canvasPoints) const {
        return std::max(std::round(canvasPoints * perCanvasPoint), upper);
    }
    // The greatest value held: the slider's reach on the largest canvas.
    constexpr double ceiling() const {
        if (most > 0)
            return most;
        return std::max(upper, perCanvasPoint * largestCanvasSide);
    }
    // `v` brought into floor ... ceiling (a non-finite value is left for the caller to refuse).
    double clamp(double v) const { return std::isfinite(v) ? std::clamp(v, floor, ceiling()) : v; }
};

// Lengths, in points.
inline constexpr Range stroke{0, 24, 0.15};
inline constexpr Range widthStart{1, 40, 0.15};
inline constexpr Range widthEnd{1, 60, 0.15};
inline constexpr Range outline{0, 20, 0.08};
inline constexpr Range wave{0, 40, 0.08};
inline constexpr Range pointRadius{0, 40, 0.08};
inline constexpr Range boxPad{0, 40, 0.08};
inline constexpr Range fontSize{8, 1000, 1};
inline constexpr Range boxRadius{0, 60, 0.1};
inline constexpr Range objectCorner{0, 80, 0, 0, boxRadius.ceiling()};
inline constexpr Range patternScale{4, 80, 0.1};
inline constexpr Range halftoneDot{2, 40, 0.1};
inline constexpr Range paintBlur{0, 60};
// Factors and counts.
inline constexpr Range counterSize{0.5, 4, 0, 0, 1000};
inline constexpr Range iconStroke{0.5, 4, 0, 0, 6};
inline constexpr Range magnification{1, 8, 0, 0, 64};
inline constexpr Range headSize{0.3, 3, 0, 0, 10};
inline constexpr Range dashGap{0.3, 3, 0, 0, 10};
inline constexpr Range lineSpacing{0.5, 2, 0, 0, 10};
inline constexpr Range letterSpacing{-0.5, 2, 0, -0.5};
inline constexpr Range starPoints{3, 12, 0, 3, 1000};
inline constexpr Range polygonSides{3, 12, 0, 3, 1000};

// Brings every ranged value of `a` (and of its keyframes' parameters) into its range. Values
// below zero that mark "none" or "the default" (a pad of -1, an end width of 0) are kept.
void clamp(Annotation &a);

// The key of the first value of `a` that is not a finite number (geometry, sizes, angles,
// opacities, keyframes), or none.
std::optional<std::string_view> firstNonFinite(const Annotation &a);

} // namespace ValueRanges
} // namespace pictavo
