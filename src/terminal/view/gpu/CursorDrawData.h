#pragma once

#include "terminal/core/TerminalOptions.h"
#include "terminal/view/TextRunStyle.h"
#include "terminal/view/gpu/GlyphEntryCache.h"
#include "terminal/view/gpu/GpuCellRecords.h"

#include <QColor>
#include <QRectF>
#include <QString>
#include <vector>

namespace pictavo::term {

class TerminalContentsPainter;

// What the caret shows in a frame: where, in which style and colours, and whether at all.
struct CursorFrame {
    // The caret's cell in points from the view's top left, as the caret widget sits; its width
    // covers both cells of a wide character.
    QRectF bounds;
    CursorStyle style = CursorStyle::blinkBlock;
    bool visible = true; // shown by the program, on screen, not composing
    bool focused = true; // the view has focus (or the caret does not track it)
    bool blinkOn = true; // the shown half of a blink
    QColor caretColor;
    QColor textColor; // the character under a block
    QString text;     // that character, as the caret lays it out
    RunFace face = RunFace::normal;
    std::int64_t columnWidth = 1;
};

// The caret inside the frame: a flat block, underline or bar in the caret colour, and over a
// block the character under it in the caret's text colour, clipped to the cell. Empty while
// hidden, unfocused or in the dark half of a blink.
struct CursorDrawData {
    std::vector<ColorCell> shape;
    std::vector<TextCell> glyphsGray;
    std::vector<TextCell> glyphsColor;

    bool empty() const { return shape.empty() && glyphsGray.empty() && glyphsColor.empty(); }

    // `heightPx` is the drawable's height, for the y-up flip.
    static CursorDrawData build(const CursorFrame &cursor, double scale, double heightPx,
                                TerminalContentsPainter &contents, GlyphEntryCache &cache,
                                const GlyphAtlas &grayscale, const GlyphAtlas &color);
};

} // namespace pictavo::term
