#pragma once

#include "document/Color.h"

#include <QFont>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace pictavo {

// The attributes a stretch of laid-out text is set with: its font, extra spacing after every
// character (points) and the slant of a synthetic italic (glyph x moves by obliqueness x height
// above the baseline). Colour is carried by StyledRange only.
struct TextAttrs {
    QFont font;
    double kern = 0;
    double obliqueness = 0;
};

// One styled stretch of a line: UTF-16 offset and length within the line.
struct StyledRange {
    int start = 0;
    int length = 0;
    TextAttrs attrs;
    std::optional<Color> color;
};

// A line of rich text with its styled stretches (in order, not overlapping); text outside
// every range is set with the base font.
struct StyledLine {
    QString text;
    std::vector<StyledRange> ranges;
};

// The laid-out text of an annotation. Lengths are points; lines are columns in vertical text.
struct TextMetrics {
    QFont font;                     // base font (family, weight, italic, size)
    std::vector<QString> lines;     // laid-out lines, or columns of vertical text
    std::vector<double> lineWidths; // typographic width of each line, or column length
    double lineH = 0;               // line pitch, or character pitch in vertical text
    double blockW = 0;
    double blockH = 0;
    double padX = 0;
    double padY = 0;
    double kern = 0;   // extra spacing per character
    double ascent = 0; // tallest ascender of the fonts in use (rich text), else 0
    double textH = 0;  // tallest ascender-minus-descender (rich text), else 0
    std::optional<std::vector<StyledLine>> attrLines; // rich text only
};

// Where a line `width` long starts inside a block `blockW` wide, for an annotation's text
// alignment: 0 left (and any value it does not know), 1 centred, 2 right.
inline double textAlignOffset(std::int64_t align, double blockW, double width) {
    if (align == 1)
        return (blockW - width) / 2;
    if (align == 2)
        return blockW - width;
    return 0;
}

} // namespace pictavo
