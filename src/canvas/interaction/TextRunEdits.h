#pragma once

#include "document/TextStyleRun.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pictavo {

class CanvasDocument;
class TextEditingSession;

// The style runs of text annotations: replacing them, splitting a text into one text per run and
// merging single-line texts back into one text with runs, each piece on the shared baseline.
// Every refusal returns its text and leaves the document, the selection and the undo stack as
// they were; every change is one undo step. The caller redraws and tells the style observers;
// the selection is set (and its observer told) here.
namespace TextRunEdits {

// Replaces the runs of the text at `index`; an empty list clears them on any text. A non-empty
// list must cover the text exactly (negative lengths count 0 but are stored as given). The error
// text, empty on success.
std::string setTextRuns(CanvasDocument &doc, std::int64_t index,
                        const std::vector<TextStyleRun> &runs);

struct SplitResult {
    std::vector<std::int64_t> indices; // the pieces, selected, in run order
    std::string error;                 // empty on success
};
// One text per run at the index (the card's layer follows); each piece keeps the line's
// baseline and starts where its first unit stood in the line.
SplitResult splitTextByRuns(CanvasDocument &doc, TextEditingSession &session, std::int64_t index);

struct MergeResult {
    std::int64_t index = -1; // the merged text, selected
    std::string error;       // empty on success
};
// The texts joined left to right (by start x) into one text with runs, styled as the largest
// fragment and keeping the leftmost fragment's baseline.
MergeResult mergeTextAnnotations(CanvasDocument &doc, TextEditingSession &session,
                                 const std::vector<std::int64_t> &indices);

} // namespace TextRunEdits
} // namespace pictavo
