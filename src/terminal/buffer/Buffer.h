#pragma once

#include "terminal/buffer/BufferLine.h"
#include "terminal/buffer/CellCodes.h"
#include "terminal/buffer/CharSets.h"
#include "terminal/buffer/CheckpointRecords.h"
#include "terminal/buffer/CircularBufferLineList.h"
#include "terminal/buffer/PayloadStore.h"
#include "terminal/support/Position.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pictavo::term {

class TerminalImage;

// One screen of the terminal with its scrollback: the line ring, the cursor, the scroll region,
// the left and right margins, the tab stops, the state saved with the cursor and the count of
// lines that carry images. Every printed character reaches the screen through `insertCharacter`
// or its ASCII fast path `insertAsciiRun`.
//
// Coordinates: `yBase` is the ring index of the screen's first line, the cursor row `y` counts
// from `yBase`, `yDisp` is the ring index of the viewport's first line.
//
// Used only under the terminal's host lock; no lock of its own.
class Buffer final {
public:
    static constexpr std::int64_t maxRingLength = 2147483647;

    // `scrollback` present: the normal screen (with scrollback and reflow); absent: the
    // alternate screen. The ring starts empty (see `fillViewportRows`).
    Buffer(std::int64_t cols, std::int64_t rows, std::int64_t tabStopWidth,
           std::optional<std::int64_t> scrollback);
    Buffer(const Buffer &) = delete;
    Buffer &operator=(const Buffer &) = delete;

    // Called when a write wraps at the bottom of the scroll region (the emulator scrolls the
    // region up and marks the new bottom line wrapped). Must be set right after creation.
    std::function<void(bool isWrapped)> scroll;

    // The emulator's autowrap, insert and left/right margin modes as the writing operations see
    // them. The emulator stores them here on set-up, reset, checkpoint restore and every mode
    // change; a new buffer starts with the emulator's initial modes (autowrap on).
    bool wraparound = true;
    bool insertMode = false;
    bool marginMode = false;

    CircularBufferLineList &lines() { return lines_; }
    const CircularBufferLineList &lines() const { return lines_; }

    std::int64_t cols() const { return cols_; }
    std::int64_t rows() const { return rows_; }

    // Setters ignore negative values.
    std::int64_t x() const { return x_; }
    void setX(std::int64_t v) {
        if (v >= 0)
            x_ = v;
    }
    std::int64_t y() const { return y_; }
    void setY(std::int64_t v) {
        if (v >= 0)
            y_ = v;
    }
    std::int64_t yDisp() const { return yDisp_; }
    void setYDisp(std::int64_t v) {
        if (v >= 0)
            yDisp_ = v;
    }
    std::int64_t scrollTop() const { return scrollTop_; }
    void setScrollTop(std::int64_t v) {
        if (v >= 0)
            scrollTop_ = v;
    }
    std::int64_t scrollBottom() const { return scrollBottom_; }
    void setScrollBottom(std::int64_t v) {
        if (v >= 0)
            scrollBottom_ = v;
    }
    std::int64_t yBase() const { return yBase_; }
    void setYBase(std::int64_t v) { yBase_ = v; }
    std::int64_t marginLeft() const { return marginLeft_; }
    void setMarginLeft(std::int64_t v) { marginLeft_ = v; }
    std::int64_t marginRight() const { return marginRight_; }
    void setMarginRight(std::int64_t v) { marginRight_ = v; }

    std::int64_t xDisp = 0;
    std::int64_t xBase = 0;
    // Lines dropped off the top of the ring since the last `clear()`: by scrolling (the emulator
    // counts those) and by a shrinking history.
    std::int64_t linesTop = 0;
    std::int64_t totalLinesTrimmed() const { return linesTop; }

    std::vector<bool> tabStops;

