#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <memory_resource>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pictavo::term {

class BufferLine;
class Terminal;

// The text of the buffer's logical lines (a row and the soft-wrapped rows after it) as UTF-16
// strings, with the offset at which each row begins, so that repeated searches do not translate
// the same rows again. An entry remembers which line objects and which of their generations it
// was read from and is translated again when they changed; the whole cache is dropped after 15
// seconds, when the line count changes, and moved up when lines left the top of a full ring.
class SearchLineCache {
public:
    static constexpr double maxAgeSeconds = 15.0;
    using Clock = std::function<double()>;

    struct RowStamp {
        std::uint64_t renderID = 0;
        std::uint64_t generation = 0;
        bool operator==(const RowStamp &) const = default;
    };
    struct Entry {
        explicit Entry(std::pmr::memory_resource *memory = std::pmr::get_default_resource())
            : lineAsString(memory), lineOffsets(std::size_t{1}, std::int64_t{0}, memory),
              rows(memory) {}

        std::pmr::u16string lineAsString;
        // Entry k: UTF-16 units of `lineAsString` before row k of the logical line.
        std::pmr::vector<std::int64_t> lineOffsets;
        // The rows the entry was read from.
        std::pmr::vector<RowStamp> rows;
        // Every cell of every row read as one unit: a row's column is its offset in the row's
        // text, and every offset falls between two cells.
        bool plainCells = false;
    };

    // Seconds of wall-clock time.
    static double wallClock();

    explicit SearchLineCache(Terminal &terminal, Clock clock = wallClock);

    // Keeps, moves or drops the cache for the terminal's current buffer.
    void initLinesCache();
    // The logical line that begins on `row`, from the cache when still current.
    const Entry &line(std::int64_t row);
    Entry translateBufferLineToStringWithWrap(std::int64_t lineIndex, bool trimRight);
    void setLineInCache(std::int64_t row, Entry entry);
    // When the entry of `row` is missing, makes the missing entries of the logical lines that
    // begin within the next rows from it in the direction `step` (1 down, -1 up) ahead of their
    // turn, on several threads: a first search over a long scrollback is bound by reading the
    // cells, and one thread reads them at a fraction of what the memory gives.
    void fillAhead(std::int64_t row, int step);
    static constexpr unsigned maxFillThreads = 4;
    // Before workers read the rows from `first` to `end` (and the rows that continue the last
    // of them): makes every line there not made yet, and the arenas of `workers` workers.
    void prepareWorkers(std::int64_t first, std::int64_t end, unsigned workers);
    // On worker `worker`, the logical line that begins on `row` (within a prepared span), from
    // the cache when current, else read into the worker's arena. Workers read rows of lines
    // begun on theirs only.
    const Entry &lineOnWorker(std::int64_t row, unsigned worker);
    static constexpr std::int64_t fillRowsPerThread = 4096;
    // The rows a fill's thread takes at a time.
    static constexpr std::size_t fillRunRows = 256;
    // The ASCII characters of a text as bits (letters folded to one case; see the source), all
    // bits when it holds anything else; and those of a search term's ASCII characters.
    static std::uint64_t characterBits(std::u16string_view text);
    static std::uint64_t termCharacterBits(std::string_view term);
    static constexpr std::uint64_t anyCharacters = ~std::uint64_t{0};
    // True when `row` begins a line the fill of the running search read, and that line lacks
    // one of the characters `required` names: no match of a term whose characters those are
    // can lie on it. The scan then passes it by without reading the line or its row again,
    // which after a fill on several threads was most of a first search's time on the calling
    // thread. False for every row before a search's first fill and for a `required` of 0.
    bool lacksCharacters(std::int64_t row, std::uint64_t required) const;
    // Empties the cache and its timestamp.
    void reset();

    double lastAccessTimestamp() const { return lastAccessTimestamp_; }
    std::size_t slotCount() const { return linesCache_ ? linesCache_->size() : 0; }
    bool hasEntry(std::int64_t row) const {
        return linesCache_ && row >= 0 && std::size_t(row) < linesCache_->size() &&
               (*linesCache_)[std::size_t(row)] != nullptr;
    }

