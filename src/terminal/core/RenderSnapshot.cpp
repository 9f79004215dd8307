/*
 * Copies the terminal's visible rows, cursor and geometry into a snapshot, and implements the
 * damage counters that tell when another frame is due. Each row gets a key; if the previous frame
 * held an equal key at the same viewport row, the snapshot carries only the key, otherwise freshly
 * resolved cells. A capture also records the damage sequence and cache epoch that bump and
 * geometryChanged advance.
 */
#include "terminal/core/RenderSnapshot.h"

#include "terminal/buffer/Buffer.h"
#include "terminal/core/Terminal.h"

namespace pictavo::term {

std::size_t RenderRowKeyHash::operator()(const RenderRowKey &k) const {
    std::size_t h = 0;
    // Multiplying before each xor makes the result depend on field order, so two keys with swapped
    // values normally hash differently.
    for (std::uint64_t v : {k.hostGeneration, k.renderID, k.lineGeneration, k.styleRevision})
        h = h * 1000003u ^ std::hash<std::uint64_t>()(v);
    return h;
}

RenderRowPayload RenderRowPayload::makeCells(std::vector<RenderCell> cells) {
    RenderRowPayload p;
    p.kind = Kind::cells;
    p.cells = std::make_shared<const std::vector<RenderCell>>(std::move(cells));
    return p;
}

// `cells` stays null here, so a reader must check isReuse() before following the pointer.
RenderRowPayload RenderRowPayload::makeReuse(const RenderRowKey &key) {
    RenderRowPayload p;
    p.kind = Kind::reuse;
    p.reuseKey = key;
    return p;
}

std::vector<RenderCell> resolveRenderCells(const Terminal &terminal, const BufferLine &line,
                                           std::int64_t cols) {
    std::vector<RenderCell> out;
    // A negative width must become 0 before the cast, or it would turn into a huge unsigned size.
    // The loop then runs zero times as well.
    out.reserve(static_cast<std::size_t>(std::max<std::int64_t>(0, cols)));
    for (std::int64_t i = 0; i < cols; ++i) {
        // Columns beyond the stored cells read the last one (BufferLine's subscript).
        const CharData &c = line[i];
        RenderCell cell;
        cell.code = c.code();
        // Only the drawn character becomes a space; `code` stays 0, so an empty cell can still be
        // told from a written space.
        cell.character = c.code() == 0 ? std::u32string(U" ") : terminal.character(c.code());
        cell.attribute = c.attribute();
        cell.width = c.width();
        cell.hasPayload = c.hasPayload();
        cell.protection = c.protection();
        out.push_back(std::move(cell));
    }
    return out;
}

bool RenderDamage::needsFrame() const {
    const std::uint64_t s = seq.load();
    const std::uint64_t submitted = lastSubmitted.load();
    // Tested for inequality rather than order, so the answer stays right when the sequence wraps
    // from its maximum to 0.
    if (s != submitted)
        return true;
    return forceFull.load() == 1;
}

void RenderDamage::setOnBump(std::function<void(std::string_view reason)> hook) {
    std::lock_guard lock(hookLock_);
    onBump_ = std::move(hook);
}

void RenderDamage::bump(std::string_view reason) {
    seq.increment();
    // Held through the call, so that clearing the hook waits for a call in progress. The hook
    // only kicks a scheduler, which takes no lock a bumping thread could hold.
    std::lock_guard lock(hookLock_);
    // The hook must not call bump or setOnBump on this object, since std::mutex is not recursive.
    if (onBump_)
        onBump_(reason);
}

void RenderDamage::requestFull(std::string_view reason) {
    // Set before the bump, so a hook that checks needsFrame already sees the full request.
    forceFull.store(1);
    bump(reason);
}

void RenderDamage::geometryChanged(std::string_view reason) {
    epoch.increment();
    forceFull.store(1);
    bump(reason);
}

RenderSnapshot captureRenderSnapshot(Terminal &terminal, const RenderCaptureInputs &inputs,
                                     std::uint64_t &snapshotCounter, const RenderDamage &damage) {
    RenderSnapshot s;
    snapshotCounter += 1;
    s.snapshotSequence = snapshotCounter;
    s.hostGeneration = inputs.hostGeneration;
    // Without previous keys there is nothing to compare with, so the snapshot is a full baseline
    // even when `full` is false.
    s.isFullBaseline = inputs.full || inputs.previousKeys == nullptr;
    s.styleRevision = inputs.styleRevision;

    Buffer &b = terminal.activeBuffer();
    const std::int64_t cols = terminal.cols();
    const std::int64_t rows = terminal.rows();
    const bool mayReuse = !s.isFullBaseline && inputs.previousKeys && !inputs.previousKeys->empty();
    s.rows.reserve(static_cast<std::size_t>(rows));
    for (std::int64_t i = 0; i < rows; ++i) {
        const std::int64_t index = b.yDisp() + i;
        // Skipped rows leave no placeholder, so `rows` can be shorter than the screen and its
        // index is not the screen row; use viewportRow. With yDisp 95, 24 rows and 100 lines, only
        // viewport rows 0 to 4 are captured.
        if (index < 0 || index >= b.lines().count())
            continue;
        const BufferLine &line = b.lines()[index];
        const RenderRowKey key{inputs.hostGeneration, line.renderID(), line.generation(),
                               inputs.styleRevision};
        RenderRow row;
        row.viewportRow = i;
        row.key = key;
        row.renderMode = line.renderMode();
        row.isWrapped = line.isWrapped();
        bool reuse = false;
        if (mayReuse) {
            // Looked up by screen position, not by line: a line that scrolled from row 5 to row 4
            // is compared with the old key of row 4, and its cells are resolved again if that
            // belonged to another line.
            const auto it = inputs.previousKeys->find(i);
            reuse = it != inputs.previousKeys->end() && it->second == key;
        }
        row.payload = reuse ? RenderRowPayload::makeReuse(key)
                            : RenderRowPayload::makeCells(resolveRenderCells(terminal, line, cols));
        s.rows.push_back(std::move(row));
    }

    s.cursor.x = b.x();
    // Turns a row counted from yBase into one counted from yDisp: with y 5, yBase 100 and yDisp 97
    // the cursor is on viewport row 8.
    s.cursor.y = b.y() + b.yBase() - b.yDisp();
    s.cursor.hidden = terminal.modes().cursorHidden;
    s.cursor.style = terminal.options().cursorStyle;

    s.geometry = {cols,
                  rows,
                  b.yDisp(),
                  b.yBase(),
                  terminal.isCurrentBufferAlternate(),
                  inputs.geometryRevision};
    s.cacheEpoch = damage.epoch.load();
    s.damageSeen = damage.seq.load();
    s.syncOutputActive = terminal.isSynchronizedOutputActive();
    return s;
}

} // namespace pictavo::term
