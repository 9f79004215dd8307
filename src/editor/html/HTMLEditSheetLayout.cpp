/*
 * Works out the sheet's sizes, render width and timing from an object's stored values, replacing
 * missing or non-finite ones with defaults and keeping results within fixed limits.
 */
#include "editor/html/HTMLEditSheetLayout.h"

#include "document/Annotation.h"
#include "foundation/Localization.h"

#include <algorithm>
#include <cmath>

namespace pictavo::HTMLEditSheetLayout {

namespace {

// A finite number typed into a field, or nothing.
std::optional<double> number(const QString &text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional(value) : std::nullopt;
}

double finiteOr(double value, double fallback) {
    return std::isfinite(value) ? value : fallback;
}

} // namespace

Preview preview(const Annotation &a, std::optional<double> rectW, std::optional<double> rectH) {
    Preview p;
    const double renderW = finiteOr(a.htmlRenderW, 0), renderH = finiteOr(a.htmlRenderH, 0);
    p.cssW = std::max(40.0, renderW > 0 ? renderW : finiteOr(rectW.value_or(400), 400));
    p.cssH = renderH > 0 ? renderH : finiteOr(rectH.value_or(200), 200);
    p.zoom = std::min(previewMaxWidth / p.cssW, 1.0);
    p.engineZoom = std::max(p.zoom, minZoom);
    p.viewW = int(std::lround(p.zoom * p.cssW));
    // At zoom 1, a page 20 high is raised to 40 and then shown 100 high; one of 1000 is cut to
    // 520.
    p.viewH = int(std::lround(std::clamp(p.zoom * std::max(p.cssH, 40.0), 100.0, 520.0)));
    return p;
}

double applyWidth(const Annotation &a, std::optional<double> rectW) {
    const double w = finiteOr(rectW.value_or(400), 400);
    const double padX = finiteOr(a.htmlPadX, 0), renderW = finiteOr(a.htmlRenderW, 0);
    // Takes the padding off in render pixels, then scales to the measured width: render width 440,
    // padding 20 and measured 220 give 400 * 220 / 440 = 200.
    const double width = renderW > 0 ? (renderW - 2 * padX) * w / renderW : w - 2 * padX;
    return std::max(40.0, finiteOr(width, 40));
}

Timing timing(const Annotation &a, const QString &durationText, const QString &fpsText) {
    // Written as a negation so that a NaN duration also counts as still.
    if (!(a.htmlDuration > 0))
        return {0, a.htmlFPS};
    const double duration = number(durationText).value_or(a.htmlDuration);
    const double fps = number(fpsText).value_or(finiteOr(a.htmlFPS, 30));
    return {std::clamp(duration, 0.1, 30.0), std::clamp(fps, 5.0, 60.0)};
}

QString title(bool animated) {
    return animated ? LE("HTMLアニメーションを編集") : LE("HTMLオブジェクトを編集");
}

} // namespace pictavo::HTMLEditSheetLayout
