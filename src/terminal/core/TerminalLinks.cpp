// Links under a cell: runs of cells that carry the same OSC 8 hyperlink payload, else URLs and
// paths found in the text, joined across wrapped rows and across rows a program broke by hand.
#include "terminal/buffer/Buffer.h"
#include "terminal/buffer/BufferLine.h"
#include "terminal/core/Terminal.h"
#include "terminal/support/CellText.h"
#include "terminal/support/LinkScanner.h"

#include <algorithm>
#include <map>

namespace pictavo::term {

namespace {

// A stored line can be longer or shorter than the current width, so column loops are bounded by
// the smaller of the two.
std::int64_t lineLength(const BufferLine &line, std::int64_t cols_) {
    return std::min(cols_, line.count());
}

// The right half of a wide character.
bool isSpacer(const BufferLine &line, std::int64_t col) {
    // A zero code is not enough, since an empty cell has it too; the width of the left neighbour
    // decides. The test for column 0 comes first because it guards the read of that neighbour.
    return col > 0 && line[col].code() == 0 && line[col - 1].width() == 2;
}

// Where one character of the joined text came from.
struct GhosttyImplicitCellRef {
    std::int64_t row = 0;
    std::int64_t col = 0;
    std::int64_t width = 1;
};

// The joined text of the rows around the asked cell, one character per cell.
struct GhosttyImplicitLineMap {
    std::u32string text;
    std::vector<GhosttyImplicitCellRef> cells;
    std::int64_t targetRow = 0;
    std::int64_t targetColumn = 0;
};

// The visible edges of one row.
struct LinkRowEdgeInfo {
    std::int64_t firstColumn = 0;
    std::u32string firstCharacter;
    std::int64_t lastColumn = 0;
    std::u32string lastCharacter;
};

// The joined text is cut to this many characters around the asked cell, so that a hover over a
// long run of wrapped rows stays cheap; a link longer than this is found only in part.
constexpr std::int64_t implicitLinkTextCap = 2048;
// Columns looked at on each side of a hard row break when deciding whether to join the rows.
constexpr std::int64_t seamContext = 96;

bool isGhosttyContinuationCharacter(char32_t c) {
    static constexpr std::string_view ghosttyContinuationCharacters =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._~:/?#[]@!$&*+,;=%()";
    // The range test must come before the narrowing to char: U+0141 would otherwise be cut to 0x41
    // and pass as 'A'.
    return c < 0x80 && ghosttyContinuationCharacters.find(char(c)) != std::string_view::npos;
}

bool allContinuationCharacters(const std::u32string &s) {
    // A cell can hold several characters, and one outside the set disqualifies it, such as a
    // combining mark on a letter. An empty string fails as well, because all_of alone would accept
    // it.
    return !s.empty() && std::all_of(s.begin(), s.end(), isGhosttyContinuationCharacter);
}

// Implicit links are found in the text of the active buffer; the steps read lines (creating rows
// not yet materialised), so they run where terminal state may be touched.
class ImplicitLinkFinder {
public:
    // At 80 columns the slack is 16 and the row reach is 2048 / 160 + 1 = 13, and 13 full rows
    // hold 1040 characters, just over half the cap. Widths of nine or less get a fixed slack of 2,
    // and a width of zero is raised to one before the division.
    ImplicitLinkFinder(const Terminal &terminal, Buffer &buffer)
        : terminal_(terminal), lines_(buffer.lines()), cols_(terminal.getDims().first),
          slack_(cols_ > 9 ? cols_ / 5 : 2),
          rowReach_(implicitLinkTextCap / (2 * std::max<std::int64_t>(cols_, 1)) + 1) {}

