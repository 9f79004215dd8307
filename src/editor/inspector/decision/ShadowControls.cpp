/*
 * Translates one ShadowSpec into the states of a set of shadow controls. decide takes the control
 * names from a Names table, so the same rules serve both inspectors and only the table differs.
 * The title functions supply the pill texts, and distance and angle turn the stored x and y offset
 * into the two numbers the sliders show.
 */
#include "editor/inspector/decision/ShadowControls.h"

#include "document/paint/GradientSpecOps.h"

#include <algorithm>
#include <cmath>

namespace pictavo::ShadowControls {

// Filled by position in the field order of Names. All entries are plain strings, so a misplaced
// one compiles and sends a value to the wrong control.
const Names objectNames{"shadowTypePill",     "shadowBlendPill",  "shadowContourPill",
                        "shadowContourMenu",  "shadowColorWell",  "shadowBlurLS",
                        "shadowSpreadLS",     "shadowDistanceLS", "shadowAngleLS",
                        "shadowGrainLS",      "shadowTaperLS",    "shadowDetailRow",
                        "shadowKnockoutCheck"};
// The framing inspector has no knockout checkbox, hence the null at the end, which decide tests
// for.
const Names framingNames{"fgShadowTypePill",
                         "fgShadowBlendPill",
                         "fgShadowContourPill",
                         "fgShadowContourMenu",
                         "fgShadowColorWell",
                         "fgShadowBlurLS",
                         "fgShadowSpreadLS",
                         "fgShadowDistLS",
                         "fgShadowAngleLS",
                         "fgShadowGrainLS",
                         "fgShadowTaperLS",
                         "fgShadowDetailRow",
                         nullptr};

QString typeTitle(ShadowSpec::Kind kind) {
    using K = ShadowSpec::Kind;
    switch (kind) {
    case K::drop:
        return QStringLiteral("ドロップ");
    case K::inner:
        return QStringLiteral("インナー");
    case K::contact:
        return QStringLiteral("接地");
    case K::cast:
        return QStringLiteral("投影");
    case K::long_:
        return QStringLiteral("ロング");
    case K::longSolid:
        return QStringLiteral("ロング(ベタ)");
    case K::hard:
        return QStringLiteral("ハード");
    }
    // Reached only by a value outside the cases above, which then reads as a drop shadow.
    return QStringLiteral("ドロップ");
}

QString blendTitle(ShadowSpec::Blend blend) {
    return blend == ShadowSpec::Blend::multiply ? QStringLiteral("乗算") : QStringLiteral("通常");
}

QString contourTitle(ShadowSpec::Contour contour) {
    switch (contour) {
    case ShadowSpec::Contour::linear:
        return QStringLiteral("直線");
    case ShadowSpec::Contour::ring:
        return QStringLiteral("リング");
    case ShadowSpec::Contour::gaussian:
        // Leaves the switch for the shared return below, which also serves a value outside the
        // three contours.
        break;
    }
    return QStringLiteral("ガウス");
}

ShadowSpec defaultSpec() {
    return ShadowSpec{}; // drop, black at 0.5, offset (0, 6), blur 8, gaussian
}

double distance(double x, double y) {
    return std::hypot(x, y);
}

// atan2 returns -180 to 180 degrees, so negative results are moved up a full turn. Offset (0, 6)
// gives 90, (0, -6) gives -90 and so 270, and (0, 0) gives 0.
double angle(double x, double y) {
    double deg = std::atan2(y, x) * 180 / M_PI;
    return deg < 0 ? deg + 360 : deg;
}

void decide(const ShadowSpec &spec, const Names &n, ControlPlan &c) {
    using K = ShadowSpec::Kind;
    c.titles.insert_or_assign(n.typePill, typeTitle(spec.type));
    c.titles.insert_or_assign(n.blendPill, blendTitle(spec.blend));
    c.titles.insert_or_assign(n.contourPill, contourTitle(spec.contour));
    QColor colour = toQColor(spec.colorNS());
    // The well shows colour and opacity together. The clamp is needed because setAlphaF accepts
    // only 0 to 1.
    colour.setAlphaF(float(std::clamp(spec.opacity, 0.0, 1.0)));
    c.colors.insert_or_assign(n.colorWell, colour);
    c.values.insert_or_assign(n.blurLS, spec.blur);
    // A hard shadow has its blur slider disabled, but the stored blur is still shown.
    c.enabled.insert_or_assign(n.blurLS, spec.type != K::hard);
    c.values.insert_or_assign(n.spreadLS, spec.spread);
    c.values.insert_or_assign(n.distanceLS, distance(spec.offsetX, spec.offsetY));
    c.values.insert_or_assign(n.angleLS, angle(spec.offsetX, spec.offsetY));
    c.values.insert_or_assign(n.grainLS, spec.grain * 100);
    c.values.insert_or_assign(n.taperLS, spec.taper * 100);
    // Taper can be edited only for the two long kinds.
    c.enabled.insert_or_assign(n.taperLS, spec.type == K::long_ || spec.type == K::longSolid);
    // The item at index 2 of the contour menu is available for hard and drop shadows only.
    c.menuItemEnabled.insert_or_assign(n.contourMenu,
                                       std::pair{2, spec.type == K::hard || spec.type == K::drop});
    if (n.knockoutCheck)
        c.checked.insert_or_assign(n.knockoutCheck, spec.knockout);
    // The row reads "自動" only while blend, grain, taper, contour and knockout are all at rest, so
    // a grain of 0.02 alone makes it "カスタム". Kind, blur, spread and offset don't count. A new
    // detail setting has to join this test, or changing it won't show in the summary.
    const bool automatic = spec.blend == ShadowSpec::Blend::normal && spec.grain <= 0.001 &&
                           spec.taper <= 0.001 && spec.contour == ShadowSpec::Contour::gaussian &&
                           !spec.knockout;
    c.wells.insert_or_assign(
        n.detailRow,
        ControlPlan::WellShow{automatic ? QStringLiteral("自動") : QStringLiteral("カスタム"),
                              std::nullopt});
}

} // namespace pictavo::ShadowControls
