#pragma once

#include "terminal/view/draw/TerminalContentsPainter.h"
#include "terminal/view/gpu/GlyphEntryCache.h"
#include "terminal/view/gpu/RowDrawData.h"
#include "terminal/view/gpu/RowQuadGeometry.h"

#include <QSize>
#include <QSizeF>
#include <array>

namespace pictavo::term {

// The frame a row is built for.
struct GpuRowFrame {
    double scale = 1;
    QSizeF viewSize; // points
    QSize drawable;  // pixels; rows are laid out from its top edge
    std::int64_t cols = 0;
    // Virtual placements by image id and the stored payloads, for placeholder cells.
    const std::unordered_map<std::uint32_t, std::vector<KittyPlacementRecord>> *placements =
        nullptr;
    std::function<std::shared_ptr<const KittyGraphicsPayload>(std::uint32_t imageId)> payloadOf;
};

// Turns one row, as the painter sees it, into the GPU records that draw the same pixels. Shares
// the painter's fonts, shaping cache, cell size and colours, so both paths lay text out alike.
class GpuRowBuilder {
public:
    GpuRowBuilder(TerminalContentsPainter &contents, GlyphEntryCache &cache,
                  const GlyphAtlas &grayscale, const GlyphAtlas &color)
        : contents_(contents), cache_(cache), grayscale_(grayscale), color_(color) {}

    // `viewportRow` counts from the top of the view.
    RowDrawData build(const ContentsRow &row, std::int64_t viewportRow, const GpuRowFrame &frame);

private:
    void appendImages(const ContentsRow &row, double rowTop, const GpuRowFrame &frame,
                      const RowQuadGeometry &geometry, RowDrawData &out);
    void appendPlaceholders(const ViewLineInfo &info, double rowTop, const GpuRowFrame &frame,
                            const RowQuadGeometry &geometry, std::vector<ImageQuad> &out);

    const DecorationFont &decorationFont(RunFace face);

    TerminalContentsPainter &contents_;
    GlyphEntryCache &cache_;
    const GlyphAtlas &grayscale_;
    const GlyphAtlas &color_;
    std::vector<std::shared_ptr<const ShapedRun>> shapes_;
    std::array<DecorationFont, 5> decorations_{};
    QString decorationsKey_;
};

} // namespace pictavo::term
