/*
 * Turns the active tool, the selected annotation and the current style into a plan of what the
 * contextual inspector shows. The pass first reduces its inputs to one Derived value, then fills a
 * single ControlPlan in three steps: row visibility, control states, and finally well titles. The
 * selected annotation's own properties win over the style, which supplies most values when nothing
 * is selected. The order matters, because the control step reads visibility that the row step
 * wrote. Nothing here touches a widget or an annotation; the caller gets the plan back by value.
 */
#include "editor/inspector/decision/ContextualRows.h"

#include "canvas/painters/HalftoneStylize.h"
#include "document/paint/GradientSpecOps.h"
#include "document/payload/DeviceFrameColor.h"
#include "editor/inspector/ToolSwitching.h"

#include <algorithm>
#include <cmath>

namespace pictavo::ContextualRows {

bool isShapeKind(Tool l) {
    return ToolInfo::isShape(l);
}

bool isLineKind(Tool l) {
    return l == Tool::arrow || l == Tool::line || l == Tool::curve || l == Tool::leader;
}

// Maps a pixel scale to a 0–100 slider position on a logarithmic curve, so equal slider steps
// multiply the scale by equal factors. Scales up to 6 give 0 and 90 or more gives 100, since 90 /
// 6 = 15. For example, 23.24 lands near 50.
double mosaicStrength(double s) {
    // Written as a negated test so that NaN takes this branch as well as zero and negatives. The
    // returned position is what the formula below gives for a scale of 35.
    if (!(s > 0))
        return 65.12392538157366;
    return std::min(100.0, 100.0 * std::log(std::max(s, 6.0) / 6.0) / std::log(15.0));
}

// A counter offers four segments and any other tool two. The stored shape is clamped to the last
// segment, so shape 7 selects 3 for a counter and 1 otherwise.
ControlPlan::ShapeSegments counterShapeSegments(Tool tool, std::int64_t shape) {
    const int n = tool == Tool::counter ? 4 : 2;
    return {n, int(std::clamp<std::int64_t>(shape, 0, n - 1))};
}

// A head code outside 0–4 falls back to 0 rather than to the nearest valid code, so (5, 2) becomes
// (0, 2).
std::pair<int, int> endChipCodes(std::int64_t start, std::int64_t finish) {
    auto code = [](std::int64_t c) { return c >= 0 && c <= 4 ? int(c) : 0; };
    return {code(start), code(finish)};
}

namespace {

template <class T> T clampTo(T v, T lo, T hi) {
    return std::clamp(v, lo, hi);
}

bool oneOf(Tool t, std::initializer_list<Tool> tools) {
    return std::find(tools.begin(), tools.end(), t) != tools.end();
}

// What one contextual pass derives before it decides rows.
struct Derived {
    // Points into the InspectorFacts given to derive, so those facts must outlive this value. Null
    // means nothing is selected and the style is used.
    const Annotation *s = nullptr;
    // k is the tool the rows are decided for; l is the same tool with pen replaced by polygon.
    // Tests on l treat a pen path as a polygon, and tests on k tell the two apart.
    Tool k = Tool::select, l = Tool::select;
    bool shape = false, line = false, decorated = false, lineDecorated = false;
    std::int64_t d = 0; // dash style
    bool m = false;     // magnifier scope
    std::int64_t h = 0; // object source
    bool colourOnly = false;
    std::int64_t b = 0; // text box mode
    std::int64_t r = 0; // text path mode
    std::int64_t c = 0; // mosaic style
    std::int64_t p = 0; // fill pattern
    bool isSquare = false, oval = false;
    std::int64_t headStart = 0, headEnd = 0;
    bool imageObject = false;
};

// Resolves each selection-or-style choice once, so that the later steps agree on it. The
// annotation in s need not be of kind k: with a drawing tool active, k is that tool while s is
// still the selection. That is why the text fields below check the annotation's own tool first.
Derived derive(Tool t, const InspectorFacts &f) {
    Derived v;
    const NextAnnotationStyle &st = f.style;
    v.s = f.selected ? &*f.selected : nullptr;
    const Annotation *s = v.s;
    v.k = t;
    // Only the select tool borrows a kind from the canvas: first the selected annotation's, then
    // the representative's, and with neither it stays select.
    if (t == Tool::select)
        v.k = f.selected ? f.selected->tool : f.representative ? f.representative->tool : t;
    v.l = v.k == Tool::pen ? Tool::polygon : v.k;
    const Tool l = v.l;
    v.shape = isShapeKind(l);
    v.line = isLineKind(l);
    v.isSquare = s ? s->isSquare : st.styleIsSquare;
    // A spotlight counts as decorated only while it is square, which later keeps its corner grid
    // hidden when it is round.
    v.decorated = v.shape ||
                  oneOf(l, {Tool::highlight, Tool::counter, Tool::callout, Tool::magnifier}) ||
                  (l == Tool::spotlight && v.isSquare);
    v.lineDecorated = oneOf(l, {Tool::arrow, Tool::line, Tool::leader, Tool::pencil, Tool::text,
                                Tool::object, Tool::curve});
    if (s) {
        v.d = s->dashStyle;
    } else if (v.line) {
        // The line dash control orders its segments differently from the stored styles: segment 1
        // is style 2 and segment 2 is style 1. decideModes applies the inverse when it selects the
        // segment, so the two mappings must change together.
        static constexpr std::int64_t order[] = {0, 2, 1, 3};
        v.d = f.lineDashSegment >= 0 && f.lineDashSegment <= 3 ? order[f.lineDashSegment] : 0;
    } else if (v.shape) {
        v.d = f.dashSegment;
    }
    v.m = l == Tool::magnifier && (s ? s->magScope : st.styleMagnifierScope);
    v.h = s ? s->objectSource : 0;
    // Without a selection the object source is 0, so the bare object tool counts as colour-only.
    v.colourOnly = l == Tool::object && (v.h == 0 || v.h == 1 || v.h == 3);
    // An unfilled text has box mode 0 whatever its stored box style. A filled one is forced into
    // 1–3, so a filled text with style 0 reads as mode 1.
    if (s && s->tool == Tool::text)
        v.b = s->filled ? clampTo<std::int64_t>(s->textBoxStyle, 1, 3) : 0;
    else
        v.b = st.styleTextBox ? st.styleTextBoxStyle : 0;
    // A path mode comes only from a selected text; the style has none, so a new text starts with
    // 0.
    v.r = s && s->tool == Tool::text ? s->textPathMode : 0;
    v.c = s ? s->mosaicStyle : st.styleMosaicStyle;
    v.p = s ? s->fillPattern : st.styleFillPattern;
    v.oval = l == Tool::callout && (s ? s->calloutOval : st.styleCalloutOval);
    v.headStart = s ? s->headStart : st.styleHeadStart;
    v.headEnd = s ? s->headEnd : st.styleHeadEnd;
    v.imageObject = f.selectedIsImageObject;
    return v;
}

// Records true or false for each row it considers, so a row that no longer applies is explicitly
// hidden rather than left as it was. Dash style 3, mosaic style 4 and the fill pattern each swap
// one set of rows for another.
void decideRows(const Derived &v, const InspectorFacts &f, ControlPlan &c) {
    auto show = [&c](std::initializer_list<const char *> names, bool on) {
        for (const char *n : names)
            c.shown.insert_or_assign(n, on);
    };
    const Tool l = v.l, k = v.k;
    const bool shape = v.shape, line = v.line, pencil = l == Tool::pencil;
    const bool text = l == Tool::text, callout = l == Tool::callout, counter = l == Tool::counter;
    const Annotation *s = v.s;

    // Dash style 3 hides the single width and gap; lines and magnifier scopes get the width pair
    // in their place.
    show({"rowStroke", "dashGapLS"}, v.d != 3 && !callout && (shape || line || pencil || v.m));
    show({"rowWidthPair"}, v.d == 3 && (line || v.m));
    show({"rowDashStyle"}, shape || pencil);
    show({"rowLineDash"}, line || v.m);
    show({"rowCapRound"}, shape || line || pencil);
    show({"rowLineKind", "rowLinePreset", "rowLineEndsDivider", "rowLineEnds", "rowLineJump",
          "rowWave", "rowControlPts"},
         line);
    show({"headStartSizeLS"}, line && v.headStart != 0);
    show({"headEndSizeLS"}, line && v.headEnd != 0);
    show({"smoothLS"}, pencil);
    // Needs a selected pencil annotation; having the pencil tool active is not enough.
    show({"rowPenSnap"}, pencil && s && s->tool == Tool::pencil);
    show({"rowTextDivider", "rowFont", "rowFontWeight"}, counter || text || callout);
    show({"rowTextAlign", "rowFontSize", "rowLineSpacing", "rowLetterSpacing", "rowUnderline"},
         text || callout);
    show({"rowTextVAlign"}, callout);
    show({"rowVertical", "rowTextBox", "rowTextPath"}, text);
    show({"rowBoxPad"}, text && v.b != 0);
    // Padding applies to each non-zero box mode, but the radius row is offered for modes 1 and 2
    // only.
    show({"rowBoxRadius"}, text && (v.b == 1 || v.b == 2));
    show({"rowPathPoints"}, text && v.r == 1);
    show({"rowPathArc"}, text && v.r == 2);
    show({"rowPathSide"}, text && v.r != 0);
    show({"rowCounterGroup", "rowCounterSize", "rowCounterNumDivider", "rowCounterNumStyle",
          "rowCounterStart", "rowCounterPos", "rowCounterBadge"},
         counter);
    show({"rowMosaicStyle"}, l == Tool::blur);
    // Mosaic style 4 is the halftone one: it replaces the strength row with the halftone rows, so
    // the two sets are never shown together.
    show({"rowMosaic"}, l == Tool::blur && v.c != 4);
    show({"rowHalftoneStyle", "rowHalftoneColorMode", "halftoneDotSizeLS", "halftoneAngleLS",
          "halftoneSharpLS", "rowHalftoneColors"},
         l == Tool::blur && v.c == 4);
    show({"rowShapeKind", "rowShapePreset", "rowFillPattern"}, shape);
    // Patterns 1–4 have a scale and an angle, while pattern 5 has grain instead. Pattern 0 shows
    // none of the three rows.
    show({"rowPatternScale", "rowPatternAngle"}, shape && v.p >= 1 && v.p <= 4);
    show({"rowGrain"}, shape && v.p == 5);
    show({"rowArcStart", "rowArcEnd"}, l == Tool::ellipse);
    show({"rowTriangleDir"}, l == Tool::triangle);
    show({"rowStarPoints", "rowStarSharp"}, l == Tool::star);
    // l is polygon for a pen path too, so k is checked to keep the side count, and below it the
    // point radius, away from pen paths.
    show({"rowPolygonSides"}, l == Tool::polygon && k != Tool::pen);
    show({"rowPointRadius"},
         oneOf(l, {Tool::triangle, Tool::star, Tool::polygon}) && k != Tool::pen);
    show({"rowFillDivider"}, counter || text || callout || shape);
    show({"rowFillColor"}, text || callout || shape);
    // Hidden for kinds listed here, for a magnifier that is not a scope, and for an object whose
    // source is outside 0, 1 and 3.
    show({"rowColorSection"},
         !(oneOf(l, {Tool::blur, Tool::crop, Tool::callout, Tool::counter, Tool::spotlight}) ||
           (l == Tool::magnifier && !v.m) || (l == Tool::object && !v.colourOnly)));
    show({"rowKnockout"}, l != Tool::magnifier && !oneOf(k, {Tool::highlight, Tool::blur,
                                                             Tool::counter, Tool::spotlight}));
    show({"rowAutoContrast", "rowSmartInvertDivider"}, text || shape);
    show({"rowOpacity"}, !oneOf(l, {Tool::blur, Tool::crop, Tool::spotlight}));
    show({"rowShadowAdvDivider", "rowShadowOn", "shadowAdvBody"},
         !oneOf(l, {Tool::select, Tool::blur, Tool::crop, Tool::spotlight}));
    const bool halftone = HalftoneStylize::usesHalftoneStylize(l);
    show({"rowHtOn", "rowHtBody"}, halftone);
    show({"rowCalloutShape"}, callout);
    show({"rowCounterShape"}, oneOf(l, {Tool::counter, Tool::spotlight, Tool::magnifier}));
    show({"rowMagKind"}, l == Tool::magnifier);
    show({"rowMag"}, l == Tool::magnifier && !v.m);
    // Sources 0 and 1 have an icon stroke unless the selected annotation carries a bitmap or a
    // video path.
    show({"rowIconStroke"}, l == Tool::object && (v.h == 0 || v.h == 1) &&
                                !(s && (s->imagePNG || !s->videoObjectPath.isEmpty())));
    show({"rowSpotDecor"}, l == Tool::spotlight);
    show({"rowDecorDivider", "rowShapeRotDivider", "rowShapeRotGrid"}, v.decorated);
    // The corner rows: rectangles and highlights always, counters and magnifiers when square,
    // callouts unless oval.
    auto cornerBy = [&](bool spotlightToo) {
        if (oneOf(k, {Tool::rect, Tool::highlight}) || (spotlightToo && k == Tool::spotlight))
            return true;
        if (oneOf(k, {Tool::counter, Tool::magnifier}))
            return v.isSquare;
        if (k == Tool::callout)
            return !v.oval;
        return false;
    };
    // Testing decorated as well matters for spotlights: cornerBy(true) accepts any spotlight, but
    // a round one is not decorated, so its grid stays hidden. The corner style row below leaves
    // spotlights out altogether.
    show({"rowDecorGrid"}, v.decorated && cornerBy(true));
    show({"rowCornerStyle"}, cornerBy(false));
    show({"rowLineDecorDivider", "rowLineDecorGrid"}, v.lineDecorated);
    show({"rowRotationPivot"}, v.decorated || v.lineDecorated);
    show({"rowImageAuto", "rowSilhouette", "rowObjectFrame"}, v.imageObject);
    // The options follow the annotation's silhouette switch, so they disappear when it is turned
    // off while the silhouette row itself stays.
    show({"rowSilhouetteOpts"}, v.imageObject && s && s->silhouetteEnabled);
    show({"rowClipColor"}, f.selectedIsVideoObject);
    const bool annoPresetKind = ToolSwitching::hasAnnoPresets(l);
    show({"rowAnnoPreset"}, annoPresetKind);
    show({"rowPresetHeader"}, annoPresetKind || shape || line);

    // The outline rows: one block switched by the outline tabs, or one or two blocks.
    const bool o = shape || line ||
                   oneOf(k, {Tool::pencil, Tool::counter, Tool::text, Tool::callout}) ||
                   l == Tool::object || l == Tool::magnifier;
    // Kinds in w have two outlines that share one place behind the tabs. A magnifier scope also
    // has two, but shows them as separate blocks with a divider between them. decideModes repeats
    // this condition for the divider title, so keep both in step.
    const bool w = text || shape || k == Tool::object || k == Tool::counter;
    const bool t2 = w || v.m;
    show({"rowOutlineDivider"}, o);
    show({"rowOutlineSeg"}, o && w);
    // For tabbed kinds, target 1 shows the first outline's rows and target 2 the second's; any
    // other target shows both. Kinds without tabs ignore the target and show the first block
    // whenever they have an outline.
    show({"rowOutlineWidth", "rowOutlineColor"}, o && w ? f.objOutlineTarget != 2 : o);
    show({"rowOutline2Divider"}, t2 && !w);
    show({"rowOutline2Width", "rowOutline2Color"}, t2 && w ? f.objOutlineTarget != 1 : t2);
    // The expansion state is written only for kinds that support halftone, so for others the plan
    // says nothing about it.
    if (halftone)
        c.expanded.insert_or_assign("rowHtBody", s ? s->halftoneOn : f.style.styleHalftoneOn);
}

// Picks the title of the border divider. A magnifier that is not a scope, a shape and an object
// that is not colour-only all reach the last title.
QString borderTitle(const Derived &v) {
    if (v.l == Tool::text)
        return QStringLiteral("文字色");
    if (v.m)
        return QStringLiteral("接続線");
    if (v.line || v.l == Tool::pencil)
        return QStringLiteral("線");
    if (v.colourOnly)
        return QStringLiteral("カラー");
    return QStringLiteral("枠線");
}

// Names the fill divider, and also serves decideWells as the fallback title for the fill well.
QString fillTitle(const Derived &v) {
    switch (v.l) {
    case Tool::text:
        return QStringLiteral("背景");
    case Tool::callout:
        return QStringLiteral("プレート");
    case Tool::counter:
        return QStringLiteral("バッジ");
    default:
        return QStringLiteral("塗り");
    }
}

// Fills in selections, values, colours, enabled states and titles. It must run after decideRows,
// because the corner style bar depends on a visibility entry written there. Stored numbers that
// select a segment are mostly clamped first, so an out-of-range document value still lands on an
// existing segment.
void decideModes(const Derived &v, const InspectorFacts &f, ControlPlan &c) {
    const NextAnnotationStyle &st = f.style;
    const Annotation *s = v.s;
    const Tool l = v.l, k = v.k;
    const bool text = l == Tool::text;
    if (text)
        c.selected.insert_or_assign("textBoxSeg", int(v.b));
    // A text box and a text path exclude each other: a non-zero path mode disables the box
    // control, and a non-zero box mode disables the path control. For other kinds both are left
    // enabled.
    c.enabled.insert_or_assign("textBoxSeg", !text || v.r == 0);
    // The segments are not in stored order: path mode 2, the arc, is segment 1, and mode 1, the
    // points, is segment 2.
    if (text)
        c.selected.insert_or_assign("textPathSeg", v.r == 0 ? 0 : v.r == 2 ? 1 : 2);
    c.enabled.insert_or_assign("textPathSeg", !text || v.b == 0);
    if (l == Tool::counter) {
        c.selected.insert_or_assign(
            "counterGroupPanel",
            int(std::clamp<std::int64_t>(s ? s->counterGroup : st.styleCounterGroup, 0, 2)));
        c.selected.insert_or_assign(
            "counterNumStyleSeg",
            int(std::clamp<std::int64_t>(s ? s->counterNumberStyle : st.styleCounterNumberStyle, 0,
                                         3)));
    }
    if (l == Tool::blur) {
        c.selected.insert_or_assign("mosaicStyleSeg", int(std::clamp<std::int64_t>(v.c, 0, 4)));
        c.values.insert_or_assign("mosaicStrengthLS",
                                  mosaicStrength(s ? s->blurPixelScale : st.styleBlurScale));
        const auto htStyle =
            std::clamp<std::int64_t>(s ? s->halftoneStyle : st.styleHalftoneStyle, 0, 4);
        const auto htMode =
            std::clamp<std::int64_t>(s ? s->halftoneColorMode : st.styleHalftoneColorMode, 0, 2);
        c.selected.insert_or_assign("halftoneStyleSeg", int(htStyle));
        c.selected.insert_or_assign("halftoneColorModeSeg", int(htMode));
        c.values.insert_or_assign("halftoneDotSizeLS",
                                  s ? s->halftoneDotSize : st.styleHalftoneDotSize);
        c.values.insert_or_assign("halftoneAngleLS", s ? s->halftoneAngle : st.styleHalftoneAngle);
        // Stored as a fraction but shown as a percentage, so 0.4 becomes 40.
        c.values.insert_or_assign("halftoneSharpLS",
                                  100 * (s ? s->halftoneSharpness : st.styleHalftoneSharpness));
        const std::optional<Color> fg = s ? s->halftoneFg : st.styleHalftoneFg;
        const std::optional<Color> bg = s ? s->halftoneBg : st.styleHalftoneBg;
        // An unset foreground shows as black and an unset background as white, without writing
        // either back to the annotation.
        c.colors.insert_or_assign("halftoneFgWell", fg ? toQColor(*fg) : QColor(Qt::black));
        c.colors.insert_or_assign("halftoneBgWell", bg ? toQColor(*bg) : QColor(Qt::white));
        // Colour mode 2 or halftone style 4 disables both wells; their row remains visible.
        const bool wells = htMode != 2 && htStyle != 4;
        c.enabled.insert_or_assign("halftoneFgWell", wells);
        c.enabled.insert_or_assign("halftoneBgWell", wells);
    }
    // Compares k, so a pen path is not reported as a polygon. With no match no selection is
    // written, unlike the line control below, which falls back to segment 0.
    for (std::size_t i = 0; i < std::size(shapeTools); ++i)
        if (shapeTools[i] == k)
            c.selected.insert_or_assign("shapeSeg", int(i));
    int lineIndex = 0;
    for (std::size_t i = 0; i < std::size(lineTools); ++i)
        if (lineTools[i] == l)
            lineIndex = int(i);
    c.selected.insert_or_assign("lineSeg", lineIndex);
    // The inverse of the order table in derive: style 2 selects segment 1, style 1 selects segment
    // 2, and 0 and 3 map to themselves.
    if (v.line)
        c.selected.insert_or_assign("lineDashSeg", v.d == 1 ? 2 : v.d == 2 ? 1 : v.d == 3 ? 3 : 0);
    // The cap can be changed for a pencil at any time, for a line unless its dash style is 2, and
    // for other kinds only with dash style 1.
    c.enabled.insert_or_assign("capToggle", l == Tool::pencil ? true
                                            : v.line          ? v.d != 2
                                                              : v.d == 1);
    c.enabled.insert_or_assign("waveLS", v.d != 3);
    // For a selection, the body opens when shadows are on and there is either a strength above
    // 0.01 or at least one listed shadow. The style has no list to consult, so its strength alone
    // decides.
    c.expanded.insert_or_assign(
        "shadowAdvBody", s ? s->shadowsOn && (s->shadowStrength > 0.01 || !s->shadows.empty())
                           : st.styleShadowsOn && st.styleShadowStrength > 0.01);
    if (l == Tool::callout)
        c.selected.insert_or_assign("calloutShapeSeg", v.oval ? 1 : 0);
    if (l == Tool::magnifier) {
        c.selected.insert_or_assign("magKindPanel",
                                    (s ? s->magScope : st.styleMagnifierScope) ? 1 : 0);
        c.values.insert_or_assign("magLS", s ? s->magnification : st.styleMagnification);
    }
    if (l == Tool::object) {
        const double w = s ? s->iconStrokeWidth : st.styleIconStrokeWidth;
        // A zero or negative width is displayed as 2, so the slider never shows an unset width.
        c.values.insert_or_assign("iconStrokeLS", w > 0 ? w : 2.0);
    }
    if (l == Tool::spotlight) {
        c.shown.insert_or_assign("spotCornerLS", v.isSquare);
        c.values.insert_or_assign("spotCornerLS", s ? s->cornerRadius : st.styleCornerRadius);
        // With no selected annotation the opacity shows as 55 and the three angles as 0, instead
        // of being read from the style.
        c.values.insert_or_assign("spotOpacityLS", s ? 100 * s->opacity : 0.55 * 100);
        // Annotations hold their angles in radians and the sliders take degrees: π / 6 shows as
        // 30.
        auto deg = [](double r) { return r * 180 / M_PI; };
        c.values.insert_or_assign("spotRotationLS", s ? deg(s->rotation) : 0);
        c.values.insert_or_assign("spotYawLS", s ? deg(s->yaw) : 0);
        c.values.insert_or_assign("spotPitchLS", s ? deg(s->pitch) : 0);
        c.shapeSegments.insert_or_assign("counterShapePanel",
                                         counterShapeSegments(Tool::spotlight, v.isSquare ? 1 : 0));
    }
    // Reads the visibility that decideRows stored, so the bar is left alone when its row is
    // hidden.
    if (c.shown.count("rowCornerStyle") && c.shown.at("rowCornerStyle")) {
        // The bar shows the first corner's style, even if the other corners differ. Styles count
        // from 1 and segments from 0, so style 3 selects segment 2. A list without exactly four
        // entries counts as style 1, and a stored 0 is held at segment 0.
        const std::int64_t first = s && s->cornerStyles.size() == 4 ? s->cornerStyles.front() : 1;
        c.selected.insert_or_assign("cornerStyleBar", int(std::max<std::int64_t>(0, first - 1)));
    }
    c.selected.insert_or_assign("objOutlineSeg", f.objOutlineTarget - 1);
    c.checked.insert_or_assign("imageAutoBalanceCheck", f.selectedImageBalanced);
    c.checked.insert_or_assign("silhouetteCheck", v.imageObject && s && s->silhouetteEnabled);
    if (s && v.imageObject) {
        c.selected.insert_or_assign("silhouetteSourceSeg", int(s->silhouetteSource));
        // One resolved colour feeds both the well and the swatch control, so they agree; an unset
        // colour appears as black.
        const QColor sc = s->silhouetteColor ? toQColor(*s->silhouetteColor) : QColor(Qt::black);
        c.wells.insert_or_assign("silhouetteWell", ControlPlan::WellShow{"単色", sc});
        c.swatches.insert_or_assign(
            "silhouetteColorControl",
            ControlPlan::SwatchShow{ControlPlan::SwatchShow::Kind::color, sc, {}, false});
    }
    if (f.selectedIsVideoObject && s) {
        c.values.insert_or_assign("clipColorBrightLS", 100 * s->clipColorBrightness);
        c.values.insert_or_assign("clipColorContrastLS", 100 * s->clipColorContrast);
        c.values.insert_or_assign("clipColorSaturLS", 100 * s->clipColorSaturation);
        c.values.insert_or_assign("clipColorTempLS", 100 * s->clipColorTemperature);
        std::vector<QPointF> pts;
        // Points with fewer than two coordinates are skipped, since both are read by index. If
        // none remain, the straight line from (0, 0) to (1, 1) stands in, so the editor gets a
        // curve with two ends.
        for (const auto &pt : s->clipColorCurve)
            if (pt.size() >= 2)
                pts.emplace_back(pt[0], pt[1]);
        if (pts.empty())
            pts = {{0, 0}, {1, 1}};
        c.curves.insert_or_assign("clipToneCurve", pts);
    }
    if (v.line)
        c.endChips = endChipCodes(v.headStart, v.headEnd);

    // The device frame of an image object and its finishes.
    const std::int64_t fs = v.imageObject && s ? s->objectFrame : 0;
    // Only frames 3, 4 and 5 are looked up in the finish tables. For any other value the palette
    // stays null, which hides the colour row and leaves its pill title unset.
    const auto *palette = fs == 3 || fs == 4 || fs == 5
                              ? DeviceFrameColors::table(static_cast<FrameStyle>(fs))
                              : nullptr;
    c.shown.insert_or_assign("rowObjectFrameColor", v.imageObject && palette && !palette->empty());
    // An image object borders the button for its frame, including 0; anything else passes no tag,
    // so no button is marked.
    c.borderedTag.insert_or_assign("objectFrameButtons",
                                   v.imageObject ? std::optional<long long>(fs) : std::nullopt);
    if (palette && !palette->empty()) {
        // The palette is known to be non-empty here, which keeps the upper bound from falling
        // below 0. With four finishes, a stored index of 9 shows the last one, index 3.
        const auto i = std::clamp<std::int64_t>(s ? s->objectFrameColor : 0, 0,
                                                std::int64_t(palette->size()) - 1);
        c.titles.insert_or_assign("objectFrameColorPill", (*palette)[std::size_t(i)].name);
    }

    // Dividers and the fill rows of a text on a path.
    c.titles.insert_or_assign("rowBorderDivider", borderTitle(v));
    c.titles.insert_or_assign("rowFillDivider", fillTitle(v));
    const bool w = text || v.shape || k == Tool::object || k == Tool::counter;
    c.titles.insert_or_assign("rowOutlineDivider",
                              w                    ? QStringLiteral("アウトライン")
                              : l == Tool::callout ? QStringLiteral("枠線")
                              : l == Tool::magnifier
                                  ? (v.m ? QStringLiteral("ターゲット枠") : QStringLiteral("枠"))
                                  : QStringLiteral("アウトライン"));
    c.titles.insert_or_assign("rowOutline2Divider", v.m ? QStringLiteral("モニター枠")
                                                        : QStringLiteral("アウトライン 2"));
    // A text that follows a path keeps its fill rows visible but disabled.
    const bool fillOn = !(text && v.r != 0);
    c.enabled.insert_or_assign("rowFillDivider", fillOn);
    c.enabled.insert_or_assign("rowFillColor", fillOn);
}

// Titles the colour wells and keeps the tab bar hidden for each kind.
void decideWells(const Derived &v, RowPlan &plan) {
    const Tool l = v.l;
    ControlPlan &c = plan.controls;
    c.shown.insert_or_assign("inspectorTabBar", false);
    // These kinds return before any well is titled and ask for the tab to go back to basic
    // instead, so the plan holds no well titles for them.
    if (oneOf(l, {Tool::highlight, Tool::blur, Tool::spotlight, Tool::crop, Tool::select})) {
        plan.resetTabToBasic = true;
        return;
    }
    const bool text = l == Tool::text;
    c.titles.insert_or_assign("strokeWell",
                              text ? QStringLiteral("文字色") : QStringLiteral("カラー"));
    c.titles.insert_or_assign("fillWell", text                 ? QStringLiteral("背景")
                                          : l == Tool::callout ? QStringLiteral("背景色")
                                                               : fillTitle(v));
    QString outline;
    // The titles for the wells are chosen separately from the divider titles in decideModes: a
    // counter, text or shape has 「カラー」 on its well under a divider reading 「アウトライン」.
    if ((l == Tool::counter || text || v.shape) && !v.m)
        outline = QStringLiteral("カラー");
    else if (l == Tool::callout)
        outline = QStringLiteral("枠線");
    else if (l == Tool::magnifier)
        outline = v.m ? QStringLiteral("ターゲット枠") : QStringLiteral("枠");
    else
        outline = QStringLiteral("アウトライン");
    c.titles.insert_or_assign("outlineWell", outline);
    c.titles.insert_or_assign("outline2Well",
                              v.m ? QStringLiteral("モニター枠") : QStringLiteral("カラー"));
}

} // namespace

// Runs the whole pass. presetTool is the tool the preset grid was last built for, and
// presetGridEmpty tells whether that grid has nothing in it. The plan reports both k and l, so a
// caller can still tell a pen path from a polygon.
RowPlan decide(Tool tool, const InspectorFacts &facts, std::optional<Tool> presetTool,
               bool presetGridEmpty) {
    const Derived v = derive(tool, facts);
    RowPlan plan;
    plan.effectiveTool = v.k;
    plan.layoutTool = v.l;
    decideRows(v, facts, plan.controls);
    decideModes(v, facts, plan.controls);
    const bool annoPresetKind = ToolSwitching::hasAnnoPresets(v.l);
    // The presets are rebuilt only when the layout tool changed or the grid is empty, which spares
    // a rebuild on each pass. An absent presetTool compares unequal to any tool, so it also
    // triggers one. Moving between pen and polygon does not, because both have the same layout
    // tool.
    if (annoPresetKind && (presetTool != v.l || presetGridEmpty))
        plan.rebuildPresetsFor = v.l;
    decideWells(v, plan);
    return plan;
}

} // namespace pictavo::ContextualRows
