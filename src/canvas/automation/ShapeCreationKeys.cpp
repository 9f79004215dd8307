#include "canvas/automation/ShapeCreationKeys.h"

#include "canvas/automation/CreationOps.h"
#include "canvas/automation/OptionReaders.h"

#include <array>

namespace pictavo::ShapeCreationKeys {

namespace {

using json = nlohmann::json;
using A = Annotation;
namespace R = OptionReaders;

// A style number takes true and false as 1 and 0; where a key is checked, the check has already
// refused them.
template <double A::*field, double fallback> void number(A &a, const json &o, const char *key) {
    a.*field = R::optionalNumberOrFlag(o, key).value_or(fallback);
}
template <std::int64_t A::*field, std::int64_t fallback>
void integer(A &a, const json &o, const char *key) {
    a.*field = R::optionalIntegerOrFlag(o, key).value_or(fallback);
}
template <bool A::*field, bool fallback> void boolean(A &a, const json &o, const char *key) {
    a.*field = R::optionalBoolean(o, key).value_or(fallback);
}
// Only a readable colour replaces what the field holds.
template <std::optional<Color> A::*field> void colorIfGiven(A &a, const json &o, const char *key) {
    if (auto c = R::color(o, key))
        a.*field = std::move(c);
}

void color(A &a, const json &o, const char *key) {
    a.color = R::color(o, key).value_or(Color::systemRed());
}

// A fill colour fills a fillable shape unless the request says otherwise; a magnifying scope
// stays unfilled. Reads what the rows "fillColor" and "magScope" wrote.
void filled(A &a, const json &o, const char *key) {
    a.filled = R::optionalBoolean(o, key).value_or(a.fillColor && CreationOps::fillable(a.tool) &&
                                                   !a.magScope);
}

// The monitor rectangle [x0, y0, x1, y1] of a magnifying scope: its first four numbers.
void monitor(A &a, const json &o, const char *key) {
    const json *v = R::find(o, key);
    if (!a.magScope || !v || !v->is_array() || v->size() < 4)
        return;
    std::vector<double> n;
    for (const json &e : *v)
        if (const auto x = R::numberOrFlag(e))
            n.push_back(*x);
    if (n.size() >= 4) {
        a.magMonitorStart = QPointF(n[0], n[1]);
        a.magMonitorEnd = QPointF(n[2], n[3]);
    }
}

void monitorOutlineWidth(A &a, const json &o, const char *key) {
    if (a.magScope)
        number<&A::outline2Width, 0.0>(a, o, key);
}

void monitorOutlineColor(A &a, const json &o, const char *key) {
    if (a.magScope)
        colorIfGiven<&A::outline2Color>(a, o, key);
}

// A spotlight dims the picture by default; other tools keep their opacity unless given one.
void opacity(A &a, const json &o, const char *key) {
    const auto n = R::optionalNumberOrFlag(o, key);
    if (a.tool == Tool::spotlight)
        a.opacity = n.value_or(0.55);
    else if (n)
        a.opacity = *n;
}

// An arrow points at its end by default.
void headEnd(A &a, const json &o, const char *key) {
    a.headEnd = R::optionalIntegerOrFlag(o, key).value_or(a.tool == Tool::arrow ? 2 : 0);
}

// A gradient index turns the outline into a gradient outline.
void outlineGradient(A &a, const json &o, const char *key) {
    if (const auto g = R::optionalIntegerOrFlag(o, key); g && *g >= 0) {
        a.outlineKind = 1;
        a.outlineGradient = *g;
    }
}

void magnification(A &a, const json &o, const char *key) {
    if (a.tool == Tool::magnifier)
        number<&A::magnification, 2.0>(a, o, key);
}

void curveTangents(A &a, const json &o, const char *key) {
    if (const json *v = R::find(o, key))
        if (auto tangents = R::pointList(*v))
            a.curveTangents = std::move(*tangents);
}

// Stops of its own make the fill (or the stroke) a gradient of those stops; a fill's stops also
// fill the shape.
template <std::vector<GradientStop> A::*stops, std::int64_t A::*gradient>
void ownStops(A &a, const json &o, const char *key) {
    const json *v = R::find(o, key);
    auto given = v ? R::stopsLocationFourth(*v) : std::nullopt;
    if (!given || given->empty())
        return;
    a.*stops = std::move(*given);
    a.*gradient = CreationOps::ownStopsGradient;
    if constexpr (gradient == &A::fillGradient)
        a.filled = true;
}

constexpr auto n = Kind::number;
constexpr auto i = Kind::integer;
constexpr auto b = Kind::boolean;
constexpr auto s = Kind::string;
constexpr auto arr = Kind::array;
constexpr auto c = Kind::color;
constexpr auto unchecked = Kind::unchecked;

constexpr std::array table{
    // The shape's kind, rectangle and points, read by the creation itself.
    Key{"shape", s, nullptr},
    Key{"kind", s, nullptr},
    Key{"x", n, nullptr},
    Key{"y", n, nullptr},
    Key{"w", n, nullptr},
    Key{"h", n, nullptr},
    Key{"nControls", i, nullptr},
    Key{"controls", arr, nullptr},
    Key{"points", arr, nullptr},
    Key{"start", arr, nullptr},
    Key{"end", arr, nullptr},
    // The style, in the order it is read.
    Key{"color", c, color},
    Key{"lineWidth", n, number<&A::lineWidth, 3.0>},
    Key{"fillColor", c, colorIfGiven<&A::fillColor>},
    Key{"magScope", b, boolean<&A::magScope, false>},
    Key{"filled", b, filled},
    Key{"strokeEnabled", b, boolean<&A::strokeEnabled, true>},
    Key{"cornerRadius", n, number<&A::cornerRadius, 3.0>},
    Key{"square", b, boolean<&A::isSquare, false>},
    Key{"monitor", arr, monitor},
    Key{"monitorOutlineWidth", n, monitorOutlineWidth},
    Key{"monitorOutlineColor", c, monitorOutlineColor},
    // A connector's colour is its fill.
    Key{"connColor", c, colorIfGiven<&A::fillColor>},
    Key{"opacity", n, opacity},
    Key{"strokeOpacity", n, number<&A::strokeOpacity, 1.0>},
    Key{"outlineOpacity_", unchecked, number<&A::outlineOpacity, 1.0>},
    Key{"outline2Opacity_", unchecked, number<&A::outline2Opacity, 1.0>},
    Key{"pointRadius", n, number<&A::pointRadius, 0.0>},
    Key{"arcStart", n, number<&A::arcStart, 0.0>},
    Key{"arcEnd", n, number<&A::arcEnd, 360.0>},
    Key{"starPoints", i, integer<&A::starPoints, 5>},
    Key{"starInnerRatio", n, number<&A::starInnerRatio, 0.42>},
    Key{"triangleDir", i, integer<&A::triangleDir, 0>},
    Key{"polygonSides", i, integer<&A::polygonSides, 6>},
    Key{"dashStyle", i, integer<&A::dashStyle, 0>},
    Key{"dashGap", n, number<&A::dashGap, 1.0>},
    Key{"rotation", n, number<&A::rotation, 0.0>},
    Key{"yaw", n, number<&A::yaw, 0.0>},
    Key{"pitch", n, number<&A::pitch, 0.0>},
    Key{"headStart", i, integer<&A::headStart, 0>},
    Key{"headEnd", i, headEnd},
    Key{"headStartSize", n, number<&A::headStartSize, 1.0>},
    Key{"headEndSize", n, number<&A::headEndSize, 1.0>},
    Key{"lineCapRound", b, boolean<&A::lineCapRound, false>},
    Key{"widthEnd", n, number<&A::widthEnd, 0.0>},
    Key{"lineJump", b, boolean<&A::lineJump, false>},
    Key{"outlineWidth", n, number<&A::outlineWidth, 0.0>},
    Key{"outlineColor", c, colorIfGiven<&A::outlineColor>},
    Key{"outlineGradient", i, outlineGradient},
    Key{"magnification", n, magnification},
    Key{"waveAmplitude", n, number<&A::waveAmplitude, 0.0>},
    Key{"curveTangents", arr, curveTangents},
    Key{"fillGradient", i, integer<&A::fillGradient, -1>},
    Key{"strokeGradient", i, integer<&A::strokeGradient, -1>},
    Key{"gradientAngle", n, number<&A::gradientAngle, 0.0>},
    Key{"fillPattern", i, integer<&A::fillPattern, 0>},
    Key{"patternScale", n, number<&A::patternScale, 24.0>},
    Key{"patternAngle", n, number<&A::patternAngle, 0.0>},
    Key{"patternColor2", c, colorIfGiven<&A::patternColor2>},
    Key{"grain", n, number<&A::grain, 0.0>},
    // After "fillGradient", "strokeGradient" and "filled", which the stops override.
    Key{"fillGradientStops", arr, ownStops<&A::fillGradientStops, &A::fillGradient>},
    Key{"strokeGradientStops", arr, ownStops<&A::strokeGradientStops, &A::strokeGradient>},
};

} // namespace

std::span<const Key> keys() {
    return table;
}

} // namespace pictavo::ShapeCreationKeys
