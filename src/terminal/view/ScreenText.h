#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace pictavo::term {

class Terminal;

// The text of a terminal's screen as a screen reader reads it: the rows on screen from the top,
// one line each without its trailing blanks, down to the last row that shows text or holds the
// caret; the lines are joined by "\n". Comparing the screen before and after a display update
// tells what was written: the lines that scrolled off the top, then the one span where the rest
// differs, so that new output is heard without the whole screen being read again.
struct ScreenText {
    // One change of the joined text: at `position` (UTF-16 units), `removed` gave way to
    // `inserted`; positions count in the text as the changes before it left it.
    struct Change {
        int position = 0;
        QString removed;
        QString inserted;
        bool operator==(const Change &) const = default;
    };

    std::vector<QString> rows;
    // The ring index of the top row's line, and its number counted from the first line the
    // buffer ever held (lines trimmed from the ring included): a scroll moves it by the lines
    // that scrolled.
    std::int64_t topIndex = 0;
    std::int64_t topLine = 0;
    bool alternate = false;
    // Where the caret is in the joined text; -1 while the cursor is off the screen.
    int caret = -1;

    // The screen `terminal` shows now. Under the host lock.
    static ScreenText read(Terminal &terminal);

    QString joined() const;
    // The position of row `row`'s first character in the joined text.
    int offsetOfRow(std::size_t row) const;
    // The row a position of the joined text lies in (the last row for the end of the text).
    std::size_t rowAt(int position) const;

    // The changes that turn `before` into `after`, in order; none when the text is the same.
    static std::vector<Change> changes(const ScreenText &before, const ScreenText &after);

    bool operator==(const ScreenText &) const = default;
};

} // namespace pictavo::term
