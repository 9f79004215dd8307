/*
 * Writes the card's framing fields from user values, cleaning numbers on the way in, and answers
 * with the refresh the canvas owes. Changes that can alter the size of an automatic canvas also
 * release its frozen size through releaseCanvasSize, which leaves a fixed-size canvas alone. Both
 * outlines run through the same code by way of a set of references into the framing. Fill setters
 * write the kind together with the number, stops or mesh that belongs to it, so that the fields
 * agree.
 */
#include "canvas/layout/CardSetters.h"

#include "canvas/layout/CardLayout.h"
#include "document/payload/CanvasFraming.h"
#include "document/payload/FramingBounds.h"

#include <algorithm>
#include <cmath>

namespace pictavo::CardSetters {

using CardPlacement::releaseCanvasSize;
using framingbounds::kLimit;

namespace {

// The fields of one outline, so that one body serves outline 1 and outline 2.
struct OutlineFields {
    // All members refer into the CanvasFraming passed to outlineFields, so assigning through them
    // changes the framing at once, and the struct must not outlive it.
    double &width;
    InsetKind &kind;
    std::optional<Color> &color;
    std::int64_t &gradient;
    std::vector<GradientStop> &stops;
    std::int64_t &mesh;
    std::optional<MeshSpec> &meshSpec;
    double &blur;
};

// The initialisers are matched to the members by position. Width and blur, like gradient and mesh,
// share a type, so swapping them would still compile and write to the wrong field.
OutlineFields outlineFields(CanvasFraming &f, Outline which) {
    if (which == Outline::second)
        return {f.bgInset2,      f.bgInset2Kind, f.bgInset2Color,    f.bgInset2Gradient,
                f.bgInset2Stops, f.bgInset2Mesh, f.bgInset2MeshSpec, f.bgInset2Blur};
    return {f.bgInset,      f.bgInsetKind, f.bgInsetColor,    f.bgInsetGradient,
            f.bgInsetStops, f.bgInsetMesh, f.bgInsetMeshSpec, f.bgInsetBlur};
}

// A fill of the outline needs a band to show in.
void widenBareOutline(OutlineFields &o) {
    // A width of 0.5 or more is the user's own and is kept.
    if (o.width < 0.5)
        o.width = 12;
}

double nonNegative(double v) {
    // Also caps at kLimit. std::clamp needs values that can be ordered, so callers must rule out
    // NaN first.
    return std::clamp(v, 0.0, kLimit);
}

// Keeps a number finite: a non-finite new value gives the old one back.
void keepFinite(double &value, double old) {
    if (!std::isfinite(value))
        value = old;
}

} // namespace

CardRefresh setBgPadding(CanvasFraming &f, double padding) {
    // Only NaN needs its own case: infinities can be ordered, so the clamp turns them into kLimit
    // or 0.
    f.bgPadding = std::isnan(padding) ? 0 : nonNegative(padding);
    releaseCanvasSize(f);
    return CardRefresh::relayout;
}

CardRefresh setBgOpacity(CanvasFraming &f, double opacity) {
    if (!std::isfinite(opacity))
        return CardRefresh::none;
    f.bgOpacity = std::clamp(opacity, 0.0, 1.0);
    return CardRefresh::redraw;
}

CardRefresh setBgDepth(CanvasFraming &f, double depth) {
    if (!std::isfinite(depth))
        return CardRefresh::none;
    f.bgDepth = nonNegative(depth);
    return CardRefresh::redraw;
}

CardRefresh setBgColor(CanvasFraming &f, const Color &color) {
    // The stored gradient numbers, stops and custom mesh are left as they are.
    f.bgKind = BGKind::solid;
    f.bgColor = color;
    return CardRefresh::relayout;
}

CardRefresh setBgLinearGradient(CanvasFraming &f, std::int64_t index) {
    f.bgKind = BGKind::linearGradient;
    f.bgLinearGradient = index;
    // Stops left from a custom gradient would no longer belong to the saved number just stored.
    f.bgLinearStops.clear();
    f.bgMeshSpec.reset();
    return CardRefresh::relayout;
}

CardRefresh setBgLinearGradientStops(CanvasFraming &f, std::vector<GradientStop> stops) {
    f.bgKind = BGKind::linearGradient;
    // The marker number and the stops are written as a pair; one without the other would describe
    // two different gradients.
    f.bgLinearGradient = customGradient;
    f.bgLinearStops = std::move(stops);
    f.bgMeshSpec.reset();
    return CardRefresh::relayout;
}

CardRefresh setBgGradient(CanvasFraming &f, std::int64_t index) {
    f.bgKind = BGKind::gradient;
    f.bgGradient = index;
    f.bgMeshSpec.reset();
    return CardRefresh::relayout;
}

CardRefresh setBgMesh(CanvasFraming &f, std::optional<MeshSpec> mesh) {
    // Clearing the mesh leaves the kind alone, so a solid background stays solid.
    if (mesh)
        f.bgKind = BGKind::gradient;
    f.bgMeshSpec = std::move(mesh);
    return CardRefresh::relayout;
}

CardRefresh setBgRatio(CanvasFraming &f, double ratio, QSizeF layoutCanvas) {
    if (!std::isfinite(ratio))
        return CardRefresh::none;
    f.bgRatio = std::clamp(ratio, 0.0, kLimit);
    if (!f.bgSizeMode) {
        // With an automatic canvas the ratio alone is kept, and the size is left to the next
        // layout.
        f.bgCanvasSize.reset();
    } else if (f.bgRatio > 0) {
        const double width = f.bgCanvasSize ? f.bgCanvasSize->width() : layoutCanvas.width();
        // Width 1200 at ratio 1.5 gives height 800. The lower bound matters for extreme ratios:
        // width 300 at ratio 1000 would round to 0.
        f.bgCanvasSize = QSizeF(width, std::max(std::round(width / f.bgRatio), 1.0));
    }
    return CardRefresh::relayout;
}

CardRefresh setBgSizeMode(CanvasFraming &f, bool fixed, QSizeF layoutCanvas) {
    f.bgSizeMode = fixed;
    if (!fixed)
        f.bgCanvasSize.reset();
    else if (!f.bgCanvasSize)
        f.bgCanvasSize = layoutCanvas;
    return CardRefresh::relayout;
}

CardRefresh setBgFixedSize(CanvasFraming &f, std::optional<double> width,
                           std::optional<double> height, QSizeF layoutCanvas) {
    // Both sides are checked before anything is written, so one bad side also keeps the good one
    // from being applied.
    if ((width && !std::isfinite(*width)) || (height && !std::isfinite(*height)))
        return CardRefresh::none;
    const QSizeF current = f.bgCanvasSize.value_or(layoutCanvas);
    const auto side = [](double v) { return std::clamp(v, 1.0, kLimit); };
    double w = side(width.value_or(current.width()));
    double h = side(height.value_or(current.height()));
    // With a ratio the width leads: at 1.5 a width of 1000 gives height 667, even if a height was
    // passed too, and a height of 600 alone gives width 900. The derived side is clamped again
    // because the division or product can leave the range. With neither side given, the current
    // size is just frozen.
    if (f.bgRatio > 0) {
        if (width)
            h = side(std::round(w / f.bgRatio));
        else if (height)
            w = side(std::round(h * f.bgRatio));
    }
    f.bgSizeMode = true;
    f.bgCanvasSize = QSizeF(w, h);
    return CardRefresh::relayout;
}

CardRefresh bumpSizeIfTight(CanvasFraming &f, const QRectF &content, QSizeF layoutCanvas,
                            bool videoShown) {
    if (!f.bgSizeMode || videoShown)
        return CardRefresh::none;
    if (!(content.width() > 1 && content.height() > 1))
        return CardRefresh::none;
    const QSizeF canvas = f.bgCanvasSize.value_or(layoutCanvas);
    // The shadow room and the 64 points are not added up; the larger one counts, on top of the
    // outline. An outline of 8 with 40 points of shadow room gives 72.
    const double margin = f.bgInset + std::max(shadowCanvasMargin(f), 64.0);
    const double availableW = canvas.width() - 2 * margin;
    const double availableH = canvas.height() - 2 * margin;
    if (!(availableW > 1 && availableH > 1))
        return CardRefresh::none;
    // The tighter axis decides. A canvas of 1000 x 800 with margin 72 leaves 856 x 656; content of
    // 1712 x 1000 gives min(0.5, 0.656) = 0.5.
    const double s = std::min(availableW / content.width(), availableH / content.height());
    // Acts only when the fitting scale is smaller than the current one by more than 0.001, so
    // rounding noise causes no relayout. At 0.05 or less nothing changes; between 0.05 and 0.1 the
    // clamp below gives 0.1.
    if (!(s > 0.05 && s < f.bgScale - 0.001))
        return CardRefresh::none;
    f.bgScale = std::clamp(s, 0.1, 8.0);
    return CardRefresh::relayout;
}

CardRefresh commitCrop(CanvasFraming &f) {
    releaseCanvasSize(f);
    return CardRefresh::relayout;
}

CardRefresh setBgAutoBalance(CanvasFraming &f, bool on) {
    f.bgAutoBalance = on;
    releaseCanvasSize(f);
    return CardRefresh::relayout;
}

CardRefresh setBgInsetWidth(CanvasFraming &f, Outline which, double width) {
    if (!std::isfinite(width))
        return CardRefresh::none;
    outlineFields(f, which).width = nonNegative(width);
    releaseCanvasSize(f);
    return CardRefresh::relayout;
}

CardRefresh setBgInsetColor(CanvasFraming &f, Outline which, const std::optional<Color> &color) {
    OutlineFields o = outlineFields(f, which);
    // An automatic outline is not widened, so one of width 0 stays hidden.
    if (color)
        widenBareOutline(o);
    // The mesh number and custom mesh keep their values; only the gradient fields are emptied.
    o.kind = color ? InsetKind::solid : InsetKind::auto_;
    o.color = color;
    o.gradient = -1;
    o.stops.clear();
    return CardRefresh::redraw;
}

CardRefresh setBgInsetGradientStops(CanvasFraming &f, Outline which,
                                    std::vector<GradientStop> stops) {
    OutlineFields o = outlineFields(f, which);
    widenBareOutline(o);
    o.kind = InsetKind::gradient;
    // As with the background, the marker number goes together with the stops stored next.
    o.gradient = customGradient;
    o.stops = std::move(stops);
    return CardRefresh::redraw;
}

CardRefresh setBgInsetMesh(CanvasFraming &f, Outline which, std::int64_t index) {
    OutlineFields o = outlineFields(f, which);
    widenBareOutline(o);
    o.kind = InsetKind::mesh;
    o.mesh = index;
    // A custom mesh must not remain beside the numbered one just chosen.
    o.meshSpec.reset();
    return CardRefresh::redraw;
}

CardRefresh setBgInsetMeshSpec(CanvasFraming &f, Outline which, std::optional<MeshSpec> mesh) {
    OutlineFields o = outlineFields(f, which);
    widenBareOutline(o);
    // Without a mesh the kind is left as it was, so a solid or gradient outline keeps its fill.
    if (mesh)
        o.kind = InsetKind::mesh;
    o.meshSpec = std::move(mesh);
    return CardRefresh::redraw;
}

CardRefresh setBgInsetBlur(CanvasFraming &f, Outline which, double blur) {
    if (!std::isfinite(blur))
        return CardRefresh::none;
    outlineFields(f, which).blur = nonNegative(blur);
    return CardRefresh::redraw;
}

CardRefresh setBgFrame(CanvasFraming &f, FrameStyle style) {
    f.bgFrame = style;
    releaseCanvasSize(f);
    return CardRefresh::relayout;
}

CardRefresh setBgIpadLandscape(CanvasFraming &f, bool landscape) {
    f.bgIpadLandscape = landscape;
    releaseCanvasSize(f);
    return CardRefresh::relayout;
}

CardRefresh setBgHalftone(CanvasFraming &f, const std::function<void(HalftoneSpec &)> &mutate) {
    if (!mutate)
        return CardRefresh::none;
    // A full copy, taken because `mutate` works directly on the framing's halftone and the old
    // numbers would otherwise be gone. Each bad number is put back by itself, so the other changes
    // of the same call survive.
    const HalftoneSpec old = f.bgHalftone;
    HalftoneSpec &h = f.bgHalftone;
    mutate(h);
    keepFinite(h.dotSize, old.dotSize);
    keepFinite(h.angle, old.angle);
    keepFinite(h.sharpness, old.sharpness);
    keepFinite(h.fadeAngle, old.fadeAngle);
    // A colour is restored whole: one non-finite component brings back all of the old colour,
    // never a mix of old and new. If there was no old colour, the field becomes empty again.
    for (auto *colour : {&h.fg, &h.bg})
        if (*colour && !std::all_of((*colour)->begin(), (*colour)->end(),
                                    [](double c) { return std::isfinite(c); }))
            *colour = colour == &h.fg ? old.fg : old.bg;
    return CardRefresh::redraw;
}

} // namespace pictavo::CardSetters