    // Builds the joined text, scans it for links, and maps the found spans back to cells to see
    // whether one covers the asked cell. The first such span wins.
    std::optional<LinkMatch> implicitLinkMatch(Position at) {
        const auto map = buildGhosttyImplicitLineMap(at);
        if (!map)
            return std::nullopt;
        const std::size_t cellCount = map->cells.size();
        for (const TextSpan &span : findImplicitLinks(map->text)) {
            // A span directly after a dollar sign is passed over, and the later spans are still
            // tried. seamContainsGhosttyImplicitLink() keeps the same rule, so rows are not joined
            // for a link that would be refused here.
            if (span.start > 0 && map->text[span.start - 1] == U'$')
                continue;
            const std::size_t s = span.start, e = std::min(span.end, cellCount);
            if (s >= cellCount || s >= e)
                continue;
            // The map is ordered by row, so the row ranges of the match come out from top to
            // bottom.
            std::map<std::int64_t, ColumnRange> rows_;
            for (std::size_t k = s; k < e; ++k) {
                const GhosttyImplicitCellRef &ref = map->cells[k];
                // The range starts empty at the cell's own column and is then stretched by its
                // width. The upper bound is exclusive: a wide character at column 10 gives 10 to
                // 12, which takes in its spacer.
                const auto it = rows_.try_emplace(ref.row, ColumnRange{ref.col, ref.col}).first;
                it->second.lower = std::min(it->second.lower, ref.col);
                it->second.upper = std::max(it->second.upper, ref.col + ref.width);
            }
            // The hit test uses the part of the span on the asked row alone, so a link that merely
            // passes through neighbouring rows does not match.
            const auto target = rows_.find(map->targetRow);
            if (target == rows_.end() || target->second.lower >= target->second.upper ||
                map->targetColumn < target->second.lower ||
                map->targetColumn >= target->second.upper)
                continue;
            LinkMatch match;
            // The link text is read again from the cells, because the joined text keeps just the
            // first character of each; further characters in a cell would be lost.
            for (std::size_t k = s; k < e; ++k)
                for (char32_t c : cellCharacter(lines_[map->cells[k].row], map->cells[k].col))
                    appendUtf8(match.text, c);
            match.row = map->targetRow;
            match.range = target->second;
            match.isExplicit = false;
            for (const auto &[row, range] : rows_)
                if (range.lower < range.upper)
                    match.rowRanges.push_back({row, range});
            return match;
        }
        return std::nullopt;
    }

private:
    std::int64_t lineCount() const { return lines_.count(); }
    std::int64_t lineLength(std::int64_t row) { return lineLength(lines_[row], cols_); }
    // The member overload above hides the free function of the same name inside this class, so the
    // two-argument form is declared here again.
    static std::int64_t lineLength(const BufferLine &line, std::int64_t cols_) {
        return std::min(cols_, line.count());
    }

    // The characters of a cell: NUL, an invalid scalar and an unknown cluster read as a space.
    std::u32string cellCharacter(const BufferLine &line, std::int64_t col) const {
        const std::int32_t code = line[col].code();
        std::u32string character = code == 0 ? std::u32string() : terminal_.character(code);
        return character.empty() ? U" " : character;
    }
    // The first character of a cell, a spacer reading its left neighbour's.
    char32_t visibleCharacter(const BufferLine &line, std::int64_t col) const {
        return cellCharacter(line, isSpacer(line, col) ? col - 1 : col).front();
    }

