#pragma once

#include <QSizeF>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace pictavo::term {

// Decides the grid size (columns × rows) from the view's frame and numbers every request with a
// generation, so that a later size report can be matched to its request. The grid is never
// resized here: each request becomes a submission that the host runs on the parsing side, in
// order with the bytes queued before it, or goes to a managing client that decides sizes itself.
class GridSizer {
public:
    enum class SyncResult { resized, alreadyInSync, deferred };

    // What the host is to do with the terminal, later, under its lock.
    struct Submission {
        std::int64_t cols = 0;
        std::int64_t rows = 0;
        std::uint64_t generation = 0;
        bool armRepaintOverflow = false;
        // Frame-driven and managed resizes drop the selection first.
        bool clearSelection = false;
        // Managed settings: scrollback (already clamped), narrow regional indicators, cursor
        // style name.
        std::optional<std::int64_t> scrollback;
        std::optional<bool> narrowFlags;
        std::optional<std::string> cursorStyle;
    };
    using Submit = std::function<void(const Submission &)>;
    using ManagedRequest =
        std::function<void(std::int64_t cols, std::int64_t rows, std::uint64_t generation)>;

    static constexpr std::int64_t maxManagedScrollback = 100'000;

    GridSizer(std::int64_t cols, std::int64_t rows, Submit submit)
        : requestedCols_(cols), requestedRows_(rows), submit_(std::move(submit)) {}

    // The cell size; absent until the font was measured.
    void setCellSize(std::optional<QSizeF> cell) { cell_ = cell; }
    // When set, requests go to the managing client instead of the host.
    void setManagedRequest(ManagedRequest request) { managed_ = std::move(request); }
    // The next request arms the emulator's repaint-overflow de-duplication.
    void armRepaintOverflowOnNextResize() { armNext_ = true; }

    // A requested size; the record keeps at least 2 × 1, the terminal applies its own minimums.
    void resize(std::int64_t cols, std::int64_t rows);
    // The frame (width beside the scroller, height) changed; true when a resize was requested.
    bool processSizeChange(QSizeF frame);
    // A request after a frame change: the selection is dropped with it.
    void postGridResize(std::int64_t cols, std::int64_t rows);

    void holdGridSize(std::int64_t cols, std::int64_t rows);
    SyncResult releaseGridSize(QSizeF frame);
    SyncResult synchronizeToFrame(QSizeF frame);
    bool isGridSizeHeld() const { return held_; }

    // A size the managing client decided.
    void applyManagedResize(std::int64_t cols, std::int64_t rows, std::uint64_t generation,
                            std::optional<std::int64_t> scrollback = std::nullopt,
                            std::optional<bool> narrowFlags = std::nullopt,
                            std::optional<std::string> cursorStyle = std::nullopt);

    std::int64_t requestedCols() const { return requestedCols_; }
    std::int64_t requestedRows() const { return requestedRows_; }
    std::uint64_t requestedGeneration() const { return generation_; }

    static std::int64_t clampScrollback(std::int64_t lines);

private:
    void request(std::int64_t cols, std::int64_t rows, bool fromFrame);
    bool frameHoldsACell(QSizeF frame) const;

    std::int64_t requestedCols_;
    std::int64_t requestedRows_;
    std::uint64_t generation_ = 0;
    bool held_ = false;
    bool armNext_ = false;
    std::optional<std::uint64_t> armedGeneration_;
    std::optional<QSizeF> cell_;
    Submit submit_;
    ManagedRequest managed_;
};

} // namespace pictavo::term
