/*
 * Gathers the document's origin and scale, the session's text and anchor, and the editor's line
 * layout into one JSON object.
 */
#include "canvas/automation/TextEditingProbe.h"

#include "canvas/CanvasView.h"
#include "canvas/interaction/text/DecoTextLayout.h"
#include "canvas/interaction/text/InCanvasTextEditor.h"

namespace pictavo::TextEditingProbe {

nlohmann::json debugGeometry(CanvasView &view) {
    const CanvasDocument &doc = view.document();
    const BGLayout layout = doc.layout();
    const QPointF origin = layout.documentAnchor(doc.effectiveContentRect());
    InCanvasTextEditor &editor = view.textEditor();
    TextEditingSession &session = editor.session();
    // Both are needed: the draft comes from the session, the lines from the editor.
    const bool editing = session.mainOpen() && editor.textView();
    nlohmann::json out{{"pad", origin.x()}, {"editing", editing}};
    if (!editing)
        return out;
    const DecoTextLayout lines = editor.currentLayout();
    const Annotation draft = session.editingDraftAnnotation();
    // Measured at the draft's own font size and scaled only on output: a line height of 20 at
    // content scale 2 is reported as 40, comparable with the editor's pitch.
    const double drawn = session.textMetrics(draft, draft.fontSize, session.text()).lineH;
    nlohmann::json ys = nlohmann::json::array();
    for (int line = 0; line < lines.lineCount(); ++line)
        ys.push_back(lines.caretRect(lines.lineStart(line)).top());
    out["anchor"] = {{"x", session.editingAnchorPoint.x()}, {"y", session.editingAnchorPoint.y()}};
    out["string"] = session.text().toStdString();
    out["imageScale"] = layout.contentScale;
    out["layoutLineHeight"] = lines.lineHeight();
    out["drawLineH"] = drawn * layout.contentScale;
    out["caretLineYs"] = std::move(ys);
    return out;
}

} // namespace pictavo::TextEditingProbe
