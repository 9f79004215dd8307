// The canvas's keyboard commands and the selection edits they share with the context menu and
// the control server.

#include "canvas/CanvasView.h"

#include "canvas/KeyCommands.h"
#include "canvas/interaction/AnnotationClipboard.h"
#include "canvas/interaction/KeyDebugLog.h"
#include "canvas/interaction/SelectionEdits.h"
#include "canvas/interaction/text/InCanvasTextEditor.h"
#include "canvas/layout/CardLayout.h"
#include "document/payload/PngEncode.h"
#include "foundation/Toast.h"
#include "platform/Clipboard.h"

#include <QApplication>
#include <QKeyEvent>
#include <cmath>

namespace pictavo {

// The event and the focused widget are turned into plain values first; KeyCommands decides from
// these and returns whether the key was used.
bool CanvasView::performKeyEquivalent(QKeyEvent *event) {
    return KeyCommands::perform(*this, KeyCommands::press(*event),
                                KeyCommands::commandContext(*this, QApplication::focusWidget()));
}

void CanvasView::moveSelection(double dx, double dy) {
    const std::set<std::int64_t> &sel = document_.selection();
    // Groups are expanded before the filter, so selecting one member moves its group, less the
    // members that SelectionEdits::movable leaves out.
    const std::set<std::int64_t> movable =
        SelectionEdits::movable(document_, pointer_.hitTester().expandToGroups(sel));
    KeyDebugLog::log("canvas.moveSelection dx=" + KeyCommands::decimal(dx) +
                     " dy=" + KeyCommands::decimal(dy) + " sel=" + KeyCommands::indexList(sel) +
                     " movable=" + KeyCommands::indexList(movable));
    // Redraws through refreshEditedAnnotations, and only if something moved.
    if (SelectionEdits::moveAnnotations(document_, movable, dx, dy))
        refreshEditedAnnotations();
}

void CanvasView::nudgeCard(double dx, double dy) {
    if (!SelectionEdits::nudgeCard(document_, dx, dy))
        return;
    // Observers are told only when the nudge was carried out.
    if (pointer_.onCardMoved)
        pointer_.onCardMoved();
    refresh();
}

void CanvasView::duplicateSelection(double offset) {
    if (SelectionEdits::duplicateSelection(document_, offset))
        refresh();
}

void CanvasView::deleteSelectedNoUndo() {
    if (SelectionEdits::deleteSelectedNoUndo(document_))
        refresh();
}

void CanvasView::deleteSelection() {
    // Ends the text entry before the selection is read, since committing it can change the
    // document.
    text_->session().commitTextField();
    if (document_.selection().empty())
        return;
    // deleteSelectedNoUndo records nothing itself, so the undo step is made here, and only once
    // there is something to delete.
    document_.recordUndo();
    deleteSelectedNoUndo();
}

void CanvasView::selectAll() {
    // The margin of 1 absorbs small differences in size: a canvas of 101 around a card of 100
    // doesn't count as showing a surround, one of 102 does.
    const BGLayout layout = document_.layout();
    // The card is selectable too when the framing shows something around it.
    const bool cardSelectable = layout.canvas.width() > layout.card.width() + 1 ||
                                layout.canvas.height() > layout.card.height() + 1;
    const std::size_t count = document_.annotations().size();
    // With nothing to select, another tool stays active rather than being switched for no result.
    if (pointer_.tool != Tool::select && count == 0 && !cardSelectable)
        return;
    text_->session().commitTextField();
    if (pointer_.tool != Tool::select) {
        // The tool itself is set first; the hook then lets the rest of the editor follow the
        // switch.
        pointer_.setTool(Tool::select);
        if (pointer_.onToolShortcut)
            pointer_.onToolShortcut(Tool::select);
    }
    std::set<std::int64_t> all;
    for (std::size_t i = 0; i < count; ++i)
        all.insert(std::int64_t(i));
    // Compared before the move on the next line, which leaves the set with no value to rely on.
    const bool changed = all != document_.selection();
    document_.setSelection(std::move(all));
    if (cardSelectable)
        document_.setCardSelected(true);
    refresh();
    // setSelection reports a change itself; an unchanged selection is reported here.
    if (!changed && document_.onSelectionChanged)
        document_.onSelectionChanged();
}

void CanvasView::copySelection() {
    AnnotationClipboard::copySelection(document_);
}

void CanvasView::copyCard() {
    // Without PNG data the clipboard stays as it is and no message appears.
    if (const std::optional<QByteArray> png = document_.image().data("png")) {
        Clipboard::copyPNG(std::string_view(png->constData(), std::size_t(png->size())));
        Toast::show(QStringLiteral("スクショをコピーしました"), 2);
    }
}

// Picks the narrowest thing that is selected: the card comes first, even when annotations are
// selected too, then the selected annotations, and with nothing selected the exported picture of
// the whole canvas.
void CanvasView::copy() {
    if (document_.cardSelected())
        return copyCard();
    if (!document_.selection().empty()) {
        copySelection();
        return;
    }
    // A missing or null export ends the copy before the clipboard is touched, and so does a failed
    // encoding below.
    const std::optional<QImage> image = exportRep();
    if (!image || image->isNull())
        return;
    const std::optional<QByteArray> png = PngEncode::encode(*image, PngEncode::Use::transient);
    if (!png)
        return;
    Clipboard::copyPNG(std::string_view(png->constData(), std::size_t(png->size())));
    Toast::show(QStringLiteral("クリップボードにコピーしました"), 2);
}

void CanvasView::cut() {
    // The copy has to come first, because the deletion takes the selected annotations out of the
    // document. A card selected on its own is not deleted, as deleteSelection acts on annotations
    // alone.
    copySelection();
    deleteSelection();
}

} // namespace pictavo
