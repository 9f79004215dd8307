/*
 * Reports the card's halftone settings as JSON and tries the halftone filter on the current base
 * image. The settings are copied onto a temporary blur annotation, because the filter takes its
 * parameters from an annotation, so the document gains none.
 */
#include "editor/inspector/HalftoneProbe.h"

#include "canvas/CanvasView.h"
#include "canvas/painters/HalftoneStylize.h"

namespace pictavo::HalftoneProbe {

namespace {

std::optional<Color> probeColor(const std::optional<std::vector<double>> &components) {
    if (!components)
        return std::nullopt;
    if (components->size() != 4)
        return Color::systemRed();
    return Color::fromRGBA(*components);
}

nlohmann::json colorArray(const std::optional<std::vector<double>> &components) {
    return components ? nlohmann::json(*components) : nlohmann::json::array();
}

} // namespace

Annotation probeAnnotation(const HalftoneSpec &card) {
    Annotation a(Tool::blur, QPointF(0, 0), QPointF(0, 0), Color::rgba(0, 0, 0));
    a.halftoneStyle = card.style;
    a.halftoneDotSize = card.dotSize;
    a.halftoneColorMode = card.colorMode;
    a.halftoneFg = probeColor(card.fg);
    a.halftoneBg = probeColor(card.bg);
    return a;
}

// False means either that there is no base image or that the filter gave no result. The filtered
// picture itself is dropped; only its presence counts.
bool filterWorks(CanvasView &canvas) {
    const QImage base =
        canvas.cardImages().effectiveImageBase(canvas.document(), canvas.viewState());
    if (base.isNull())
        return false;
    return HalftoneStylize::applyHalftoneFilter(
               base, probeAnnotation(canvas.document().framing.bgHalftone), true, false)
        .has_value();
}

nlohmann::json report(CanvasView &canvas) {
    const HalftoneSpec &h = canvas.document().framing.bgHalftone;
    // The "ok" value is fixed and says nothing about the filter, whose outcome is in "filterOK".
    // Each report with a base image runs the filter once.
    return {{"ok", true},
            {"on", h.on},
            {"style", h.style},
            {"dot", h.dotSize},
            {"colorMode", h.colorMode},
            {"fg", colorArray(h.fg)},
            {"bg", colorArray(h.bg)},
            {"filterOK", filterWorks(canvas)}};
}

} // namespace pictavo::HalftoneProbe
