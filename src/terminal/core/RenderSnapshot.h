#pragma once

#include "terminal/buffer/Attribute.h"
#include "terminal/buffer/BufferLine.h"
#include "terminal/core/TerminalOptions.h"
#include "terminal/support/ManagedAtomicU64.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pictavo::term {

class Terminal;

// One cell resolved for drawing.
struct RenderCell {
    std::int32_t code = 0;
    // The character the terminal resolves for the code (clusters and payload atoms included); a
    // space for code 0.
    std::u32string character;
    Attribute attribute;
    // 0 for the trailing cell of a double-width character.
    std::int8_t width = 1;
    bool hasPayload = false;
    std::uint8_t protection = 0;

    bool operator==(const RenderCell &) const = default;
};

// Exactly `cols` cells of one line: column i reads the line's cell i, or its last stored cell
// beyond them.
std::vector<RenderCell> resolveRenderCells(const Terminal &terminal, const BufferLine &line,
                                           std::int64_t cols);

// The identity of a row's content: a row is reused only when all four fields are equal.
struct RenderRowKey {
    std::uint64_t hostGeneration = 0;
    std::uint64_t renderID = 0;
    std::uint64_t lineGeneration = 0;
    std::uint64_t styleRevision = 0;

    bool operator==(const RenderRowKey &) const = default;
};

struct RenderRowKeyHash {
    std::size_t operator()(const RenderRowKey &k) const;
};

// A row's cells, or a note that the row equals the previous frame's row of the same key.
struct RenderRowPayload {
    enum class Kind : std::uint8_t { cells, reuse };
    Kind kind = Kind::cells;
    // For `cells`: exactly `cols` cells, shared, never changed after capture.
    std::shared_ptr<const std::vector<RenderCell>> cells;
    // For `reuse`.
    RenderRowKey reuseKey;

    static RenderRowPayload makeCells(std::vector<RenderCell> cells);
    static RenderRowPayload makeReuse(const RenderRowKey &key);
    bool isReuse() const { return kind == Kind::reuse; }
};

struct RenderRow {
    std::int64_t viewportRow = 0;
    RenderRowKey key;
    BufferLine::RenderLineMode renderMode = BufferLine::RenderLineMode::single;
    bool isWrapped = false;
    RenderRowPayload payload;
};

struct CursorSnapshot {
    std::int64_t x = 0;
    // Relative to the viewport: outside 0...rows-1 while the view is scrolled back far enough.
    std::int64_t y = 0;
    bool hidden = false;
    CursorStyle style = CursorStyle::blinkBlock;
};

struct GeometrySnapshot {
    std::int64_t cols = 0;
    std::int64_t rows = 0;
    std::int64_t yDisp = 0;
    std::int64_t yBase = 0;
    bool alternate = false;
    std::uint64_t revision = 0;

    bool operator==(const GeometrySnapshot &) const = default;
};

// The immutable copy of the visible screen that one GPU frame draws.
struct RenderSnapshot {
    std::uint64_t snapshotSequence = 0;
    std::uint64_t cacheEpoch = 0;
    std::uint64_t hostGeneration = 0;
    bool isFullBaseline = false;
    std::vector<RenderRow> rows;
    CursorSnapshot cursor;
    GeometrySnapshot geometry;
    std::uint64_t styleRevision = 0;
    std::uint64_t damageSeen = 0;
    bool syncOutputActive = false;
};

// The counters through which every producer of visible change asks for a frame, shared by the
// host, the view, the renderer and the scheduler across threads. Each counter is atomic by
// itself; two counters are never read together atomically, which at worst costs one extra frame.
class RenderDamage final {
public:
    ManagedAtomicU64 seq;
    ManagedAtomicU64 forceFull;
    ManagedAtomicU64 epoch;
    ManagedAtomicU64 lastSubmitted;
    ManagedAtomicU64 lastPresented;
    ManagedAtomicU64 enqueued;
    // Called on the bumping thread after every bump with the producer's reason. Set and
    // cleared from any thread while others bump: a cleared hook is never called afterwards.
    void setOnBump(std::function<void(std::string_view reason)> hook);

    // A frame is due while the damage sequence differs from the last submitted one or a full
    // frame was asked for.
    bool needsFrame() const;
    // Visible change: the sequence advances (wrapping), then `onBump` hears the reason.
    void bump(std::string_view reason);
    // The next frame must redraw every row.
    void requestFull(std::string_view reason);
    // The drawing surface's geometry changed: caches that depend on it go, and a full frame.
    void geometryChanged(std::string_view reason);

private:
    std::mutex hookLock_;
    std::function<void(std::string_view reason)> onBump_;
};

// What the host passes to a capture besides the terminal.
struct RenderCaptureInputs {
    bool full = false;
    // The previous frame's row keys by viewport row; absent for a full baseline.
    const std::map<std::int64_t, RenderRowKey> *previousKeys = nullptr;
    std::uint64_t hostGeneration = 1;
    std::uint64_t styleRevision = 1;
    std::uint64_t geometryRevision = 1;
};

// Takes the snapshot of the terminal's active buffer; the host's snapshot counter advances by
// one (wrapping). Must run under the host lock. Rows whose ring index lies outside the ring are
// left out; a row whose key equals the previous frame's key for the same viewport row is
// `reuse`, every other row carries its cells.
RenderSnapshot captureRenderSnapshot(Terminal &terminal, const RenderCaptureInputs &inputs,
                                     std::uint64_t &snapshotCounter, const RenderDamage &damage);

} // namespace pictavo::term
