#pragma once

#include <QFont>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace pictavo {

// The laid-out lines of single paragraphs of plain text, kept so that laying out a text again
// (every keystroke lays out the whole text, and the editor, its text view and the painter each
// ask for it) sets only the paragraphs whose text or style changed. Bounded and shared by all
// threads.
namespace ParagraphLayoutCache {

struct Lines {
    std::vector<QString> lines; // at least one; a wrapped line keeps its trailing spaces
    std::vector<double> widths; // typographic width of each line
};

// The lines of `paragraph` (no line feed in it) set in `font` with `kern` points after every
// character: wrapped at `wrapWidth` when it is more than 1, else the paragraph as one line.
// `fontKey` is font.key(), which the caller takes once for all its paragraphs.
std::shared_ptr<const Lines> lines(const QString &paragraph, const QFont &font,
                                   const QString &fontKey, double wrapWidth, double kern);

// How many paragraphs the calling thread has laid out (the cache did not hold them) since it
// started: what a keystroke costs in layout, independent of the machine's speed.
std::uint64_t laidOutOnThisThread();

// Forgets every paragraph (the font database changed).
void clear();

} // namespace ParagraphLayoutCache
} // namespace pictavo