    // Collects the rows that may share a link with the asked cell and flattens them so that
    // text[i] came from cells[i]. The result is empty when the cell lies in trailing blanks, in
    // the skipped indentation of a continuation row, or outside the buffer.
    std::optional<GhosttyImplicitLineMap> buildGhosttyImplicitLineMap(Position at) {
        if (at.row < 0 || at.row >= lineCount() || lineLength(at.row) == 0)
            return std::nullopt;
        GhosttyImplicitLineMap map;
        map.targetRow = at.row;
        {
            const BufferLine &line = lines_[at.row];
            map.targetColumn = std::clamp<std::int64_t>(at.col, 0, lineLength(at.row) - 1);
            // The spacer adds no character to the text, so the target moves to the wide character
            // that owns it.
            if (isSpacer(line, map.targetColumn))
                --map.targetColumn;
        }
        std::int64_t start = at.row;
        // Both walks are bounded, so a very long wrapped paragraph costs no more than 2 *
        // rowReach_ steps each way, which is 26 at 80 columns.
        while (start > 0 && start > at.row - 2 * rowReach_ && lines_[start].isWrapped())
            --start;
        std::int64_t end = at.row;
        while (end + 1 < lineCount() && end < at.row + 2 * rowReach_ && lines_[end + 1].isWrapped())
            ++end;
        // Rows broken by hand are considered only when the asked row has no wrapped neighbour;
        // real wrapping takes precedence over the guess.
        if (start == at.row && end == at.row)
            if (auto group = heuristicImplicitGroup(at.row))
                std::tie(start, end) = *group;
        // At most 2 * rowReach_ + 1 rows, centred on the asked row where the group allows.
        if (end - start > 2 * rowReach_) {
            // With a reach of 13 and row 100 in a group from 74 to 126, the start becomes 87 and
            // the end 113. If the group ends at 105, the start becomes 79 instead, so the rows not
            // available below are made up above.
            start = std::max(start, std::min(at.row - rowReach_, end - 2 * rowReach_));
            end = std::min(end, start + 2 * rowReach_);
        }

        map.text.reserve(std::size_t((end - start + 1) * cols_));
        map.cells.reserve(map.text.capacity());
        bool found = false;
        std::size_t targetIndex = 0;
        for (std::int64_t r = start; r <= end; ++r) {
            const BufferLine &line = lines_[r];
            const std::int64_t lineEnd = std::min(line.getTrimmedLength(), lineLength(r));
            if (lineEnd < 1)
                continue;
            std::int64_t startCol = 0;
            // Later rows of the group lose their leading blanks, so a link continued on an
            // indented row reads without a gap. The first row keeps its indentation.
            if (isImplicitContinuationRow(r, start)) {
                startCol = firstNonWhitespaceColumn(line, lineEnd);
                if (startCol >= lineEnd)
                    continue;
            }
            if (r == at.row && startCol <= map.targetColumn && map.targetColumn < lineEnd) {
                found = true;
                targetIndex = map.cells.size();
            }
            for (std::int64_t col = startCol; col < lineEnd; ++col) {
                if (isSpacer(line, col))
                    continue;
                // The index follows the row up to the target column and then stays put. It serves
                // to centre the cut below.
                if (r == at.row && col <= map.targetColumn)
                    targetIndex = map.cells.size();
                map.text += cellCharacter(line, col).front();
                const std::int64_t width = line[col].width();
                map.cells.push_back({r, col, width >= 2 ? width : 1});
            }
        }
        if (!found || map.cells.empty())
            return std::nullopt;
        if (map.text.size() > std::size_t(implicitLinkTextCap)) {
            const std::size_t half = std::size_t(implicitLinkTextCap) / 2;
            // With 5000 characters and the target at 3000, the cut starts at 1976, which leaves
            // the target in the middle. A target at 4900 would start it at 3876, but the second
            // limit holds it at 2952, so that a full 2048 characters follow. Near the beginning it
            // starts at 0.
            const std::size_t from = std::min(targetIndex > half ? targetIndex - half : 0,
                                              map.text.size() - std::size_t(implicitLinkTextCap));
            map.text = map.text.substr(from, std::size_t(implicitLinkTextCap));
            // The cells are cut by the same bounds as the text, since a span's positions index
            // both.
            map.cells = std::vector<GhosttyImplicitCellRef>(
                map.cells.begin() + std::ptrdiff_t(from),
                map.cells.begin() + std::ptrdiff_t(from + std::size_t(implicitLinkTextCap)));
        }
        return map;
    }

    bool isImplicitContinuationRow(std::int64_t r, std::int64_t startRow) {
        if (startRow >= r)
            return false;
        if (lines_[r].isWrapped())
            return true;
        return canJoinImplicitRows(r - 1, r);
    }

    // Grows the group one row at a time, testing neighbouring pairs, so one failed join ends it on
    // that side. A row that joins neither neighbour gives no group, and the caller keeps the
    // single row.
    std::optional<std::pair<std::int64_t, std::int64_t>> heuristicImplicitGroup(std::int64_t row) {
        std::int64_t start = row;
        while (start > 0 && start > row - 2 * rowReach_ && canJoinImplicitRows(start - 1, start))
            --start;
        std::int64_t end = row;
        while (end + 1 < lineCount() && end < row + 2 * rowReach_ &&
               canJoinImplicitRows(end, end + 1))
            ++end;
        if (start == row && end == row)
            return std::nullopt;
        return std::make_pair(start, end);
    }

