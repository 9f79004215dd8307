#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QString>
#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

namespace pictavo::term {

// The glyphs of one run of text in one font, in logical order across the fonts that set them
// (characters the font lacks come from the fallback Qt's font database picks). Positions are
// relative to the pen at the run's start on the baseline.
struct ShapedRun {
    struct Piece {
        QRawFont font;
        std::vector<quint32> glyphs;
        std::vector<QPointF> positions;
        // The font the run asked for set these glyphs (not a fallback face).
        bool primaryFace = true;
        // Identifies the face and size, for caches of per-glyph results.
        QString faceKey;
    };
    std::vector<Piece> pieces;
    std::size_t glyphCount = 0;
    // The pen's advance over the whole run.
    double advance = 0;
};

// Shaped runs by text and font, bounded: a store into a full cache drops the oldest entry first
// (first in, first out). Terminal rows repeat the same words and prompts, so most runs are
// shaped once.
class ShaperCache {
public:
    static constexpr std::size_t defaultLimit = 2048;
    explicit ShaperCache(std::size_t limit = defaultLimit) : limit_(limit) {}

    std::shared_ptr<const ShapedRun> shape(const QString &text, const QFont &font);
    // With the font's key (QFont::key()) computed once by the caller.
    std::shared_ptr<const ShapedRun> shape(const QString &text, const QFont &font,
                                           const QString &fontKey);

    std::uint64_t hits() const { return hits_; }
    std::uint64_t misses() const { return misses_; }
    double hitRate() const;
    std::size_t size() const { return runs_.size(); }
    void clear();

private:
    struct Key {
        QString text;
        QString font;
        bool operator==(const Key &) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key &k) const;
    };

    std::size_t limit_;
    std::unordered_map<Key, std::shared_ptr<const ShapedRun>, KeyHash> runs_;
    std::deque<Key> order_; // oldest first
    std::uint64_t hits_ = 0;
    std::uint64_t misses_ = 0;
};

} // namespace pictavo::term
