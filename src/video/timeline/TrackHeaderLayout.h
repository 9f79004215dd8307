#pragma once

#include "video/timeline/TrackHeaderRow.h"

#include <QRectF>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace pictavo {

// One toggle badge of a header row; slot 0 is the rightmost.
struct TrackHeaderBadge {
    QString kind; // "eye", "lock", "M" or "S"
    bool on = false;
    int slot = 0;
    bool operator==(const TrackHeaderBadge &) const = default;
};

// The geometry of the track header column, worked out from its rows alone: row tops (the same
// rule as the timeline's rows, so both line up), cards, hit tests and the reorder arithmetic.
// Every question the column's drawing and mouse handling ask is answered here.
class TrackHeaderLayout {
public:
    static constexpr double firstRowTop = 35;
    static constexpr double bandHeight = 33;
    static constexpr double gripW = 14;
    static constexpr double cardInset = 6; // the card is this much narrower than the column

    TrackHeaderLayout() = default;
    explicit TrackHeaderLayout(std::vector<TrackHeaderRow> rows);

    const std::vector<TrackHeaderRow> &rows() const { return rows_; }
    int count() const { return int(rows_.size()); }
    const std::vector<double> &rowY() const { return rowY_; }
    // Cards as half-open ranges [first, last) of row indices.
    const std::vector<std::pair<int, int>> &cards() const { return cards_; }
    double contentH() const { return contentH_; }

    // The gap below row i: 1 when the next row is an inSet audio row, else 6 (6 after the last).
    double gapBelow(int i) const;
    double rowBottom(int i) const { return rowY_[i] + rows_[i].rowH; }

    // The row whose top <= y <= bottom; gaps hit nothing.
    std::optional<int> rowAt(double y) const;

    static std::vector<TrackHeaderBadge> lineBadges(const TrackHeaderRow &row);
    // The drawn 15 x 15 square of a badge in a row rectangle.
    static QRectF badgeRect(const QRectF &rowRect, int slot);
    // The badge of row i hit at `p` in a column `width` wide: squares drawn on the card-wide row,
    // grown by 4 on every side, half-open on their right and bottom edges.
    std::optional<TrackHeaderBadge> badgeHit(int i, QPointF p, double width) const;

    // The row a grip press on row i drags: an inSet audio row drags the nearest non-audio row
    // above it (itself when there is none).
    int dragRowFor(int i) const;
    // The insertion row index for a pointer at y: the first non-audio row whose upper half
    // (with its gap) lies below y, else the row count.
    int insertionIndex(double y) const;
    // The (from, to) positions among non-audio rows for dropping `dragged` at `reorderTo`; none
    // when the dragged row is an audio row.
    std::optional<std::pair<int, int>> reorderPositions(int dragged, int reorderTo) const;
    // Where the drop line goes for an insertion index.
    double dropLineY(int reorderTo) const;

    // The header rectangle of the first row with this isAudio and index, in a column `width`
    // wide.
    std::optional<QRectF> anchorRect(bool isAudio, int index, double width) const;
    // The geometry report of the control server: one object per row.
    nlohmann::json debugRows() const;

private:
    std::vector<TrackHeaderRow> rows_;
    std::vector<double> rowY_;
    std::vector<std::pair<int, int>> cards_;
    double contentH_ = firstRowTop;
};

} // namespace pictavo
