#include "canvas/CanvasView.h"

#include "document/payload/FramingState.h"

#include <utility>

namespace pictavo {

namespace {

// An empty selection without telling the selection's listeners.
void clearSelectionQuietly(CanvasDocument &doc) {
    auto notify = std::move(doc.onSelectionChanged);
    doc.onSelectionChanged = nullptr;
    doc.setSelection({});
    doc.onSelectionChanged = std::move(notify);
}

} // namespace

void CanvasView::setAnnotations(std::vector<Annotation> annotations) {
    document_.setAnnotations(std::move(annotations));
    // A whole new list: nothing of the old selection means anything in it. The swap is not a
    // selection change of the user's, so its listeners hear nothing.
    clearSelectionQuietly(document_);
    refresh();
}

void CanvasView::debugClearSelection() {
    clearSelectionQuietly(document_);
    // Told even when nothing was selected: the caller wants the inspector to follow now.
    if (document_.onSelectionChanged)
        document_.onSelectionChanged();
    refresh();
}

FramingState CanvasView::currentFramingState() const {
    return document_.framing.currentFramingState();
}

void CanvasView::applyFramingState(const FramingState &state) {
    document_.framing.applyFramingState(state);
    // What was detected or drawn for the old framing is of no use for the new one.
    document_.cachedBalancedRect.reset();
    caches_.cardImages.dropBalance();
    autoBalance_.invalidate();
    refreshCard(CardRefresh::relayout);
}

} // namespace pictavo
