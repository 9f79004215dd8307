// The editor's side of long exports: the progress sheet on its window and the clips they mix.
#include "canvas/CanvasView.h"
#include "editor/window/AnnotationEditor.h"

#include "editor/video/VideoMode.h"
#include "editor/window/ExportProgressPanel.h"
#include "kit/hosting/EditorKeyWindow.h"

namespace pictavo {

// Builds the panel on first use and returns that same one while exportProgress_ holds it, so show,
// update and end act on one sheet. window_ must be set before the first call.
ExportProgressPanel &AnnotationEditor::exportProgress() {
    if (!exportProgress_) {
        ExportProgressPanel::Hooks hooks;
        hooks.relieveMallocPressure = [](double seconds) { relieveMallocPressure(seconds); };
        exportProgress_ = std::make_unique<ExportProgressPanel>(window_, std::move(hooks));
    }
    return *exportProgress_;
}

void AnnotationEditor::showExportProgress(const std::optional<QString> &title) {
    exportProgress().show(title);
}

// The accessor creates a missing panel, so an update that comes before show never dereferences
// null.
void AnnotationEditor::updateExportProgress(double fraction) {
    exportProgress().update(fraction);
}

void AnnotationEditor::endExportProgress() {
    exportProgress().end();
}

void AnnotationEditor::exportCancelPressed() {
    exportProgress().cancelPressed();
}

// Asks the pointer directly, since a const method cannot call the creating accessor: with no panel
// yet, the answer is false.
bool AnnotationEditor::exportCancelRequested() const {
    return exportProgress_ && exportProgress_->cancelRequested();
}

std::vector<AudioClip> AnnotationEditor::effectiveAudioClips() const {
    return video_->effectiveAudioClips();
}

} // namespace pictavo
