#pragma once

#include "terminal/support/Position.h"

#include <optional>
#include <string>
#include <utility>

namespace pictavo::term {

class Buffer;
class Terminal;

// The text-selection model of one terminal: the two ends as buffer positions (row 0 is the first
// line of the ring), whether a selection is shown, and the gestures the view turns mouse events
// into. `start` is where the gesture began and may lie after `end`; readers order the ends.
// `end` names the cell after the last selected one. Every visible change is reported to the
// terminal's delegate (`selectionChanged`) before the call returns. One thread at a time,
// together with the terminal it reads.
class SelectionService {
public:
    enum class SelectionMode : std::uint8_t { character, word, row };
    using Range = std::pair<Position, Position>;

    static constexpr char32_t nullChar = U'\0';

    explicit SelectionService(Terminal &terminal);
    virtual ~SelectionService() = default;

    Terminal &terminal;
    bool hasSelectionRange = false;
    Position start;
    std::optional<Position> pivot = Position{};
    // The run a double-click selected: word-mode drags never shrink the selection below it.
    std::optional<Range> wordSelectionAnchor;
    Position end;
    bool selectingRows = false;
    SelectionMode selectionMode = SelectionMode::character;

    bool active() const { return active_; }
    virtual void setActive(bool value);

    virtual void setSelection(Position newStart, Position newEnd);
    virtual void startSelection();
    virtual void setSoftStart(Position bufferPosition);
    virtual void shiftExtend(Position bufferPosition);
    virtual void dragExtend(Position bufferPosition);
    virtual void selectAll();
    // Lines left the top of the ring: the selection moves up with its text.
    virtual void scrollbackTrimmed(std::int64_t lineCount);
    virtual void select(std::int64_t row);
    virtual void balancedSearchForward(Position from, Buffer &in);
    virtual void balancedSearchBackward(Position from, Buffer &in);
    // The edge of the run (NUL cells, blanks or a word) under `position` on its row: the leftmost
    // column for a negative direction, else the first column past the run.
    virtual Position extendToWordBoundary(Position position, Buffer &in, int direction);
    virtual void selectWordOrExpression(Position at, Buffer &in);
    virtual void selectNone();
    virtual std::string getSelectedText();
    virtual std::string debugDescription() const;

    // The ends in reading order.
    Range ordered() const;

private:
    enum class RunClass : std::uint8_t { nul, blank, word, other };

    char32_t characterAt(Buffer &in, Position at) const;
    RunClass classOf(char32_t c) const;
    bool inRun(RunClass run, char32_t c) const;
    void activate();
    void notify();

    bool active_ = false;
};

} // namespace pictavo::term
