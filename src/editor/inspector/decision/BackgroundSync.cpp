/*
 * Turns the framing state into a ControlPlan, a set of maps keyed by control name that say what
 * the inspector's controls should show; no widget is touched here. decide starts from the
 * canvas-dependent maxima, adds values, selections and enabled flags group by group, and merges
 * the wells at the end. Its entries are written with insert_or_assign, so a later write to the
 * same name replaces an earlier one. framingDump is separate and writes framing and view state as
 * JSON.
 */
#include "editor/inspector/decision/BackgroundSync.h"

#include "document/paint/GradientSpecOps.h"
#include "document/payload/DeviceFrameColor.h"
#include "editor/inspector/decision/ShadowControls.h"

#include <algorithm>
#include <cmath>

namespace pictavo::BackgroundSync {

namespace {

using Swatch = ControlPlan::SwatchShow;

// A missing list, or one with fewer than three components, gives the fallback. {1, 0, 0} gives
// opaque red, since a missing fourth component counts as alpha 1.
QColor componentsColour(const std::optional<std::vector<double>> &c, QColor fallback) {
    if (!c || c->size() < 3)
        return fallback;
    return toQColor(Color::rgba((*c)[0], (*c)[1], (*c)[2], c->size() > 3 ? (*c)[3] : 1));
}

// The gradient grid for a gradient's stops and index: two stops or more are the custom one;
// 1,000,000 is the custom one too; a negative index selects nothing.
Swatch gradientSwatch(std::size_t stops, std::int64_t index) {
    // Stops are tested before the index: three stops with index 2 show the custom gradient, not
    // item 2.
    if (stops >= 2 || index == 1'000'000)
        return {Swatch::Kind::gradient, std::nullopt, std::nullopt, true};
    return {Swatch::Kind::gradient, std::nullopt,
            index < 0 ? std::nullopt : std::optional<long long>(index), false};
}

bool deviceFrame(FrameStyle f) {
    return f == FrameStyle::macbook || f == FrameStyle::imac || f == FrameStyle::iphone ||
           f == FrameStyle::android || f == FrameStyle::ipad;
}

// The edited inset's fields.
struct InsetView {
    // editedInset fills these fields by position, so their order must match both of its lists.
    // Neighbours of one type, such as blur and brightness, would swap without a compile error.
    double width;
    InsetKind kind;
    std::optional<Color> colour;
    std::size_t stops;
    std::int64_t gradient, mesh, image;
    bool customMesh;
    double angle, blur, brightness, opacity;
};

// Target 2 picks the second inset and any other value the first. Custom stops are reduced to their
// count and a custom mesh to whether there is one.
InsetView editedInset(const CanvasFraming &f, std::int64_t target) {
    if (target == 2)
        return {f.bgInset2,           f.bgInset2Kind,
                f.bgInset2Color,      f.bgInset2Stops.size(),
                f.bgInset2Gradient,   f.bgInset2Mesh,
                f.bgInset2Image,      f.bgInset2MeshSpec.has_value(),
                f.bgInset2Angle,      f.bgInset2Blur,
                f.bgInset2Brightness, f.bgInset2Opacity};
    return {f.bgInset,         f.bgInsetKind, f.bgInsetColor,      f.bgInsetStops.size(),
            f.bgInsetGradient, f.bgInsetMesh, f.bgInsetImage,      f.bgInsetMeshSpec.has_value(),
            f.bgInsetAngle,    f.bgInsetBlur, f.bgInsetBrightness, f.bgInsetOpacity};
}

double roundAway(double v) {
    return std::round(v);
}

} // namespace

// The fill tab for a background kind: 0 art, 1 solid or transparent, 2 linear gradient, 3 the
// rest. none shares tab 0 with gradient, just as framingWells gives both the same title.
int bgTab(BGKind kind) {
    switch (kind) {
    case BGKind::none:
    case BGKind::gradient:
        return 0;
    case BGKind::solid:
    case BGKind::transparent:
        return 1;
    case BGKind::linearGradient:
        return 2;
    default:
        return 3;
    }
}

// Uses the same tab numbers as bgTab. The automatic inset falls into the default and opens the
// colour tab with solid.
int insetTab(InsetKind kind) {
    switch (kind) {
    case InsetKind::gradient:
        return 2;
    case InsetKind::mesh:
        return 0;
    case InsetKind::image:
        return 3;
    default:
        return 1;
    }
}

// Maps an alignment to a cell of the 3 × 3 grid, numbered row by row from 0, or to none when
// either axis is unset or off the grid. x 0.5 and y 1 give column 1 and row 2, so cell 2 * 3 + 1 =
// 7.
std::optional<int> alignCell(const CardAlign &align) {
    auto cell = [](const std::optional<double> &v) -> std::optional<int> {
        // The range test is negated so that NaN, which fails both comparisons, is turned away too.
        if (!v || !(*v > -0.01 && *v < 1.01))
            return std::nullopt;
        // Doubling puts 0, 0.5 and 1 on whole numbers. 0.495 becomes 0.99, only 0.01 from 1, and
        // counts as the middle; 0.25 becomes 0.5 and gives none.
        const double twice = 2 * *v;
        const double nearest = std::round(twice);
        if (std::abs(twice - nearest) >= 0.02)
            return std::nullopt;
        return int(nearest);
    };
    const auto column = cell(align.x), row = cell(align.y);
    if (!column || !row)
        return std::nullopt;
    return *row * 3 + *column;
}

// Maxima that grow with the shorter canvas side but keep a floor. On a 1600 × 900 canvas paddingLS
// gets max(900, 1000) = 1000 and insetLS max(90, 60) = 90. decide adds cornerLS itself, because
// that one follows the card.
ControlPlan sliderMaxima(const BGLayout &layout) {
    ControlPlan c;
    const double m = std::min(layout.canvas.width(), layout.canvas.height());
    static const std::tuple<const char *, double, double> table[] = {
        {"paddingLS", 1, 1000},        {"insetLS", 0.1, 60},          {"fgShadowDistLS", 0.5, 200},
        {"fgShadowBlurLS", 0.25, 100}, {"fgShadowSpreadLS", 0.1, 60}, {"edgeMarginLS", 0.5, 500},
        {"fgHtDotLS", 0.1, 40}};
    for (const auto &[name, factor, least] : table)
        c.maxima.insert_or_assign(name,
                                  ControlPlan::SliderMax{std::max(roundAway(m * factor), least)});
    return c;
}

// Gives the titles and colours of the two wells and the dots of the colour tab. in.framing must
// not be null.
ControlPlan framingWells(const Inputs &in) {
    ControlPlan c;
    const CanvasFraming &f = *in.framing;
    QString mode;
    switch (f.bgKind) {
    case BGKind::none:
    case BGKind::gradient:
        mode = QStringLiteral("アート");
        break;
    case BGKind::solid:
        mode = QStringLiteral("単色");
        break;
    case BGKind::transparent:
        mode = QStringLiteral("透明");
        break;
    case BGKind::linearGradient:
        mode = QStringLiteral("グラデ");
        break;
    default:
        mode = QStringLiteral("画像");
        break;
    }
    c.wells.insert_or_assign("bgWell", ControlPlan::WellShow{mode, in.swatchColor});
    const InsetView inset = editedInset(f, in.outlineEditTarget);
    static const QString insetModes[] = {"自動", "単色", "グラデ", "アート", "画像"};
    // The kind's number is the index into insetModes, so the titles must stay in the enum's order;
    // the clamp keeps the index inside the five titles.
    const auto k = std::clamp<std::int64_t>(static_cast<std::int64_t>(inset.kind), 0, 4);
    c.wells.insert_or_assign(
        "insetWell", ControlPlan::WellShow{insetModes[k], in.insetColor.value_or(Qt::white)});
    std::vector<QColor> dots;
    // At most two dots result. The background gives its plain colour or, failing that, the first
    // colour of its gradient, and the inset may add one after it.
    if (in.swatchColor)
        dots.push_back(*in.swatchColor);
    else if (!in.swatchGradient.empty())
        dots.push_back(in.swatchGradient.front());
    if (f.bgInset > 0 && in.insetColor)
        dots.push_back(*in.insetColor);
    c.colorTabDots = dots;
    return c;
}

// in.framing must not be null. Stored units are converted for display, such as fractions to
// percent and radians to degrees, so code that writes a slider's value back needs the inverse.
ControlPlan decide(const Inputs &in) {
    const CanvasFraming &f = *in.framing;
    ControlPlan c = sliderMaxima(in.layout);
    auto put = [&c](const char *name, double v) { c.values.insert_or_assign(name, v); };

    // Shadow switch and halftone.
    const bool visible =
        f.bgShadowsOn && std::any_of(f.bgShadowSpecs.begin(), f.bgShadowSpecs.end(),
                                     [](const ShadowSpec &s) { return s.opacity > 0.001; });
    // The switch tells whether a shadow shows, not just the stored flag. With bgShadowsOn set,
    // opacities of 0 and 0.4 turn it on, while a single opacity of 0 leaves it off.
    c.checked.insert_or_assign("fgShadowOnToggle", visible);
    c.expanded.insert_or_assign("fgShadowBody", visible);
    const HalftoneSpec &ht = f.bgHalftone;
    c.checked.insert_or_assign("fgHtOnToggle", ht.on);
    c.expanded.insert_or_assign("fgHtBody", ht.on);
    const auto htStyle = std::clamp<std::int64_t>(ht.style, 0, 4);
    const auto htMode = std::clamp<std::int64_t>(ht.colorMode, 0, 2);
    c.selected.insert_or_assign("fgHtStyleSeg", int(htStyle));
    c.selected.insert_or_assign("fgHtColorModeSeg", int(htMode));
    put("fgHtDotLS", ht.dotSize);
    put("fgHtAngleLS", ht.angle);
    put("fgHtSharpLS", ht.sharpness * 100);
    c.colors.insert_or_assign("fgHtFgWell", componentsColour(ht.fg, Qt::black));
    c.colors.insert_or_assign("fgHtBgWell", componentsColour(ht.bg, Qt::white));
    // The two halftone colours can be edited in colour mode 1 alone, and not with style 4.
    c.enabled.insert_or_assign("fgHtFgWell", htMode == 1 && htStyle != 4);
    c.enabled.insert_or_assign("fgHtBgWell", htMode == 1 && htStyle != 4);
    c.selected.insert_or_assign("fgHtFadeSeg", int(std::clamp<std::int64_t>(ht.fade, 0, 2)));
    put("fgHtFadeAngleLS", ht.fadeAngle);
    c.enabled.insert_or_assign("fgHtFadeAngleLS", ht.fade == 1);
    c.checked.insert_or_assign("fgHtFadeInvToggle", ht.fadeInvert);
    c.enabled.insert_or_assign("fgHtFadeInvToggle", ht.fade != 0);

    // Size, inset and corner.
    put("paddingLS", f.bgPadding);
    const QSizeF size = f.bgCanvasSize.value_or(in.layout.canvas);
    put("widthLS", roundAway(size.width()));
    put("heightLS", roundAway(size.height()));
    c.selected.insert_or_assign("sizeTabBar", f.bgSizeMode ? 1 : 0);
    const InsetView inset = editedInset(f, in.outlineEditTarget);
    put("insetLS", inset.width);
    // The corner slider follows the card's size; its value is clamped to it.
    const double cornerMax =
        std::max(std::min(in.layout.card.width(), in.layout.card.height()) * 0.5, 1.0);
    // A 400 × 300 card allows 150, so a stored corner of 200 shows as 150 while the framing keeps
    // 200. The floor of 1 leaves the slider a range even for an empty card.
    c.maxima.insert_or_assign("cornerLS", ControlPlan::SliderMax{cornerMax, false});
    put("cornerLS", std::min(f.bgCorner, cornerMax));
    // Styles 0 and 1 both select segment 0, and style 2 selects segment 1.
    c.selected.insert_or_assign("fgCornerStyleBar",
                                int(std::max<std::int64_t>(f.bgCornerStyle - 1, 0)));

    // The first shadow (or the default drop shadow) in the detail controls.
    ShadowControls::decide(f.bgShadowSpecs.empty() ? ShadowControls::defaultSpec()
                                                   : f.bgShadowSpecs.front(),
                           ShadowControls::framingNames, c);
    // Written after the shared shadow controls so that this value stands: without any shadow the
    // slider reads 0, not the default shadow's opacity.
    put("fgShadowOpacityLS", f.bgShadowSpecs.empty() ? 0 : f.bgShadowSpecs.front().opacity * 100);

    put("bgOpacityLS", f.bgOpacity);
    put("rotationLS", f.bgRotation * 180 / M_PI);
    put("yawLS", f.bgYaw * 180 / M_PI);
    put("pitchLS", f.bgPitch * 180 / M_PI);
    put("depthLS", f.bgDepth);
    c.enabled.insert_or_assign("depthLS", f.bgFrame == FrameStyle::macWindow ||
                                              f.bgFrame == FrameStyle::winWindow);
    const bool device = deviceFrame(f.bgFrame);
    put("brightLS", in.lightBrightness * 100);
    put("roughLS", in.glossiness * 100);
    // A stored pan of 0.5 reads 0, 0 reads -100 and 1 reads 100.
    put("panLS", (f.bgPanX - 0.5) * 200);
    for (const char *name : {"brightLS", "roughLS", "panLS"})
        c.enabled.insert_or_assign(name, device);
    c.shown.insert_or_assign("ipadOrientRow", f.bgFrame == FrameStyle::ipad);
    c.selected.insert_or_assign("ipadOrientSeg", f.bgIpadLandscape ? 1 : 0);
    const auto *palette = DeviceFrameColors::table(f.bgFrame);
    const bool hasPalette = palette && !palette->empty();
    c.shown.insert_or_assign("frameColorRow", hasPalette);
    if (hasPalette) {
        // The palette has at least one entry here, which the clamp needs for a valid upper bound.
        // With four colours a stored 9 shows the last, index 3.
        const auto i =
            std::clamp<std::int64_t>(f.bgFrameColor, 0, std::int64_t(palette->size()) - 1);
        c.titles.insert_or_assign("frameColorPill", (*palette)[std::size_t(i)].name);
    }
    put("edgeMarginLS", f.bgEdgeMargin);
    put("blurLS", f.bgBlur);
    // A stored 0.3 reads 50; the inset's brightness below uses the same scale.
    put("brightnessLS", f.bgBrightness / 0.006);
    put("cropTopLS", f.bgCropTop * 100);
    put("cropBottomLS", f.bgCropBottom * 100);
    put("cropLeftLS", f.bgCropLeft * 100);
    put("cropRightLS", f.bgCropRight * 100);
    // A custom mesh removes the border even though the kind is still gradient. The entry is then
    // written with no tag instead of being left out.
    c.borderedTag.insert_or_assign("gradientButtons", f.bgKind == BGKind::gradient && !f.bgMeshSpec
                                                          ? std::optional<long long>(f.bgGradient)
                                                          : std::nullopt);

    // Background swatches by kind.
    const Swatch cleared{};
    // Each branch writes both controls, so the plan covers them whatever the kind. none and
    // transparent show the colour control without a colour.
    switch (f.bgKind) {
    case BGKind::none:
    case BGKind::transparent:
        c.swatches.insert_or_assign("bgSolidControl", Swatch{Swatch::Kind::color, std::nullopt});
        c.swatches.insert_or_assign("bgGradControl", cleared);
        break;
    case BGKind::solid:
        c.swatches.insert_or_assign("bgSolidControl",
                                    Swatch{Swatch::Kind::color, toQColor(f.bgColor)});
        c.swatches.insert_or_assign("bgGradControl", cleared);
        break;
    case BGKind::linearGradient:
        c.swatches.insert_or_assign("bgSolidControl", cleared);
        c.swatches.insert_or_assign("bgGradControl",
                                    gradientSwatch(f.bgLinearStops.size(), f.bgLinearGradient));
        break;
    default:
        c.swatches.insert_or_assign("bgSolidControl", cleared);
        c.swatches.insert_or_assign("bgGradControl", cleared);
        break;
    }
    put("bgGradAngleLS", f.bgLinearAngle);

    // The edited inset.
    switch (inset.kind) {
    case InsetKind::auto_:
        c.swatches.insert_or_assign("insetColorControl", Swatch{Swatch::Kind::color, std::nullopt});
        c.swatches.insert_or_assign("insetGradControl", cleared);
        break;
    case InsetKind::solid:
        c.swatches.insert_or_assign(
            "insetColorControl",
            Swatch{Swatch::Kind::color,
                   inset.colour ? std::optional<QColor>(toQColor(*inset.colour)) : std::nullopt});
        c.swatches.insert_or_assign("insetGradControl", cleared);
        break;
    case InsetKind::gradient:
        c.swatches.insert_or_assign("insetColorControl", cleared);
        c.swatches.insert_or_assign("insetGradControl",
                                    gradientSwatch(inset.stops, inset.gradient));
        break;
    default:
        c.swatches.insert_or_assign("insetColorControl", cleared);
        c.swatches.insert_or_assign("insetGradControl", cleared);
        break;
    }
    put("insetGradAngleLS", inset.angle);
    put("insetBlurLS", inset.blur);
    put("insetBrightnessLS", inset.brightness / 0.006);
    put("insetOpacityLS", inset.opacity * 100);
    c.borderedTag.insert_or_assign("insetArtButtons",
                                   inset.kind == InsetKind::mesh && !inset.customMesh
                                       ? std::optional<long long>(inset.mesh)
                                       : std::nullopt);
    c.borderedTag.insert_or_assign("insetImageButtons", inset.kind == InsetKind::image
                                                            ? std::optional<long long>(inset.image)
                                                            : std::nullopt);
    c.borderedTag.insert_or_assign("wallpaperButtons", f.bgKind == BGKind::wallpaper
                                                           ? std::optional<long long>(f.bgWallpaper)
                                                           : std::nullopt);
    // Under a frame the card's own inset and corner do not apply.
    const bool plain = f.bgFrame == FrameStyle::none;
    for (const char *name :
         {"insetLS", "cornerLS", "fgCornerStyleBar", "insetColorControl", "insetGradControl"})
        c.enabled.insert_or_assign(name, plain);
    c.checked.insert_or_assign("autoBalanceSwitch", f.bgAutoBalance);
    // The first ratio within 0.001 of the stored one wins; if none is that close, this loop writes
    // no entry for ratioSeg.
    for (std::size_t i = 0; i < in.ratioValues.size(); ++i)
        if (std::abs(in.ratioValues[i] - f.bgRatio) <= 0.001) {
            c.selected.insert_or_assign("ratioSeg", int(i));
            break;
        }
    c.borderedTag.insert_or_assign("frameButtons",
                                   std::optional<long long>(FrameStyleInfo::rawValue(f.bgFrame)));
    const std::optional<int> cell = alignCell(effectiveCardAlign(f, in.layout));
    c.borderedTag.insert_or_assign("alignButtons",
                                   cell ? std::optional<long long>(*cell) : std::nullopt);
    c.selected.insert_or_assign("bgFillTabs", bgTab(f.bgKind));
    c.selected.insert_or_assign("insetFillTabs", insetTab(inset.kind));
    c.merge(framingWells(in));
    return c;
}

// Every key is present on every call: missing radii become an empty array, a missing corner slider
// value -1 and a missing finish an empty name.
nlohmann::json framingDump(const CanvasFraming &f, const DumpView &v) {
    nlohmann::json j = nlohmann::json::object();
    j["tab"] = v.tab;
    j["blank"] = v.blank;
    j["globalHidden"] = v.globalHidden;
    j["visibleRows"] = v.visibleRows;
    j["totalRows"] = v.totalRows;
    j["detailRows"] = v.detailRows;
    j["corner"] = f.bgCorner;
    j["cornerRadii"] = f.bgCornerRadii.value_or(std::vector<double>{});
    if (v.cornerSliderValue)
        j["cornerSliderValue"] = *v.cornerSliderValue;
    else
        j["cornerSliderValue"] = -1;
    j["selectedCardCorners"] =
        std::vector<int>(v.selectedCardCorners.begin(), v.selectedCardCorners.end());
    j["frame"] = FrameStyleInfo::rawValue(f.bgFrame);
    j["frameColor"] = f.bgFrameColor;
    const std::optional<DeviceFrameColor> finish = deviceFrameColor(f);
    j["frameColorName"] = finish ? finish->name.toStdString() : std::string();
    j["frameColorRowHidden"] = v.frameColorRowHidden;
    j["alignX"] = f.bgAlignX;
    j["alignY"] = f.bgAlignY;
    j["offsetX"] = f.bgOffsetX;
    j["offsetY"] = f.bgOffsetY;
    return j;
}

} // namespace pictavo::BackgroundSync
