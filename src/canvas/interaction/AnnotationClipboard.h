#pragma once

#include "document/Annotation.h"

#include <vector>

namespace pictavo {

class CanvasDocument;

// The in-process annotation clipboard, shared by every canvas of the process: what the last
// copy of a selection took. Pasting never changes it. Main thread.
namespace AnnotationClipboard {

const std::vector<Annotation> &contents();
// Replaces the contents.
void set(std::vector<Annotation> annotations);

// With a non-empty selection, copies the selected annotations in ascending index order into the
// clipboard; does nothing otherwise.
void copySelection(const CanvasDocument &doc);

} // namespace AnnotationClipboard
} // namespace pictavo
