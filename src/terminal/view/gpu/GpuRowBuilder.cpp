/*
 * Turns one row's contents into lists of quads: backgrounds, block and box glyphs, text,
 * decorations and images. Layout is worked out in points with y downwards from the view's top,
 * then converted to drawable pixels with y upwards. Runs are shaped once into `shapes_`, which the
 * background, text and decoration steps all read in the same run order. Every step gets the row's
 * geometry, which carries the transform and clip of double-size lines.
 */
#include "terminal/view/gpu/GpuRowBuilder.h"

#include "terminal/view/ImagePlacer.h"
#include "terminal/view/gpu/RowBackgroundCells.h"
#include "terminal/view/gpu/RowCustomGlyphs.h"
#include "terminal/view/gpu/RowDecorationCells.h"
#include "terminal/view/gpu/RowTextGlyphs.h"

#include <algorithm>
#include <cmath>

namespace pictavo::term {

namespace {

// A rectangle in points from the view's top left as drawable pixels, y upwards.
PixelRect upwards(const QRectF &rect, double scale, double heightPx) {
    // Flipping y swaps the edges: at scale 2 in a drawable 1000 pixels high, top 10 and bottom 30
    // become y1 = 980 and y0 = 940.
    return {float(scale * rect.left()), float(heightPx - scale * rect.bottom()),
            float(scale * rect.right()), float(heightPx - scale * rect.top())};
}

// The whole picture (textures hold the bottom row first), through the row's transform.
std::optional<ImageQuad> pictureQuad(const QImage &image, const PixelRect &rect,
                                     const RowQuadGeometry &geometry) {
    // The rectangle is transformed first and clipped second, so a clip has to be given in
    // transformed pixels. Nothing is returned when the clip leaves no part of the picture.
    const auto placed = geometry.clipTextured(
        geometry.transform(rect.x0, rect.y0, rect.x1, rect.y1), TexRect{0, 0, 1, 1});
    if (!placed || image.isNull())
        return std::nullopt;
    return ImageQuad{image, textCell(placed->first, placed->second, Qt::white)};
}

} // namespace

RowDrawData GpuRowBuilder::build(const ContentsRow &row, std::int64_t viewportRow,
                                 const GpuRowFrame &frame) {
    using Mode = BufferLine::RenderLineMode;
    RowDrawData out;
    const ViewLineInfo &info = row.info;
    const double scale = frame.scale > 0 ? frame.scale : 1;
    const double cw = contents_.cell().width(), ch = contents_.cell().height();
    const double heightPx = frame.drawable.height();
    const double viewWidthPx = scale * frame.viewSize.width();
    const double rowTop = ch * double(viewportRow);

    RowPixels pixels;
    pixels.scale = scale;
    pixels.cellWidthPx = cw * scale;
    pixels.rawRowHeightPx = ch * scale;
    // Rounded to whole pixels and at least 1, unlike the raw height: 17.3 points at scale 1.5 is
    // 25.95 raw and 26 here.
    pixels.cellHeightPx = std::max(1, int(std::lround(ch * scale)));
    // For row 3 with 20-point cells at scale 2 in a drawable 1000 pixels high, `rowTop` is 60 and
    // the bottom edge lies at 1000 - 160 = 840.
    pixels.rowBottomPx = heightPx - scale * (rowTop + ch);

    RowQuadGeometry geometry;
    geometry.mode = row.mode;
    if (row.mode == Mode::doubledTop || row.mode == Mode::doubledDown) {
        // Each of the two rows of a double-height line shows one half of it. The pivot is the
        // row's top edge for the upper half and its bottom edge for the lower one, and the clip
        // cuts off what reaches into the neighbouring row.
        geometry.pivotY =
            row.mode == Mode::doubledTop ? heightPx - scale * rowTop : pixels.rowBottomPx;
        geometry.clip = PixelRect{0, float(pixels.rowBottomPx), float(viewWidthPx),
                                  float(pixels.rowBottomPx + pixels.rawRowHeightPx)};
    }

    // One entry for each run, null when its text is empty, so that positions in this list match
    // the order of the runs.
    shapes_.clear();
    for (const ViewLineSegment &segment : info.segments)
        for (const TextRun &run : segment.runs)
            shapes_.push_back(run.text.isEmpty() ? nullptr
                                                 : contents_.shape(run.text, run.style.face));

    RowBackgroundCells::append(info.segments, shapes_, pixels, frame.cols, viewWidthPx,
                               contents_.nativeBackground, geometry, out.backgroundCells);

    // Block elements on whole pixels are the painter's own snapped rectangles; antialiased ones
    // come from the atlas.
    const bool antiAlias = contents_.antiAliasCustomBlockGlyphs;
    if (!antiAlias)
        for (const auto &fill : RunDecorations::blockFills(info.blockItems, QPointF(0, rowTop),
                                                           contents_.cell(), scale, false)) {
            const PixelRect r = upwards(fill.rect, scale, heightPx);
            if (const auto rect = geometry.clipped(geometry.transform(r.x0, r.y0, r.x1, r.y1)))
                out.blockCells.push_back(colorCell(*rect, fill.color));
        }
    // Block items are passed on only when antialiased; otherwise the loop above has drawn them and
    // they would appear twice.
    if (!info.boxItems.empty() || (antiAlias && !info.blockItems.empty()))
        RowCustomGlyphs::append(
            info.boxItems, antiAlias ? info.blockItems : std::vector<CustomGlyphItem>{}, pixels,
            RunDecorations::boxBaseThickness(scale, decorationFont(RunFace::normal)), antiAlias,
            geometry, cache_, grayscale_, out.glyphCellsGray);

    const double baseline = rowTop + ch - contents_.baselineRise();
    RowTextPlacement text{scale, cw, baseline, heightPx, contents_.nativeForeground, {}};
    // With natural flow `fit` stays empty, and no glyph is fitted to its slot.
    if (!contents_.wideRunNaturalFlow)
        text.fit = [this](const ShapedRun::Piece &piece, quint32 glyph, std::int64_t width) {
            return contents_.fitGlyph(piece, glyph, width);
        };
    RowTextGlyphs::append(info.segments, shapes_, text, geometry, cache_, grayscale_, color_,
                          out.glyphCellsGray, out.glyphCellsColor);

    const RowDecorationPlacement decorations{
        scale, cw, baseline, heightPx, contents_.nativeForeground, decorationFont(RunFace::normal)};
    std::size_t shapeIndex = 0;
    for (const ViewLineSegment &segment : info.segments) {
        std::int64_t slotsBefore = 0;
        for (const TextRun &run : segment.runs) {
            // The index moves on before the null test; skipping it for an empty run would pair
            // every later run with the wrong shape.
            const auto &shaped = shapes_[shapeIndex++];
            if (!shaped)
                continue;
            const std::int64_t filled = segment.slotCount(shaped->glyphCount);
            // A run starts after the slots its predecessors filled: in a segment at column 4 with
            // columns 2 wide, a run that follows 3 filled slots starts at 4 + 3 × 2 = 10.
            RowDecorationCells::appendRun(
                run.style, segment.column + slotsBefore * segment.columnWidth, segment.columnWidth,
                std::size_t(filled), decorationFont(run.style.face), decorations, geometry,
                out.decorationCells);
            slotsBefore += filled;
        }
    }

    appendImages(row, rowTop, frame, geometry, out);
    appendPlaceholders(info, rowTop, frame, geometry, out.placeholderImages);
    return out;
}

const DecorationFont &GpuRowBuilder::decorationFont(RunFace face) {
    const QString key = contents_.fonts().normal.key();
    // All five faces are refreshed together when the normal face's key changes, so that key has to
    // change with any of the fonts. While it stays the same, a call costs one string comparison.
    if (key != decorationsKey_) {
        for (RunFace f :
             {RunFace::normal, RunFace::bold, RunFace::italic, RunFace::boldItalic, RunFace::wide})
            decorations_[std::size_t(f)] = DecorationFont::of(contents_.fonts().face(f));
        decorationsKey_ = key;
    }
    return decorations_[std::size_t(face)];
}

void GpuRowBuilder::appendImages(const ContentsRow &row, double rowTop, const GpuRowFrame &frame,
                                 const RowQuadGeometry &geometry, RowDrawData &out) {
    if (!row.info.images)
        return;
    // Kitty images with a negative z-index go under, those at zero or above go over, and images of
    // other kinds are kept apart in the order the line lists them.
    std::vector<const ViewImageStrip *> under, over, plain;
    for (const auto &image : *row.info.images)
        if (const ViewImageStrip *s = ViewImageStrip::of(image))
            (!s->kittyIsKitty() ? plain : s->kittyZIndex() < 0 ? under : over).push_back(s);
    // Equal layers in ascending image id order.
    const auto byZ = [](const ViewImageStrip *a, const ViewImageStrip *b) {
        if (a->kittyZIndex() != b->kittyZIndex())
            return a->kittyZIndex() < b->kittyZIndex();
        // A missing id counts as lowest: none against 5 puts the one without an id first, and two
        // without ids compare equal, so the stable sort keeps their order.
        return b->kittyImageId() && a->kittyImageId().value_or(0) < *b->kittyImageId();
    };
    std::stable_sort(under.begin(), under.end(), byZ);
    std::stable_sort(over.begin(), over.end(), byZ);
    const double scale = frame.scale > 0 ? frame.scale : 1;
    const double cw = contents_.cell().width();
    const auto quads = [&](const std::vector<const ViewImageStrip *> &strips,
                           std::vector<ImageQuad> &list) {
        for (const ViewImageStrip *s : strips) {
            double x = cw * double(s->col()), y = rowTop;
            if (s->kittyIsKitty()) {
                // The offsets are device pixels while the rectangle is in points: 6 pixels at
                // scale 2 add 3 points, which `upwards` turns back into 6 pixels.
                x += double(s->kittyPixelOffsetX()) / scale;
                y += double(s->kittyPixelOffsetY()) / scale;
            }
            const QRectF rect(x, y, double(s->pixelWidth()), double(s->pixelHeight()));
            if (auto quad = pictureQuad(s->image(), upwards(rect, scale, frame.drawable.height()),
                                        geometry))
                list.push_back(std::move(*quad));
        }
    };
    quads(under, out.underImages);
    quads(over, out.overImages);
    quads(plain, out.otherImages);
}

void GpuRowBuilder::appendPlaceholders(const ViewLineInfo &info, double rowTop,
                                       const GpuRowFrame &frame, const RowQuadGeometry &geometry,
                                       std::vector<ImageQuad> &out) {
    if (info.placeholders.empty() || !frame.placements || !frame.payloadOf)
        return;
    const double scale = frame.scale > 0 ? frame.scale : 1;
    const double cw = contents_.cell().width(), ch = contents_.cell().height();
    const double heightPx = frame.drawable.height();
    for (const KittyPlaceholderCell &cell : info.placeholders) {
        // Cells without a placement, or whose picture is null, are left out one by one; the row's
        // other cells are still drawn.
        const auto placement = contents_.placeholderPlacement(cell, *frame.placements, rowTop);
        if (!placement)
            continue;
        const QImage image =
            contents_.placeholderImages().image(cell.imageId, frame.payloadOf(cell.imageId));
        if (image.isNull())
            continue;
        // Each cell shows its own part of the fitted picture.
        const PixelRect fitted =
            upwards(ImagePlacer::aspectFit(image.size(), *placement), scale, heightPx);
        const PixelRect cellRect =
            upwards(QRectF(cw * double(cell.col), rowTop, cw, ch), scale, heightPx);
        // A copy, so that the clip for this one cell does not carry over to the next. With a
        // picture fitted to x 0 to 100 and cells 10 pixels wide, the cell at column 3 keeps 30 to
        // 40, the texture's 0.3 to 0.4. A cell that lies wholly in the margin left by the aspect
        // fit gets no quad.
        RowQuadGeometry inCell = geometry;
        // The cell goes through the same transform as the picture, since `pictureQuad` clips after
        // transforming.
        PixelRect bounds = geometry.transform(cellRect.x0, cellRect.y0, cellRect.x1, cellRect.y1);
        if (geometry.clip)
            bounds = {
                std::max(bounds.x0, geometry.clip->x0), std::max(bounds.y0, geometry.clip->y0),
                std::min(bounds.x1, geometry.clip->x1), std::min(bounds.y1, geometry.clip->y1)};
        // The cell's bounds replace the row's clip, so they were first cut to it; otherwise a
        // double-height cell would spill into the next row.
        inCell.clip = bounds;
        if (auto quad = pictureQuad(image, fitted, inCell))
            out.push_back(std::move(*quad));
    }
}

} // namespace pictavo::term
