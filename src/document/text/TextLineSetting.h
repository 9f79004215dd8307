#pragma once

#include "document/text/TextMetrics.h"

#include <QPointF>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace pictavo {

class GlyphFace;

// One run of positioned glyphs of a set line, with the style of the text it came from.
struct SetGlyphRun {
    std::shared_ptr<const GlyphFace> face;
    double size = 0; // pixels per em
    std::vector<quint32> glyphs;
    std::vector<QPointF> positions; // x along the line from its start, y down from the baseline
    // The unhinted design advance of each glyph at the size, as the line was set with it
    // (letter spacing not included).
    std::vector<double> advances;
    double obliqueness = 0;
    std::optional<Color> color;
};

// A single line set without wrapping.
struct SetLine {
    std::vector<SetGlyphRun> runs;
    double width = 0; // typographic width (the advances), trailing spaces included
};

namespace TextLineSetting {

// The point size a catalogue font draws at (its size in device-independent pixels).
double pixelSize(const QFont &font);
// Ascender (up, positive) and descender (down, negative) of a font, as Core-Text-style values.
double ascender(const QFont &font);
double descender(const QFont &font);
// Extra space between lines that the font asks for.
double leading(const QFont &font);

// Sets one line of text: ranges of a styled line take their own attributes, the rest `base`.
SetLine setLine(const StyledLine &line, const TextAttrs &base);
SetLine setLine(const QString &text, const TextAttrs &attrs);
// The width of the line setLine sets, without collecting its glyphs.
double lineWidth(const StyledLine &line, const TextAttrs &base);
double lineWidth(const QString &text, const TextAttrs &attrs);
// The pen position before each UTF-16 unit of the line as setLine sets it, and the line's width
// after the last: where a caret stands. Units inside a cluster share the cluster's position.
std::vector<double> caretOffsets(const StyledLine &line, const TextAttrs &base);

// A paragraph wrapped at `maxWidth`: the offsets where its lines start (the first is 0), and,
// when asked for, each line's text and the width it sets with (what lineWidth gives for it).
// Never an empty line and never a cut inside a grapheme cluster or a ligature. A line fits
// when the advances of its text, trailing white space left out, fit.
struct WrappedParagraph {
    std::vector<int> starts;
    std::vector<QString> lines; // empty unless asked for
    std::vector<double> widths; // empty unless asked for
};
WrappedParagraph wrap(const QString &paragraph, const TextAttrs &attrs, double maxWidth,
                      bool withLines = false);

// The grapheme clusters of a text, in order.
std::vector<QString> graphemes(const QString &text);

// Forgets every cached face, shaped line, laid-out paragraph and font measure (the font
// database changed).
void clearCaches();

} // namespace TextLineSetting
} // namespace pictavo
