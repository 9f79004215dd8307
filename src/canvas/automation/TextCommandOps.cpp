/*
 * Applies scripted text changes to a canvas, either to the selection in the open editor or to
 * annotations in the document. The document edits work by list index: each builds a new annotation
 * from the current one, passes it to replaceAnnotation at the same index and then refreshes the
 * view. Only the find-and-replace records an undo step here.
 */
#include "canvas/automation/TextCommandOps.h"

#include "canvas/CanvasView.h"
#include "canvas/interaction/paths/AnchorPaths.h"
#include "canvas/interaction/text/DecoTextView.h"
#include "canvas/interaction/text/InCanvasTextEditor.h"
#include "canvas/interaction/text/TextMetricsCache.h"
#include "document/text/AnnotationFont.h"

#include <algorithm>

namespace pictavo::TextCommandOps {

bool debugSelectTextRange(CanvasView &view, std::int64_t loc, std::int64_t len) {
    DecoTextView *editing = view.textEditor().textView();
    if (!editing)
        return false;
    const std::int64_t length = editing->committedText().size();
    const std::int64_t from = std::clamp<std::int64_t>(loc, 0, length);
    // Comparing len with the units left, instead of adding loc and len, keeps a huge len from
    // overflowing, and the outer max turns a negative len into an empty selection. With 10 units,
    // loc 8 and len 5 give from 8 and count 2.
    const std::int64_t count = std::max<std::int64_t>(std::min(len, length - from), 0);
    editing->setSelection(int(from), int(from + count));
    editing->update();
    view.refresh();
    return true;
}

void debugSetText(CanvasView &view, const QString &text) {
    CanvasDocument &doc = view.document();
    const auto &selection = doc.selection();
    if (selection.size() != 1)
        return;
    const std::int64_t index = *selection.begin();
    if (index < 0 || std::size_t(index) >= doc.annotations().size())
        return;
    Annotation a = doc.annotations()[std::size_t(index)];
    a.text = text;
    doc.replaceAnnotation(std::size_t(index), std::move(a));
    view.refresh();
}

bool debugTextToPath(CanvasView &view, std::int64_t index) {
    CanvasDocument &doc = view.document();
    if (index < 0 || std::size_t(index) >= doc.annotations().size())
        return false;
    auto shape = AnchorPaths::convertTextToVectorShape(doc.annotations()[std::size_t(index)]);
    if (!shape)
        return false;
    doc.replaceAnnotation(std::size_t(index), std::move(*shape));
    view.refresh();
    return true;
}

std::vector<std::int64_t> replaceTextInAnnotations(CanvasView &view, const QString &find,
                                                   const QString &replace,
                                                   std::optional<std::int64_t> only) {
    CanvasDocument &doc = view.document();
    std::vector<std::int64_t> changed;
    if (find.isEmpty())
        return changed;
    const std::int64_t n = std::int64_t(doc.annotations().size());
    for (std::int64_t i = 0; i < n; ++i) {
        if (only && *only != i)
            continue;
        const Annotation &a = doc.annotations()[std::size_t(i)];
        if (a.text.isEmpty() || !a.text.contains(find, Qt::CaseSensitive))
            continue;
        // Recorded just before the first change, so a search without a match leaves no undo step
        // and several matches share one.
        if (changed.empty())
            doc.recordUndo();
        // The reference a points into the list that replaceAnnotation changes, so the edit is made
        // on a separate copy.
        Annotation edited = a;
        edited.text.replace(find, replace, Qt::CaseSensitive);
        doc.replaceAnnotation(std::size_t(i), std::move(edited));
        changed.push_back(i);
    }
    if (!changed.empty())
        view.refresh();
    return changed;
}

void debugInvalidateTextCaches(CanvasView &view) {
    AnnotationFont::fontsChanged();
    view.textEditor().metrics().clear();
    // Comes last, so that the redraw does not measure with the old metrics.
    view.refresh();
}

} // namespace pictavo::TextCommandOps
