/*
 * Turns the canvas's style defaults into annotations. build walks the list of style fields, looks
 * each one up by name in a table of tool groups and copies it when the tool belongs to the group;
 * fields that need a rule of their own are then set by hand. Counters and pencil strokes bypass
 * the table and copy a fixed list of named fields. The functions share no mutable state, and the
 * annotation comes back by value, so the caller decides whether it joins a document.
 */
#include "canvas/interaction/StyleProxy.h"

#include "canvas/painters/HalftoneStylize.h"
#include "document/presets/NextAnnotationStyleFields.h"

#include <array>
#include <cctype>
#include <initializer_list>
#include <utility>

namespace pictavo::StyleProxy {

namespace {

using T = Takers;

// Every style default and the tools that take it.
constexpr std::array<std::pair<std::string_view, Takers>, 122> kTakers = {{
    {"styleOpacity", T::special},
    {"styleFilled", T::special},
    {"styleDashed", T::none},
    {"styleStrokeEnabled", T::shape},
    {"styleShadowStrength", T::lineShapeText},
    {"styleShadowOpacity", T::lineShapeText},
    {"styleStrokeOpacity", T::shape},
    {"styleFillOpacity", T::shape},
    {"styleDashStyle", T::lineShape},
    {"styleDashGap", T::lineShape},
    {"styleCornerRadius", T::cornerRadius},
    {"styleFillColor", T::shapeText},
    {"stylePointRadius", T::shape},
    {"styleStarPoints", T::shape},
    {"styleStarInnerRatio", T::shape},
    {"styleTriangleDir", T::shape},
    {"styleIsSquare", T::spotlightMagnifier},
    {"styleCounterShape", T::none},
    {"styleCounterScale", T::none},
    {"styleIconStrokeWidth", T::none},
    {"styleMagnification", T::magnifier},
    {"styleMagnifierScope", T::magnifier},
    {"styleCounterGroup", T::none},
    {"styleCounterNumberStyle", T::none},
    {"stylePolygonSides", T::shape},
    {"styleLineCapRound", T::lineShape},
    {"styleSmoothing", T::none},
    {"styleLineJump", T::line},
    {"styleOutlineWidth", T::special},
    {"styleOutlineColor", T::firstOutline},
    {"styleOutlineKind", T::firstOutline},
    {"styleOutlineGradient", T::firstOutline},
    {"styleOutlineGradientStops", T::firstOutline},
    {"styleOutlineMesh", T::firstOutline},
    {"styleOutlineMeshSpec", T::firstOutline},
    {"styleOutlineImage", T::firstOutline},
    {"styleOutlineBrightness", T::lineShape},
    {"styleOutlineBlur", T::lineShape},
    {"styleOutlineOpacity", T::lineShape},
    {"styleOutlineAngle", T::lineShape},
    {"styleOutline2Width", T::special},
    {"styleOutline2Color", T::special},
    {"styleOutline2Kind", T::special},
    {"styleOutline2Gradient", T::shape},
    {"styleOutline2GradientStops", T::shape},
    {"styleOutline2Mesh", T::shape},
    {"styleOutline2MeshSpec", T::shape},
    {"styleOutline2Image", T::shape},
    {"styleOutline2Brightness", T::shape},
    {"styleOutline2Blur", T::shape},
    {"styleOutline2Opacity", T::shape},
    {"styleOutline2Angle", T::shape},
    {"styleWaveAmplitude", T::line},
    {"styleFillGradient", T::shapeText},
    {"styleStrokeGradient", T::lineShape},
    {"styleFillGradientStops", T::shapeText},
    {"styleStrokeGradientStops", T::lineShape},
    {"styleFillKind", T::shapeText},
    {"styleFillMesh", T::shapeText},
    {"styleFillMeshSpec", T::shapeText},
    {"styleFillImage", T::shapeText},
    {"styleFillBrightness", T::shape},
    {"styleFillBlur", T::shape},
    {"styleStrokeKind", T::lineShape},
    {"styleStrokeMesh", T::lineShape},
    {"styleStrokeMeshSpec", T::lineShape},
    {"styleStrokeImage", T::lineShape},
    {"styleStrokeBrightness", T::lineShape},
    {"styleStrokeBlur", T::lineShape},
    {"styleGradientAngle", T::lineShape},
    {"styleBlurScale", T::every},
    {"styleBlurGaussian", T::every},
    {"styleMosaicStyle", T::blur},
    {"styleHalftoneStyle", T::halftoneAndBlur},
    {"styleHalftoneDotSize", T::halftoneAndBlur},
    {"styleHalftoneAngle", T::halftoneAndBlur},
    {"styleHalftoneSharpness", T::halftoneAndBlur},
    {"styleHalftoneColorMode", T::halftoneAndBlur},
    {"styleShadowsOn", T::every},
    {"styleHalftoneOn", T::halftone},
    {"styleHalftoneFade", T::halftone},
    {"styleHalftoneFadeAngle", T::halftone},
    {"styleHalftoneFadeInvert", T::halftone},
    {"styleHalftoneFg", T::halftoneAndBlur},
    {"styleHalftoneBg", T::halftoneAndBlur},
    {"styleHeadStart", T::line},
    {"styleHeadEnd", T::line},
    {"styleHeadStartSize", T::line},
    {"styleHeadEndSize", T::line},
    {"styleWidthEnd", T::line},
    {"styleTextStyle", T::none},
    {"styleFontFamily", T::textCallout},
    {"styleFontWeight", T::textCallout},
    {"styleIsItalic", T::textCallout},
    {"styleTextAlign", T::textCallout},
    {"styleTextVAlign", T::textCallout},
    {"styleLineSpacingMul", T::textCallout},
    {"styleLetterSpacing", T::textCallout},
    {"styleVertical", T::text},
    {"styleTextUnderline", T::textCallout},
    {"styleHasTextShadow", T::textCallout},
    {"styleTextBox", T::special},
    {"styleTextBoxStyle", T::text},
    {"styleCalloutTailWidth", T::none},
    {"styleHasTail", T::none},
    {"styleCalloutOval", T::callout},
    {"styleShadows", T::every},
    {"styleKnockout", T::every},
    {"styleSmartInvert", T::every},
    {"styleTextUnderlineColor", T::textCallout},
    {"styleTextBoxPadX", T::textCallout},
    {"styleTextBoxPadY", T::textCallout},
    {"styleCornerStyles", T::shape},
    {"styleCornerRadii", T::shape},
    {"styleFillPattern", T::shape},
    {"stylePatternScale", T::shape},
    {"stylePatternAngle", T::shape},
    {"stylePatternColor2", T::shape},
    {"styleGrain", T::shape},
    {"styleArcStart", T::ellipse},
    {"styleArcEnd", T::ellipse},
    {"styleAutoContrast", T::none},
}};

} // namespace

bool isLineTool(Tool t) {
    return t == Tool::arrow || t == Tool::line || t == Tool::leader || t == Tool::curve;
}

// Searches the table from the top by exact name. A new style default needs a row there and a
// larger array size; without a row the result is empty and build leaves the annotation's field at
// its own default. That differs from Takers::none, which is a known name that build passes over on
// purpose.
std::optional<Takers> takersOf(std::string_view styleField) {
    for (const auto &[name, takers] : kTakers)
        if (name == styleField)
            return takers;
    return std::nullopt;
}

bool takes(Takers takers, Tool t) {
    // Shapes are whatever ToolInfo counts as shapes, so a tool added there takes the shape
    // defaults here without a change. Line tools are the four listed in isLineTool; the pencil is
    // not among them.
    const bool shape = ToolInfo::isShape(t), line = isLineTool(t);
    const bool textOrCallout = t == Tool::text || t == Tool::callout;
    switch (takers) {
    case T::every:
        return true;
    case T::lineShapeText:
        return line || shape || textOrCallout;
    case T::halftoneAndBlur:
        return HalftoneStylize::usesHalftoneStylize(t) || t == Tool::blur;
    case T::halftone:
        return HalftoneStylize::usesHalftoneStylize(t);
    case T::blur:
        return t == Tool::blur;
    case T::firstOutline:
        return line || shape || textOrCallout || t == Tool::magnifier;
    case T::lineShape:
        return line || shape;
    case T::shape:
        return shape;
    case T::line:
        return line;
    case T::shapeText:
        return shape || textOrCallout;
    case T::cornerRadius:
        return shape || textOrCallout || t == Tool::spotlight || t == Tool::magnifier;
    case T::ellipse:
        return t == Tool::ellipse;
    case T::textCallout:
        return textOrCallout;
    case T::text:
        return t == Tool::text;
    case T::callout:
        return t == Tool::callout;
    case T::magnifier:
        return t == Tool::magnifier;
    case T::spotlightMagnifier:
        return t == Tool::spotlight || t == Tool::magnifier;
    // Both answer false, but for different reasons: a special field is assigned by hand in build,
    // while none means the proxy leaves it out. Moving a field from special to a real group makes
    // the table copy it first, with build's own assignment still coming afterwards.
    case T::special:
    case T::none:
        return false;
    }
    // Reached just for a value outside the enumeration, since the switch returns for its named
    // cases.
    return false;
}

Annotation build(Tool tool, QPointF point, const Color &color, double strokeWidth,
                 const NextAnnotationStyle &style) {
    Annotation a(tool, point, point, color);
    // The callback is generic because the fields have different types: styleMember and annoMember
    // are a matching pair of member pointers, so one line copies a number, a colour or a list
    // alike. For an arrow, styleHeadEnd (line) is copied, while styleStarPoints (shape) is skipped
    // and the star field keeps the annotation's default.
    next_annotation_style_fields::forEach([&](const char *name, auto styleMember, auto annoMember) {
        const std::optional<Takers> takers = takersOf(name);
        if (takers && takes(*takers, tool))
            a.*annoMember = style.*styleMember;
    });
    const bool shape = ToolInfo::isShape(tool);
    // The magnifier's frame width is fixed at 3 here, whatever stroke width the canvas has.
    a.lineWidth = tool == Tool::magnifier ? 3 : strokeWidth;
    // A spotlight ignores the opacity default and starts at 0.55. The field is marked special in
    // the table, so this line is its sole source here.
    a.opacity = tool == Tool::spotlight ? 0.55 : style.styleOpacity;
    // The flag follows the dash style and not styleDashed, which no tool takes. It reads the
    // default itself and not a.dashStyle, because tools outside the line and shape groups did not
    // receive that field from the loop.
    a.dashed = style.styleDashStyle == 1;
    // A shape counts as filled as soon as one fill setting is present: a colour, a gradient index
    // of 0 or more, a kind other than 0, or the plain flag. With styleFilled off and gradient 2
    // chosen the shape is still filled. Text reads the text box default instead, so switching on
    // filled shapes does not give new texts a box.
    if (shape)
        a.filled = style.styleFillColor.has_value() || style.styleFillGradient >= 0 ||
                   style.styleFillKind != 0 || style.styleFilled;
    else if (tool == Tool::text)
        a.filled = style.styleTextBox;
    else
        a.filled = style.styleFilled;
    // The width is special in the table although its colour and kind are not, because the
    // magnifier gets a minimum of its own further down. Line tools, shapes, text and callout take
    // it unchanged.
    if (takes(T::firstOutline, tool) && tool != Tool::magnifier)
        a.outlineWidth = style.styleOutlineWidth;
    // These three are special because the magnifier fills them from the first outline. The rest of
    // a shape's second outline, such as its gradient and blur, has already come through the table.
    if (shape) {
        a.outline2Width = style.styleOutline2Width;
        a.outline2Color = style.styleOutline2Color;
        a.outline2Kind = style.styleOutline2Kind;
    }
    // A width default of 0.5 or less becomes 4, so a magnifier starts with a visible frame: 0
    // gives 4, while 2 stays 2. The second outline takes that adjusted width, so it has to be set
    // after the first.
    if (tool == Tool::magnifier) {
        // The second frame starts as a copy of the first.
        a.outlineWidth = style.styleOutlineWidth > 0.5 ? style.styleOutlineWidth : 4;
        a.outline2Width = a.outlineWidth;
        a.outline2Color = style.styleOutlineColor;
        a.outline2Kind = style.styleOutlineKind;
    }
    // The tail starts 74 units along y from the press point, since start and end still coincide
    // and give no box to derive it from.
    if (tool == Tool::callout)
        a.calloutTail = point + QPointF(0, 74);
    return a;
}

namespace {

// Copies the style defaults named (by their annotation field, "dashGap") onto `a`.
void copyNamed(Annotation &a, const NextAnnotationStyle &style,
               std::initializer_list<std::string_view> fields) {
    // Matches a field such as "dashGap" to "styleDashGap" without building a string. The lengths
    // must differ by the 5 letters of "style" (7 + 5 = 12), the rest after the first letter must
    // be equal ("ashGap"), and the first letter in upper case must be the sixth of the full name
    // ('D'). The length test comes first so that substr(6) stays in range. Listed names must not
    // be empty, and one that matches nothing is passed over silently.
    next_annotation_style_fields::forEach([&](const char *name, auto styleMember, auto annoMember) {
        const std::string_view n(name);
        for (std::string_view f : fields)
            if (n.size() == f.size() + 5 && n.substr(6) == f.substr(1) &&
                std::toupper(static_cast<unsigned char>(f[0])) == n[5]) {
                a.*annoMember = style.*styleMember;
                // Ends the callback for this field alone; forEach then goes on to the next one.
                return;
            }
    });
}

} // namespace

// Reads the defaults by name and not through takes, which is how fields marked none in the table,
// such as styleCounterShape and styleCounterScale, reach an annotation. A field missing from the
// list keeps the annotation's own default, as the outline's brightness and blur do here.
Annotation newCounter(QPointF point, const Color &color, double strokeWidth,
                      const NextAnnotationStyle &style) {
    Annotation a(Tool::counter, point, point, color);
    a.lineWidth = strokeWidth;
    // No running number is worked out here; the counter leaves with 0.
    a.number = 0;
    copyNamed(a, style, {"isSquare",          "counterShape",       "counterScale",
                         "counterGroup",      "counterNumberStyle", "cornerRadius",
                         "fillColor",         "fillKind",           "fillGradient",
                         "fillGradientStops", "fillMesh",           "fillMeshSpec",
                         "fillImage",         "outlineWidth",       "outlineColor",
                         "outlineKind",       "outlineGradient",    "outlineGradientStops",
                         "outlineMesh",       "outlineMeshSpec",    "outlineImage",
                         "fontFamily",        "fontWeight",         "shadowStrength",
                         "shadowOpacity",     "outline2Width",      "outline2Color",
                         "outline2Kind",      "outline2Gradient",   "outline2GradientStops",
                         "outline2Mesh",      "outline2MeshSpec",   "outline2Image",
                         "shadows",           "shadowsOn",          "opacity",
                         "knockout"});
    return a;
}

Annotation newPencil(QPointF point, const Color &color, double strokeWidth,
                     const NextAnnotationStyle &style) {
    Annotation a(Tool::pencil, point, point, color);
    // The path begins with the press point, so it is not empty even before the pointer moves.
    a.points = {point};
    a.lineWidth = strokeWidth;
    // Smoothing is taken from the defaults here, although the table gives it to no tool. A default
    // meant to affect new pencil strokes has to be named in this list; changing its table row has
    // no effect on them.
    copyNamed(a, style, {"dashStyle",           "dashGap",          "lineCapRound",
                         "smoothing",           "strokeKind",       "strokeGradient",
                         "strokeGradientStops", "strokeMesh",       "strokeMeshSpec",
                         "strokeImage",         "strokeBrightness", "strokeBlur",
                         "gradientAngle",       "outlineWidth",     "outlineColor",
                         "outlineKind",         "outlineGradient",  "outlineGradientStops",
                         "outlineMesh",         "outlineMeshSpec",  "outlineImage",
                         "outlineBrightness",   "outlineBlur",      "outlineOpacity",
                         "outlineAngle",        "outline2Width",    "outline2Color",
                         "outline2Kind",        "outline2Gradient", "outline2GradientStops",
                         "outline2Mesh",        "outline2MeshSpec", "outline2Image",
                         "shadowStrength",      "shadowOpacity",    "shadows",
                         "shadowsOn",           "opacity",          "knockout",
                         "smartInvert"});
    // Has to follow copyNamed, which brings in the dash style; read earlier, it would test the
    // annotation's own default.
    a.dashed = a.dashStyle == 1;
    return a;
}

} // namespace pictavo::StyleProxy
