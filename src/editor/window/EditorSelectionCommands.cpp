/*
 * Runs the selection commands by passing the canvas's document and pointer to SelectionShortcuts,
 * or by nudging the canvas itself, and answers each with a JSON object.
 */
#include "editor/window/EditorSelectionCommands.h"

#include "canvas/CanvasView.h"
#include "canvas/interaction/SelectionShortcuts.h"
#include "canvas/layout/CardLayout.h"

namespace pictavo {

nlohmann::json EditorSelectionCommands::debugSelectAll() {
    SelectionShortcuts::selectAll(canvas_.document(), canvas_.pointer());
    return {{"ok", true}};
}

nlohmann::json EditorSelectionCommands::debugSelectCard() {
    SelectionShortcuts::selectCard(canvas_.document(), canvas_.pointer());
    return {{"ok", true}};
}

nlohmann::json EditorSelectionCommands::debugArrow(std::int64_t code, bool shift) {
    CanvasDocument &doc = canvas_.document();
    // The same moves as the arrow keys on the canvas, also for a step of (0, 0).
    const QPointF d = SelectionShortcuts::arrowStep(code, shift);
    if (doc.cardSelected())
        canvas_.nudgeCard(d.x(), d.y());
    else
        canvas_.moveSelection(d.x(), d.y());
    // Calling an empty std::function throws, so the hook is tested first.
    if (syncBackgroundControls)
        syncBackgroundControls();
    // The layout is read after the move, so the reply has the new positions.
    const BGLayout layout = doc.layout();
    const QRectF content = doc.effectiveContentRect();
    const QPointF origin = layout.documentAnchor(content);
    nlohmann::json first = nlohmann::json::array();
    // Annotation points are stored relative to the content and converted to canvas coordinates
    // here; two numbers in braces become a JSON array.
    if (!doc.annotations().empty()) {
        const QPointF p = layout.toCanvas(doc.annotations().front().start, content);
        first = {p.x(), p.y()};
    }
    return {{"ok", true}, {"imgOrigin", {origin.x(), origin.y()}}, {"ann0World", first}};
}

} // namespace pictavo
