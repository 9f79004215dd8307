#include "terminal/selection/SearchLineCache.h"

#include "terminal/buffer/Buffer.h"
#include "terminal/core/Terminal.h"
#include "terminal/selection/ParallelParts.h"

#include <unicode/utf16.h>

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <new>
#include <thread>

namespace pictavo::term {

namespace {

// Appends one scalar as UTF-16.
void appendScalar(std::pmr::u16string &out, char32_t c) {
    if (c < 0x10000) {
        out.push_back(static_cast<char16_t>(c));
    } else {
        out.push_back(static_cast<char16_t>(U16_LEAD(c)));
        out.push_back(static_cast<char16_t>(U16_TRAIL(c)));
    }
}

// Visits the cells of a row that the search text reads, left to right, up to `length`: every
// cell but the right half of a wide character (code 0 after a cell of width 2). `f` gets the
// column, the columns the cell covers and the cell's code.
template <typename F> void forEachReadCell(const BufferLine &line, std::int64_t length, F &&f) {
    const CharData *cells = line.cells();
    length = std::min(length, line.count());
    for (std::int64_t col = 0; col < length; ++col) {
        const CharData &cell = cells[col];
        if (cell.code() == 0 && col > 0 && cells[col - 1].width() == 2)
            continue;
        f(col, cell.width() == 2 ? std::int64_t{2} : std::int64_t{1}, cell.code());
    }
}

bool isPlainScalar(std::int32_t code) {
    return code > 0 && code < CharData::firstClusterCode && CharData::isScalar(code);
}

// A cell's text: code 0 reads as a space, a composed character as its scalars.
void appendCellText(const Terminal &terminal, std::pmr::u16string &out, std::int32_t code) {
    if (code == 0)
        out.push_back(u' ');
    else if (isPlainScalar(code))
        appendScalar(out, static_cast<char32_t>(code));
    else
        for (char32_t c : terminal.character(code))
            appendScalar(out, c == 0 ? U' ' : c);
}

// The common row: every read cell a scalar of the basic plane (or empty), one unit each, written
// straight into the string; with `trim`, the blank cells after the last written one are left
// out, in the same pass. `plain` tells whether each of the row's cells is one unit, so that
// columns and offsets are the same. False, with the string as it was, for a row that needs more.
bool appendBmpRow(std::pmr::u16string &out, const BufferLine &line, bool trim, bool &plain) {
    const std::size_t start = out.size();
    const std::int64_t length = line.count();
    out.resize(start + std::size_t(length));
    char16_t *units = out.data() + start;
    const CharData *cells = line.cells();
    std::size_t n = 0, kept = 0;
    bool wide = false;
    for (std::int64_t col = 0; col < length; ++col) {
        const std::int32_t code = cells[col].code();
        wide |= cells[col].width() == 2;
        if (code > 0 && code < 0xD800) {
            units[n++] = static_cast<char16_t>(code);
            kept = n;
        } else if (code == 0) {
            if (col == 0 || cells[col - 1].width() != 2)
                units[n++] = u' ';
        } else {
            out.resize(start);
            return false;
        }
    }
    out.resize(start + (trim ? kept : n));
    plain = !wide;
    return true;
}

std::int64_t cellUnits(const Terminal &terminal, std::int32_t code) {
    if (code < 0x10000)
        return 1;
    if (isPlainScalar(code))
        return 2;
    std::int64_t units = 0;
    for (char32_t c : terminal.character(code))
        units += c >= 0x10000 ? 2 : 1;
    return units;
}

} // namespace

double SearchLineCache::wallClock() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

SearchLineCache::SearchLineCache(Terminal &terminal, Clock clock)
    : terminal(terminal), clock_(std::move(clock)) {}

void SearchLineCache::initLinesCache() {
    const double now = clock_();
    const Buffer &buffer = terminal.activeBuffer();
    const auto count = static_cast<std::size_t>(buffer.lines().count());
    const bool fresh = linesCache_ && replaced_.load() <= count &&
                       now - lastAccessTimestamp_ < maxAgeSeconds && linesCache_->size() == count &&
                       bufferIdentity_ == &buffer && buffer.linesTop >= linesTop_;
    if (!fresh) {
        linesCache_.reset();
        startArena();
        linesCache_.emplace(count, nullptr);
        replaced_ = 0;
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
    fillFirst_ = 0;
    fillLast_ = -1;
    fillCharacters_.clear();
    lastAccessTimestamp_ = now;
}

void SearchLineCache::reset() {
    linesCache_.reset();
    arena_.reset();
    blocks_.release();
    workerArenas_.clear();
    replaced_ = 0;
    lastAccessTimestamp_ = 0;
}

SearchLineCache::RowStamp SearchLineCache::stampOf(std::int64_t row) {
    const BufferLine &line = terminal.activeBuffer().lines()[row];
    return {line.renderID(), line.generation()};
}

bool SearchLineCache::isCurrent(const Entry &entry, std::int64_t row) {
    auto &lines = terminal.activeBuffer().lines();
    for (std::size_t k = 0; k < entry.rows.size(); ++k)
        if (stampOf(row + std::int64_t(k)) != entry.rows[k])
            return false;
    const std::int64_t next = row + std::int64_t(entry.rows.size());
    return next >= lines.count() || !lines[next].isWrapped();
}

namespace {

// Large blocks are made of huge pages where the system allows it: a first search over a long
// scrollback writes tens of megabytes of fresh memory, and faulting it in 4 KiB at a time costs
// more than translating the lines.
constexpr std::size_t hugePage = std::size_t(2) << 20;

std::size_t hugeBlockSize(std::size_t size, std::size_t alignment) {
    return size >= hugePage / 2 && alignment <= hugePage
               ? (size + hugePage - 1) / hugePage * hugePage
               : 0;
}

void *allocateBlock(std::size_t size, std::size_t alignment) {
    if (const std::size_t rounded = hugeBlockSize(size, alignment)) {
        void *p = std::aligned_alloc(hugePage, rounded);
        if (!p)
            throw std::bad_alloc();
        madvise(p, rounded, MADV_HUGEPAGE); // advice only: plain pages when refused
        return p;
    }
    return std::pmr::new_delete_resource()->allocate(size, alignment);
}

void freeBlock(void *p, std::size_t size, std::size_t alignment) {
    if (hugeBlockSize(size, alignment))
        std::free(p);
    else
        std::pmr::new_delete_resource()->deallocate(p, size, alignment);
}

} // namespace

void SearchLineCache::KeptBlocks::release() {
    for (const Block &b : free)
        freeBlock(b.p, b.size, b.alignment);
    free.clear();
}

void *SearchLineCache::KeptBlocks::do_allocate(std::size_t size, std::size_t alignment) {
    // A block of the very size asked for: it is given back with that size.
    const auto kept = std::find_if(free.begin(), free.end(), [&](const Block &b) {
        return b.size == size && b.alignment == alignment;
    });
    if (kept == free.end())
        return allocateBlock(size, alignment);
    void *p = kept->p;
    free.erase(kept);
    return p;
}

void SearchLineCache::KeptBlocks::do_deallocate(void *p, std::size_t size, std::size_t alignment) {
    free.push_back({p, size, alignment});
}

void SearchLineCache::startArena() {
    arena_.reset(); // its blocks go back to blocks_
    arena_ = std::make_unique<std::pmr::monotonic_buffer_resource>(&blocks_);
    for (auto &worker : workerArenas_) {
        worker->arena.reset();
        worker->arena = std::make_unique<std::pmr::monotonic_buffer_resource>(&worker->blocks);
    }
}

SearchLineCache::Entry &SearchLineCache::newEntry() {
    std::pmr::polymorphic_allocator<Entry> allocator(arena_.get());
    Entry *entry = allocator.allocate(1);
    return *new (entry) Entry(arena_.get());
}

void SearchLineCache::prefetchAhead(std::int64_t row) {
    // A search reads line after line, and each line's cells are an allocation of their own that
    // the processor cannot see coming: while this row is translated, the cells of the next row
    // in the direction the search goes and the row object after that are fetched.
    const std::int64_t step = row < lastTranslated_ ? -1 : 1;
    lastTranslated_ = row;
    auto &lines = terminal.activeBuffer().lines();
    auto present = [&](std::int64_t r) { return r >= 0 && r < lines.count() && lines.hasLine(r); };
    if (present(row + 2 * step))
        __builtin_prefetch(lines.line(row + 2 * step).get());
    if (!present(row + step))
        return;
    const BufferLine &next = lines[row + step];
    const char *cells = reinterpret_cast<const char *>(next.cells());
    const std::size_t bytes = std::size_t(next.count()) * sizeof(CharData);
    for (std::size_t at = 0; at < bytes; at += 64)
        __builtin_prefetch(cells + at);
}

const SearchLineCache::Entry &SearchLineCache::line(std::int64_t row) {
    if (linesCache_ && row >= 0 && std::size_t(row) < linesCache_->size()) {
        Entry *&slot = (*linesCache_)[std::size_t(row)];
        if (!slot || !isCurrent(*slot, row)) {
            prefetchAhead(row);
            replaced_.fetch_add(slot ? 1 : 0, std::memory_order_relaxed);
            slot = &newEntry();
            translateInto(*slot, row, true);
        }
        return *slot;
    }
    // Without a cache slot the line is read each time.
    static thread_local Entry scratch;
    scratch = translateBufferLineToStringWithWrap(row, true);
    return scratch;
}

void SearchLineCache::setLineInCache(std::int64_t row, Entry entry) {
    if (!linesCache_ || row < 0 || std::size_t(row) >= linesCache_->size())
        return;
    Entry &stored = newEntry();
    stored.lineAsString.assign(entry.lineAsString);
    stored.lineOffsets.assign(entry.lineOffsets.begin(), entry.lineOffsets.end());
    stored.rows.assign(entry.rows.begin(), entry.rows.end());
    stored.plainCells = entry.plainCells;
    (*linesCache_)[std::size_t(row)] = &stored;
}

SearchLineCache::RowExtent SearchLineCache::extentOf(const BufferLine &line, const BufferLine *next,
                                                     bool trimRight) {
    const bool continues = next && next->isWrapped();
    RowExtent extent;
    extent.length =
        trimRight && !continues ? std::max<std::int64_t>(line.getTrimmedLength(), 0) : line.count();
    if (continues && line.count() > 0) {
        const CharData &last = line.cells()[line.count() - 1];
        // Only a blank of width 1 is the gap a wrapped wide character left: a cell of width 0
        // there is the right half of a wide character that fitted.
        extent.dropsEdgeBlank = last.code() == 0 && last.width() == 1 && next->count() > 0 &&
                                next->cells()[0].width() == 2;
    }
    return extent;
}

SearchLineCache::Entry SearchLineCache::translateBufferLineToStringWithWrap(std::int64_t lineIndex,
                                                                            bool trimRight) {
    Entry entry;
    translateInto(entry, lineIndex, trimRight);
    return entry;
}

void SearchLineCache::translateInto(Entry &entry, std::int64_t lineIndex, bool trimRight) {
    auto &lines = terminal.activeBuffer().lines();
    if (lineIndex < 0 || lineIndex >= lines.count())
        return;
    translateRows(
        entry, lineIndex, lines.count(),
        [&](std::int64_t row) -> const BufferLine & { return lines[row]; }, trimRight);
}

template <typename RowAt>
void SearchLineCache::translateRows(Entry &entry, std::int64_t lineIndex, std::int64_t count,
                                    RowAt &&rowAt, bool trimRight) const {
    bool plain = true;
    for (std::int64_t row = lineIndex; row < count; ++row) {
        const BufferLine &line = rowAt(row);
        const BufferLine *next = row + 1 < count ? &rowAt(row + 1) : nullptr;
        const bool continues = next && next->isWrapped();
        const std::size_t rowStart = entry.lineAsString.size();
        bool plainRow = false;
        if (!appendBmpRow(entry.lineAsString, line, trimRight && !continues, plainRow))
            forEachReadCell(line, extentOf(line, next, trimRight).length,
                            [&](std::int64_t, std::int64_t, std::int32_t code) {
                                appendCellText(terminal, entry.lineAsString, code);
                            });
        plain = plain && plainRow;
        if (continues && extentOf(line, next, trimRight).dropsEdgeBlank &&
            entry.lineAsString.size() > rowStart) {
            entry.lineAsString.pop_back();
            plain = false;
        }
        entry.rows.push_back({line.renderID(), line.generation()});
        if (!continues)
            break;
        entry.lineOffsets.push_back(std::int64_t(entry.lineAsString.size()));
    }
    entry.plainCells = plain;
}

void SearchLineCache::prepareWorkers(std::int64_t first, std::int64_t end, unsigned workers) {
    auto &lines = terminal.activeBuffer().lines();
    end = std::min(end, lines.count());
    // A logical line begun in the span may run on past it.
    while (end < lines.count() && lines.hasLine(end) && lines[end].isWrapped())
        ++end;
    for (std::int64_t r = std::max<std::int64_t>(first, 0); r < end; ++r)
        if (!lines.hasLine(r))
            lines.line(r);
    if (end < lines.count() && !lines.hasLine(end))
        lines.line(end); // read to tell whether the last line goes on
    while (workerArenas_.size() < workers) {
        auto arena = std::make_unique<WorkerArena>();
        arena->arena = std::make_unique<std::pmr::monotonic_buffer_resource>(&arena->blocks);
        workerArenas_.push_back(std::move(arena));
    }
}

const SearchLineCache::Entry &SearchLineCache::lineOnWorker(std::int64_t row, unsigned worker) {
    Entry *&slot = (*linesCache_)[std::size_t(row)];
    if (slot && isCurrent(*slot, row))
        return *slot;
    if (slot)
        replaced_.fetch_add(1, std::memory_order_relaxed);
    std::pmr::memory_resource *memory = workerArenas_[worker]->arena.get();
    std::pmr::polymorphic_allocator<Entry> allocator(memory);
    Entry *entry = new (allocator.allocate(1)) Entry(memory);
    auto &lines = terminal.activeBuffer().lines();
    translateRows(
        *entry, row, lines.count(), [&](std::int64_t r) -> const BufferLine & { return lines[r]; },
        true);
    slot = entry;
    return *entry;
}

namespace {

// Letters (either case) and digits have a bit each; other ASCII characters share the rest.
constexpr std::uint64_t characterBit(unsigned unit) {
    if (unit >= 'A' && unit <= 'Z')
        unit += 'a' - 'A';
    if (unit >= 'a' && unit <= 'z')
        return std::uint64_t{1} << (unit - 'a');
    if (unit >= '0' && unit <= '9')
        return std::uint64_t{1} << (26 + unit - '0');
    return std::uint64_t{1} << (36 + unit % 28);
}

// Every line a fill reads goes through this: a look-up per unit, no branch but the one that
// gives up.
constexpr std::array<std::uint64_t, 128> characterBitTable = [] {
    std::array<std::uint64_t, 128> table{};
    for (unsigned unit = 0; unit < table.size(); ++unit)
        table[unit] = characterBit(unit);
    return table;
}();

} // namespace

std::uint64_t SearchLineCache::characterBits(std::u16string_view text) {
    std::uint64_t bits = 0;
    char16_t above = 0;
    for (const char16_t unit : text) {
        above |= unit;
        bits |= characterBitTable[unit & 0x7F];
    }
    // Case folding reaches ASCII letters from other characters (the Kelvin sign is a k): a line
    // holding any of them may hold anything.
    return above >= 0x80 ? anyCharacters : bits;
}

std::uint64_t SearchLineCache::termCharacterBits(std::string_view term) {
    std::uint64_t bits = 0;
    for (const char byte : term)
        if (static_cast<unsigned char>(byte) < 0x80)
            bits |= characterBit(static_cast<unsigned char>(byte));
    return bits;
}

bool SearchLineCache::lacksCharacters(std::int64_t row, std::uint64_t required) const {
    if (required == 0 || row < fillFirst_ || row > fillLast_)
        return false;
    return (fillCharacters_[std::size_t(row - fillFirst_)] & required) != required;
}

void SearchLineCache::fillAhead(std::int64_t row, int step) {
    if (!linesCache_ || row < 0 || std::size_t(row) >= linesCache_->size() ||
        (*linesCache_)[std::size_t(row)] || (row >= fillFirst_ && row <= fillLast_))
        return;
    const unsigned threads = std::min(maxFillThreads, std::thread::hardware_concurrency());
    if (threads < 2)
        return;
    auto &slots = *linesCache_;
    const auto count = std::int64_t(slots.size());
    const std::int64_t span = std::int64_t(threads) * fillRowsPerThread;
    const std::int64_t first = step < 0 ? std::max<std::int64_t>(0, row - span + 1) : row;
    const std::int64_t last = step < 0 ? row : std::min(count - 1, row + span - 1);
    // The rows are read on this thread first (which makes any line not made yet), so that the
    // workers only read; the rows that continue the last logical line come along.
    auto &lines = terminal.activeBuffer().lines();
    std::int64_t end = last + 1;
    while (end < count && lines[end].isWrapped())
        ++end;
    std::vector<const BufferLine *> rows(std::size_t(end - first));
    for (std::int64_t r = first; r < end; ++r)
        rows[std::size_t(r - first)] = &lines[r];
    // A search sweeps one way: the rows of this span are not looked at again while it runs.
    fillFirst_ = first;
    fillLast_ = last;
    fillCharacters_.assign(std::size_t(last - first + 1), anyCharacters);
    std::vector<std::int64_t> todo;
    todo.reserve(std::size_t(last - first + 1));
    for (std::int64_t r = first; r <= last; ++r)
        if (!rows[std::size_t(r - first)]->isWrapped() && !slots[std::size_t(r)])
            todo.push_back(r);
    if (std::int64_t(todo.size()) < fillRowsPerThread)
        return; // too few to be worth the threads: read one by one as the search comes
    prepareWorkers(first, first, threads);
    auto rowAt = [&](std::int64_t r) -> const BufferLine & {
        return *rows[std::size_t(r - first)];
    };
    // The rows are handed out in short runs from one counter rather than in one share a
    // thread: a thread the system starts late (a new thread often waits a few milliseconds for
    // the processor of the thread that made it) then takes fewer runs, and the search does not
    // wait for its whole share.
    std::atomic<std::size_t> nextRun{0};
    auto work = [&](unsigned part) {
        std::pmr::memory_resource *memory = workerArenas_[part]->arena.get();
        for (;;) {
            const std::size_t from = nextRun.fetch_add(fillRunRows, std::memory_order_relaxed);
            if (from >= todo.size())
                break;
            const std::size_t to = std::min(todo.size(), from + fillRunRows);
            for (std::size_t k = from; k < to; ++k) {
                std::pmr::polymorphic_allocator<Entry> allocator(memory);
                Entry *entry = new (allocator.allocate(1)) Entry(memory);
                translateRows(*entry, todo[k], end, rowAt, true);
                // Each worker writes slots of the rows it took only.
                slots[std::size_t(todo[k])] = entry;
                fillCharacters_[std::size_t(todo[k] - first)] =
                    characterBits(entry->lineAsString);
            }
        }
    };
    runParts(threads, [&](std::size_t part) { work(unsigned(part)); });
}

std::int64_t SearchLineCache::columnAtOffset(std::int64_t row, std::int64_t offset, bool ceil) {
    // The walk of forEachReadCell, stopping at the cell found: a match's columns are looked up
    // for every match, and most lie well before the row's end.
    const BufferLine &line = terminal.activeBuffer().lines()[row];
    const CharData *cells = line.cells();
    const std::int64_t length = line.count();
    std::int64_t units = 0, after = 0;
    for (std::int64_t col = 0; col < length; ++col) {
        const CharData &cell = cells[col];
        const std::int32_t code = cell.code();
        if (code == 0 && col > 0 && cells[col - 1].width() == 2)
            continue;
        const std::int64_t next = units + cellUnits(terminal, code);
        if (ceil ? units >= offset : next > offset)
            return col;
        units = next;
        after = col + (cell.width() == 2 ? 2 : 1);
    }
    return after;
}

std::int64_t SearchLineCache::offsetAtColumn(std::int64_t row, std::int64_t col) {
    const BufferLine &line = terminal.activeBuffer().lines()[row];
    std::int64_t units = 0;
    forEachReadCell(line, col, [&](std::int64_t, std::int64_t, std::int32_t code) {
        units += cellUnits(terminal, code);
    });
    return units;
}

bool SearchLineCache::isCellBoundary(std::int64_t row, std::int64_t offset) {
    const BufferLine &line = terminal.activeBuffer().lines()[row];
    std::int64_t units = 0;
    bool boundary = offset == 0;
    forEachReadCell(line, line.count(), [&](std::int64_t, std::int64_t, std::int32_t code) {
        units += cellUnits(terminal, code);
        boundary = boundary || units == offset;
    });
    return boundary || units < offset;
}

} // namespace pictavo::term
