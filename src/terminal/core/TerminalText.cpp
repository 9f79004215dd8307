// Text extraction: the text between two buffer positions, and a whole buffer as bytes.
#include "terminal/buffer/Buffer.h"
#include "terminal/buffer/BufferLine.h"
#include "terminal/core/Terminal.h"
#include "terminal/support/CellText.h"

namespace pictavo::term {

namespace {

void appendChars(std::string &out, const std::u32string &chars, bool nulAsSpace) {
    for (char32_t c : chars)
        appendUtf8(out, (nulAsSpace && c == 0) ? U' ' : c);
}

// Counts code points by leaving out UTF-8 continuation bytes (10xxxxxx): "é" takes two bytes and
// counts as one.
std::int64_t characterCount(const std::string &utf8) {
    std::int64_t n = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

} // namespace

// Returns the text of columns `start` up to but not including `end`, where -1 means the end of the
// line. The trimmed length cuts off the unused tail, and a line index out of range gives an empty
// string.
std::string Terminal::translateBufferLineToString(Buffer &b, std::int64_t lineIndex,
                                                  std::int64_t start, std::int64_t end) {
    if (lineIndex < 0 || lineIndex >= b.lines().count())
        return {};
    BufferLine &line = b.lines()[lineIndex];
    if (end == -1)
        end = line.count();
    const std::int64_t limit = std::min(line.getTrimmedLength(), end);
    std::string out;
    if (start < 0)
        start = 0;
    for (std::int64_t col = start; col < limit; ++col) {
        const CharData &cell = line[col];
        // Needed when `start` falls on the right half: with a wide character in column 4 and
        // `start` 5, the check at the end of the loop never saw its left half.
        if (cell.code() == 0 && col > 0 && line[col - 1].width() == 2)
            continue; // the right half of a wide character
        appendChars(out, character(cell.code()), true);
        if (cell.width() == 2 && col + 1 < limit && line[col + 1].code() == 0)
            ++col;
    }
    return out;
}

std::string Terminal::getText(Position start, Position end) {
    return getText(start, end, *buffer);
}

// The ends may come in either order. A start row outside the buffer gives no text, while an end
// row beyond it is lowered to the last row; `_getSelectedLines` indexes rows without checking
// them, so both steps must come first.
std::string Terminal::getText(Position start, Position end, Buffer &b) {
    if (start == end)
        return {};
    if (end.isBefore(start))
        std::swap(start, end);
    const std::int64_t count = b.lines().count();
    if (start.row < 0 || start.row >= count)
        return {};
    end.row = std::min(end.row, count - 1);
    std::string out;
    for (const Line &line : _getSelectedLines(start, end, b))
        for (const LineFragment &f : line.fragments())
            if (f.text)
                out += *f.text;
    return out;
}

// Builds one `Line` per unwrapped row, with wrapped rows joined to the one before. Rows without
// content are held in `pending` and added only once a later row has content, so blank rows inside
// the selection are kept and those at its end vanish.
std::vector<Line> Terminal::_getSelectedLines(Position start, Position end, Buffer &b) {
    const std::int64_t s = start.row, e = end.row, a = start.col, c = end.col;
    std::vector<Line> result(1);
    std::vector<LineFragment> pending;
    auto current = [&]() -> Line & { return result.back(); };
    auto fragment = [](std::string text, std::int64_t line, std::int64_t location) {
        const std::int64_t length = characterCount(text);
        return LineFragment{std::move(text), line, location, length};
    };
    auto flushPending = [&] {
        std::int64_t previousLine = pending.empty() ? 0 : pending.front().line;
        bool first = true;
        // Replays the held fragments. A break carries the number of the row it ends and the blank
        // text that of the next row, so a change of number is where a new `Line` begins: for a
        // blank row 1, the break of row 0 joins the current line and row 1 starts its own.
        for (LineFragment &f : pending) {
            if (!first && f.line != previousLine)
                result.emplace_back();
            current().add(std::move(f));
            previousLine = f.line;
            first = false;
        }
        pending.clear();
    };
    auto hasContent = [&](std::int64_t r) { return b.lines()[r].hasAnyContent(); };
    auto isWrapped = [&](std::int64_t r) { return b.lines()[r].isWrapped(); };

    // The start row runs to its end when the selection goes on below it, and to the end column
    // otherwise.
    if (hasContent(s))
        current().add(fragment(translateBufferLineToString(b, s, a, s < e ? -1 : c), s, a));
    for (std::int64_t r = s + 1; r < e; ++r) {
        std::string text = translateBufferLineToString(b, r, 0, -1);
        if (hasContent(r)) {
            flushPending();
            // A wrapped row continues the text above it, so no break goes between them.
            if (!isWrapped(r)) {
                current().add(LineFragment::lineBreak(r - 1));
                result.emplace_back();
            }
            current().add(fragment(std::move(text), r, 0));
        } else {
            if (!isWrapped(r))
                pending.push_back(LineFragment::lineBreak(r - 1));
            pending.push_back(fragment(std::move(text), r, 0));
        }
    }
    // When the selection lies in one row, that row has already been added above and must not be
    // added twice.
    if (e != s && hasContent(e)) {
        flushPending();
        if (!isWrapped(e)) {
            current().add(LineFragment::lineBreak(e - 1));
            result.emplace_back();
        }
        current().add(fragment(translateBufferLineToString(b, e, 0, c), e, 0));
    }
    return result;
}

// Writes each row up to its trimmed length, followed by a newline, so wrapped rows are split here,
// unlike in `getText`. The bytes are Latin-1 or UTF-8.
std::vector<std::uint8_t> Terminal::getBufferAsData(BufferKind kind, bool latin1) {
    Buffer &b = kind == BufferKind::normal ? *normalBuffer_
                : kind == BufferKind::alt  ? *altBuffer_
                                           : *buffer;
    std::vector<std::uint8_t> out;
    for (std::int64_t r = 0; r < b.lines().count(); ++r) {
        BufferLine &line = b.lines()[r];
        const std::int64_t trimmed = line.getTrimmedLength();
        std::string row;
        bool encodable = true;
        for (std::int64_t col = 0; col < trimmed && col < line.count(); ++col) {
            const std::int32_t code = line[col].code();
            // A cell whose code is not a Unicode scalar is written as a space.
            const char32_t ch = CharData::isScalar(code) ? char32_t(code) : U' ';
            if (latin1) {
                // Latin-1 ends at U+00FF. One character above it leaves out the whole row, newline
                // included, so the output can have fewer lines than the buffer.
                if (ch > 0xFF) {
                    encodable = false;
                    break;
                }
                row += char(ch);
            } else {
                appendUtf8(row, ch);
            }
        }
        if (!encodable)
            continue;
        out.insert(out.end(), row.begin(), row.end());
        out.push_back('\n');
    }
    return out;
}

} // namespace pictavo::term
