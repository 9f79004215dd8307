/*
 * Turns a point of the terminal view into the text to look up and the cell where it starts, and
 * spaces that text's glyphs over their cells. The point becomes a screen cell; selection, link and
 * word are then tried in turn, and the first with text to show wins. Screen rows become buffer
 * rows by adding the buffer's yDisp, and results subtract it again.
 */
#include "terminal/selection/LookUpTarget.h"

#include "terminal/buffer/Buffer.h"
#include "terminal/core/Terminal.h"
#include "terminal/selection/SelectionService.h"
#include "terminal/selection/WordClass.h"
#include "terminal/support/CellText.h"
#include "terminal/support/GraphemeBreak.h"
#include "terminal/support/UnicodeUtil.h"

#include <algorithm>
#include <cmath>

namespace pictavo::term {

namespace {

// Works on scalars rather than bytes, so that a multi-byte space is recognised whole. Text of
// nothing but whitespace gives an empty string, which the callers take as nothing to show.
std::string trimmed(const std::string &text) {
    const std::u32string wide = decodeUtf8(text);
    std::size_t first = 0, last = wide.size();
    while (first < last && isWhitespace(wide[first]))
        ++first;
    while (last > first && isWhitespace(wide[last - 1]))
        --last;
    std::string out;
    for (std::size_t i = first; i < last; ++i)
        appendUtf8(out, wide[i]);
    return out;
}

struct GridCharacter {
    std::int64_t row = 0;
    std::int64_t col = 0;
    std::u32string text;
};

} // namespace

std::optional<DisplayWord> wordAtDisplay(Terminal &terminal, std::int64_t col, std::int64_t row,
                                         std::int64_t cols) {
    Buffer &buffer = terminal.activeBuffer();
    auto line = [&](std::int64_t r) -> BufferLine & { return buffer.lines()[buffer.yDisp() + r]; };
    std::int64_t first = row, last = row;
    // A wrapped row continues the one above it. Both walks stop at the edge of the screen, so a
    // word that began above it is returned without that part.
    while (first > 0 && line(first).isWrapped())
        --first;
    while (last + 1 < terminal.rows() && line(last + 1).isWrapped())
        ++last;

    std::vector<GridCharacter> cells;
    for (std::int64_t r = first; r <= last; ++r) {
        const BufferLine &l = line(r);
        for (std::int64_t c = 0; c < cols && c < terminal.cols();) {
            const CharData &cell = l[c];
            cells.push_back({r, c, terminal.character(cell.code())});
            // A wide character at column 4 gives one entry and the walk goes on at column 6; a
            // lookup at column 5 then finds the entry of column 4.
            c += cell.width() == 2 ? 2 : 1;
        }
    }
    // The last character that starts at or before the point: the right half of a wide
    // character finds the character itself.
    std::optional<std::size_t> anchor;
    // The entries are in reading order, so the last one that passes is the nearest. Rows above the
    // point pass whatever their column.
    for (std::size_t i = 0; i < cells.size(); ++i)
        if (cells[i].row < row || (cells[i].row == row && cells[i].col <= col))
            anchor = i;
    auto isWord = [&](std::size_t i) {
        return WordClass::isWordCharacter(WordClass::leadScalar(cells[i].text));
    };
    if (!anchor || !isWord(*anchor))
        return std::nullopt;
    std::size_t from = *anchor, to = *anchor;
    while (from > 0 && isWord(from - 1))
        --from;
    while (to + 1 < cells.size() && isWord(to + 1))
        ++to;
    DisplayWord word{{}, cells[from].col, cells[from].row};
    for (std::size_t i = from; i <= to; ++i)
        for (char32_t c : cells[i].text)
            appendUtf8(word.word, c);
    if (trimmed(word.word).empty())
        return std::nullopt;
    return word;
}

std::optional<LookUpTarget> quickLookTarget(Terminal &terminal, SelectionService *selection,
                                            double x, double y, const LookUpGeometry &geometry) {
    if (geometry.cellWidth <= 0 || geometry.cellHeight <= 0)
        return std::nullopt;
    // The view's origin is at the bottom while rows count from the top: with a height of 480 and
    // cells 16 high, y = 470 is row 0. The cast truncates towards zero, so x = -3 also gives
    // column 0, which is why x and y are tested themselves below.
    const auto col = static_cast<std::int64_t>(x / geometry.cellWidth);
    const auto row = static_cast<std::int64_t>((geometry.viewHeight - y) / geometry.cellHeight);
    const Buffer &buffer = terminal.activeBuffer();
    // Tried before the bounds check, so a selection is found even for a point outside the grid.
    if (selection && selection->active()) {
        const std::string text = trimmed(selection->getSelectedText());
        if (!text.empty()) {
            // The column is held within the grid but the row is not: a selection starting on
            // buffer row 90 with yDisp at 100 gives display row -10.
            const Position earlier = selection->ordered().first;
            return LookUpTarget{text, std::clamp<std::int64_t>(earlier.col, 0, terminal.cols() - 1),
                                earlier.row - buffer.yDisp()};
        }
    }
    if (x < 0 || y < 0 || col < 0 || row < 0 || col >= terminal.cols() || row >= terminal.rows())
        return std::nullopt;
    if (auto link = terminal.linkMatch(LinkLookupLocation::onScreen({col, row}),
                                       LinkLookupMode::explicitAndImplicit);
        link && !link->text.empty()) {
        if (link->rowRanges.empty())
            return LookUpTarget{link->text, col, row};
        const auto &range = link->rowRanges.front();
        return LookUpTarget{link->text, range.range.lower, range.row - buffer.yDisp()};
    }
    if (auto word = wordAtDisplay(terminal, col, row, terminal.cols()))
        return LookUpTarget{word->word, word->left, word->displayRow};
    return std::nullopt;
}

QuickLookLayout quickLookAttributed(std::string_view text, double cellWidth,
                                    const GlyphAdvance &advance) {
    QuickLookLayout layout;
    const std::u32string scalars = decodeUtf8(text);
    // Holds the start of each sequence and, last, the end of the text. A boundary reported at 0 or
    // at the end repeats a value, and the empty piece between equal values is skipped below.
    std::vector<std::size_t> starts{0};
    for (std::size_t b : GraphemeBreak::boundaries(scalars))
        starts.push_back(b);
    starts.push_back(scalars.size());
    for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
        if (starts[i] == starts[i + 1])
            continue;
        std::u32string sequence = scalars.substr(starts[i], starts[i + 1] - starts[i]);
        const bool wide = UnicodeUtil::computeColumnWidth(sequence.front()) == 2;
        layout.sequences.push_back({std::move(sequence), wide, 0});
    }
    // Without a usable width the sequences are still returned, with no lead and no kerning.
    if (cellWidth <= 0 || layout.sequences.empty())
        return layout;
    std::vector<double> halfSlack;
    for (const auto &s : layout.sequences)
        halfSlack.push_back((cellWidth * (s.wide ? 2 : 1) - advance(s.text, s.wide)) / 2);
    layout.lead = halfSlack.front();
    // Each gap is the right slack of one glyph plus the left slack of the next. With cells 10 wide
    // and advances of 6 and 8 the half slacks are 2 and 1: the lead is 2, the first kerning 3, and
    // the second glyph starts at 2 + 6 + 3 = 11, centred on 10 to 20.
    for (std::size_t i = 0; i < halfSlack.size(); ++i)
        layout.sequences[i].kerning =
            halfSlack[i] + (i + 1 < halfSlack.size() ? halfSlack[i + 1] : 0);
    return layout;
}

std::optional<nlohmann::json> quickLookTargetForTest(Terminal &terminal,
                                                     SelectionService *selection, double x,
                                                     double y, const LookUpGeometry &geometry) {
    const double cw = geometry.cellWidth, ch = geometry.cellHeight, h = geometry.viewHeight;
    if (cw <= 0 || ch <= 0)
        return std::nullopt;
    const auto target = quickLookTarget(terminal, selection, x, y, geometry);
    if (!target)
        return std::nullopt;
    const auto visibleRows = static_cast<std::int64_t>(h / ch);
    // Only the baseline uses the clamped row, so text that starts above the screen is drawn on its
    // top row.
    const std::int64_t row =
        std::clamp<std::int64_t>(target->displayRow, 0, std::max<std::int64_t>(0, visibleRows - 1));
    return nlohmann::json{{"text", target->text},
                          {"x", cw * double(target->col)},
                          {"y", h - ch * double(row + 1) + std::ceil(geometry.descentAndLeading)},
                          {"col", target->col},
                          {"row", target->displayRow}};
}

} // namespace pictavo::term
