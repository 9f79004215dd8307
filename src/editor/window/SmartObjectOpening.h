#pragma once

#include "editor/html/SmartObjectEntry.h"

namespace pictavo {

class AnnotationEditor;

// The real openers of `editor`, the nested result written back into its canvas.
SmartObjectOpeners smartObjectOpeners(AnnotationEditor &editor);

// A double click or menu command on smart object `index` of the editor's canvas.
void editSmartObject(AnnotationEditor &editor, int index);

} // namespace pictavo
