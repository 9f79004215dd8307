#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace pictavo {

class CanvasView;

// The text edits the control server makes on a canvas besides the style runs: the selection
// inside the text being edited, the text of the selected annotation, turning a text into a shape
// and find-and-replace across texts.
namespace TextCommandOps {

// Selects UTF-16 units loc ... loc + len of the text being edited, clamped to the text; false
// when no text is being edited.
bool debugSelectTextRange(CanvasView &view, std::int64_t loc, std::int64_t len);
// The text of the one selected annotation becomes `text` (no undo step); nothing unless exactly
// one valid annotation is selected.
void debugSetText(CanvasView &view, const QString &text);
// Replaces the text at `index` by a vector shape of its glyphs (no undo step); false for a bad
// index or when no shape could be made.
bool debugTextToPath(CanvasView &view, std::int64_t index);
// Replaces every occurrence of `find` in the non-empty texts (or only in the one at `only`) as
// one undo step; the changed indices, ascending.
std::vector<std::int64_t> replaceTextInAnnotations(CanvasView &view, const QString &find,
                                                   const QString &replace,
                                                   std::optional<std::int64_t> only);
// Texts are measured and drawn again with the fonts registered now (after a font was loaded).
void debugInvalidateTextCaches(CanvasView &view);

} // namespace TextCommandOps
} // namespace pictavo
