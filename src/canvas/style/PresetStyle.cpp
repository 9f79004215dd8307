/*
 * Gives an annotation the look of another by assigning a fixed list of style fields, and picks
 * black or white as a contrast to a colour. The list exists once, as member pointers in
 * forEachStyleField, and copyPresetStyle walks it, so a field is carried over by being listed
 * there. The dashed flag is the exception: it is derived after the walk. contrastBW is independent
 * of the copy and shares no state with it.
 */
#include "canvas/style/PresetStyle.h"

#include "document/Annotation.h"

namespace pictavo::PresetStyle {

namespace {

// The fields a style preset carries, grouped as the inspector shows them: `visit(field)` for
// each, an Annotation member pointer.
template <class V> void forEachStyleField(V &&visit) {
    // Basic
    visit(&Annotation::color);
    // The order of the visits does not affect the copy, because each one assigns a single member
    // and reads nothing from the target.
    visit(&Annotation::lineWidth);
    visit(&Annotation::opacity);
    visit(&Annotation::smoothing);
    // Text
    visit(&Annotation::fontFamily);
    visit(&Annotation::fontWeight);
    visit(&Annotation::isItalic);
    visit(&Annotation::textAlign);
    visit(&Annotation::textVAlign);
    visit(&Annotation::lineSpacingMul);
    visit(&Annotation::letterSpacing);
    visit(&Annotation::textUnderline);
    visit(&Annotation::textUnderlineColor);
    visit(&Annotation::vertical);
    visit(&Annotation::hasTextShadow);
    visit(&Annotation::textBoxStyle);
    visit(&Annotation::textBoxPadX);
    visit(&Annotation::textBoxPadY);
    // Fill
    visit(&Annotation::filled);
    visit(&Annotation::fillColor);
    // No field depends on another here: the gradient, mesh and image settings are copied whatever
    // value fillKind has. The stroke and both outlines are treated the same way.
    visit(&Annotation::fillKind);
    visit(&Annotation::fillGradient);
    visit(&Annotation::fillGradientStops);
    visit(&Annotation::fillMesh);
    visit(&Annotation::fillMeshSpec);
    visit(&Annotation::fillImage);
    visit(&Annotation::fillBrightness);
    visit(&Annotation::fillBlur);
    visit(&Annotation::fillOpacity);
    // Stroke
    visit(&Annotation::strokeEnabled);
    visit(&Annotation::strokeKind);
    visit(&Annotation::strokeGradient);
    visit(&Annotation::strokeGradientStops);
    visit(&Annotation::strokeMesh);
    visit(&Annotation::strokeMeshSpec);
    visit(&Annotation::strokeImage);
    visit(&Annotation::strokeBrightness);
    visit(&Annotation::strokeBlur);
    visit(&Annotation::strokeOpacity);
    visit(&Annotation::gradientAngle);
    // Outline
    visit(&Annotation::outlineWidth);
    visit(&Annotation::outlineColor);
    visit(&Annotation::outlineKind);
    visit(&Annotation::outlineGradient);
    visit(&Annotation::outlineGradientStops);
    visit(&Annotation::outlineMesh);
    visit(&Annotation::outlineMeshSpec);
    visit(&Annotation::outlineImage);
    visit(&Annotation::outlineBrightness);
    visit(&Annotation::outlineBlur);
    visit(&Annotation::outlineOpacity);
    visit(&Annotation::outlineAngle);
    // Second outline
    visit(&Annotation::outline2Width);
    visit(&Annotation::outline2Color);
    visit(&Annotation::outline2Kind);
    visit(&Annotation::outline2Gradient);
    visit(&Annotation::outline2GradientStops);
    visit(&Annotation::outline2Mesh);
    visit(&Annotation::outline2MeshSpec);
    visit(&Annotation::outline2Image);
    visit(&Annotation::outline2Brightness);
    visit(&Annotation::outline2Blur);
    visit(&Annotation::outline2Opacity);
    visit(&Annotation::outline2Angle);
    // Stroke shape
    visit(&Annotation::cornerRadius);
    // Also the source of dashed, which is left out of this list so that a flag disagreeing with
    // the style is not copied along.
    visit(&Annotation::dashStyle);
    visit(&Annotation::dashGap);
    visit(&Annotation::lineCapRound);
    visit(&Annotation::knockout);
    // Shadows
    visit(&Annotation::shadowStrength);
    visit(&Annotation::shadowOpacity);
    visit(&Annotation::shadows);
    visit(&Annotation::shadowsOn);
    // Smart invert
    visit(&Annotation::smartInvert);
    // Halftone
    visit(&Annotation::halftoneOn);
    visit(&Annotation::halftoneStyle);
    visit(&Annotation::halftoneDotSize);
    visit(&Annotation::halftoneAngle);
    visit(&Annotation::halftoneSharpness);
    visit(&Annotation::halftoneColorMode);
    visit(&Annotation::halftoneFg);
    visit(&Annotation::halftoneBg);
    visit(&Annotation::halftoneFade);
    visit(&Annotation::halftoneFadeAngle);
    visit(&Annotation::halftoneFadeInvert);
    // Counter
    visit(&Annotation::counterNumberStyle);
    visit(&Annotation::isSquare);
    visit(&Annotation::counterShape);
    visit(&Annotation::counterScale);
    // Callout
    visit(&Annotation::hasTail);
    visit(&Annotation::calloutOval);
    visit(&Annotation::calloutTailWidth);
}

} // namespace

void copyPresetStyle(const Annotation &s, Annotation &t) {
    // The generic lambda is instantiated for each member type, so one line serves numbers, colours
    // and lists alike. Assignment replaces the target's value outright, also when the source's
    // value is empty or a default; nothing is merged.
    forEachStyleField([&](auto field) { t.*field = s.*field; });
    // Set in both directions: a target that was dashed loses the flag when the source's style is
    // anything but 1.
    t.dashed = s.dashStyle == 1;
}

// The weights add up to 1, so components from 0 to 1 give a luminance from 0 to 1. Pure green
// gives 0.587 and gets black; pure red gives 0.299 and gets white.
Color contrastBW(const Color &c) {
    const double luminance = 0.299 * c.red + 0.587 * c.green + 0.114 * c.blue;
    // The comparison is strict, so a mid grey of 0.5 gets white. The result is opaque whatever the
    // alpha of the input.
    return luminance > 0.55 ? Color::rgba(0, 0, 0, 1) : Color::rgba(1, 1, 1, 1);
}

} // namespace pictavo::PresetStyle