    // State saved with the cursor.
    std::int64_t savedX = 0;
    std::int64_t savedY = 0;
    bool savedOriginMode = false;
    bool savedMarginMode = false;
    bool savedWraparound = false;
    bool savedReverseWraparound = false;
    Attribute savedAttr = Attribute::plainDefault;
    std::optional<CharSets::Table> savedCharset;

    bool hasScrollback() const { return hasScrollback_; }
    bool isReflowEnabled() const { return hasScrollback_; }
    std::optional<std::int64_t> scrollback() const { return scrollback_; }
    bool hasAnyImages() const { return linesWithImagesCount_ > 0; }
    std::int64_t linesWithImagesCount() const { return linesWithImagesCount_; }

    // Set-up.
    // When the ring is empty: pushes `rows` lines of code-0 cells with the attribute (the plain
    // default when absent).
    void fillViewportRows(std::optional<Attribute> attribute = std::nullopt);
    // index -1: all stops cleared, then one every `tabStopWidth` columns from 0. Otherwise the
    // existing grid is cut to `cols` and continued from the stop at or before `index`.
    void setupTabStops(std::int64_t index, std::int64_t tabStopWidth);
    // A new empty ring; cursor, viewport, scroll region, margins and `linesTop` reset.
    void clear();
    // Saved cursor state back to its initial values; margins to the full width.
    void softReset();
    // A new scrollback size (absent: none, which also turns reflow off). Shrinking drops the
    // oldest lines; they count in `linesTop`, and `yBase`, `yDisp`, `savedY` move up with them.
    void changeHistorySize(std::optional<std::int64_t> scrollback);
    std::int64_t getCorrectBufferLength(std::int64_t rows) const;

    // Reading. The first counts the row from `yDisp`, the second from the top of the ring. Both
    // give CharData::Null outside the ring or the line.
    CharData getChar(Position at);
    CharData getCharBufferRelative(Position at);
    // The erase cell: code 0, width 1, only the colours of the attribute (foreground, background
    // and underline colour; the plain default attribute when absent), no style, no protection,
    // no payload. Erased cells therefore hold code 0 and a fully default erase counts as blank.
    static CharData getNullCell(std::optional<Attribute> attribute = std::nullopt);
    std::shared_ptr<BufferLine> getBlankLine(const Attribute &attribute,
                                             bool isWrapped = false) const;
    // The greatest tab stop left of `col` (-1: the cursor column), else 0; at most cols - 1.
    std::int64_t previousTabStop(std::int64_t col = -1) const;

    // Images on lines (ring indexes).
    void attachImage(std::shared_ptr<TerminalImage> image, std::int64_t lineIndex);
    void clearImagesFromLine(std::int64_t lineIndex);
    void recalculateLinesWithImagesCount();

    // Writing.
    // Writes one prepared cell at the cursor and advances it, wrapping, dropping or overwriting
    // at the right edge as the modes say.
    void insertCharacter(const CharData &cell);
    // Writes `cell` `count` times, exactly as that many `insertCharacter` calls would, a line's
    // run of cells at a time: a repeat costs what the cells it writes cost, not a call per cell.
    void repeatCharacter(const CharData &cell, std::int64_t count);
    // Writes a run of bytes below 0x80 as width-1 cells; returns how many were written (0 in
    // insert mode; fewer than given only when autowrap is off).
    std::int64_t insertAsciiRun(std::string_view bytes, const Attribute &attribute);

    // Marks the payload codes of every cell of every stored line (scrollback and stale slots
    // included) before the emulator collects unused payloads.
    void collectPayloadCodes(PayloadLiveSet &live) const;

    // Resizing. The screen adapts its lines, scrollback, cursor and scroll region; a buffer with
    // scrollback also reflows: soft-wrapped lines are joined when the screen grows wider and
    // long lines are wrapped when it grows narrower. Cells and lines that resizing creates are
    // plain default blanks. Lines that fall off the top of the ring count in `linesTop`.
    void resize(std::int64_t newCols, std::int64_t newRows);

