#pragma once

#include "terminal/buffer/BufferLine.h"
#include "terminal/graphics/KittyPlaceholderDecoder.h"
#include "terminal/view/TextRunStyle.h"

#include <QString>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace pictavo::term {

// Text of consecutive cells drawn alike.
struct TextRun {
    QString text;
    TextRunStyle style;

    bool operator==(const TextRun &) const = default;
};

// Cells of one width: each glyph of the runs takes one slot of `columnWidth` columns. A
// `cluster` segment is one cell whose text is several code points (a letter and its combining
// marks): all glyphs of its single run are set in that one slot.
struct ViewLineSegment {
    std::int64_t column = 0;
    std::int64_t columnWidth = 1;
    std::vector<TextRun> runs;
    bool cluster = false;

    bool operator==(const ViewLineSegment &) const = default;

    // The slots a run of `glyphCount` glyphs of this segment fills.
    std::int64_t slotCount(std::size_t glyphCount) const {
        return cluster ? std::min<std::int64_t>(std::int64_t(glyphCount), 1)
                       : std::int64_t(glyphCount);
    }
};

// A box-drawing, powerline or block-element cell the view draws itself so that it joins its
// neighbours.
struct CustomGlyphItem {
    std::int64_t column = 0;
    std::int64_t columnWidth = 1;
    char32_t codePoint = 0;
    QColor foreground;

    bool operator==(const CustomGlyphItem &) const = default;
};

// One row as the drawing paths see it.
struct ViewLineInfo {
    std::vector<ViewLineSegment> segments;
    std::optional<BufferLine::Images> images;
    std::vector<KittyPlaceholderCell> placeholders;
    std::vector<CustomGlyphItem> blockItems;
    std::vector<CustomGlyphItem> boxItems;
};

} // namespace pictavo::term
