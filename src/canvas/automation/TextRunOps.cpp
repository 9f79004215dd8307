/*
 * Takes the document, and for split and merge also the editing session, out of the view for
 * TextRunEdits, and treats an empty error string as success.
 */
#include "canvas/automation/TextRunOps.h"

#include "canvas/CanvasView.h"
#include "canvas/interaction/text/InCanvasTextEditor.h"
#include "canvas/setters/SelectionStyle.h"

namespace pictavo::TextRunOps {

namespace {

// Shared by the three operations, so they all notify alike. The callback may be unset and runs
// after the refresh.
void textRunsRedrawn(CanvasView &view) {
    view.refresh();
    if (view.styles().onStyleLiveUpdate)
        view.styles().onStyleLiveUpdate();
}

} // namespace

std::string debugSetTextRuns(CanvasView &view, std::int64_t index,
                             const std::vector<TextStyleRun> &runs) {
    std::string error = TextRunEdits::setTextRuns(view.document(), index, runs);
    if (error.empty())
        textRunsRedrawn(view);
    return error;
}

TextRunEdits::SplitResult splitTextByRuns(CanvasView &view, std::int64_t index) {
    auto result =
        TextRunEdits::splitTextByRuns(view.document(), view.textEditor().session(), index);
    // A failed split skips the redraw; the caller reads the reason from the result.
    if (result.error.empty())
        textRunsRedrawn(view);
    return result;
}

TextRunEdits::MergeResult mergeTextAnnotations(CanvasView &view,
                                               const std::vector<std::int64_t> &indices) {
    auto result =
        TextRunEdits::mergeTextAnnotations(view.document(), view.textEditor().session(), indices);
    if (result.error.empty())
        textRunsRedrawn(view);
    return result;
}

} // namespace pictavo::TextRunOps
