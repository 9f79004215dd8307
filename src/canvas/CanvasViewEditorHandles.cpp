// The box handles of the text being typed in place: a drag of one resizes the open editor (its
// wrap width from an edge, its font size and wrap width from a corner) instead of a stored text.

#include "canvas/CanvasView.h"
#include "canvas/interaction/text/InCanvasTextEditor.h"

namespace pictavo {

void CanvasView::installEditorHandles() {
    TextEditingSession &session = text_->session();
    pointer_.editingHandleHit = [&session](QPointF p, double viewScale) {
        return session.editingHandleHit(p, viewScale);
    };
    pointer_.editingDraft = [&session]() -> std::optional<Annotation> {
        if (!session.mainOpen())
            return std::nullopt;
        return session.editingDraftAnnotation();
    };
    pointer_.resizeEditor = [this, &session](const HandleStep::EditorResize &r) {
        session.editingSpec.textWrapWidth = r.wrapWidth;
        session.editingAnchorPoint = r.anchor;
        if (!r.wrapOnly) {
            session.editingFontSize = r.fontSize;
            session.editingSpec.fontSize = r.fontSize;
        }
        if (session.hooks.reconfigureMain)
            session.hooks.reconfigureMain();
        if (!r.wrapOnly && pointer_.onStyleLiveUpdate)
            pointer_.onStyleLiveUpdate();
        refresh();
    };
}

} // namespace pictavo
