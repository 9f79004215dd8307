/*
 * Reports the bounds and drawn extent of one annotation as JSON, taking a text's extent from the
 * text editor's own measurement and using the bounds for any other tool.
 */
#include "canvas/automation/Probes.h"

#include "canvas/CanvasView.h"
#include "canvas/geometry/AnnotationGeometry.h"
#include "canvas/interaction/text/InCanvasTextEditor.h"

#include <QFontMetricsF>

namespace pictavo::Probes {

nlohmann::json debugAnnoRect(CanvasView &view, std::int64_t index) {
    const auto &list = view.document().annotations();
    if (index < 0 || static_cast<std::size_t>(index) >= list.size())
        return {{"ok", false}, {"error", "bad index"}};
    const Annotation &a = list[static_cast<std::size_t>(index)];
    const QRectF bounds = AnnotationGeometry::annotationBounds(a);
    nlohmann::json out{{"ok", true},           {"x", bounds.x()},
                       {"y", bounds.y()},      {"w", bounds.width()},
                       {"h", bounds.height()}, {"tool", ToolInfo::caseName(a.tool)}};
    QRectF ink = bounds;
    if (a.tool == Tool::text) {
        const TextMetrics m = view.textEditor().session().textMetrics(a);
        // A measured ascent of zero or less counts as missing, and the font's own ascent stands in
        // for it.
        const double ascent = m.ascent > 0 ? m.ascent : QFontMetricsF(m.font).ascent();
        ink = QRectF(a.start.x() + m.padX, a.start.y() + m.padY, m.blockW, m.blockH);
        // The baseline is a document y coordinate: a start of 100, padding of 4 and ascent of 20
        // give 124.
        out["baseline"] = a.start.y() + m.padY + ascent;
    }
    out["inkX"] = ink.x();
    out["inkY"] = ink.y();
    out["inkW"] = ink.width();
    out["inkH"] = ink.height();
    return out;
}

} // namespace pictavo::Probes
