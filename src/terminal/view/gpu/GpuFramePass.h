#pragma once

#include "terminal/view/gpu/FrameDrawData.h"
#include "terminal/view/gpu/GpuDirtyRange.h"
#include "terminal/view/gpu/GpuRowBuilder.h"
#include "terminal/view/gpu/RowDrawCache.h"

#include <functional>
#include <map>
#include <optional>

namespace pictavo::term {

class RowBuilder;
class Terminal;
class TerminalHost;

// How the last frame was built.
struct GpuFrameStats {
    int passes = 0;  // 1, or more when an atlas changed under the build
    int rebuilt = 0; // rows built from their cells
    int cached = 0;  // rows taken from the cache
    int reuseMiss = 0;
    bool signatureChanged = false;
};

// The view side of one frame.
struct GpuFrameView {
    double scale = 1;
    QSizeF viewSize; // points
    QSize drawable;  // pixels
    // The caret, filled under the host lock from the terminal's cursor.
    std::function<CursorFrame(Terminal &)> cursor;
    // The lines this frame builds again from their cells whatever their keys say; taken (and so
    // cleared) under the host lock by the frame that draws them. May be absent.
    GpuDirtyRange *dirtyLines = nullptr;
};

// Copies what a frame shows out of the terminal under the host lock and turns it into draw data,
// reusing a row's records while its key is unchanged: an unchanged row costs one key comparison.
// Everything all rows depend on (scale, cell and view size, scroll position, font, colours,
// buffer, graphics images) is one signature, compared before the capture: a change drops every
// row and captures in full, so no row is ever drawn empty for want of its cells. When a glyph
// atlas grows or is wiped during a build, the frame is built again, at most five times, the last
// time with frozen atlases (glyphs that do not fit are then skipped, logged once).
class GpuFramePass {
public:
    static constexpr int maxRebuilds = 5;

    GpuFramePass(TerminalHost &host, Terminal &terminal, RowBuilder &rows,
                 TerminalContentsPainter &contents, GlyphEntryCache &cache, GlyphAtlas &grayscale,
                 GlyphAtlas &color);

    // Nothing while the program holds synchronized output (the next frame is then full). The
    // frame's rows point into the row cache: it is valid until the next build.
    std::optional<FrameDrawData> build(const GpuFrameView &view);

    const GpuFrameStats &stats() const { return stats_; }
    // Summed over every frame so far.
    const GpuFrameStats &totals() const { return totals_; }
    RowDrawCache &rowCache() { return rowCache_; }

private:
    std::optional<FrameDrawData> pass(const GpuFrameView &view);

    TerminalHost &host_;
    Terminal &terminal_;
    RowBuilder &rows_;
    TerminalContentsPainter &contents_;
    GlyphEntryCache &cache_;
    GlyphAtlas &grayscale_;
    GlyphAtlas &color_;
    GpuRowBuilder builder_;
    RowDrawCache rowCache_;
    std::map<std::int64_t, RenderRowKey> lastKeys_;
    GpuFrameStats stats_;
    GpuFrameStats totals_;
};

} // namespace pictavo::term