    // The upper row must reach close to the right edge: at 80 columns with a slack of 16, its last
    // visible column must be 64 or more. The edge characters are checked next, and the link scan,
    // the costliest test, comes last.
    bool canJoinImplicitRows(std::int64_t upper, std::int64_t lower) {
        const auto up = linkRowEdgeInfo(upper);
        const auto down = linkRowEdgeInfo(lower);
        if (!up || !down || up->lastColumn < cols_ - slack_)
            return false;
        if (!allContinuationCharacters(up->lastCharacter) ||
            !allContinuationCharacters(down->firstCharacter))
            return false;
        return seamContainsGhosttyImplicitLink(upper, lower, up->lastColumn, down->firstColumn);
    }

    std::optional<LinkRowEdgeInfo> linkRowEdgeInfo(std::int64_t row) {
        if (row < 0 || row >= lineCount() || lineLength(row) == 0)
            return std::nullopt;
        const BufferLine &line = lines_[row];
        const std::int64_t trimmed = line.getTrimmedLength();
        if (trimmed < 1)
            return std::nullopt;
        const std::int64_t limit = std::min(trimmed, lineLength(row));
        // A spacer has code zero and would read as blank, so both helpers look at the wide
        // character to its left. Otherwise a row that ends in a wide character would seem to end
        // one column early.
        auto visible = [&](std::int64_t col) { return !isWhitespace(visibleCharacter(line, col)); };
        auto characterAt = [&](std::int64_t col) {
            return cellCharacter(line, isSpacer(line, col) ? col - 1 : col);
        };
        LinkRowEdgeInfo info;
        std::int64_t first = 0;
        while (first < limit && !visible(first))
            ++first;
        // A row of blanks has no edges, so it cannot be joined to its neighbours.
        if (first == limit)
            return std::nullopt;
        std::int64_t last = limit - 1;
        while (last > first && !visible(last))
            --last;
        info.firstColumn = first;
        info.firstCharacter = characterAt(first);
        info.lastColumn = last;
        info.lastCharacter = characterAt(last);
        return info;
    }

    bool seamContainsGhosttyImplicitLink(std::int64_t upper, std::int64_t lower,
                                         std::int64_t upperLastCol, std::int64_t lowerFirstCol) {
        if (upper < 0 || upper >= lineCount() || lower < 0 || lower >= lineCount())
            return false;
        const std::int64_t uEnd = std::min(upperLastCol + 1, lineLength(upper));
        if (uEnd < 1)
            return false;
        std::u32string text = implicitLineSegmentText(
            lines_[upper], std::max<std::int64_t>(uEnd - seamContext, 0), uEnd);
        if (text.empty())
            return false;
        const BufferLine &lowerLine = lines_[lower];
        const std::int64_t lLimit = std::min(lowerLine.getTrimmedLength(), lineLength(lower));
        if (lowerFirstCol >= lLimit)
            return false;
        const std::u32string lowerText = implicitLineSegmentText(
            lowerLine, lowerFirstCol, std::min(lowerFirstCol + seamContext, lLimit));
        if (lowerText.empty())
            return false;
        // The seam is a character index, not a column, because skipped spacers make the text
        // shorter than the columns it came from.
        const std::size_t seam = text.size();
        text += lowerText;
        for (const TextSpan &span : findImplicitLinks(text))
            if (span.start < seam && seam < span.end &&
                (span.start == 0 || text[span.start - 1] != U'$'))
                return true;
        return false;
    }

    std::u32string implicitLineSegmentText(const BufferLine &line, std::int64_t startCol,
                                           std::int64_t endCol) const {
        std::u32string text;
        for (std::int64_t col = std::max<std::int64_t>(startCol, 0);
             col < std::min(endCol, line.count()); ++col)
            if (!isSpacer(line, col))
                text += cellCharacter(line, col).front();
        return text;
    }

    std::int64_t firstNonWhitespaceColumn(const BufferLine &line, std::int64_t lineLimit) const {
        for (std::int64_t col = 0; col < lineLimit; ++col)
            if (!isWhitespace(visibleCharacter(line, col)))
                return col;
        // The limit stands for a row with nothing visible; the caller compares against it and
        // skips such a row.
        return lineLimit;
    }

