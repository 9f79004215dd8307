#include "terminal/selection/SearchLineCache.h"

#include "terminal/buffer/Buffer.h"
#include "terminal/core/Terminal.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <chrono>

namespace pictavo::term {

namespace {

// Appends one scalar as UTF-16.
void appendScalar(std::u16string &out, char32_t c) {
    if (c < 0x10000) {
        out.push_back(static_cast<char16_t>(c));
    } else {
        out.push_back(static_cast<char16_t>(U16_LEAD(c)));
        out.push_back(static_cast<char16_t>(U16_TRAIL(c)));
    }
}

// Visits the cells of a row that the search text reads, left to right, up to `length`: every
// cell but the right half of a wide character (code 0 after a cell of width 2). `f` gets the
// column, the columns the cell covers and its text, where code 0 reads as a space.
template <typename F>
void forEachReadCell(const Terminal &terminal, const BufferLine &line, std::int64_t length, F &&f) {
    std::u16string text;
    for (std::int64_t col = 0; col < length; ++col) {
        const CharData &cell = line[col];
        if (cell.code() == 0 && col > 0 && line[col - 1].width() == 2)
            continue;
        text.clear();
        if (cell.code() == 0)
            text.push_back(u' ');
        else if (cell.code() < CharData::firstClusterCode && CharData::isScalar(cell.code()))
            appendScalar(text, static_cast<char32_t>(cell.code()));
        else
            for (char32_t c : terminal.character(cell.code()))
                appendScalar(text, c == 0 ? U' ' : c);
        f(col, cell.width() == 2 ? std::int64_t{2} : std::int64_t{1}, std::u16string_view(text));
    }
}

} // namespace

std::u16string SearchLineCache::fold(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        // ASCII folds by itself; most terminal text is ASCII.
        if (text[i] < 0x80) {
            const char16_t c = text[i++];
            out.push_back(c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c);
            continue;
        }
        UChar32 c;
        const std::size_t from = i;
        U16_NEXT(text.data(), i, text.size(), c);
        const UChar32 f = u_foldCase(c, U_FOLD_CASE_DEFAULT);
        if (U16_LENGTH(f) == static_cast<int>(i - from))
            appendScalar(out, static_cast<char32_t>(f));
        else
            out.append(text.substr(from, i - from));
    }
    return out;
}

const std::u16string &SearchLineCache::Entry::foldedString() const {
    if (!folded)
        folded = fold(lineAsString);
    return *folded;
}

double SearchLineCache::wallClock() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

SearchLineCache::SearchLineCache(Terminal &terminal, Clock clock)
    : terminal(terminal), clock_(std::move(clock)) {}

void SearchLineCache::initLinesCache() {
    const double now = clock_();
    const Buffer &buffer = *terminal.buffer;
    const auto count = static_cast<std::size_t>(buffer.lines().count());
    const bool fresh = linesCache_ && now - lastAccessTimestamp_ < maxAgeSeconds &&
                       linesCache_->size() == count && bufferIdentity_ == &buffer &&
                       buffer.linesTop >= linesTop_;
    if (!fresh) {
        linesCache_.emplace(count);
    } else if (const auto trimmed = static_cast<std::size_t>(buffer.linesTop - linesTop_);
               trimmed > 0) {
        // A full ring dropped lines at the top: what was row r + trimmed is row r now.
        auto &slots = *linesCache_;
        const std::size_t moved = std::min(trimmed, slots.size());
        std::move(slots.begin() + static_cast<std::ptrdiff_t>(moved), slots.end(), slots.begin());
        std::fill(slots.end() - static_cast<std::ptrdiff_t>(moved), slots.end(), nullptr);
    }
    linesTop_ = buffer.linesTop;
    bufferIdentity_ = &buffer;
    lastAccessTimestamp_ = now;
}

void SearchLineCache::reset() {
    linesCache_.reset();
    lastAccessTimestamp_ = 0;
}

SearchLineCache::RowStamp SearchLineCache::stampOf(std::int64_t row) {
    const BufferLine &line = terminal.buffer->lines()[row];
    return {line.renderID(), line.generation()};
}

bool SearchLineCache::isCurrent(const Entry &entry, std::int64_t row) {
    auto &lines = terminal.buffer->lines();
    for (std::size_t k = 0; k < entry.rows.size(); ++k)
        if (stampOf(row + std::int64_t(k)) != entry.rows[k])
            return false;
    const std::int64_t next = row + std::int64_t(entry.rows.size());
    return next >= lines.count() || !lines[next].isWrapped();
}

