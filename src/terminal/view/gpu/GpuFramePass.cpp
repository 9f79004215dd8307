/*
 * Builds one frame's draw data by running `pass` until no glyph atlas changes underneath it. Each
 * pass takes the host lock anew, compares the signature, captures the rows, and serves each from
 * the row cache or builds it from its cells. The keys of one capture are handed to the next, which
 * can then leave out the cells of unchanged rows. That works only while the row cache still holds
 * those rows, so an empty cache leads to a full capture.
 */
#include "terminal/view/gpu/GpuFramePass.h"

#include "platform/DebugLog.h"
#include "terminal/buffer/Buffer.h"
#include "terminal/core/Terminal.h"
#include "terminal/graphics/KittyGraphics.h"
#include "terminal/host/TerminalHost.h"
#include "terminal/view/RowBuilder.h"

namespace pictavo::term {

GpuFramePass::GpuFramePass(TerminalHost &host, Terminal &terminal, RowBuilder &rows,
                           TerminalContentsPainter &contents, GlyphEntryCache &cache,
                           GlyphAtlas &grayscale, GlyphAtlas &color)
    : host_(host), terminal_(terminal), rows_(rows), contents_(contents), cache_(cache),
      grayscale_(grayscale), color_(color), builder_(contents, cache, grayscale, color) {}

std::optional<FrameDrawData> GpuFramePass::build(const GpuFrameView &view) {
    GpuFrameStats total;
    std::optional<FrameDrawData> result;
    // Attempts 0 to 4 run with atlases that may change; attempt 5, the sixth pass, runs frozen and
    // is accepted whatever the flag says.
    for (int attempt = 0;; ++attempt) {
        if (attempt == maxRebuilds) {
            DebugLog::log("GlAtlas: glyph working set exceeds max atlas capacity; some glyphs "
                          "will be skipped this frame");
            grayscale_.setFrozen(true);
            color_.setFrozen(true);
        }
        // Cleared before each pass, so that the flag tells of this pass alone.
        cache_.clearInvalidated();
        result = pass(view);
        total.passes += 1;
        total.rebuilt += stats_.rebuilt;
        total.cached += stats_.cached;
        total.reuseMiss += stats_.reuseMiss;
        total.signatureChanged = total.signatureChanged || stats_.signatureChanged;
        if (!result || !cache_.invalidated() || attempt >= maxRebuilds)
            break;
        // Texture coordinates already made were divided by the old atlas size.
        rowCache_.clear();
        DebugLog::log("GlAtlas: glyph atlas changed during frame build; rebuild pass " +
                      std::to_string(attempt + 1) + "/" + std::to_string(maxRebuilds));
    }
    // Thawed on every way out of the loop, so that the next frame can grow the atlases again.
    grayscale_.setFrozen(false);
    color_.setFrozen(false);
    if (!result)
        host_.renderDamage().forceFull.store(1);
    stats_ = total;
    totals_.passes += total.passes;
    totals_.rebuilt += total.rebuilt;
    totals_.cached += total.cached;
    totals_.reuseMiss += total.reuseMiss;
    return result;
}

std::optional<FrameDrawData> GpuFramePass::pass(const GpuFrameView &view) {
    stats_ = GpuFrameStats{};
    return host_.stateLock().withLock([&]() -> std::optional<FrameDrawData> {
        // Leaves before the damage flag and the dirty lines are taken, so neither is lost while
        // output is held back.
        if (terminal_.isSynchronizedOutputActive())
            return std::nullopt;
        Buffer &buffer = terminal_.activeBuffer();
        const auto &kitty = terminal_.kittyGraphics().state();
        // Decided before the capture: a changed signature empties the cache, and an empty cache
        // captures every row with its cells.
        RowCacheSignature signature;
        signature.scale = view.scale;
        signature.cellWidth = contents_.cell().width();
        signature.cellHeight = contents_.cell().height();
        signature.viewWidth = view.viewSize.width();
        signature.viewHeight = view.viewSize.height();
        // Cached rows hold y measured from the bottom edge, so a new drawable height moves every
        // one of them.
        signature.drawableHeight = view.drawable.height();
        // Rows are cached by viewport row with their pixel positions built in. After scrolling,
        // the same viewport row shows another line, so nothing cached can be kept.
        signature.yDisp = buffer.yDisp();
        signature.rows = terminal_.rows();
        signature.cols = terminal_.cols();
        signature.fontKey = contents_.fonts().normal.key();
        signature.alternate = terminal_.isCurrentBufferAlternate();
        signature.nativeForeground = contents_.nativeForeground;
        signature.nativeBackground = contents_.nativeBackground;
        signature.kittyImages = std::int64_t(kitty.imagesById.size());
        signature.kittyPlacements = std::int64_t(kitty.placementsByKey.size());
        signature.kittyNextImageId = kitty.nextImageId;
        signature.kittyNextPlacementId = kitty.nextPlacementId;
        signature.selection = rows_.selection();
        stats_.signatureChanged = rowCache_.setSignature(signature);

        // Rows whose picture changed while their content did not (a link underlined under the
        // pointer) keep their keys: forgetting their previous keys captures them with cells.
        if (view.dirtyLines)
            if (const auto dirty = view.dirtyLines->take())
                std::erase_if(lastKeys_, [&](const auto &entry) {
                    const std::int64_t line = buffer.yDisp() + entry.first;
                    return line >= dirty->first && line <= dirty->last;
                });

        RenderDamage &damage = host_.renderDamage();
        // The exchange stands first so that the flag is consumed even when the cache is empty; the
        // other way round it would stay set and force another full capture. A retry needs no flag
        // and no dirty lines, since `build` has emptied the row cache.
        const bool full = damage.forceFull.exchange(0) == 1 || rowCache_.empty();
        const RenderSnapshot snapshot =
            host_.takeRenderSnapshotLocked(terminal_, full, full ? nullptr : &lastKeys_, 1);
        const std::int64_t rows = snapshot.geometry.rows, cols = snapshot.geometry.cols;
        rowCache_.dropFrom(rows);

        // The frame keeps a pointer to this object's placements, so it has to outlive the row
        // loop.
        const ContentsSource source = ContentsSource::live(terminal_, rows_);
        GpuRowFrame frame;
        frame.scale = view.scale;
        frame.viewSize = view.viewSize;
        frame.drawable = view.drawable;
        frame.cols = cols;
        frame.placements = &source.placements;
        frame.payloadOf = source.payloadOf;

        FrameDrawData out;
        out.clearColor = contents_.nativeBackground;
        std::map<std::int64_t, RenderRowKey> keys;
        const std::int64_t yDisp = snapshot.geometry.yDisp;
        for (const RenderRow &row : snapshot.rows) {
            const std::int64_t line = yDisp + row.viewportRow;
            // The line is used as an index into the buffer below. A skipped row gets no key
            // either, so the next capture is not told that it is known.
            if (line < 0 || line >= buffer.lines().count())
                continue;
            keys[row.viewportRow] = row.key;
            if (row.payload.isReuse()) {
                if (const CachedRow *cached = rowCache_.find(row.viewportRow, row.key)) {
                    out.rows.push_back(
                        {row.viewportRow, &cached->data, cached->serial, cached->span});
                    ++stats_.cached;
                    continue;
                }
                // Drawn empty this once; the next frame captures in full.
                damage.forceFull.store(1);
                ++stats_.reuseMiss;
            }
            // Gives the reference below something lasting to bind to when a row came without
            // cells.
            static const std::vector<RenderCell> none;
            const std::vector<RenderCell> &cells = row.payload.cells ? *row.payload.cells : none;
            const ContentsRow contents{
                rows_.build(line, cells, buffer.lines()[line].images(), cols), row.renderMode};
            const CachedRow &built = rowCache_.store(
                row.viewportRow, row.key, builder_.build(contents, row.viewportRow, frame));
            // The frame points at the cached data instead of copying it, so the cache must not be
            // cleared before the frame is drawn.
            out.rows.push_back({row.viewportRow, &built.data, built.serial, built.span});
            ++stats_.rebuilt;
        }
        // Replaced rather than merged, so rows missing from this capture do not leave old keys
        // behind.
        lastKeys_ = std::move(keys);
        out.generation = rowCache_.generation();
        // Built inside the pass and through the same glyph cache: if the caret's glyph changes an
        // atlas, the rows above are built again as well.
        if (view.cursor)
            out.cursor =
                CursorDrawData::build(view.cursor(terminal_), view.scale, view.drawable.height(),
                                      contents_, cache_, grayscale_, color_);
        return out;
    });
}

} // namespace pictavo::term
