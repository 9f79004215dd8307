#pragma once

#include "document/Tool.h"

namespace pictavo {

class CanvasDocument;

// The selection commands of the canvas: cycling with Tab, locking, grouping and ungrouping.
// Each records one undo step when it changes the document and does nothing (no undo step)
// when its precondition fails.
namespace SelectionCommands {

// Selects the next (previous) annotation after the highest selected one, wrapping around;
// groups are not expanded and hidden or locked annotations are not skipped. A drawing `tool`
// becomes the select tool first, so that the picked annotation can be moved at once. False
// (and the tool kept) without annotations.
bool cycleSelection(CanvasDocument &doc, Tool &tool, bool forward);
// Locks the selected annotations, or unlocks them when all are locked already.
bool toggleLockSelection(CanvasDocument &doc);
// Puts two or more selected annotations into a new group (the largest group id plus one).
bool groupSelection(CanvasDocument &doc);
// Dissolves every group a selected annotation belongs to, selected members or not.
bool ungroupSelection(CanvasDocument &doc);

} // namespace SelectionCommands
} // namespace pictavo
