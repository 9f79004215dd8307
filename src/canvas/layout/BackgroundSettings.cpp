/*
 * Copies one complete set of framing values into the document's framing, field by field, and
 * answers that the card needs a new layout. Numbers pass through a finite check and a range, so
 * one bad value leaves its own field alone while the rest still apply. State that the settings do
 * not carry but that would clash with them, the second outline and the list of shadows, is rebuilt
 * to match.
 */
#include "canvas/layout/BackgroundSettings.h"

#include "document/payload/CanvasFraming.h"
#include "document/payload/FramingBounds.h"

#include <algorithm>
#include <cmath>

namespace pictavo {

namespace {

using framingbounds::kLimit;

// `to` = `value` within lo...hi when it is finite; otherwise `to` stays.
void storeFinite(double &to, double value, double lo = -kLimit, double hi = kLimit) {
    // The check has to come first: clamping NaN would give NaN back, and clamping infinity would
    // store the limit instead of keeping the old value.
    if (std::isfinite(value))
        to = std::clamp(value, lo, hi);
}

// The defaults are read from a fresh framing, so they stay in step with the type's own initial
// values; a new field of the second outline has to be added here by hand.
void resetSecondOutline(CanvasFraming &f) {
    static const CanvasFraming fresh;
    f.bgInset2 = fresh.bgInset2;
    f.bgInset2Kind = fresh.bgInset2Kind;
    f.bgInset2Color = fresh.bgInset2Color;
    f.bgInset2Gradient = fresh.bgInset2Gradient;
    f.bgInset2Stops = fresh.bgInset2Stops;
    f.bgInset2Angle = fresh.bgInset2Angle;
    f.bgInset2Mesh = fresh.bgInset2Mesh;
    f.bgInset2MeshSpec = fresh.bgInset2MeshSpec;
    f.bgInset2Image = fresh.bgInset2Image;
    f.bgInset2Brightness = fresh.bgInset2Brightness;
    f.bgInset2Blur = fresh.bgInset2Blur;
    f.bgInset2Opacity = fresh.bgInset2Opacity;
}

} // namespace

CardRefresh applyBackgroundSettings(CanvasFraming &f, const BackgroundSettings &s) {
    f.bgKind = s.kind;
    f.bgGradient = s.gradient;
    f.bgColor = s.color;
    // As the padding setter has it, without freeing the size: the call sets that itself.
    f.bgPadding = std::isnan(s.padding) ? 0 : std::clamp(s.padding, 0.0, kLimit);
    storeFinite(f.bgInset, s.inset, 0);
    storeFinite(f.bgCorner, s.corner, 0);
    storeFinite(f.bgShadow, s.shadow);
    // A finite strength replaces the whole list, so 0 removes every layer; a non-finite one keeps
    // both the stored strength and the list.
    if (std::isfinite(s.shadow)) {
        f.bgShadowSpecs.clear();
        if (s.shadow > 0.01)
            f.bgShadowSpecs.push_back(CanvasFraming::legacyShadow(s.shadow, f.bgShadowOpacity));
    }
    storeFinite(f.bgAlignX, s.alignX);
    storeFinite(f.bgAlignY, s.alignY);
    storeFinite(f.bgRatio, s.ratio);
    f.bgWallpaper = s.wallpaper;
    f.bgAutoBalance = s.autoBalance;
    f.bgFrame = FrameStyleInfo::fromRaw(s.frame).value_or(FrameStyle::none);
    storeFinite(f.bgEdgeMargin, s.edgeMargin);
    storeFinite(f.bgBlur, s.blur, 0);
    storeFinite(f.bgPanX, s.panX);
    storeFinite(f.bgPanY, s.panY);
    storeFinite(f.bgScale, s.scale, 0.1);
    // An absent size clears the fixed size, while a present but unusable one, such as 0 x 300,
    // keeps the old one.
    if (!s.canvasSize)
        f.bgCanvasSize.reset();
    else if (std::isfinite(s.canvasSize->width()) && std::isfinite(s.canvasSize->height()) &&
             s.canvasSize->width() > 0 && s.canvasSize->height() > 0)
        f.bgCanvasSize = QSizeF(std::min(s.canvasSize->width(), kLimit),
                                std::min(s.canvasSize->height(), kLimit));
    storeFinite(f.bgCropTop, s.cropTop, 0, 0.9);
    storeFinite(f.bgCropBottom, s.cropBottom, 0, 0.9);
    storeFinite(f.bgCropLeft, s.cropLeft, 0, 0.9);
    storeFinite(f.bgCropRight, s.cropRight, 0, 0.9);
    f.bgInsetColor = s.insetColor;
    f.bgInsetKind = s.insetColor ? InsetKind::solid : InsetKind::auto_;
    storeFinite(f.bgBrightness, s.brightness, -1, 1);
    // A missing list or one of the wrong length clears the radii; four values with a non-finite
    // one among them fall into neither branch and keep the old radii.
    if (s.cornerRadii && s.cornerRadii->size() == 4) {
        if (std::all_of(s.cornerRadii->begin(), s.cornerRadii->end(),
                        [](double r) { return std::isfinite(r); })) {
            std::vector<double> r = *s.cornerRadii;
            for (double &v : r)
                v = std::clamp(v, 0.0, kLimit);
            f.bgCornerRadii = std::move(r);
        }
    } else {
        f.bgCornerRadii.reset();
    }
    f.bgFrameColor = std::max<std::int64_t>(s.frameColor, 0);
    storeFinite(f.bgOffsetX, s.offsetX);
    storeFinite(f.bgOffsetY, s.offsetY);
    resetSecondOutline(f);
    return CardRefresh::relayout;
}

} // namespace pictavo
