#pragma once

#include "document/Annotation.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace pictavo {

class CanvasDocument;

// The in-process annotation clipboard, shared by every canvas of the process: what the last
// copy of a selection took, and the desktop clipboard's change count at that moment (so a paste
// can tell whether something was copied elsewhere since). Pasting never changes it. Main thread.
namespace AnnotationClipboard {

const std::vector<Annotation> &contents();
// The desktop clipboard's change count noted by the last copy.
std::uint64_t noted();
// Replaces the contents and notes the desktop clipboard's current change count.
void set(std::vector<Annotation> annotations);

// With a non-empty selection, copies the selected annotations in ascending index order into the
// clipboard; does nothing otherwise.
void copySelection(const CanvasDocument &doc);

// Whether a paste should try the desktop clipboard's image first: the annotation clipboard is
// empty, or something was copied elsewhere since the last annotation copy.
bool desktopImageFirst();

// The copies a paste appends to `existing`, in clipboard order. With a video playhead more than
// 0.01 s away from the clipboard's earliest start, the copies move in time to the playhead and
// keep their place; otherwise they move by (16, 16) points with their keyframes. Each copy has
// its own control identity and counter number 0; groups get fresh numbers above every group of
// `existing`, copies of one group sharing one.
std::vector<Annotation> pastedCopies(const std::vector<Annotation> &clipboard,
                                     const std::vector<Annotation> &existing,
                                     std::optional<double> playhead);

} // namespace AnnotationClipboard
} // namespace pictavo
