#pragma once

#include "document/Annotation.h"
#include "editor/inspector/InspectorProbes.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace pictavo {

class AnnotationEditor;
class CanvasView;

// What the control server asks of one editor: exports to a path, a picture of the window, quick
// save, Done, close and annotation import. None shows a panel or a toast of its own or waits for
// the user; the dispatcher turns the results into its replies. Exports write atomically (a
// temporary file beside the target, then a rename): a failed write leaves no file and answers
// false. None of them marks the document saved.
namespace EditorControlHooks {

// The format is the path's extension lower-cased ("png" without one). A selection export as
// the save menu makes it; otherwise SVG, JPEG, PDF and WebP as saved, and any other key a PNG
// without the embedded document.
bool debugExport(AnnotationEditor &editor, const std::string &path, bool selectionOnly);
// The flattened PNG with the editable document embedded.
bool debugExportEditable(AnnotationEditor &editor, const std::string &path);
// A PNG of the window's content as displayed.
bool debugWindowImage(AnnotationEditor &editor, const std::string &path);
void debugQuickSave(AnnotationEditor &editor);
void debugDone(AnnotationEditor &editor);
// Closes the window at once: no question about unsaved edits, no parking.
void debugClose(AnnotationEditor &editor);

// The inspector's views for the control server's probes and drivers.
InspectorViews inspectorViews(AnnotationEditor &editor);
// Switches the canvas to the fit zoom and reports the canvas's size, frame, bounds and visible
// area, the zoom, and the card's and image's rectangles (no "ok").
nlohmann::json debugFitState(AnnotationEditor &editor);

// Reads the file and, when every item decodes, applies the annotations as one undo step:
// {"ok": true, "imported": n, "annotations": count} or the first failure's reply.
nlohmann::json debugImportAnnotations(AnnotationEditor &editor, const std::string &path,
                                      bool replace);
// Records one undo step, keeps only the video objects when `replace`, appends `annotations`
// without a time window of the playhead, clears the selection. Answers the annotation count.
int applyImport(CanvasView &canvas, std::vector<Annotation> annotations, bool replace);

} // namespace EditorControlHooks

} // namespace pictavo
