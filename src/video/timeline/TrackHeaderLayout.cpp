/*
 * Works out the positions and hit tests of the header column from its rows, without drawing. The
 * constructor fixes row tops, content height and cards once; the later queries read these and
 * change nothing, so new rows mean a new object. Gaps and cards depend on which audio rows are
 * inSet, since those sit close under the row above and belong to its card.
 */
#include "video/timeline/TrackHeaderLayout.h"

#include <algorithm>

namespace pictavo {

TrackHeaderLayout::TrackHeaderLayout(std::vector<TrackHeaderRow> rows) : rows_(std::move(rows)) {
    const int n = count();
    rowY_.reserve(n);
    // Heights 40, 24 (an inSet audio row) and 40 give tops 35, 76 and 106, a content height of 152
    // and the cards [0, 2) and [2, 3).
    double y = firstRowTop;
    for (int i = 0; i < n; ++i) {
        rowY_.push_back(y);
        y += rows_[i].rowH + gapBelow(i);
    }
    contentH_ = y;
    // Only a non-audio row gathers followers; an audio row that no such row gathers is a card of
    // its own.
    for (int i = 0; i < n;) {
        int end = i + 1;
        if (!rows_[i].isAudio)
            while (end < n && rows_[end].isAudio && rows_[end].inSet)
                ++end;
        cards_.emplace_back(i, end);
        i = end;
    }
}

double TrackHeaderLayout::gapBelow(int i) const {
    const bool nextInSet = i + 1 < count() && rows_[i + 1].isAudio && rows_[i + 1].inSet;
    return nextInSet ? 1 : 6;
}

std::optional<int> TrackHeaderLayout::rowAt(double y) const {
    for (int i = 0; i < count(); ++i)
        if (rowY_[i] <= y && y <= rowBottom(i))
            return i;
    return std::nullopt;
}

std::vector<TrackHeaderBadge> TrackHeaderLayout::lineBadges(const TrackHeaderRow &row) {
    if (row.isAudio)
        return {{"M", row.muted, 0}, {"S", row.solo, 1}};
    if (row.index == -1)
        return {{"M", row.muted, 0}};
    return {{"eye", !row.hidden, 0}, {"lock", row.locked, 1}};
}

QRectF TrackHeaderLayout::badgeRect(const QRectF &rowRect, int slot) {
    return {rowRect.right() - 4 - 19.0 * (slot + 1), rowRect.center().y() - 7.5, 15, 15};
}

std::optional<TrackHeaderBadge> TrackHeaderLayout::badgeHit(int i, QPointF p, double width) const {
    const QRectF row(0, rowY_[i], width - cardInset, rows_[i].rowH);
    // The grown areas overlap and slot 0, listed first, wins: in a column 200 wide they span 167
    // to 190 for slot 0 and 148 to 171 for slot 1.
    for (const TrackHeaderBadge &badge : lineBadges(rows_[i])) {
        const QRectF area = badgeRect(row, badge.slot).adjusted(-4, -4, 4, 4);
        if (p.x() >= area.left() && p.x() < area.right() && p.y() >= area.top() &&
            p.y() < area.bottom())
            return badge;
    }
    return std::nullopt;
}

int TrackHeaderLayout::dragRowFor(int i) const {
    if (!rows_[i].isAudio || !rows_[i].inSet)
        return i;
    for (int j = i - 1; j >= 0; --j)
        if (!rows_[j].isAudio)
            return j;
    return i;
}

int TrackHeaderLayout::insertionIndex(double y) const {
    // Audio rows are passed over, so a drop never splits a card. With heights 40, 24 (inSet audio)
    // and 40 the limits are 55.5 and 129: y = 60 gives 2, y = 130 gives 3.
    for (int i = 0; i < count(); ++i)
        if (!rows_[i].isAudio && y < rowY_[i] + (rows_[i].rowH + gapBelow(i)) / 2)
            return i;
    return count();
}

std::optional<std::pair<int, int>> TrackHeaderLayout::reorderPositions(int dragged,
                                                                       int reorderTo) const {
    if (dragged < 0 || dragged >= count() || rows_[dragged].isAudio)
        return std::nullopt;
    const auto nonAudioBefore = [this](int end) {
        return int(std::count_if(rows_.begin(), rows_.begin() + end,
                                 [](const TrackHeaderRow &r) { return !r.isAudio; }));
    };
    // The target counts the dragged row too when that stands above it: in a non-audio, audio,
    // non-audio list, dropping row 0 at 3 gives (0, 2). The clamp keeps a stale target inside the
    // list.
    return std::make_pair(nonAudioBefore(dragged),
                          nonAudioBefore(std::clamp(reorderTo, 0, count())));
}

double TrackHeaderLayout::dropLineY(int reorderTo) const {
    if (reorderTo <= 0)
        return 32;
    // 3 above the row is the middle of the usual gap of 6.
    if (reorderTo < count())
        return rowY_[reorderTo] - 3;
    // Audio rows outside a set are skipped, so the line goes under the last row that is not one of
    // them.
    for (int i = count() - 1; i >= 0; --i)
        if (!(rows_[i].isAudio && !rows_[i].inSet))
            return rowBottom(i) + 3;
    return 38;
}

std::optional<QRectF> TrackHeaderLayout::anchorRect(bool isAudio, int index, double width) const {
    for (int i = 0; i < count(); ++i) {
        if (rows_[i].isAudio != isAudio || rows_[i].index != index)
            continue;
        const bool cached = i < int(rowY_.size());
        return QRectF(0, cached ? rowY_[i] : firstRowTop, width - cardInset,
                      cached ? rows_[i].rowH : 20);
    }
    return std::nullopt;
}

nlohmann::json TrackHeaderLayout::debugRows() const {
    // Fields placed straight into each object (an initialiser list copies every value again).
    nlohmann::json out = nlohmann::json::array();
    auto &list = out.get_ref<nlohmann::json::array_t &>();
    list.reserve(std::size_t(std::max(count(), 0)));
    for (int i = 0; i < count(); ++i) {
        const bool cached = i < int(rowY_.size());
        nlohmann::json::object_t row;
        row.emplace("isAudio", rows_[i].isAudio);
        row.emplace("index", rows_[i].index);
        row.emplace("label", rows_[i].label.toStdString());
        row.emplace("y", cached ? rowY_[i] : firstRowTop);
        row.emplace("h", cached ? rows_[i].rowH : 20);
        row.emplace("gap", gapBelow(i));
        list.emplace_back(std::move(row));
    }
    return out;
}

} // namespace pictavo
