#include "document/payload/CanvasFraming.h"

#include "document/CodingSupport.h"
#include "document/payload/FramingBounds.h"
#include "document/payload/FramingFields.h"
#include "document/payload/FramingState.h"

#include <algorithm>
#include <type_traits>

namespace pictavo {

namespace {

static_assert(framingbounds::kLimit == coding::kCoordinateLimit);
using framing_fields::Applied;
using framingbounds::bounded;

// A canvas value as a framing state holds it: codes for the enumerations, four sRGB numbers for
// colours ([] for no outline colour), a neutral colour adjustment absent.
template <class T> T stateValue(const T &v) {
    return v;
}
std::int64_t stateValue(BGKind k) {
    return BGKindInfo::rawValue(k);
}
std::int64_t stateValue(FrameStyle f) {
    return FrameStyleInfo::rawValue(f);
}
std::int64_t stateValue(InsetKind k) {
    return InsetKindInfo::rawValue(k);
}
std::vector<double> stateValue(const Color &c) {
    return c.rgbaComponents();
}
std::vector<double> stateValue(const std::optional<Color> &c) {
    return c ? c->rgbaComponents() : std::vector<double>{};
}
std::optional<ColorAdjustment> stateValue(const ColorAdjustment &c) {
    return c.isNeutral() ? std::nullopt : std::optional(c);
}
std::optional<HalftoneSpec> stateValue(const HalftoneSpec &h) {
    return h;
}

// A state value as the canvas holds it: unknown background kinds and frames none, outline
// kinds 5 or more auto, a background colour of another length system red, an outline colour of
// another length none, absent adjustments neutral and off.
template <class T> void applyValue(T &to, const T &from) {
    to = from;
}
void applyValue(BGKind &to, std::int64_t code) {
    to = BGKindInfo::fromRaw(code).value_or(BGKind::none);
}
void applyValue(FrameStyle &to, std::int64_t code) {
    to = FrameStyleInfo::fromRaw(code).value_or(FrameStyle::none);
}
void applyValue(InsetKind &to, std::int64_t code) {
    to = InsetKindInfo::appliedFromRaw(code);
}
void applyValue(Color &to, const std::vector<double> &rgba) {
    to = Color::fromRGBA(rgba);
}
void applyValue(std::optional<Color> &to, const std::vector<double> &rgba) {
    to = rgba.size() == 4 ? std::optional(Color::fromRGBA(rgba)) : std::nullopt;
}
void applyValue(ColorAdjustment &to, const std::optional<ColorAdjustment> &from) {
    to = from.value_or(ColorAdjustment{});
}
void applyValue(HalftoneSpec &to, const std::optional<HalftoneSpec> &from) {
    to = from.value_or(HalftoneSpec{});
}

// A number within the row's range; `initial` stands in for a length that is not finite where
// the row bounds it. Integer codes are only clamped.
template <class T> T inRange(T v, const Applied &a, T initial) {
    if constexpr (std::is_integral_v<T>) {
        if (double(v) < a.lo)
            return T(a.lo);
        if (double(v) > a.hi)
            return T(a.hi);
        return v;
    } else {
        if (a.how == Applied::How::bounded)
            v = bounded(v, initial);
        return std::clamp(v, T(a.lo), T(a.hi));
    }
}

} // namespace

ShadowSpec CanvasFraming::initialShadow() {
    ShadowSpec s;
    s.color = {0, 0, 0};
    s.opacity = 0.75;
    s.offsetX = 0;
    s.offsetY = 8.3;
    s.blur = 26;
    return s;
}

ShadowSpec CanvasFraming::legacyShadow(double shadow, double shadowOpacity) {
    const double o = std::clamp(shadowOpacity, 0.0, 1.0);
    ShadowSpec s;
    s.color = {0, 0, 0};
    s.opacity = 1 - (1 - o) * (1 - o);
    s.offsetX = 0;
    s.offsetY = 2 + 14 * shadow;
    s.blur = 8 + 40 * shadow;
    s.spread = 0;
    s.contour = ShadowSpec::Contour::gaussian;
    s.useGlobalLight = false;
    return s;
}

FramingState CanvasFraming::currentFramingState() const {
    FramingState s;
    framing_fields::forEach([&](const auto &r) {
        if constexpr (!std::is_null_pointer_v<decltype(r.canvas)>)
            s.*r.state = stateValue(this->*r.canvas);
    });
    s.canvasW = bgCanvasSize ? bgCanvasSize->width() : 0;
    s.canvasH = bgCanvasSize ? bgCanvasSize->height() : 0;
    s.cornerRadii = bgCornerRadii;
    s.shadowSpecs = bgShadowSpecs;
    return s;
}

void CanvasFraming::applyFramingState(const FramingState &s) {
    static const CanvasFraming initial;
    framing_fields::forEach([&](const auto &r) {
        if constexpr (!std::is_null_pointer_v<decltype(r.canvas)>) {
            auto &to = this->*r.canvas;
            using T = std::decay_t<decltype(to)>;
            if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
                if (r.applied.how != Applied::How::asIs) {
                    to = inRange(s.*r.state, r.applied, initial.*r.canvas);
                    return;
                }
            }
            applyValue(to, s.*r.state);
        }
    });
    if (bounded(s.canvasW, 0) > 0.5 && bounded(s.canvasH, 0) > 0.5)
        bgCanvasSize = QSizeF(bounded(s.canvasW, 0), bounded(s.canvasH, 0));
    else
        bgCanvasSize.reset();
    bgCornerRadii = s.cornerRadii && s.cornerRadii->size() == 4 ? s.cornerRadii : std::nullopt;
    if (bgCornerRadii)
        for (double &r : *bgCornerRadii)
            r = bounded(r, 0);

    // Shadows: the legacy strength stands for one drop layer unless explicit layers are given.
    // The layer's opacity follows the state's own shadow opacity, so applying a state gives the
    // same card whatever the canvas showed before (undo and redo depend on that).
    bgShadowSpecs.clear();
    if (s.shadow > 0.01)
        bgShadowSpecs.push_back(legacyShadow(s.shadow, s.shadowOpacity));
    if (s.shadowSpecs)
        bgShadowSpecs = *s.shadowSpecs;
}

} // namespace pictavo
