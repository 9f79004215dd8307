#pragma once

#include <QFont>
#include <QString>
#include <QVarLengthArray>
#include <atomic>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

namespace pictavo {

class GlyphFace;

// Shaping of one line of text with HarfBuzz, at no particular size: glyphs, clusters and
// advances in design units, so that one result serves every size. Lines are split into items
// of one face, one script and one direction; characters the line's font lacks are set with the
// fallback font Qt's font database picks for them. Results are cached (bounded, shared by all
// threads).
namespace TextShaping {

// 20 bytes: a paragraph's glyphs are written once and read a few times, and the less memory
// they take, the less of it a first layout has to touch. Trivially constructible, so that an
// array of them is not cleared before shaping writes every field.
struct Glyph {
    quint32 id;
    int cluster : 31; // UTF-16 offset of the glyph's cluster within the line
    // Cutting the text before this glyph's cluster and shaping the sides apart would change
    // the result.
    bool unsafeToBreak : 1;
    float advance;
    float dx, dy; // offset from the pen position, y up
};
static_assert(sizeof(Glyph) == 20);
static_assert(std::is_trivially_default_constructible_v<Glyph>);

// Glyphs held by the items that share them: the lines wrapped from a paragraph point into the
// paragraph's glyphs instead of copying them (and freeing the copies when they leave the cache).
class GlyphRange {
public:
    GlyphRange() = default;
    // `count` glyphs to be written through data() before the range is shared.
    explicit GlyphRange(std::size_t count);
    // The glyphs [from, to) of this range, held as long as either is.
    GlyphRange slice(std::size_t from, std::size_t to) const;

    Glyph *data() { return data_; }
    const Glyph *begin() const { return data_; }
    const Glyph *end() const { return data_ + size_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const Glyph &operator[](std::size_t i) const { return data_[i]; }

private:
    std::shared_ptr<Glyph[]> owner_;
    Glyph *data_ = nullptr;
    std::size_t size_ = 0;
};

struct Item {
    int start = 0, end = 0; // UTF-16 range of the line
    int span = 0;           // index of the span the item belongs to
    bool rtl = false;
    quint32 script = 0; // the script the item was shaped as (HarfBuzz's tag)
    std::shared_ptr<const GlyphFace> face;
    GlyphRange glyphs; // in visual order
    // Glyphs shared with a paragraph keep the paragraph's cluster offsets; this is where the
    // line starts in it.
    int clusterBase = 0;
    // The UTF-16 offset of a glyph's cluster within this line.
    int cluster(const Glyph &glyph) const { return glyph.cluster - clusterBase; }
};

// A stretch of the line set with one font. Spans cover the line in order without gaps.
struct Span {
    int start = 0, end = 0;
    QFont font;
    bool ligatures = true; // letter-spaced text is set without ligatures
};

// The items of a line: most lines are one item, held without an allocation of its own.
using Items = QVarLengthArray<Item, 1>;

struct ShapedLine {
    QString text;
    Items items; // in visual order

    // Offsets at which a line of this text may end, ascending, the text's length last: the
    // Unicode line-breaking opportunities, and, as in Qt's own layout, the end of every run of
    // white space. Found on first use.
    const std::vector<int> &breakOpportunities() const;

    // The line starts shareLines last shared this text's glyphs for (a hash).
    mutable std::atomic<std::size_t> sharedStarts{0};

private:
    // Not std::call_once: glibc's once wakes waiters with a system call every time it runs,
    // which a first layout would pay for every paragraph.
    mutable std::mutex breaksMutex_;
    mutable std::atomic<bool> breaksFound_{false};
    mutable std::vector<int> breaks_;
};

std::shared_ptr<const ShapedLine> shapeLine(const QString &text, const std::vector<Span> &spans);

// Lines wrapped from a paragraph shaped as one item: each line whose ends HarfBuzz marks safe to
// break takes its glyphs from the paragraph's, exactly what shaping it alone would give, so
// that setting the lines shapes nothing again. Returns, per line, what shapeLine now gives for
// it, or null for a line that could not share (or for all, when the same lines were shared
// before).
std::vector<std::shared_ptr<const ShapedLine>>
shareLines(const ShapedLine &paragraph, const Span &span, const std::vector<int> &starts);

// UTF-16 units of text the cache holds: never more than its bound.
qsizetype cachedUnitsHeld();

// Forgets every shaped line (the font database changed).
void clearCache();

} // namespace TextShaping
} // namespace pictavo
