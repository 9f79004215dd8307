#pragma once

#include "document/Annotation.h"

#include <vector>

namespace pictavo {

class CanvasDocument;

// The in-process annotation clipboard, shared by every canvas of the process: copies of the
// annotations copied last, in document order. Main thread.
namespace AnnotationClipboard {

const std::vector<Annotation> &contents();
bool empty();
// With annotations selected, replaces the contents by copies of them in ascending index order;
// with nothing selected, leaves the clipboard alone. True when something was copied.
bool copySelection(const CanvasDocument &doc);
void clear();

} // namespace AnnotationClipboard
} // namespace pictavo