    const Terminal &terminal_;
    CircularBufferLineList &lines_;
    // Members are initialised in the order they are declared, and both values below are computed
    // from this one, so it must stay above them.
    const std::int64_t cols_;
    const std::int64_t slack_;
    // Rows on each side of the asked row that hold half the text cap.
    const std::int64_t rowReach_;
};

} // namespace

std::optional<std::uint16_t> Terminal::payloadCode(Position at, Buffer &in) {
    auto &lines = in.lines();
    if (at.row < 0 || at.row >= lines.count())
        return std::nullopt;
    const BufferLine &line = lines[at.row];
    const std::int64_t length = lineLength(line, cols_);
    if (length == 0)
        return std::nullopt;
    // A column past the end of the line reads its last cell. Callers that walk along a row must
    // therefore check the length themselves, or the walk would not stop there.
    const std::int64_t col = std::clamp<std::int64_t>(at.col, 0, length - 1);
    if (line[col].hasPayload())
        return line[col].payloadAtom().code;
    // The right half of a wide character answers with the payload of its left half, so both halves
    // belong to the same link.
    if (isSpacer(line, col) && line[col - 1].hasPayload())
        return line[col - 1].payloadAtom().code;
    return std::nullopt;
}

// Finds the run of cells on this row that share the asked cell's payload code. If cells 10 to 14
// share it and 12 is asked, the range is 10 to 15, with the end exclusive. Rows above and below
// are not searched.
std::optional<LinkMatch> Terminal::explicitLinkMatch(Position at, Buffer &in) {
    const auto code = payloadCode(at, in);
    if (!code)
        return std::nullopt;
    const BufferLine &line = in.lines()[at.row];
    const std::int64_t length = lineLength(line, cols_);
    if (length == 0)
        return std::nullopt;
    auto sameCode = [&](std::int64_t c) { return payloadCode(Position{c, at.row}, in) == code; };
    std::int64_t start = at.col;
    while (start > 0 && sameCode(start - 1))
        --start;
    std::int64_t end = at.col;
    while (end < length && sameCode(end))
        ++end;
    // The payload is read from the asked cell or, when that yields nothing, from its left
    // neighbour, which covers the spacer of a wide character.
    auto payload = getPayload(line[std::min(at.col, length - 1)]);
    if (!payload)
        payload = getPayload(line[std::clamp<std::int64_t>(at.col - 1, 0, length - 1)]);
    if (!payload)
        return std::nullopt;
    // A payload that does not parse gives no match, and linkMatch() may then go on to search the
    // text under the cell.
    auto target = parseHyperlinkPayload(*payload);
    if (!target)
        return std::nullopt;
    LinkMatch match;
    match.text = std::move(*target);
    match.row = at.row;
    match.range = {start, end};
    match.isExplicit = true;
    match.rowRanges = {{at.row, match.range}};
    return match;
}

std::optional<LinkMatch> Terminal::linkMatch(LinkLookupLocation at, LinkLookupMode mode) {
    Position p = at.position;
    if (at.kind == LinkLookupLocation::Kind::screen)
        p.row += buffer->yDisp();
    // The empty case must leave before the clamp, whose upper bound would be -1 and so lie below
    // its lower bound.
    const std::int64_t count = buffer->lines().count();
    if (count == 0)
        return std::nullopt;
    p.row = std::clamp<std::int64_t>(p.row, 0, count - 1);
    p.col = std::clamp<std::int64_t>(p.col, 0, cols_ - 1);
    // A link the program marked itself wins over one guessed from the text, so the costlier scan
    // runs only when there is none and the mode permits it.
    if (auto match = explicitLinkMatch(p, *buffer))
        return match;
    if (mode != LinkLookupMode::explicitAndImplicit)
        return std::nullopt;
    return ImplicitLinkFinder(*this, *buffer).implicitLinkMatch(p);
}

std::optional<std::string> Terminal::link(LinkLookupLocation at, LinkLookupMode mode) {
    auto match = linkMatch(at, mode);
    if (!match)
        return std::nullopt;
    return std::move(match->text);
}

} // namespace pictavo::term
