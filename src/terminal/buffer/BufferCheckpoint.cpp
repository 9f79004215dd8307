// Capture and restore of a Buffer's part of a terminal checkpoint.
#include "terminal/buffer/Buffer.h"

#include "terminal/buffer/PayloadStore.h"
#include "terminal/support/CellText.h"
#include "terminal/support/Diagnostics.h"

#include <algorithm>

namespace pictavo::term {

namespace {

// More cells than any screen line holds; a run beyond the line only rewrites its last cell, so
// a larger count can only come from a damaged record.
constexpr std::int64_t maxCellsPerLine = 1 << 20;

// One code can stand for several scalars, so each is appended and the result is the whole cluster
// as UTF-8. Storing text rather than codes lets codeOf assign codes anew in the terminal that
// restores the record.
std::string cellText(const CellCodes &terminal, std::int32_t code) {
    std::string out;
    for (char32_t c : terminal.character(code))
        appendUtf8(out, c);
    return out;
}

// The cell code of a text: CR LF is 10, one scalar of the Basic Multilingual Plane is itself,
// anything else is interned by the terminal as a cluster.
std::int32_t codeOf(CellCodes &terminal, const std::string &text) {
    // CR LF decodes to two scalars, so without this early test it would reach the interning call
    // below and get a cluster code instead of 10.
    if (text == "\r\n")
        return 10;
    const std::u32string scalars = decodeUtf8(text);
    if (scalars.size() == 1 && scalars[0] <= 0xFFFF)
        return static_cast<std::int32_t>(scalars[0]);
    // A single scalar above 0xFFFF also ends here: U+1F600 is one scalar, yet it gets its code
    // from the terminal.
    return terminal.code(scalars);
}

} // namespace

// The attribute table and its index map are filled in place and belong to the caller. Both must be
// passed on together from call to call, because a new index is the size of the table at that
// moment.
CheckpointBuffer Buffer::checkpoint(const CellCodes &terminal,
                                    std::vector<CheckpointAttribute> &attributes,
                                    AttributeIDs &attributeIDs) const {
    CheckpointBuffer out;
    auto &lines = const_cast<CircularBufferLineList &>(lines_);
    out.lines.reserve(static_cast<std::size_t>(lines.count()));
    for (std::int64_t i = 0; i < lines.count(); ++i) {
        const BufferLine &line = lines[i];
        CheckpointLine record;
        record.wrapped = line.isWrapped();
        record.renderMode = line.renderMode();
        for (std::int64_t col = 0; col < cols_; ++col) {
            // A longer line is cut, a shorter one repeats its last cell.
            const CharData &cell = line[col];
            const Attribute attribute = cell.attribute();
            const std::array<std::uint32_t, 3> key{attribute.a0, attribute.a1, attribute.a2};
            // emplace leaves an existing entry alone, so a known attribute keeps its first index.
            // With three attributes in the table, a new key maps to 3 and the append below puts it
            // at position 3.
            auto [it, added] =
                attributeIDs.emplace(key, static_cast<std::int64_t>(attributes.size()));
            if (added)
                attributes.emplace_back(attribute);
            std::optional<std::string> link;
            // The link is kept as its target text, because the payload atom is only looked up
            // again, in the receiving terminal's store, on restore.
            if (cell.hasPayload())
                link = terminal.payloads().target(cell.payloadAtom());
            std::string text = cellText(terminal, cell.code());

            // Fetched anew for each cell, since the push_back below may move the runs to other
            // memory.
            CheckpointCell *run = record.cells.empty() ? nullptr : &record.cells.back();
            const bool alike = run && run->width == cell.width() &&
                               run->protection == cell.protection() &&
                               run->attribute == it->second && run->link == link;
            // A run has either one text for all its cells or one text per cell, and a run of one
            // cell can still become either. Cells a, a, b give "a" with count 2 and then a new run
            // "b", because one text no longer matches two cells. Cells a, b, b give one run with
            // three texts.
            if (alike && run->text.size() == 1 && run->text[0] == text) {
                // All cells alike so far: the one text stands for them all.
                run->count += 1;
            } else if (alike && run->text.size() == static_cast<std::size_t>(run->count)) {
                run->text.push_back(std::move(text));
                run->count += 1;
            } else {
                CheckpointCell fresh;
                fresh.text.push_back(std::move(text));
                fresh.width = cell.width();
                fresh.protection = cell.protection();
                fresh.attribute = it->second;
                fresh.link = std::move(link);
                fresh.count = 1;
                record.cells.push_back(std::move(fresh));
            }
        }
        out.lines.push_back(std::move(record));
    }
    out.x = x_;
    out.y = y_;
    out.yBase = yBase_;
    out.yDisp = yDisp_;
    out.linesTop = linesTop;
    out.scrollback = hasScrollback_ ? scrollback_ : std::nullopt;
    out.scrollTop = scrollTop_;
    out.scrollBottom = scrollBottom_;
    out.marginLeft = marginLeft_;
    out.marginRight = marginRight_;
    out.tabStops = tabStops;
    out.savedX = savedX;
    out.savedY = savedY;
    out.savedAttribute = CheckpointAttribute(savedAttr);
    out.savedCharset = savedCharset;
    // The order matters: restoreCheckpoint reads these four back by index.
    out.savedModes = {savedOriginMode, savedMarginMode, savedWraparound, savedReverseWraparound};
    return out;
}

// Returns the first problem found, or nullopt, and changes nothing, which lets a restore refuse a
// record before it touches the buffer. Positions are measured against this buffer's present rows_
// and cols_, not the size at capture.
std::optional<std::string>
Buffer::checkpointProblem(const CheckpointBuffer &record,
                          const std::vector<CheckpointAttribute> &attributes) const {
    const auto tableSize = static_cast<std::int64_t>(attributes.size());
    for (std::size_t l = 0; l < record.lines.size(); ++l) {
        std::int64_t cells = 0;
        for (const CheckpointCell &run : record.lines[l].cells) {
            const std::string where = "line " + std::to_string(l) + ": ";
            if (run.attribute < 0 || run.attribute >= tableSize)
                return where + "attribute index " + std::to_string(run.attribute) +
                       " outside the table";
            if (run.count < 0)
                return where + "negative count";
            // These are the two run forms that checkpoint writes. Restore indexes the texts by
            // cell when there is more than one, so the numbers must agree.
            if (run.text.size() != 1 && run.text.size() != static_cast<std::size_t>(run.count))
                return where + "a run of " + std::to_string(run.count) + " cells with " +
                       std::to_string(run.text.size()) + " texts";
            for (const std::string &t : run.text)
                if (t.empty())
                    return where + "empty text";
            cells += run.count;
            if (cells > maxCellsPerLine)
                return where + "more than " + std::to_string(maxCellsPerLine) + " cells";
        }
    }
    if (record.savedModes.size() < 4)
        return "fewer than four saved modes";
    const auto count = static_cast<std::int64_t>(record.lines.size());
    // A full screen of lines must follow yBase. With 24 rows and 100 lines, 76 passes and 77 is
    // refused; a record without lines must have yBase 0.
    if (record.yBase < 0 || (count == 0 ? record.yBase != 0 : record.yBase + rows_ > count))
        return "yBase " + std::to_string(record.yBase) + " outside the ring";
    if (record.yDisp > record.yBase)
        return "yDisp below the screen";
    // The column may equal cols_, one past the last cell, while the row must lie on the screen.
    if (record.y >= rows_ || record.x > cols_ || record.scrollBottom >= rows_ ||
        record.scrollTop >= rows_)
        return "cursor or scroll region outside the screen";
    if (record.scrollTop >= 0 && record.scrollBottom >= 0 && record.scrollTop > record.scrollBottom)
        return "scroll region upside down";
    // Together these tests give 0 <= left <= right < cols_, so left needs no test of its own
    // against cols_.
    if (record.marginLeft < 0 || record.marginLeft > record.marginRight ||
        record.marginRight >= cols_)
        return "margins outside the screen";
    if (record.savedY < 0 || record.savedX < 0 || record.linesTop < 0)
        return "negative saved cursor or trimmed-line count";
    return std::nullopt;
}

// The check comes before the first write, so a refused record leaves the buffer as it was and
// returns false. After it, the ring is rebuilt line by line and the scalar state is set.
bool Buffer::restoreCheckpoint(const CheckpointBuffer &record, CellCodes &terminal,
                               const std::vector<CheckpointAttribute> &attributes) {
    if (auto problem = checkpointProblem(record, attributes)) {
        diagnostic("Buffer: checkpoint refused: " + *problem);
        return false;
    }
    const auto count = static_cast<std::int64_t>(record.lines.size());
    // Room for every recorded line, even when that exceeds the usual length, so that yBase,
    // checked against the number of lines, still fits the ring.
    lines_ = CircularBufferLineList(std::max(count, getCorrectBufferLength(rows_)));
    wireRing();
    // New cells are plain default blanks, like the cells a resize creates.
    const CharData blank(Attribute::plainDefault, 0, 1);
    for (const CheckpointLine &source : record.lines) {
        // Lines take this buffer's width, and columns the record does not reach stay blank.
        auto line = std::make_shared<BufferLine>(cols_, blank, source.wrapped);
        line->setRenderMode(source.renderMode);
        std::int64_t col = 0;
        for (const CheckpointCell &run : source.cells) {
            const Attribute attribute = attributes[static_cast<std::size_t>(run.attribute)].value();
            // Width and protection are not part of the check above, so they are forced into range
            // here: a width of 7 becomes 2, and a protection of 5 keeps its low two bits and
            // becomes 1.
            const int width = std::clamp<int>(run.width, 0, 2);
            const auto protection = static_cast<std::uint8_t>(run.protection & 3);
            // One payload code per run: its cells show one link.
            TinyAtom atom;
            if (run.link && run.count > 0)
                atom = terminal.payloads().lookup(*run.link).value_or(TinyAtom{});
            if (run.count > 0)
                terminal.noteCellsWritten();
            // A shared text is encoded once for the run instead of once per cell.
            std::int32_t sharedCode = 0;
            if (run.text.size() == 1)
                sharedCode = codeOf(terminal, run.text[0]);
            for (std::int64_t k = 0; k < run.count; ++k) {
                const std::int32_t code =
                    run.text.size() == 1 ? sharedCode
                                         : codeOf(terminal, run.text[static_cast<std::size_t>(k)]);
                CharData cell(attribute, code, width, protection);
                cell.setPayload(atom);
                // Columns past the end fall on the last cell. A 100-cell record restored at 80
                // columns writes cells 79 to 99 to column 79, and the last one stays.
                line->setCell(col, cell);
                ++col;
            }
        }
        lines_.push(std::move(line));
    }
    // The lines built above carry no images, so the count starts again from zero.
    linesWithImagesCount_ = 0;
    setX(record.x);
    setY(record.y);
    setScrollTop(record.scrollTop);
    setScrollBottom(record.scrollBottom);
    setYDisp(record.yDisp);
    yBase_ = record.yBase;
    linesTop = record.linesTop;
    marginLeft_ = record.marginLeft;
    marginRight_ = record.marginRight;
    tabStops = record.tabStops;
    // One entry per column, whatever width the record was captured at.
    tabStops.resize(static_cast<std::size_t>(cols_), false);
    savedX = record.savedX;
    savedY = record.savedY;
    savedCharset = record.savedCharset;
    savedAttr = record.savedAttribute.value();
    savedOriginMode = record.savedModes[0];
    savedMarginMode = record.savedModes[1];
    savedWraparound = record.savedModes[2];
    savedReverseWraparound = record.savedModes[3];
    setRepaintOverflow(RepaintOverflow::off());
    return true;
}

} // namespace pictavo::term
