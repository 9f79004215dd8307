/*
 * Turns the halftone fields of an annotation or of a card's spec into one settings value, which
 * the filter wrapper passes on and the key builder spells out as text. Nothing is kept between
 * calls, so the functions can be called in whatever order suits.
 */
#include "canvas/painters/HalftoneStylize.h"

#include "document/Annotation.h"
#include "document/HalftoneSpec.h"
#include "document/paint/GradientSpecOps.h"

#include <QString>

namespace pictavo::HalftoneStylize {

namespace {

// An unset colour stays unset rather than becoming a default, so the settings still tell "none
// chosen" from a real colour.
std::optional<QColor> colour(const std::optional<Color> &c) {
    return c ? std::optional<QColor>(toQColor(*c)) : std::nullopt;
}

std::optional<QColor> colour(const std::optional<std::vector<double>> &c) {
    return c ? std::optional<QColor>(toQColor(Color::fromRGBA(*c))) : std::nullopt;
}

} // namespace

bool usesHalftoneStylize(Tool tool) {
    if (ToolInfo::isShape(tool))
        return true;
    // A tool that is not a shape gets the effect only by being listed here.
    switch (tool) {
    case Tool::arrow:
    case Tool::line:
    case Tool::leader:
    case Tool::curve:
    case Tool::pencil:
    case Tool::text:
    case Tool::callout:
    case Tool::object:
        return true;
    default:
        return false;
    }
}

// The values are matched by position, so their order must follow the members of HalftoneSettings,
// here and in the overload below.
HalftoneSettings settings(const Annotation &a) {
    return {a.halftoneStyle,     a.halftoneDotSize,    a.halftoneAngle,      a.halftoneSharpness,
            a.halftoneColorMode, colour(a.halftoneFg), colour(a.halftoneBg), a.halftoneFade,
            a.halftoneFadeAngle, a.halftoneFadeInvert};
}

HalftoneSettings settings(const HalftoneSpec &s) {
    return {s.style,      s.dotSize,    s.angle, s.sharpness, s.colorMode,
            colour(s.fg), colour(s.bg), s.fade,  s.fadeAngle, s.fadeInvert};
}

std::string settingsKey(const HalftoneSettings &h) {
    // Seventeen significant digits tell any two different finite doubles apart: 0.1 becomes
    // 0.10000000000000001.
    const auto number = [](double v) { return QString::number(v, 'g', 17).toStdString(); };
    const auto colour = [](const std::optional<QColor> &c) {
        // An unset colour gives "-", which no colour's decimal number can equal.
        return c ? std::to_string(c->rgba64()) : std::string("-");
    };
    return std::to_string(h.style) + "|" + number(h.dotSize) + "|" + number(h.angle) + "|" +
           number(h.sharpness) + "|" + std::to_string(h.colorMode) + "|" + colour(h.fg) + "|" +
           colour(h.bg) + "|" + std::to_string(h.fade) + "|" + number(h.fadeAngle) + "|" +
           (h.fadeInvert ? "true" : "false");
}

std::optional<QImage> applyHalftoneFilter(const QImage &source, const Annotation &a,
                                          bool maskToAlpha, bool keepColorMono,
                                          std::optional<QRectF> fadeRect) {
    return pictavo::applyHalftoneFilter(source, settings(a), maskToAlpha, keepColorMono, fadeRect);
}

} // namespace pictavo::HalftoneStylize
