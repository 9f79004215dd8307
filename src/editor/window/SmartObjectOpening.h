#pragma once

#include "editor/html/HTMLEditSheet.h"
#include "editor/html/SmartObjectEntry.h"

#include <cstdint>

namespace pictavo {

class AnnotationEditor;

// The real openers of `editor`, the nested result written back into its canvas.
SmartObjectOpeners smartObjectOpeners(AnnotationEditor &editor);

// What the HTML edit sheet needs of `editor`.
HTMLEditSheet::Host htmlEditSheetHost(AnnotationEditor &editor);

// Forgets what playback holds of object `index` after its source changed, and redraws.
void debugResetLiveObj(AnnotationEditor &editor, std::int64_t index);

// A double click or menu command on smart object `index` of the editor's canvas.
void editSmartObject(AnnotationEditor &editor, int index);

} // namespace pictavo