    // New blank wrapped lines to insert while reflowing narrower, and the ring index (in the
    // final numbering) of the first of them.
    struct InsertionSet {
        std::vector<std::shared_ptr<BufferLine>> lines;
        std::int64_t start = 0;
        bool isNull = false;
    };
    using LineGroup = std::vector<std::shared_ptr<BufferLine>>;
    // The length of the text of line `index` of a wrapped group at `cols` columns: the last line's
    // trimmed length; `cols` for the others, less the blank left when a wide character wrapped
    // early.
    static std::int64_t getWrappedLineTrimmedLength(const LineGroup &lines, std::size_t index,
                                                    std::int64_t cols);
    // Per line of a wrapped group, the length it takes at `newCols` columns.
    static std::vector<std::int64_t> getNewLineLengths(const LineGroup &wrappedLines,
                                                       std::int64_t oldCols, std::int64_t newCols);
    // Joins every wrapped group (except the cursor's) into the wider lines and returns the runs
    // of lines that became empty: flat pairs of (first ring index, line count), ascending.
    std::vector<std::int64_t> getLinesToRemove(std::int64_t oldCols, std::int64_t newCols,
                                               std::int64_t bufferAbsoluteY,
                                               const CharData &nullChar);

    // Resize-repaint de-duplication. After a resize a full-screen program repaints inside one
    // synchronized frame: it homes the cursor, erases every row from the top down and draws its
    // screen again, so that part of the new drawing scrolls into the scrollback right below what
    // the resize pushed there of the old one. The state machine below recognises such a frame
    // from the sequences the parser and the emulator report, and when the frame ends removes the
    // old copy, but only where it holds exactly the text that the new drawing shows again.
    struct RepaintOverflow {
        enum class Case : std::uint8_t {
            armed,
            candidate,
            sweeping,
            off,
            repainting,
            skippingFrame
        };
        Case kind = Case::off;
        // armed: `waitFrameEnd`; candidate: `sawCUP`.
        bool flag = false;
        // sweeping: the row whose erase comes next.
        std::int64_t next = 0;

        static RepaintOverflow armed(bool waitFrameEnd) { return {Case::armed, waitFrameEnd, 0}; }
        static RepaintOverflow candidate(bool sawCUP) { return {Case::candidate, sawCUP, 0}; }
        static RepaintOverflow sweeping(std::int64_t next) { return {Case::sweeping, false, next}; }
        static RepaintOverflow off() { return {Case::off, false, 0}; }
        static RepaintOverflow repainting() { return {Case::repainting, false, 0}; }
        static RepaintOverflow skippingFrame() { return {Case::skippingFrame, false, 0}; }
        bool operator==(const RepaintOverflow &) const = default;
        // "armed(waitFrameEnd: true)", "sweeping(next: 3)", "off", ...
        std::string description() const;
    };
    static constexpr std::size_t repaintTraceLimit = 200;
    static constexpr double repaintGraceSeconds = 2.0;

    const RepaintOverflow &repaintOverflow() const { return repaintOverflow_; }
    // Every assignment goes through here: `off` drops the render start, and a change of state
    // (other than from one sweeping row to the next) is traced.
    void setRepaintOverflow(const RepaintOverflow &state);
    const std::deque<std::string> &repaintTrace() const { return repaintTrace_; }
    void appendRepaintTrace(std::string line);
    // Seconds on the emulator's (monotonic) repaint clock.
    double repaintDeadline = 0;
    // The line at the top of the screen when the sweep began.
    std::shared_ptr<BufferLine> repaintRenderStart;

