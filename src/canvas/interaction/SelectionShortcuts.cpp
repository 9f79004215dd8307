#include "canvas/interaction/SelectionShortcuts.h"

#include "canvas/interaction/CardDragSteps.h"
#include "canvas/interaction/PointerController.h"
#include "canvas/layout/CardLayout.h"
#include "canvas/layout/CardPlacement.h"
#include "canvas/state/CanvasDocument.h"
#include "document/transform/AnnotationTransform.h"

#include <cmath>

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
    return layout.canvas.width() - layout.card.width() > 1 ||
           layout.canvas.height() - layout.card.height() > 1;
}

void selectAll(CanvasDocument &doc, PointerController &pointer) {
    if (doc.commitTextField)
        doc.commitTextField();
    const bool card = cardSelectable(doc);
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

void moveSelection(CanvasDocument &doc, PointerController &pointer, QPointF d) {
    const std::vector<Annotation> &list = doc.annotations();
    std::set<std::int64_t> groups;
    for (std::int64_t i : doc.selection())
        if (i >= 0 && std::size_t(i) < list.size() && list[std::size_t(i)].groupID != 0)
            groups.insert(list[std::size_t(i)].groupID);
    std::vector<std::size_t> moving;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (doc.selection().count(std::int64_t(i)) || groups.count(list[i].groupID))
            moving.push_back(i);
    if (moving.empty() || (d.x() == 0 && d.y() == 0))
        return;
    doc.recordUndo();
    for (std::size_t i : moving)
        doc.replaceAnnotation(
            i, AnnotationTransform::offset(doc.annotations()[i], d.x(), d.y(), true));
    redraw(pointer);
}

void nudgeCard(CanvasDocument &doc, PointerController &pointer, QPointF d) {
    CanvasFraming &f = doc.framing;
    const QPointF before(f.bgOffsetX, f.bgOffsetY);
    const QPointF next = CardPlacement::clampedCardOffset(f, before + d, doc.layout());
    if (std::abs(next.x() - before.x()) <= 0.001 && std::abs(next.y() - before.y()) <= 0.001)
        return;
    doc.recordUndo();
    const auto change = [&] {
        f.bgOffsetX = next.x();
        f.bgOffsetY = next.y();
    };
    if (doc.selection().empty())
        CardDragSteps::anchored(doc, change);
    else
        change();
    if (pointer.onCardMoved)
        pointer.onCardMoved();
    redraw(pointer);
}

void arrow(CanvasDocument &doc, PointerController &pointer, std::int64_t code, bool shift) {
    const QPointF d = arrowStep(code, shift);
    if (doc.cardSelected())
        nudgeCard(doc, pointer, d);
    else
        moveSelection(doc, pointer, d);
}

} // namespace pictavo::SelectionShortcuts
