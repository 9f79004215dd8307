/*
 * Chooses the stops a gradient editor begins with, applies its edits to one paint on the canvas
 * and stores finished gradients in the library. Editing and saving are separate paths: change
 * never writes to the library, and save never touches the canvas. An object serves a single
 * session, since its changed flag is set by the first edit and not cleared again.
 */
#include "editor/inspector/GradientEditing.h"

#include "canvas/CanvasView.h"
#include "canvas/setters/FillSetters.h"
#include "canvas/setters/OutlineSetters.h"
#include "canvas/setters/SelectionStyle.h"
#include "canvas/setters/StrokeSetters.h"
#include "document/paint/GradientStore.h"
#include "document/presets/NextAnnotationStyle.h"

#include <QScopedValueRollback>

namespace pictavo {

namespace {

// Answers an empty list for an index outside the library, which lets callers fall back to another
// source. The stops are copied out because the list read here ends with the function.
std::vector<GradientStop> gradientLibraryStops(long long index) {
    const auto all = GradientStore::all();
    if (index < 0 || index >= static_cast<long long>(all.size()))
        return {};
    return all[std::size_t(index)].stops;
}

// The paint's own stops and library index on an annotation or the style defaults.
struct PaintFields {
    // Borrowed, not owned: the pointer is good only while the annotation or style it was taken
    // from lives. A negative index means no library gradient.
    const std::vector<GradientStop> *stops;
    std::int64_t index;
};

PaintFields gradientOfAnnotation(const Annotation &a, GradientEditing::Paint p) {
    using P = GradientEditing::Paint;
    switch (p) {
    case P::fill:
        return {&a.fillGradientStops, a.fillGradient};
    case P::stroke:
        return {&a.strokeGradientStops, a.strokeGradient};
    case P::outline:
        return {&a.outlineGradientStops, a.outlineGradient};
    case P::outline2:
        return {&a.outline2GradientStops, a.outline2Gradient};
    }
    return {&a.fillGradientStops, a.fillGradient};
}

// The counterpart of gradientOfAnnotation for the style defaults; a new Paint value needs a case
// in both.
PaintFields gradientOfDefaults(const NextAnnotationStyle &s, GradientEditing::Paint p) {
    using P = GradientEditing::Paint;
    switch (p) {
    case P::fill:
        return {&s.styleFillGradientStops, s.styleFillGradient};
    case P::stroke:
        return {&s.styleStrokeGradientStops, s.styleStrokeGradient};
    case P::outline:
        return {&s.styleOutlineGradientStops, s.styleOutlineGradient};
    case P::outline2:
        return {&s.styleOutline2GradientStops, s.styleOutline2Gradient};
    }
    return {&s.styleFillGradientStops, s.styleFillGradient};
}

} // namespace

std::vector<GradientStop> GradientEditing::startingStops(const CanvasView &canvas, Paint paint,
                                                         std::optional<long long> editingIndex) {
    // An edited library entry wins outright. If its index is out of range the result is empty,
    // with no fallback to the paint.
    if (editingIndex)
        return gradientLibraryStops(*editingIndex);
    if (const auto a = canvas.queries().selectedAnnotation()) {
        const PaintFields f = gradientOfAnnotation(*a, paint);
        // Fewer than two stops do not count as a custom gradient. With one stop and index 3,
        // library entry 3 is used; if that is missing too, the defaults follow.
        if (f.stops->size() >= 2)
            return *f.stops;
        if (f.index >= 0)
            if (auto stops = gradientLibraryStops(f.index); !stops.empty())
                return stops;
    }
    auto &view = const_cast<CanvasView &>(canvas);
    const PaintFields d = gradientOfDefaults(view.styles().style(), paint);
    if (d.stops->size() >= 2)
        return *d.stops;
    // A default index of -1 becomes library entry 0, and an empty library gives no stops.
    return gradientLibraryStops(d.index >= 0 ? d.index : 0);
}

void GradientEditing::change(CanvasView &canvas, const std::vector<GradientStop> &stops) {
    SelectionStyle &s = canvas.styles();
    // The step is recorded before any setter runs, so it holds the gradient from before the
    // session. Without a selection none is recorded, yet the session still counts as changed.
    if (!changed_) {
        changed_ = true;
        if (!canvas.document().selection().empty())
            canvas.recordUndo();
    }
    // The session's undo step is taken: the setters record none of their own.
    const QScopedValueRollback coalescing(canvas.document().coalescingEdit, true);
    // The rollback object lives until the function returns, so each setter below runs with
    // coalescing on; afterwards the flag returns to its former value, which may itself be true.
    switch (paint_) {
    case Paint::fill:
        FillSetters::setFillGradientStops(s, stops);
        break;
    case Paint::stroke:
        StrokeSetters::setStrokeGradientStops(s, stops);
        break;
    case Paint::outline:
    case Paint::outline2:
        OutlineSetters::setOutlineGradientStops(
            s,
            paint_ == Paint::outline2 ? OutlineSetters::Slot::second : OutlineSetters::Slot::first,
            stops);
        break;
    }
}

void GradientEditing::save(const std::vector<GradientStop> &stops) const {
    if (editingIndex_) {
        GradientStore::update(*editingIndex_, GradientSpec{stops});
        return;
    }
    // The new gradient goes to the end: in a library of five it gets index 5 and the others keep
    // theirs. The session does not take on that index, so a second save appends another entry.
    auto all = GradientStore::all();
    all.push_back(GradientSpec{stops});
    GradientStore::save(all);
}

} // namespace pictavo
