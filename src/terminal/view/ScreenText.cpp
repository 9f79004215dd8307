/*
 * Takes the visible rows of the active buffer as trimmed text with a caret offset, and works out
 * the edits between two such captures. `read` finds the caret through `offsetOfRow`, which like
 * `rowAt` counts one newline between rows, matching `joined`. `changes` first accounts for whole
 * lines scrolled in or out, then hands what is left to `spanChange`. Its edits must be applied in
 * order, since later positions assume the earlier edits.
 */
#include "terminal/view/ScreenText.h"

#include "terminal/buffer/Buffer.h"
#include "terminal/core/Terminal.h"

#include <algorithm>

namespace pictavo::term {

namespace {

QString join(std::vector<QString>::const_iterator from, std::vector<QString>::const_iterator to) {
    QString out;
    for (auto it = from; it != to; ++it) {
        if (it != from)
            out += QLatin1Char('\n');
        out += *it;
    }
    return out;
}

// The one span where `a` and `b` differ, between their common beginning and end; never inside a
// surrogate pair.
std::vector<ScreenText::Change> spanChange(const QString &a, const QString &b) {
    if (a == b)
        return {};
    const qsizetype shorter = std::min(a.size(), b.size());
    qsizetype prefix = 0;
    while (prefix < shorter && a[prefix] == b[prefix])
        ++prefix;
    // Two different pairs can share their first half; stepping back replaces the whole pair.
    if (prefix > 0 && a[prefix - 1].isHighSurrogate())
        --prefix;
    qsizetype suffix = 0;
    // The bound keeps the suffix off the prefix: for "aa" to "aaa" the prefix takes 2, the suffix
    // 0, and one "a" is inserted at 2.
    while (suffix < shorter - prefix && a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix])
        ++suffix;
    if (suffix > 0 && a[a.size() - suffix].isLowSurrogate())
        --suffix;
    return {{int(prefix), a.mid(prefix, a.size() - prefix - suffix),
             b.mid(prefix, b.size() - prefix - suffix)}};
}

} // namespace

ScreenText ScreenText::read(Terminal &terminal) {
    Buffer &b = terminal.activeBuffer();
    ScreenText s;
    s.topIndex = b.yDisp();
    s.topLine = b.totalLinesTrimmed() + b.yDisp();
    s.alternate = terminal.isCurrentBufferAlternate();
    const std::int64_t rows = terminal.rows();
    std::int64_t last = -1;
    s.rows.reserve(std::size_t(std::max<std::int64_t>(rows, 0)));
    for (std::int64_t r = 0; r < rows; ++r) {
        QString text =
            QString::fromStdString(terminal.translateBufferLineToString(b, b.yDisp() + r, 0, -1));
        // Blanks written after the text (an erased character, a padded field) are not read.
        while (!text.isEmpty() && text.back() == QLatin1Char(' '))
            text.chop(1);
        s.rows.push_back(std::move(text));
        if (!s.rows.back().isEmpty())
            last = r;
    }
    // The cursor's row counts from `yBase`, the view from `yDisp`; scrolled back far enough, the
    // cursor falls below the view and the caret stays -1.
    const std::int64_t cursorRow = b.yBase() + b.y() - b.yDisp();
    const bool cursorShown = cursorRow >= 0 && cursorRow < rows;
    // A blank cursor row is kept too, so indexing `rows` by `cursorRow` below stays in range.
    if (cursorShown)
        last = std::max(last, cursorRow);
    s.rows.resize(std::size_t(last + 1));
    if (cursorShown) {
        const auto before = QString::fromStdString(
            terminal.translateBufferLineToString(b, b.yBase() + b.y(), 0, b.x()));
        // Clamped to the trimmed row: with "$ " before the cursor the row is "$", so the caret
        // lands at 1, not 2.
        s.caret = s.offsetOfRow(std::size_t(cursorRow)) +
                  int(std::min(before.size(), s.rows[std::size_t(cursorRow)].size()));
    }
    return s;
}

QString ScreenText::joined() const {
    return join(rows.begin(), rows.end());
}

int ScreenText::offsetOfRow(std::size_t row) const {
    int offset = 0;
    for (std::size_t r = 0; r < row && r < rows.size(); ++r)
        offset += int(rows[r].size()) + 1;
    return offset;
}

// A row's newline belongs to that row: for "ab" and "c", positions 0 to 2 give row 0, and 3 to 4
// row 1. Past the end gives the last row, and no rows give 0.
std::size_t ScreenText::rowAt(int position) const {
    int start = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const int end = start + int(rows[r].size());
        if (position <= end)
            return r;
        start = end + 1;
    }
    return rows.empty() ? 0 : rows.size() - 1;
}

std::vector<ScreenText::Change> ScreenText::changes(const ScreenText &before,
                                                    const ScreenText &after) {
    std::vector<Change> out;
    std::vector<QString> rest = before.rows;
    // The same buffer moved by whole lines: the lines that left the top go first, or the lines
    // that came in at the top (scrolled back) are put there, and the rest is compared in place.
    if (before.alternate == after.alternate && !before.rows.empty()) {
        const std::int64_t shift = after.topLine - before.topLine;
        // At least one old row must remain, because each removed line takes its newline along.
        // With `topLine` going from 10 to 12, two rows go; a larger jump than the rows held is
        // left to the span comparison.
        if (shift > 0 && shift < std::int64_t(rest.size())) {
            QString gone;
            for (std::int64_t r = 0; r < shift; ++r)
                gone += rest[std::size_t(r)] + QLatin1Char('\n');
            out.push_back({0, gone, {}});
            rest.erase(rest.begin(), rest.begin() + shift);
        } else if (shift < 0 && -shift < std::int64_t(after.rows.size())) {
            QString came;
            for (std::int64_t r = 0; r < -shift; ++r)
                came += after.rows[std::size_t(r)] + QLatin1Char('\n');
            out.push_back({0, {}, came});
            // `rest` now equals the old text with the first edit applied, which the next edit's
            // position relies on.
            rest.insert(rest.begin(), after.rows.begin(), after.rows.begin() + (-shift));
        }
    }
    for (Change &c : spanChange(join(rest.begin(), rest.end()), after.joined()))
        out.push_back(std::move(c));
    return out;
}

} // namespace pictavo::term
