// The control server's hooks on the editor; the work is in EditorControlHooks and
// CurrentFileReport.
#include "editor/window/AnnotationEditor.h"

#include "editor/window/CurrentFileReport.h"
#include "editor/window/EditorControlHooks.h"

namespace pictavo {

// Like the methods below, this passes the editor itself to a helper function of the same name and
// returns the answer unchanged, so a false from the helper reaches the caller as it is, with no
// message or retry added here.
bool AnnotationEditor::debugExport(const std::string &path, bool selectionOnly) {
    return EditorControlHooks::debugExport(*this, path, selectionOnly);
}

bool AnnotationEditor::debugExportEditable(const std::string &path) {
    return EditorControlHooks::debugExportEditable(*this, path);
}

bool AnnotationEditor::debugWindowImage(const std::string &path) {
    return EditorControlHooks::debugWindowImage(*this, path);
}

// Nothing comes back from this call, nor from debugDone and debugClose: a caller that needs the
// outcome has to query the editor's state afterwards.
void AnnotationEditor::debugQuickSave() {
    EditorControlHooks::debugQuickSave(*this);
}

void AnnotationEditor::debugDone() {
    EditorControlHooks::debugDone(*this);
}

void AnnotationEditor::debugClose() {
    EditorControlHooks::debugClose(*this);
}

nlohmann::json AnnotationEditor::debugImportAnnotations(const std::string &path, bool replace) {
    return EditorControlHooks::debugImportAnnotations(*this, path, replace);
}

// From here down the calls go to CurrentFileReport, which also gets the editor by reference, so
// nothing is cached at this level and each query asks the helper again.
nlohmann::json AnnotationEditor::debugCurrentFileInfo() {
    return CurrentFileReport::debugCurrentFileInfo(*this);
}

std::string AnnotationEditor::debugPrimaryVideoPath() {
    return CurrentFileReport::debugPrimaryVideoPath(*this);
}

int AnnotationEditor::debugAnnotationCount() {
    return CurrentFileReport::debugAnnotationCount(*this);
}

std::vector<std::int64_t> AnnotationEditor::debugBgImageTags() {
    return CurrentFileReport::debugBgImageTags(*this);
}

bool AnnotationEditor::isBlankCanvasDebug() {
    return CurrentFileReport::isBlankCanvasDebug(*this);
}

} // namespace pictavo
