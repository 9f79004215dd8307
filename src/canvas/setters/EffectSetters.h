#pragma once

#include "document/Color.h"

#include <cstdint>
#include <optional>

namespace pictavo {

class SelectionStyle;
struct Annotation;
struct NextAnnotationStyle;

// The halftone look (on shapes, lines, pencil, text, callout and icons, and the halftone mosaic
// of blur boxes), the mosaic of blur boxes, smart invert and knockout.
namespace EffectSetters {

// The halftone switch; a blur box shows its halftone through its mosaic style instead.
void setHalftoneOn(SelectionStyle &s, bool on);
void setHalftoneStyle(SelectionStyle &s, std::int64_t style);
void setHalftoneDotSize(SelectionStyle &s, double size);
void setHalftoneAngle(SelectionStyle &s, double degrees);
void setHalftoneSharpness(SelectionStyle &s, double sharpness);
void setHalftoneColorMode(SelectionStyle &s, std::int64_t mode);
void setHalftoneFg(SelectionStyle &s, const std::optional<Color> &color);
void setHalftoneBg(SelectionStyle &s, const std::optional<Color> &color);
void setHalftoneFade(SelectionStyle &s, std::int64_t fade);
void setHalftoneFadeAngle(SelectionStyle &s, double degrees);
void setHalftoneFadeInvert(SelectionStyle &s, bool invert);

// Several halftone values at once, as the control server sends them; absent values stay, an
// absent colour with its `has` flag set clears the colour.
struct HalftoneChange {
    std::optional<std::int64_t> style;
    std::optional<double> dotSize, angle, sharpness;
    std::optional<std::int64_t> colorMode;
    std::optional<Color> fg, bg;
    bool hasFg = false, hasBg = false;
    std::optional<bool> enabled;
    std::optional<std::int64_t> fade;
    std::optional<double> fadeAngle;
    std::optional<bool> fadeInvert;

    // Whether every number given is finite.
    bool valid() const;
    // The change on one annotation: only blur boxes and halftone tools take it (their mosaic
    // style becomes 4, or 0 when disabled); others stay as they are.
    void applyTo(Annotation &a) const;
    // The next annotation's halftone defaults.
    void applyTo(NextAnnotationStyle &style) const;
};

// 0 square cells, 1 blur, 2 hexagons, 3 crystals, 4 halftone.
void setMosaicStyle(SelectionStyle &s, std::int64_t style);
// The inspector's 0...100 strength: a cell scale of 6 x 15^(v / 100), 6 at 0 and 90 at 100.
void setMosaicStrength(SelectionStyle &s, double strength);
// The cell scale itself.
void setMosaicIntensity(SelectionStyle &s, double scale);

void setSmartInvertMode(SelectionStyle &s, std::int64_t mode);
void setSmartInvertSensitivity(SelectionStyle &s, double sensitivity); // 0...300
void setSmartInvertMinRegion(SelectionStyle &s, double width);         // 0...500
void setSmartInvertStyle(SelectionStyle &s, std::int64_t style);
void setSmartInvertScope(SelectionStyle &s, std::int64_t scope);
void setSmartInvertFixedColor(SelectionStyle &s, const std::optional<Color> &color);

void setKnockout(SelectionStyle &s, bool knockout);

} // namespace EffectSetters
} // namespace pictavo
