#pragma once

#include <QImage>
#include <QRectF>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace pictavo {

class BelowSource;
class CanvasDocument;
class CanvasView;
struct Annotation;
struct Color;

// Checks of a composed banner or screenshot that a control client runs without looking at it:
// the readability of one text, a lint pass with Japanese advice, a per-element layout report.
// The advice texts are part of the control protocol. Main thread only.
namespace ReviewLint {

// The mean and variance of the backdrop luminance (Rec. 709 weights on 8-bit channels).
struct BackdropStats {
    double lum = 0;
    double variance = 0;
};

// What the checks read besides the document: the pictures below an annotation, and the stable
// object id of an index. `backdrop`, when set, replaces the sampling of `below`.
struct LintCanvas {
    const CanvasDocument &document;
    BelowSource *below = nullptr;
    std::function<std::int64_t(std::int64_t index)> uidOf;
    std::function<std::optional<BackdropStats>(std::int64_t index, const QRectF &rect)> backdrop;
};

// (max + 0.05) / (min + 0.05).
double contrastRatio(double a, double b);
// "leaderboard", "wide", "rect", "square" or "vertical" for the width-to-height ratio.
std::string ratioClass(double w, double h);
// The shortest decimal that reads back to `v`, always with a digit after the point (3.0, 2.47).
std::string lintNumber(double v);
// The text colour a reader sees: the outline of an outline-only text (or the contrast colour of
// `base` without one), else the text colour.
Color visibleTextColor(const Annotation &a, const Color &base);

// The luminance statistics of a picture reduced to at most 24 x 16 samples; none for a null
// picture.
std::optional<BackdropStats> sampleStats(const QImage &picture);
// The backdrop under annotation `index` (what lies beneath it) over `rect`, rendered at 0.35
// pixels per point; none for a region of 2 points or less, or one that does not render.
std::optional<BackdropStats> backdropStats(const LintCanvas &canvas, std::int64_t index,
                                           const QRectF &rect);

// {"ok", "bgLum", "textLum", "contrast", "readable", "recommend"}; {"ok": false, "error": "bad
// index"} outside the list.
nlohmann::json debugContrastAt(const LintCanvas &canvas, std::int64_t index);
// The lint pass; `thresholds` maps ratio class names to {"min_elements", "empty_max_pct"}.
nlohmann::json debugBannerLint(const LintCanvas &canvas, const nlohmann::json *thresholds);
// Every annotation's rectangle, how far it lies off the canvas, what it overlaps and, for texts
// and callouts, its contrast; with notes about what looks unintended.
nlohmann::json debugLayoutReport(const LintCanvas &canvas);

// Runs `body` with a LintCanvas over the view's document, pictures below rendered by the
// exporting rules, and ids from `uidOf`.
nlohmann::json withCanvas(CanvasView &view, std::function<std::int64_t(std::int64_t)> uidOf,
                          const std::function<nlohmann::json(const LintCanvas &)> &body);

} // namespace ReviewLint
} // namespace pictavo