    // A resize happened; `frameOpen`: inside a synchronized frame. A buffer without scrollback
    // turns the tracking off instead.
    void armRepaintOverflow(bool frameOpen, double deadline);
    // A synchronized frame began at `now` (emulator clock).
    void repaintOverflowFrameBegan(double now);
    // A CSI sequence is about to run: `code` its final byte, `pars` its numbers, `collect` its
    // private and intermediate bytes.
    void repaintOverflowObserveCSI(std::uint8_t code, std::span<const std::int64_t> pars,
                                   std::span<const std::uint8_t> collect);
    // A plain erase of the whole line ran on row `y`.
    void noteRepaintSweepEL2(std::int64_t y, std::int64_t rows, bool sync, bool fullRegion);
    // Text, a C0 control or another erase-in-line is about to run.
    void repaintOverflowDisarmIfPending();
    // An ESC sequence, OSC, APC or device-control string is about to run.
    void repaintOverflowNoteNonCSISequence();
    // The synchronized frame ended; true when the old drawing was removed.
    bool repaintOverflowFrameEnded();
    // Removes the old drawing above the render start; true when lines were removed.
    bool dedupeRepaint();

    // Checkpoints. Capture turns the ring into run-length encoded lines, interning attributes
    // into the table shared by both buffers of one checkpoint (`attributes` and its index
    // `attributeIDs` grow as buffers are captured); cell codes become text and payload codes link
    // text through the terminal.
    using AttributeIDs = std::map<std::array<std::uint32_t, 3>, std::int64_t>;
    CheckpointBuffer checkpoint(const CellCodes &terminal,
                                std::vector<CheckpointAttribute> &attributes,
                                AttributeIDs &attributeIDs) const;
    // What makes a record unfit for this buffer (an attribute index outside the table, an empty
    // text, a text list of neither one nor `count` entries, a negative or huge count, fewer than
    // four saved modes, coordinates outside the ring or the screen); none when it is fit.
    std::optional<std::string>
    checkpointProblem(const CheckpointBuffer &record,
                      const std::vector<CheckpointAttribute> &attributes) const;
    // Rebuilds the lines and state from a record; the size, the scrollback setting and the
    // `scroll` callback stay. Cluster texts get codes and links get payload codes from the
    // terminal, one code per run. A record with a problem is refused (false, diagnostic logged)
    // and the buffer is left as it was.
    bool restoreCheckpoint(const CheckpointBuffer &record, CellCodes &terminal,
                           const std::vector<CheckpointAttribute> &attributes);

private:
    void wireRing();
    std::int64_t rightEdge() const { return marginMode ? marginRight_ : cols_ - 1; }
    std::int64_t leftEdge() const { return marginMode ? marginLeft_ : 0; }
    void wrapToNextLine();
    void clearStaleContinuation();
    void reflowWider(std::int64_t oldCols, std::int64_t newCols, std::int64_t newRows);
    void reflowNarrower(std::int64_t oldCols, std::int64_t newCols, std::int64_t newRows);
    void rearrange(const std::vector<InsertionSet> &toInsert, std::int64_t countToInsert);
    // Restores `yBase + rows <= lines.count()` after a resize.
    void keepScreenInsideRing(std::int64_t newCols, std::int64_t newRows);
    void dropOldestLines(std::int64_t count);
    std::shared_ptr<BufferLine> makeBlankLine(std::int64_t cols, bool isWrapped) const;

    CircularBufferLineList lines_;
    std::int64_t yDisp_ = 0;
    std::int64_t x_ = 0;
    std::int64_t y_ = 0;
    std::int64_t yBase_ = 0;
    std::int64_t linesWithImagesCount_ = 0;
    std::int64_t scrollBottom_ = 0;
    std::int64_t scrollTop_ = 0;
    std::int64_t marginLeft_ = 0;
    std::int64_t marginRight_ = 0;
    bool hasScrollback_ = false;
    std::int64_t cols_ = 0;
    std::int64_t rows_ = 0;
    std::optional<std::int64_t> scrollback_;
    RepaintOverflow repaintOverflow_;
    std::deque<std::string> repaintTrace_;
};

} // namespace pictavo::term