const SearchLineCache::Entry &SearchLineCache::line(std::int64_t row) {
    if (linesCache_ && row >= 0 && std::size_t(row) < linesCache_->size()) {
        auto &slot = (*linesCache_)[std::size_t(row)];
        if (!slot || !isCurrent(*slot, row))
            slot = std::make_unique<Entry>(translateBufferLineToStringWithWrap(row, true));
        return *slot;
    }
    // Without a cache slot the line is read each time.
    static thread_local Entry scratch;
    scratch = translateBufferLineToStringWithWrap(row, true);
    return scratch;
}

void SearchLineCache::setLineInCache(std::int64_t row, Entry entry) {
    if (linesCache_ && row >= 0 && std::size_t(row) < linesCache_->size())
        (*linesCache_)[std::size_t(row)] = std::make_unique<Entry>(std::move(entry));
}

SearchLineCache::RowExtent SearchLineCache::extentOf(std::int64_t row, bool trimRight) {
    auto &lines = terminal.buffer->lines();
    const BufferLine &line = lines[row];
    const bool continues = row + 1 < lines.count() && lines[row + 1].isWrapped();
    RowExtent extent;
    extent.length =
        trimRight && !continues ? std::max<std::int64_t>(line.getTrimmedLength(), 0) : line.count();
    if (continues && line.count() > 0) {
        const CharData &last = line[line.count() - 1];
        // Only a blank of width 1 is the gap a wrapped wide character left: a cell of width 0
        // there is the right half of a wide character that fitted.
        extent.dropsEdgeBlank =
            last.code() == 0 && last.width() == 1 && lines[row + 1][0].width() == 2;
    }
    return extent;
}

SearchLineCache::Entry SearchLineCache::translateBufferLineToStringWithWrap(std::int64_t lineIndex,
                                                                            bool trimRight) {
    Entry entry;
    auto &lines = terminal.buffer->lines();
    if (lineIndex < 0 || lineIndex >= lines.count())
        return entry;
    for (std::int64_t row = lineIndex; row < lines.count(); ++row) {
        const BufferLine &line = lines[row];
        const RowExtent extent = extentOf(row, trimRight);
        const std::size_t rowStart = entry.lineAsString.size();
        forEachReadCell(terminal, line, extent.length,
                        [&](std::int64_t, std::int64_t, std::u16string_view text) {
                            entry.lineAsString.append(text);
                        });
        if (extent.dropsEdgeBlank && entry.lineAsString.size() > rowStart)
            entry.lineAsString.pop_back();
        entry.rows.push_back(stampOf(row));
        const bool continues = row + 1 < lines.count() && lines[row + 1].isWrapped();
        if (!continues)
            break;
        entry.lineOffsets.push_back(std::int64_t(entry.lineAsString.size()));
    }
    return entry;
}

std::int64_t SearchLineCache::columnAtOffset(std::int64_t row, std::int64_t offset, bool ceil) {
    const BufferLine &line = terminal.buffer->lines()[row];
    std::int64_t units = 0, after = 0;
    std::optional<std::int64_t> found;
    forEachReadCell(terminal, line, line.count(),
                    [&](std::int64_t col, std::int64_t width, std::u16string_view text) {
                        if (found)
                            return;
                        const std::int64_t next = units + std::int64_t(text.size());
                        if (ceil ? units >= offset : next > offset)
                            found = col;
                        units = next;
                        after = col + width;
                    });
    return found.value_or(after);
}

std::int64_t SearchLineCache::offsetAtColumn(std::int64_t row, std::int64_t col) {
    const BufferLine &line = terminal.buffer->lines()[row];
    std::int64_t units = 0;
    forEachReadCell(terminal, line, std::min(col, line.count()),
                    [&](std::int64_t, std::int64_t, std::u16string_view text) {
                        units += std::int64_t(text.size());
                    });
    return units;
}

bool SearchLineCache::isCellBoundary(std::int64_t row, std::int64_t offset) {
    const BufferLine &line = terminal.buffer->lines()[row];
    std::int64_t units = 0;
    bool boundary = offset == 0;
    forEachReadCell(terminal, line, line.count(),
                    [&](std::int64_t, std::int64_t, std::u16string_view text) {
                        units += std::int64_t(text.size());
                        boundary = boundary || units == offset;
                    });
    return boundary || units < offset;
}

} // namespace pictavo::term