    // The column of the first read cell that ends after `offset` units of row `row`'s string
    // (`ceil` false), or of the first that starts at or after it (`ceil` true); past the last
    // cell, the column after it.
    std::int64_t columnAtOffset(std::int64_t row, std::int64_t offset, bool ceil);
    // UTF-16 units of row `row`'s string read from the cells before column `col`.
    std::int64_t offsetAtColumn(std::int64_t row, std::int64_t col);
    // Whether `offset` units into row `row`'s string fall between two cells.
    bool isCellBoundary(std::int64_t row, std::int64_t offset);

    Terminal &terminal;

private:
    bool isCurrent(const Entry &entry, std::int64_t row);
    RowStamp stampOf(std::int64_t row);
    // Asks the processor for the rows after `row`, or before it when the search goes upwards,
    // ahead of their turn.
    void prefetchAhead(std::int64_t row);
    // The number of cells of a row that its string reads, and whether its last emitted cell is
    // the blank a wide character left at the edge (which the string leaves out).
    struct RowExtent {
        std::int64_t length = 0;
        bool dropsEdgeBlank = false;
    };
    static RowExtent extentOf(const BufferLine &line, const BufferLine *next, bool trimRight);
    void translateInto(Entry &entry, std::int64_t lineIndex, bool trimRight);
    // The logical line that begins on `lineIndex` of `count` rows, each given by `rowAt`; reads
    // the rows and nothing else of the cache, so that workers may run it side by side.
    template <typename RowAt>
    void translateRows(Entry &entry, std::int64_t lineIndex, std::int64_t count, RowAt &&rowAt,
                       bool trimRight) const;
    Entry &newEntry();

    Clock clock_;
    // Entries live in one arena that is let go as a whole when the cache is dropped: a first
    // search over a long scrollback makes one entry per line, and single allocations of that
    // many strings cost more than reading the cells. An entry translated again leaves its old
    // one in the arena; once as many were replaced as there are slots, the cache starts over.
    // The arena's blocks are kept when it is let go and serve the next one (a fresh arena asks
    // for the same growing sizes again), so that a cache made again (every 15 seconds of
    // searching) neither faults in fresh pages nor clears them.
    struct KeptBlocks final : std::pmr::memory_resource {
        struct Block {
            void *p;
            std::size_t size, alignment;
        };
        std::vector<Block> free;
        ~KeptBlocks() override { release(); }
        void release();
        void *do_allocate(std::size_t size, std::size_t alignment) override;
        void do_deallocate(void *p, std::size_t size, std::size_t alignment) override;
        bool do_is_equal(const std::pmr::memory_resource &other) const noexcept override {
            return this == &other;
        }
    };
    void startArena();
    KeptBlocks blocks_;
    std::unique_ptr<std::pmr::monotonic_buffer_resource> arena_;
    // The arenas of the entries fillAhead's workers make, one a worker, let go with arena_.
    struct WorkerArena {
        KeptBlocks blocks;
        std::unique_ptr<std::pmr::monotonic_buffer_resource> arena;
        ~WorkerArena() { arena.reset(); }
    };
    std::vector<std::unique_ptr<WorkerArena>> workerArenas_;
    // The rows fillAhead looked at last in this search (none when first > last).
    std::int64_t fillFirst_ = 0;
    std::int64_t fillLast_ = -1;
    // Per row of that span, the characterBits of the line the fill read there (anyCharacters
    // for rows it did not read). Each worker writes its own rows' only.
    std::vector<std::uint64_t> fillCharacters_;
    std::optional<std::vector<Entry *>> linesCache_;
    std::atomic<std::size_t> replaced_ = 0;
    double lastAccessTimestamp_ = 0;
    std::int64_t lastTranslated_ = 0;
    std::int64_t linesTop_ = 0;
    const void *bufferIdentity_ = nullptr;
};

} // namespace pictavo::term
