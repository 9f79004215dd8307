/*
 * Takes one snapshot of the canvas for the inspector's deciders and answers two counter questions
 * from it. The selection is read first, then pointer, text editor and document state, because the
 * last step depends on whether a single annotation was found. The counter lookups work on the
 * finished record and never go back to the canvas.
 */
#include "editor/inspector/decision/InspectorFacts.h"

#include "canvas/CanvasView.h"
#include "canvas/interaction/text/InCanvasTextEditor.h"
#include "canvas/interaction/text/TextEditingSession.h"
#include "canvas/layout/CardLayout.h"
#include "canvas/state/CanvasDocument.h"
#include "editor/inspector/decision/ObjectSync.h"

#include <algorithm>

namespace pictavo {

std::int64_t InspectorFacts::currentCounterGroup() const {
    // A stored group of 7 reads as 2 and −1 as 0, so the unsigned cast in counterStart cannot
    // wrap.
    return std::clamp<std::int64_t>(selected ? selected->counterGroup : style.styleCounterGroup, 0,
                                    2);
}

std::int64_t InspectorFacts::counterStart() const {
    const auto g = std::size_t(currentCounterGroup());
    // A list shorter than the group number gives start 1 instead of reading past its end.
    return g < counterStartNumbers.size() ? counterStartNumbers[g] : 1;
}

InspectorFacts gatherInspectorFacts(CanvasView &canvas) {
    InspectorFacts f;
    const CanvasDocument &doc = canvas.document();
    const SelectionQueries q = canvas.queries();
    f.selectionCount = std::int64_t(doc.selection().size());
    f.selected = q.selectedAnnotation();
    f.representative = q.representativeSelected();
    f.allSameTool = q.selectionAllSameTool();
    f.valuesMixed = q.selectionValuesMixed();
    f.selectedIsImageObject = q.selectedIsImageObject();
    f.selectedIsVideoObject = q.selectedIsVideoObject();
    f.selectedImageBalanced = q.selectedImageBalanced();
    f.currentTool = canvas.pointer().tool;
    f.textEditing = canvas.textEditor().textView() != nullptr;
    if (const TextEditingSession &session = canvas.textEditor().session(); session.mainOpen())
        f.editedText = session.editingDraftAnnotation();
    f.style = canvas.pointer().style;
    f.blankCanvas = doc.image().isBlankCanvas;
    const BGLayout layout = doc.layout();
    f.canvasSize = layout.canvas;
    f.contentScale = layout.contentScale;
    f.counterStartNumbers = doc.counterStartNumbers;
    f.counterPositionOrder = doc.counterPositionOrder;
    // This needs f.selected filled above. Several annotations without an override also leave it
    // empty, so they get a proxy too.
    if (!f.selected)
        if (const std::optional<Tool> t = ObjectSync::fallbackTool(f.currentTool))
            f.nextStyleProxy = canvas.styleProxy(*t, QPointF(0, 0));
    return f;
}

} // namespace pictavo
