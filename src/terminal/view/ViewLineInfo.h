#pragma once

#include "terminal/buffer/BufferLine.h"
#include "terminal/graphics/KittyPlaceholderDecoder.h"
#include "terminal/view/TextRunStyle.h"

#include <QString>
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

// Cells of one width: each glyph of the runs takes one slot of `columnWidth` columns.
struct ViewLineSegment {
    std::int64_t column = 0;
    std::int64_t columnWidth = 1;
    std::vector<TextRun> runs;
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
