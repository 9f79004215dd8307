/*
 * Turns select-all, select-card and arrow key requests into changes of the document's selection
 * and card flag. The pointer controller supplies the tool and an optional redraw callback, and
 * callbacks that are not set are skipped.
 */
#include "canvas/interaction/SelectionShortcuts.h"

#include "canvas/interaction/PointerController.h"
#include "canvas/layout/CardLayout.h"
#include "canvas/state/CanvasDocument.h"

namespace pictavo::SelectionShortcuts {

namespace {

void redraw(PointerController &pointer) {
    if (pointer.onRedraw)
        pointer.onRedraw();
}

} // namespace

bool cardSelectable(const CanvasDocument &doc) {
    if (doc.framing.bgKind == BGKind::none && !doc.hasFraming())
        return false;
    const BGLayout layout = doc.layout();
    // One direction is enough: a card 780 wide on an 800 wide canvas qualifies even at full
    // height, while a gap of exactly 1 does not.
    return layout.canvas.width() - layout.card.width() > 1 ||
           layout.canvas.height() - layout.card.height() > 1;
}

void selectAll(CanvasDocument &doc, PointerController &pointer) {
    // Runs before the card and the list are examined, so the selection is built from the state the
    // commit leaves behind.
    if (doc.commitTextField)
        doc.commitTextField();
    const bool card = cardSelectable(doc);
    // With the select tool already active the function carries on even when there is nothing to
    // select, and sets an empty selection.
    if (pointer.tool != Tool::select && doc.annotations().empty() && !card)
        return;
    pointer.tool = Tool::select;
    if (pointer.onToolShortcut)
        pointer.onToolShortcut(Tool::select);
    std::set<std::int64_t> all;
    for (std::size_t i = 0; i < doc.annotations().size(); ++i)
        all.insert(std::int64_t(i));
    doc.setSelection(std::move(all));
    doc.setCardSelected(card);
    redraw(pointer);
    if (doc.onSelectionChanged)
        doc.onSelectionChanged();
}

void selectCard(CanvasDocument &doc, PointerController &pointer) {
    doc.setCardSelected(true);
    doc.setSelection({});
    redraw(pointer);
}

QPointF arrowStep(std::int64_t code, bool shift) {
    const double step = shift ? 10 : 1;
    switch (code) {
    case 123:
        return {-step, 0};
    case 124:
        return {step, 0};
    case 125:
        return {0, step};
    case 126:
        return {0, -step};
    default:
        return {0, 0};
    }
}

} // namespace pictavo::SelectionShortcuts
