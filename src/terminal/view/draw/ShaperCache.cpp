/*
 * Shapes a run of text with QTextLayout and keeps the result under its text and font key. A miss
 * lays the text out as one line, splits it into a piece per glyph run and stores it, dropping the
 * oldest entries if the cache is full. Results are shared pointers, so a run still in use outlives
 * its eviction.
 */
#include "terminal/view/draw/ShaperCache.h"

#include "platform/RawFontFamily.h"

#include <QFontInfo>
#include <QTextLayout>
#include <algorithm>

namespace pictavo::term {

std::size_t ShaperCache::KeyHash::operator()(const Key &k) const {
    return qHash(k.text) ^ (qHash(k.font) * 31);
}

double ShaperCache::hitRate() const {
    const std::uint64_t all = hits_ + misses_;
    return all ? double(hits_) / double(all) : 0;
}

// The hit and miss counts go on, so hitRate() also covers lookups made before a clear.
void ShaperCache::clear() {
    runs_.clear();
    order_.clear();
}

std::shared_ptr<const ShapedRun> ShaperCache::shape(const QString &text, const QFont &font) {
    return shape(text, font, font.key());
}

std::shared_ptr<const ShapedRun> ShaperCache::shape(const QString &text, const QFont &font,
                                                    const QString &fontKey) {
    Key key{text, fontKey};
    if (auto it = runs_.find(key); it != runs_.end()) {
        ++hits_;
        return it->second;
    }
    ++misses_;
    auto run = std::make_shared<ShapedRun>();
    QTextLayout layout(text, font);
    layout.setCacheEnabled(false);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(1e6);
    layout.endLayout();
    if (line.isValid()) {
        const double baseline = line.ascent();
        run->advance = line.horizontalAdvance();
        auto glyphRuns = line.glyphRuns();
        // Left to right, the order the grid's slots are filled in.
        std::stable_sort(
            glyphRuns.begin(), glyphRuns.end(), [](const QGlyphRun &a, const QGlyphRun &b) {
                const auto pa = a.positions(), pb = b.positions();
                // Runs without glyphs sort as if at 0, and the stable sort keeps ties in Qt's
                // order.
                return (pa.isEmpty() ? 0 : pa.first().x()) < (pb.isEmpty() ? 0 : pb.first().x());
            });
        const QString family = QFontInfo(font).family();
        for (const QGlyphRun &g : glyphRuns) {
            ShapedRun::Piece piece;
            piece.font = g.rawFont();
            const QString pieceFamily = RawFontFamily::of(piece.font);
            piece.primaryFace = pieceFamily == family;
            piece.faceKey = pieceFamily + QLatin1Char('/') +
                            QString::number(piece.font.pixelSize()) + QLatin1Char('/') +
                            QString::number(int(piece.font.weight())) + QLatin1Char('/') +
                            QString::number(int(piece.font.style()));
            const auto indexes = g.glyphIndexes();
            const auto positions = g.positions();
            piece.glyphs.assign(indexes.begin(), indexes.end());
            // Qt measures y from the line's top; taking off the ascent puts a glyph on the
            // baseline at 0.
            for (const QPointF &p : positions)
                piece.positions.push_back(QPointF(p.x(), p.y() - baseline));
            run->glyphCount += piece.glyphs.size();
            run->pieces.push_back(std::move(piece));
        }
    }
    // A limit of 0 acts as 1. Hits do not reorder `order_`, so age alone decides what goes.
    while (!order_.empty() && runs_.size() >= std::max<std::size_t>(limit_, 1)) {
        runs_.erase(order_.front());
        order_.pop_front();
    }
    // Copied here before the key is moved into the map; both containers must hold the same keys.
    order_.push_back(key);
    runs_.emplace(std::move(key), run);
    return run;
}

} // namespace pictavo::term
