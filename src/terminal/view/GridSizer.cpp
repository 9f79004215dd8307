/*
 * Turns frame sizes and explicit sizes into numbered requests, all passing through request().
 * Without a managing client a request is submitted at once; with one, the client is asked and its
 * answer comes back through applyManagedResize. The last requested size is kept to suppress
 * repeated frame-driven requests.
 */
#include "terminal/view/GridSizer.h"

#include <algorithm>

namespace pictavo::term {

std::int64_t GridSizer::clampScrollback(std::int64_t lines) {
    return std::clamp<std::int64_t>(lines, 0, maxManagedScrollback);
}

void GridSizer::resize(std::int64_t cols, std::int64_t rows) {
    request(cols, rows, false);
}

void GridSizer::postGridResize(std::int64_t cols, std::int64_t rows) {
    request(cols, rows, true);
}

void GridSizer::request(std::int64_t cols, std::int64_t rows, bool fromFrame) {
    const std::uint64_t g = ++generation_;
    requestedCols_ = fromFrame ? cols : std::max<std::int64_t>(cols, 2);
    requestedRows_ = fromFrame ? rows : std::max<std::int64_t>(rows, 1);
    // Arming is one-shot: this request consumes it, whichever route it takes.
    const bool arm = std::exchange(armNext_, false);
    if (managed_) {
        // Recorded before the client is called, so that an answer given from inside the callback
        // already finds it.
        if (arm)
            armedGeneration_ = g;
        managed_(requestedCols_, requestedRows_, g);
        return;
    }
    Submission s;
    s.cols = cols;
    s.rows = rows;
    s.generation = g;
    s.armRepaintOverflow = arm;
    s.clearSelection = fromFrame;
    submit_(s);
}

bool GridSizer::frameHoldsACell(QSizeF frame) const {
    return cell_ && frame.height() >= cell_->height() && frame.width() >= cell_->width();
}

bool GridSizer::processSizeChange(QSizeF frame) {
    if ((frame.width() == 0 && frame.height() == 0) || held_ || !frameHoldsACell(frame))
        return false;
    // Partial cells are dropped: a frame of 805 × 610 with cells of 10 × 20 gives 80 columns and
    // 30 rows.
    const auto rows = std::int64_t(frame.height() / cell_->height());
    const auto cols = std::int64_t(frame.width() / cell_->width());
    if (cols == requestedCols_ && rows == requestedRows_)
        return false;
    postGridResize(cols, rows);
    return true;
}

void GridSizer::holdGridSize(std::int64_t cols, std::int64_t rows) {
    held_ = true;
    if (cols != requestedCols_ || rows != requestedRows_)
        postGridResize(cols, rows);
}

GridSizer::SyncResult GridSizer::synchronizeToFrame(QSizeF frame) {
    if (!cell_ || cell_->width() <= 0 || cell_->height() <= 0 || !frameHoldsACell(frame))
        return SyncResult::deferred;
    // alreadyInSync also covers a held grid, for which processSizeChange requests nothing.
    return processSizeChange(frame) ? SyncResult::resized : SyncResult::alreadyInSync;
}

GridSizer::SyncResult GridSizer::releaseGridSize(QSizeF frame) {
    held_ = false;
    return synchronizeToFrame(frame);
}

// The requested size stays as it was, so later frames are compared with what was asked for, not
// with what the client chose.
void GridSizer::applyManagedResize(std::int64_t cols, std::int64_t rows, std::uint64_t generation,
                                   std::optional<std::int64_t> scrollback,
                                   std::optional<bool> narrowFlags,
                                   std::optional<std::string> cursorStyle) {
    Submission s;
    s.cols = cols;
    s.rows = rows;
    s.generation = generation;
    // Generation 0 never arms. If request 5 was armed, the first answer carrying 5 arms and a
    // second one does not.
    s.armRepaintOverflow = generation != 0 && armedGeneration_ == generation;
    if (s.armRepaintOverflow)
        armedGeneration_.reset();
    s.clearSelection = true;
    if (scrollback)
        s.scrollback = clampScrollback(*scrollback);
    s.narrowFlags = narrowFlags;
    s.cursorStyle = std::move(cursorStyle);
    submit_(s);
}

} // namespace pictavo::term
