/*
 * Builds a ControlPlan, a set of control states keyed by control name, from the inspector facts.
 * decide starts from the slider maxima, asks shownAnnotation what to show, stops there if the
 * answer is nothing, and otherwise reads that annotation field by field. The four paint sections
 * go through loadSection and the advanced shadow controls through ShadowControls::decide, both
 * writing into the same plan. Nothing is kept between calls. Entries are written with
 * insert_or_assign, so a second write under one name in the same map replaces the first.
 */
#include "editor/inspector/decision/ObjectSync.h"

#include "canvas/geometry/AnnotationGeometry.h"
#include "canvas/painters/MagnifierPainter.h"
#include "document/ValueRanges.h"
#include "document/paint/GradientSpecOps.h"
#include "editor/inspector/decision/ContextualRows.h"
#include "editor/inspector/decision/ShadowControls.h"

#include <algorithm>
#include <cmath>

namespace pictavo::ObjectSync {

namespace {

// Rotation, yaw, pitch and the text path's curvature are stored in radians and pass through here.
// The gradient, pattern, halftone and arc angles go into the plan as stored, so converting them
// too would show wrong numbers.
double deg(double radians) {
    return radians * 180 / M_PI;
}

void put(ControlPlan &c, const char *name, double v) {
    c.values.insert_or_assign(name, v);
}

QColor qc(const Color &c) {
    return toQColor(c);
}

// Keeps an absent colour absent, because loadSection must tell an outline without a colour from
// one with a colour.
std::optional<QColor> qc(const std::optional<Color> &c) {
    return c ? std::optional<QColor>(toQColor(*c)) : std::nullopt;
}

// One paint section (stroke, fill, outline, outline 2) and the controls it loads.
struct Section {
    // When false, the kind and the numbers below are ignored and the section reads "なし".
    bool shown;
    // Kind 1 is a gradient, 2 a mesh, 3 an image, and everything else counts as a plain colour.
    // Each of the other three numbers is read only under its own kind.
    std::int64_t kind, gradient, mesh, image;
    // A mesh of the annotation's own, for which no art button gets the border.
    bool customMesh;
    std::optional<QColor> colour;
    bool outline; // an outline: an absent colour reads "自動"
    const char *colourGrid, *gradientGrid, *artButtons, *imageButtons, *tabs;
    // More than one row can show the same paint: the fill feeds both its own well and the counter
    // badge's.
    std::vector<const char *> wellRows;
};

// Each path writes both swatch grids, both button groups, the tabs and the wells. A control that
// doesn't apply is cleared explicitly instead of being left out of the plan, so keep that when
// adding a kind.
void loadSection(const Section &s, ControlPlan &c) {
    using Swatch = ControlPlan::SwatchShow;
    const Swatch cleared{};
    if (!s.shown) {
        c.swatches.insert_or_assign(s.colourGrid, Swatch{Swatch::Kind::color, std::nullopt});
        c.swatches.insert_or_assign(s.gradientGrid, cleared);
    } else if (s.kind == 1) {
        // 1'000'000 marks a custom gradient and is not a swatch number. A gradient of 4 shows
        // number 4; 1'000'000 shows no number with the custom flag set; -1 shows no number and no
        // flag.
        const bool custom = s.gradient == 1'000'000;
        c.swatches.insert_or_assign(
            s.gradientGrid,
            Swatch{Swatch::Kind::gradient, std::nullopt,
                   custom || s.gradient < 0 ? std::nullopt : std::optional<long long>(s.gradient),
                   custom});
        c.swatches.insert_or_assign(s.colourGrid, cleared);
    } else if (s.kind == 2 || s.kind == 3) {
        c.swatches.insert_or_assign(s.colourGrid, cleared);
        c.swatches.insert_or_assign(s.gradientGrid, cleared);
    } else {
        c.swatches.insert_or_assign(s.colourGrid, Swatch{Swatch::Kind::color, s.colour});
        c.swatches.insert_or_assign(s.gradientGrid, cleared);
    }
    c.borderedTag.insert_or_assign(s.artButtons, s.shown && s.kind == 2 && !s.customMesh
                                                     ? std::optional<long long>(s.mesh)
                                                     : std::nullopt);
    c.borderedTag.insert_or_assign(
        s.imageButtons, s.shown && s.kind == 3 ? std::optional<long long>(s.image) : std::nullopt);
    // The tabs are not in the order of the kinds: art is 0, colour 1, gradient 2 and image 3. Kind
    // 2 therefore selects tab 0, while a hidden section or an unknown kind selects the colour tab.
    const int tab = !s.shown ? 1 : s.kind == 1 ? 2 : s.kind == 2 ? 0 : s.kind == 3 ? 3 : 1;
    c.selected.insert_or_assign(s.tabs, tab);
    ControlPlan::WellShow well;
    if (!s.shown) {
        well = {QStringLiteral("なし"), std::nullopt};
    } else if (s.outline && s.kind == 0 && !s.colour) {
        well = {QStringLiteral("自動"), std::nullopt};
    } else {
        // Indexed by kind, not by tab. The range check below has to come before the lookup, and a
        // kind outside 0 to 3 reads as a plain colour. An outline without a colour but with kind 1
        // still reads "グラデ", since "自動" needs kind 0.
        static const QString modes[] = {QStringLiteral("単色"), QStringLiteral("グラデ"),
                                        QStringLiteral("アート"), QStringLiteral("画像")};
        well = {s.kind >= 0 && s.kind <= 3 ? modes[s.kind] : modes[0], s.colour};
    }
    for (const char *row : s.wellRows)
        c.wells.insert_or_assign(row, well);
}

// Runs parallel to pivotXY, so both must change together: (0, 1) is entry 6, "左下". The centre has
// to stay first because pivotTitle also returns entry 0 when no position matches.
const QString pivotNames[] = {"中央", "左上", "上", "右上", "左", "右", "左下", "下", "右下"};
const double pivotXY[][2] = {{0.5, 0.5}, {0, 0}, {0.5, 0}, {1, 0}, {0, 0.5},
                             {1, 0.5},   {0, 1}, {0.5, 1}, {1, 1}};

} // namespace

// The tolerances of 0.23 and 0.3 overlap, so table order decides between them: 0.27 gives "中"
// although 0.3 is nearer. A weight in a gap, such as 0.1, matches nothing and gets the final "太".
QString weightTitle(double w) {
    static const std::pair<double, const char *> table[] = {
        {-0.4, "細"}, {0, "標準"}, {0.23, "中"}, {0.3, "やや太"}, {0.4, "太"}, {0.56, "極太"}};
    for (const auto &[value, title] : table)
        if (std::abs(w - value) <= 0.05)
            return QString::fromUtf8(title);
    return QStringLiteral("太");
}

QString pivotTitle(double x, double y) {
    for (std::size_t i = 0; i < std::size(pivotNames); ++i)
        if (std::abs(x - pivotXY[i][0]) <= 0.01 && std::abs(y - pivotXY[i][1]) <= 0.01)
            return pivotNames[i];
    return pivotNames[0];
}

// Half the shorter side of the bounds, so a 200 by 80 box allows 40. The floor of 1 keeps the
// slider's range from collapsing when a side is 0.
double cornerMax(const Annotation &a) {
    const QRectF b = AnnotationGeometry::annotationBounds(a);
    return std::max(std::min(b.width(), b.height()) * 0.5, 1.0);
}

ControlPlan sliderMaxima(QSizeF canvas, double scale) {
    ControlPlan c;
    // The floor keeps a zero or negative scale from reaching the division below.
    const double cs = scale <= 0.01 ? 0.01 : scale;
    // The canvas's shorter side in content units: 1000 by 800 at scale 2 gives 400. Each range
    // derives its maximum from this one length.
    const double s = std::min(canvas.width(), canvas.height()) / cs;
    // The annotation's own lengths grow as their ranges say; the shadow's below by the same rule.
    namespace R = ValueRanges;
    // Both outlines share one range. The shadow ranges are written out here, while the others come
    // from ValueRanges.
    static const std::pair<const char *, R::Range> table[] = {
        {"strokeLS", R::stroke},
        {"widthStartLS", R::widthStart},
        {"widthEndLS", R::widthEnd},
        {"outlineLS", R::outline},
        {"outline2LS", R::outline},
        {"waveLS", R::wave},
        {"pointRadiusLS", R::pointRadius},
        {"boxPadLS", R::boxPad},
        {"fontSizeLS", R::fontSize},
        {"boxRadiusLS", R::boxRadius},
        {"shadowSpreadLS", R::Range{0, 60, 0.1}},
        {"shadowDistanceLS", R::Range{0, 200, 0.5}},
        {"shadowBlurLS", R::Range{0, 100, 0.25}},
        {"patternScaleLS", R::patternScale},
        {"htDotLS", R::halftoneDot}};
    for (const auto &[name, range] : table)
        c.maxima.insert_or_assign(name, ControlPlan::SliderMax{range.sliderMaximum(s), true});
    return c;
}

// shownAnnotation uses only whether there is a result, so adding a tool to the first test also
// leaves its controls without values when nothing is selected or being typed.
std::optional<Tool> fallbackTool(Tool t) {
    if (t == Tool::select || t == Tool::crop || t == Tool::object)
        return std::nullopt;
    return t == Tool::pen ? Tool::polygon : t;
}

// The order is the rule: a selection wins over text being typed, and both win over the next style,
// whatever the current tool is.
std::optional<Annotation> shownAnnotation(const InspectorFacts &f) {
    if (f.selected)
        return f.selected;
    // The rows act on the text being typed (its size, spacing, weight), not on the next one.
    if (f.editedText)
        return f.editedText;
    if (!fallbackTool(f.currentTool))
        return std::nullopt;
    return f.nextStyleProxy;
}

ControlPlan decide(const InspectorFacts &f) {
    // The maxima come first so that the early return below still carries them. The corner maxima
    // depend on the annotation's bounds and are added further down.
    ControlPlan c = sliderMaxima(f.canvasSize, f.contentScale);
    const std::optional<Annotation> shown = shownAnnotation(f);
    if (!shown)
        return c;
    const Annotation &a = *shown;
    const Tool tool = a.tool;
    const std::int64_t d = a.dashStyle;
    const bool lineTool = ContextualRows::isLineKind(tool);

    // Text, size and counters.
    put(c, "strokeLS", std::min(a.lineWidth, MagnifierPainter::maxScopeConnectorWidth(a)));
    put(c, "smoothLS", a.smoothing * 100);
    // The size is shown multiplied by the content scale, so 24 at scale 2 reads 48. A scale of
    // 0.05 or less counts as 0.05, which keeps a zero scale from showing every size as 0.
    put(c, "fontSizeLS", a.fontSize * (f.contentScale <= 0.05 ? 0.05 : f.contentScale));
    put(c, "objOpacityLS", a.opacity * 100);
    for (std::size_t i = 0; i < f.fontFamilyKeys.size(); ++i)
        if (f.fontFamilyKeys[i] == a.fontFamily) {
            // The label list may be shorter than the key list. In that case, or when no key
            // matches the annotation's family, the plan holds no title for this pill.
            if (i < f.fontFamilyLabels.size())
                c.titles.insert_or_assign("fontFamilyPill", f.fontFamilyLabels[i]);
            break;
        }
    c.titles.insert_or_assign("fontWeightPill", weightTitle(a.fontWeight));
    c.checked.insert_or_assign("italicToggle", a.isItalic);
    // Clamping keeps a stored value outside the segments from selecting one that doesn't exist: 7
    // selects segment 2. The other clamped segments below rely on the same rule.
    c.selected.insert_or_assign("textAlignSeg", int(std::clamp<std::int64_t>(a.textAlign, 0, 2)));
    c.selected.insert_or_assign("textVAlignSeg", int(std::clamp<std::int64_t>(a.textVAlign, 0, 2)));
    put(c, "lineSpacingLS", a.lineSpacingMul);
    put(c, "letterSpacingLS", a.letterSpacing);
    c.selected.insert_or_assign("underlineSeg",
                                int(std::clamp<std::int64_t>(a.textUnderline, 0, 4)));
    // An underline without its own colour shows the text's colour.
    c.colors.insert_or_assign("underlineColorWell",
                              qc(a.textUnderlineColor ? *a.textUnderlineColor : a.color));
    c.checked.insert_or_assign("verticalToggle", a.vertical);
    // The segments are not in the order of the stored modes: mode 0 is segment 0, mode 2 is
    // segment 1, and every other mode is segment 2.
    c.selected.insert_or_assign("textPathSeg", a.textPathMode == 0   ? 0
                                               : a.textPathMode == 2 ? 1
                                                                     : 2);
    put(c, "pathCurvatureLS", deg(a.textPathCurvature));
    // Leaves two of the points out of the count, so 5 points read 3. The cast comes before the
    // subtraction because size() is unsigned: an empty list gives -2, raised to 1, instead of a
    // huge number.
    put(c, "pathPointsLS", std::max<double>(1, double(a.points.size()) - 2));
    c.selected.insert_or_assign("textPathSideSeg", a.textPathInside ? 1 : 0);
    // Segment 0 means no box and depends on the fill switch alone. A filled text with style 0 is
    // raised to segment 1, so it can't read as having no box.
    c.selected.insert_or_assign("textBoxSeg",
                                a.filled ? int(std::clamp<std::int64_t>(a.textBoxStyle, 1, 3)) : 0);
    // A negative padding shows 0.4 of the font size, 8 for a size of 20. Zero is a real padding
    // and is shown as 0.
    put(c, "boxPadLS", a.textBoxPadX >= 0 ? a.textBoxPadX : a.fontSize * 0.4);
    // Without a uniform radius the annotation's single cornerRadius is shown, here and for the
    // object's corner slider.
    put(c, "boxRadiusLS", a.uniformCornerRadius().value_or(a.cornerRadius));
    put(c, "counterSizeLS", a.counterScale);
    put(c, "counterStartLS", double(f.counterStart()));
    c.checked.insert_or_assign("counterPosToggle", f.counterPositionOrder);

    // Lines and dashes.
    c.selected.insert_or_assign("dashSeg", int(std::min<std::int64_t>(d, 2)));
    // This control swaps dash styles 1 and 2 and has a segment of its own for 3. The dashSeg above
    // keeps the stored order and folds 3 into segment 2.
    c.selected.insert_or_assign("lineDashSeg", d == 1 ? 2 : d == 2 ? 1 : d == 3 ? 3 : 0);
    // Capped like strokeLS, so both sliders show the same start width.
    put(c, "widthStartLS", std::min(a.lineWidth, MagnifierPainter::maxScopeConnectorWidth(a)));
    // An end width of 0 or less means the line's width applies. The cap comes after that fallback,
    // so it limits the borrowed width too.
    put(c, "widthEndLS",
        std::min(a.widthEnd > 0 ? a.widthEnd : a.lineWidth,
                 MagnifierPainter::maxScopeConnectorWidthEnd(a)));
    c.checked.insert_or_assign("capToggle", a.lineCapRound);
    // The pencil is tested first and can always change its cap. Line tools can unless the dash
    // style is 2, and the remaining tools only with style 1.
    c.enabled.insert_or_assign("capToggle", tool == Tool::pencil ? true
                                            : lineTool           ? d != 2
                                                                 : d == 1);
    put(c, "dashGapLS", a.dashGap);
    c.enabled.insert_or_assign("dashGapLS", d == 1 || d == 2);
    c.checked.insert_or_assign("lineJumpToggle", a.lineJump);
    // Dash style 3 turns off line jumps here and the wave slider further down.
    c.enabled.insert_or_assign("lineJumpToggle", d != 3);
    c.checked.insert_or_assign("knockoutToggle", a.knockout);
    c.checked.insert_or_assign("autoContrastToggle", a.autoContrastText);

    // Smart invert; the style menu lists the styles 3, 1, 0, 2.
    const SmartInvert &si = a.smartInvert;
    c.selected.insert_or_assign("smartInvertModeSeg", int(si.mode));
    put(c, "smartInvertSensLS", si.sensitivity);
    // A negative minimum width shows 25 in its place.
    put(c, "smartInvertMinSizeLS", si.minRegionWidth < 0 ? 25 : si.minRegionWidth);
    static constexpr std::int64_t styleOrder[] = {3, 1, 0, 2};
    // The pill needs a menu position, not the stored style: style 0 sits at position 2. A style
    // missing from the list stays at position 0, which is style 3.
    int stylePos = 0;
    for (int i = 0; i < 4; ++i)
        if (styleOrder[i] == si.invertStyle)
            stylePos = i;
    c.pillFromMenu.insert_or_assign("smartInvertStylePill",
                                    std::pair{std::string("smartInvertStyleMenu"), stylePos});
    c.colors.insert_or_assign("smartInvertFixedWell",
                              si.fixedColor ? qc(*si.fixedColor) : QColor(Qt::white));
    // The fixed colour counts only for style 2, so its row is hidden otherwise, though the well
    // above is still loaded.
    c.shown.insert_or_assign("smartInvertFixedRow", si.invertStyle == 2);
    c.pillFromMenu.insert_or_assign("smartInvertScopePill",
                                    std::pair{std::string("smartInvertScopeMenu"),
                                              int(std::clamp<std::int64_t>(si.scope, 0, 2))});
    c.shown.insert_or_assign("smartInvertScopeRow",
                             ToolInfo::isShape(tool) || tool == Tool::counter);
    c.shown.insert_or_assign("rowSmartInvertBody", si.mode != 0);

    // Shadow switch and halftone.
    const bool shadowOn = a.shadowsOn && (!a.shadows.empty() || a.shadowStrength > 0.01);
    // The switch reads on only if there is also something to draw: a shadow in the list or a
    // legacy strength above 0.01. shadowsOn with an empty list and strength 0 reads off and keeps
    // the body folded.
    c.checked.insert_or_assign("shadowOnToggle", shadowOn);
    c.expanded.insert_or_assign("shadowAdvBody", shadowOn);
    c.checked.insert_or_assign("htOnToggle", a.halftoneOn);
    const auto htStyle = std::clamp<std::int64_t>(a.halftoneStyle, 0, 4);
    const auto htMode = std::clamp<std::int64_t>(a.halftoneColorMode, 0, 2);
    c.selected.insert_or_assign("htStyleSeg", int(htStyle));
    c.selected.insert_or_assign("htColorModeSeg", int(htMode));
    put(c, "htDotLS", a.halftoneDotSize);
    put(c, "htAngleLS", a.halftoneAngle);
    put(c, "htSharpLS", a.halftoneSharpness * 100);
    c.colors.insert_or_assign("htFgWell", a.halftoneFg ? qc(*a.halftoneFg) : QColor(Qt::black));
    c.colors.insert_or_assign("htBgWell", a.halftoneBg ? qc(*a.halftoneBg) : QColor(Qt::white));
    // The two colours can be edited only in colour mode 1 and never for style 4. Both tests use
    // the clamped values, so they agree with the segments selected above.
    c.enabled.insert_or_assign("htFgWell", htMode == 1 && htStyle != 4);
    c.enabled.insert_or_assign("htBgWell", htMode == 1 && htStyle != 4);
    c.selected.insert_or_assign("htFadeSeg", int(std::clamp<std::int64_t>(a.halftoneFade, 0, 2)));
    put(c, "htFadeAngleLS", a.halftoneFadeAngle);
    // The fade angle matters for fade 1 alone, while inverting applies to any fade other than 0.
    c.enabled.insert_or_assign("htFadeAngleLS", a.halftoneFade == 1);
    c.checked.insert_or_assign("htFadeInvToggle", a.halftoneFadeInvert);
    c.enabled.insert_or_assign("htFadeInvToggle", a.halftoneFade != 0);
    c.expanded.insert_or_assign("rowHtBody", a.halftoneOn);
    put(c, "waveLS", a.waveAmplitude);
    c.enabled.insert_or_assign("waveLS", d != 3);
    // Fill and line share one stored gradient angle, so both sliders show the same number.
    put(c, "fillGradAngleLS", a.gradientAngle);
    put(c, "lineGradAngleLS", a.gradientAngle);

    // The advanced shadow controls: the first shadow, else the legacy one, else the default.
    std::vector<ShadowSpec> list;
    // These conditions match shadowOn, so the list is empty exactly when the switch reads off.
    // Change both together, or the switch and the loaded shadow will disagree.
    if (a.shadowsOn) {
        if (!a.shadows.empty())
            list = a.shadows;
        else if (a.shadowStrength > 0.01)
            list.push_back(ShadowSpec::legacyDrop(a.shadowStrength, a.shadowOpacity, {0, 0, 0}));
    }
    // Only the first shadow of the list is shown. An empty list loads the default, so the controls
    // hold usable values before a shadow is switched on.
    ShadowControls::decide(list.empty() ? ShadowControls::defaultSpec() : list.front(),
                           ShadowControls::objectNames, c);
    // With no shadow this takes the annotation's own shadowOpacity, not the default shadow's
    // opacity.
    put(c, "shadowOpacityDetailLS", 100 * (list.empty() ? a.shadowOpacity : list.front().opacity));

    // Transform and shape.
    put(c, "lineRotationLS", deg(a.rotation));
    put(c, "lineYawLS", deg(a.yaw));
    put(c, "linePitchLS", deg(a.pitch));
    put(c, "fillOpacityLS", a.fillOpacity * 100);
    // Shapes and scoped magnifiers have a separate stroke opacity. For the other tools this slider
    // shows the opacity of the whole annotation, the same value as objOpacityLS.
    const bool strokeOpacity = ToolInfo::isShape(tool) || (tool == Tool::magnifier && a.magScope);
    put(c, "colorOpacityLS", (strokeOpacity ? a.strokeOpacity : a.opacity) * 100);
    put(c, "strokeBlurLS", a.strokeBlur);
    // Dividing by 0.01 gives percent, so 0.2 reads 20. The other brightness sliders do the same.
    put(c, "strokeBrightnessLS", a.strokeBrightness / 0.01);
    put(c, "objRotationLS", deg(a.rotation));
    put(c, "objYawLS", deg(a.yaw));
    put(c, "objPitchLS", deg(a.pitch));
    c.titles.insert_or_assign("rotationPivotPill", pivotTitle(a.rotationPivotX, a.rotationPivotY));
    // The corner sliders follow the shape's size without reporting a change: a clamp here
    // would write the clamped radius back into the next selection.
    const double corners = cornerMax(a);
    c.maxima.insert_or_assign("objCornerLS", ControlPlan::SliderMax{corners, false});
    c.maxima.insert_or_assign("spotCornerLS", ControlPlan::SliderMax{corners, false});
    put(c, "objCornerLS", a.uniformCornerRadius().value_or(a.cornerRadius));
    put(c, "starPointsLS", double(a.starPoints));
    put(c, "starSharpLS", a.starInnerRatio * 100);
    put(c, "polygonSidesLS", double(a.polygonSides));
    put(c, "pointRadiusLS", a.pointRadius);
    c.selected.insert_or_assign("triangleDirSeg", int(a.triangleDir));
    // A counter passes its own shape code. Other tools pass 1 for a square and 0 for anything
    // else.
    c.shapeSegments.insert_or_assign(
        "counterShapePanel",
        ContextualRows::counterShapeSegments(tool, tool == Tool::counter ? a.counterShape
                                                   : a.isSquare          ? 1
                                                                         : 0));

    // Paint sections: stroke, fill, outline, outline 2.
    const bool fillShown = a.filled || tool == Tool::counter || tool == Tool::callout;
    // The values fill Section by position. Neighbouring numbers and control names have the same
    // types, so two swapped entries still compile but load the wrong control.
    loadSection({a.strokeEnabled,
                 a.strokeKind,
                 a.strokeGradient,
                 a.strokeMesh,
                 a.strokeImage,
                 a.strokeMeshSpec.has_value(),
                 qc(a.color),
                 false,
                 "objColorControl",
                 "objStrokeGradControl",
                 "strokeArtGrid",
                 "strokeImageGrid",
                 "objStrokeFillTabs",
                 {"strokeWell"}},
                c);
    // Counters and callouts count as filled even when their fill flag is off. A missing fill
    // colour falls back to the main colour, so this well always has one.
    loadSection({fillShown,
                 a.fillKind,
                 a.fillGradient,
                 a.fillMesh,
                 a.fillImage,
                 a.fillMeshSpec.has_value(),
                 qc(a.fillColor ? *a.fillColor : a.color),
                 false,
                 "objFillColorControl",
                 "objFillGradControl",
                 "fillArtGrid",
                 "fillImageGrid",
                 "fillFillTabs",
                 {"fillWell", "counterBadgeWell"}},
                c);
    // Outlines are always passed as shown, so they never read "なし", even at width 0. The colour
    // stays optional here, which is what lets the well read "自動".
    loadSection({true,
                 a.outlineKind,
                 a.outlineGradient,
                 a.outlineMesh,
                 a.outlineImage,
                 a.outlineMeshSpec.has_value(),
                 qc(a.outlineColor),
                 true,
                 "objOutlineColorControl",
                 "objOutlineGradControl",
                 "outlineArtGrid",
                 "outlineImageGrid",
                 "objOutlineFillTabs",
                 {"outlineWell"}},
                c);
    loadSection({true,
                 a.outline2Kind,
                 a.outline2Gradient,
                 a.outline2Mesh,
                 a.outline2Image,
                 a.outline2MeshSpec.has_value(),
                 qc(a.outline2Color),
                 true,
                 "objOutline2ColorControl",
                 "objOutline2GradControl",
                 "outline2ArtGrid",
                 "outline2ImageGrid",
                 "objOutline2FillTabs",
                 {"outline2Well"}},
                c);
    put(c, "fillBlurLS", a.fillBlur);
    put(c, "fillBrightnessLS", a.fillBrightness / 0.01);
    put(c, "outlineLS", a.outlineWidth);
    put(c, "outlineGradAngleLS", a.outlineAngle);
    put(c, "outlineBlurLS", a.outlineBlur);
    put(c, "outlineOpacityLS", a.outlineOpacity * 100);
    put(c, "outlineBrightnessLS", a.outlineBrightness / 0.01);
    put(c, "outline2LS", a.outline2Width);
    put(c, "outline2GradAngleLS", a.outline2Angle);
    put(c, "outline2BlurLS", a.outline2Blur);
    put(c, "outline2OpacityLS", a.outline2Opacity * 100);
    put(c, "outline2BrightnessLS", a.outline2Brightness / 0.01);

    // The colour tab's dots.
    std::vector<QColor> dots;
    // The dots come in the order stroke, fill, outline, each only if in use, so the list may be
    // empty. They use the plain colours even where the kind is a gradient or image. The second
    // outline adds no dot.
    if (a.strokeEnabled)
        dots.push_back(qc(a.color));
    if (fillShown)
        dots.push_back(qc(a.fillColor ? *a.fillColor : a.color));
    // An outline without a colour gets a white dot, while its well reads "自動".
    if (a.outlineWidth > 0)
        dots.push_back(a.outlineColor ? qc(*a.outlineColor) : QColor(Qt::white));
    c.colorTabDots = dots;

    // The remaining controls.
    int lineIndex = 0;
    // A tool missing from the table leaves the index at 0, so the first segment is selected.
    for (std::size_t i = 0; i < std::size(ContextualRows::lineTools); ++i)
        if (ContextualRows::lineTools[i] == tool)
            lineIndex = int(i);
    c.selected.insert_or_assign("lineSeg", lineIndex);
    c.selected.insert_or_assign("headStartSeg", int(a.headStart));
    c.selected.insert_or_assign("headEndSeg", int(a.headEnd));
    c.endChips = ContextualRows::endChipCodes(a.headStart, a.headEnd);
    put(c, "headStartSizeLS", a.headStartSize);
    put(c, "headEndSizeLS", a.headEndSize);
    const auto points = double(a.points.size());
    // A curve counts all its points and shows at least 1. A leader leaves two out, so 5 points
    // read 3 and fewer than two read 0. Other tools show 0.
    put(c, "controlPtsLS",
        tool == Tool::curve    ? std::max(1.0, points)
        : tool == Tool::leader ? std::max(0.0, points - 2)
                               : 0.0);
    c.selected.insert_or_assign("fillPatternSeg",
                                int(std::clamp<std::int64_t>(a.fillPattern, 0, 5)));
    put(c, "patternScaleLS", a.patternScale);
    put(c, "patternAngleLS", a.patternAngle);
    put(c, "grainLS", a.grain * 100);
    put(c, "arcStartLS", a.arcStart);
    put(c, "arcEndLS", a.arcEnd);
    return c;
}

} // namespace pictavo::ObjectSync
