#include "terminal/view/draw/TerminalContentsPainter.h"

#include "terminal/buffer/Buffer.h"
#include "terminal/core/RenderSnapshot.h"
#include "terminal/core/Terminal.h"
#include "terminal/graphics/KittyGraphics.h"
#include "terminal/view/ImagePlacer.h"
#include "terminal/view/RowBuilder.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace pictavo::term {

namespace {

// One glyph slot of a run: `column` is its first cell.
struct SegmentRun {
    const TextRun *run = nullptr;
    std::shared_ptr<const ShapedRun> shaped;
    std::int64_t start = 0; // first column
    std::int64_t end = 0;   // column after the last slot
};

void fillColor(QPainter &painter, const QRectF &rect, const QColor &color, bool replace) {
    if (!replace) {
        painter.fillRect(rect, color);
        return;
    }
    const auto mode = painter.compositionMode();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect, color);
    painter.setCompositionMode(mode);
}

const ViewImageStrip *strip(const std::shared_ptr<TerminalImage> &image) {
    return dynamic_cast<const ViewImageStrip *>(image.get());
}

} // namespace

ContentsSource ContentsSource::live(Terminal &terminal, RowBuilder &rows) {
    ContentsSource source;
    Buffer &buffer = terminal.activeBuffer();
    source.top = buffer.yDisp();
    source.rowCount = buffer.lines().count();
    source.cols = buffer.cols();
    source.row = [&terminal, &rows, &buffer](std::int64_t r) -> std::optional<ContentsRow> {
        if (r < 0 || r >= buffer.lines().count())
            return std::nullopt;
        const BufferLine &line = buffer.lines()[r];
        const auto cells = resolveRenderCells(terminal, line, buffer.cols());
        return ContentsRow{rows.build(r, cells, line.images(), buffer.cols()), line.renderMode()};
    };
    const bool alternate = terminal.isCurrentBufferAlternate();
    auto &state = terminal.kittyGraphics().state();
    for (const auto &[key, record] : state.placementsByKey)
        if (record.isVirtual && record.isAlternateBuffer == alternate)
            source.placements[record.imageId].push_back(record);
    source.payloadOf = [&state](std::uint32_t id) -> std::shared_ptr<const KittyGraphicsPayload> {
        const auto it = state.imagesById.find(id);
        return it == state.imagesById.end() ? nullptr : it->second.payload;
    };
    return source;
}

ContentsSource ContentsSource::thumbnail(const ThumbnailRows &thumbnail, RowBuilder &rows) {
    ContentsSource source;
    source.rowCount = std::int64_t(thumbnail.cells.size());
    source.cols = thumbnail.cols;
    source.row = [&thumbnail, &rows](std::int64_t r) -> std::optional<ContentsRow> {
        if (r < 0 || r >= std::int64_t(thumbnail.cells.size()))
            return std::nullopt;
        const auto mode = std::size_t(r) < thumbnail.modes.size()
                              ? thumbnail.modes[std::size_t(r)]
                              : BufferLine::RenderLineMode::single;
        return ContentsRow{
            rows.build(r, thumbnail.cells[std::size_t(r)], std::nullopt, thumbnail.cols), mode};
    };
    return source;
}

void TerminalContentsPainter::setFonts(const TerminalFontSet &fonts) {
    fonts_ = fonts;
    for (RunFace face :
         {RunFace::normal, RunFace::bold, RunFace::italic, RunFace::boldItalic, RunFace::wide}) {
        decorations_[std::size_t(face)] = DecorationFont::of(fonts_.face(face));
        faceKeys_[std::size_t(face)] = fonts_.face(face).key();
    }
    const QFontMetricsF m(fonts_.normal);
    baselineRise_ = std::ceil(m.descent() + m.leading());
    shaper_.clear();
    fitter_.setCell(cell_, baselineRise_);
}

void TerminalContentsPainter::setCell(QSizeF cell, double scale) {
    cell_ = cell;
    scale_ = scale > 0 ? scale : 1;
    fitter_.setCell(cell_, baselineRise_);
}

std::shared_ptr<const ShapedRun> TerminalContentsPainter::shape(const QString &text, RunFace face) {
    return shaper_.shape(text, fonts_.face(face), faceKeys_[std::size_t(face)]);
}

const DecorationFont &TerminalContentsPainter::decorationOf(RunFace face) const {
    return decorations_[std::size_t(face)];
}

void TerminalContentsPainter::drawTerminalContents(QPainter &painter, const QRectF &dirty,
                                                   QSizeF viewSize, const ContentsSource &source) {
    const double ch = cell_.height();
    if (ch <= 0 || cell_.width() <= 0)
        return;
    painter.save();
    fillColor(painter, dirty, Qt::transparent, true);

    const std::int64_t firstRow = source.top + std::int64_t(dirty.top() / ch);
    const std::int64_t lastRow = source.top + std::int64_t(dirty.bottom() / ch);
    for (std::int64_t r = std::max<std::int64_t>(firstRow, 0); r <= lastRow && r < source.rowCount;
         ++r) {
        if (!source.row)
            break;
        if (auto row = source.row(r))
            drawRow(painter, *row, double(r - source.top) * ch, viewSize, source);
    }

    // The part of the view below the last whole row.
    const double strip = std::fmod(viewSize.height(), ch);
    const QRectF bottom(0, viewSize.height() - strip, viewSize.width(), strip);
    if (strip > 0 && dirty.intersects(bottom))
        painter.fillRect(bottom, nativeBackground);
    painter.restore();
}

void TerminalContentsPainter::drawRow(QPainter &painter, const ContentsRow &row, double rowTop,
                                      QSizeF viewSize, const ContentsSource &source) {
    using Mode = BufferLine::RenderLineMode;
    const double ch = cell_.height(), cw = cell_.width();
    const ViewLineInfo &info = row.info;
    if (row.mode != Mode::single) {
        painter.save();
        if (row.mode == Mode::doubleWidth) {
            painter.scale(2, 1);
        } else {
            // Doubled downwards from the top edge (top half) or upwards from the bottom edge
            // (bottom half); the clip keeps the row's own half.
            painter.setClipRect(QRectF(0, rowTop, viewSize.width(), ch), Qt::IntersectClip);
            const double anchor = row.mode == Mode::doubledTop ? rowTop : rowTop + ch;
            painter.translate(0, anchor);
            painter.scale(2, 2);
            painter.translate(0, -anchor);
        }
    }

    std::vector<const ViewImageStrip *> under, over, plain;
    if (info.images)
        for (const auto &image : *info.images) {
            const ViewImageStrip *s = strip(image);
            if (!s)
                continue;
            if (!s->kittyIsKitty())
                plain.push_back(s);
            else
                (s->kittyZIndex() < 0 ? under : over).push_back(s);
        }
    auto byZ = [](const ViewImageStrip *a, const ViewImageStrip *b) {
        if (a->kittyZIndex() != b->kittyZIndex())
            return a->kittyZIndex() < b->kittyZIndex();
        return b->kittyImageId() && a->kittyImageId().value_or(0) < *b->kittyImageId();
    };
    std::stable_sort(under.begin(), under.end(), byZ);
    std::stable_sort(over.begin(), over.end(), byZ);
    auto drawImages = [&](const std::vector<const ViewImageStrip *> &images) {
        for (const ViewImageStrip *s : images) {
            double x = cw * double(s->col()), y = rowTop;
            if (s->kittyIsKitty()) {
                x += double(s->kittyPixelOffsetX()) / scale_;
                y += double(s->kittyPixelOffsetY()) / scale_;
            }
            painter.drawImage(QRectF(x, y, double(s->pixelWidth()), double(s->pixelHeight())),
                              s->image());
        }
    };

    rowShapes_.clear();
    for (const ViewLineSegment &segment : info.segments)
        for (const TextRun &run : segment.runs)
            rowShapes_.push_back(run.text.isEmpty() ? nullptr : shape(run.text, run.style.face));
    drawBackgrounds(painter, info, rowTop, viewSize, source.cols);
    drawImages(under);
    const QPointF origin(0, rowTop);
    RunDecorations::drawBoxDrawings(painter, info.boxItems, origin, cell_, scale_,
                                    decorationOf(RunFace::normal));
    RunDecorations::drawBlockElements(painter, info.blockItems, origin, cell_, scale_,
                                      antiAliasCustomBlockGlyphs);
    drawText(painter, info, rowTop + ch - baselineRise_);
    drawPlaceholders(painter, info, rowTop, source);
    drawImages(over);
    drawImages(plain);

    if (row.mode != Mode::single)
        painter.restore();
}

void TerminalContentsPainter::drawBackgrounds(QPainter &painter, const ViewLineInfo &info,
                                              double rowTop, QSizeF viewSize, std::int64_t cols) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const double cw = cell_.width(), ch = cell_.height();
    const bool replace = nativeBackground.alphaF() < 1;
    std::size_t shapeIndex = 0;
    for (const ViewLineSegment &segment : info.segments) {
        std::int64_t counter = 0;
        for (const TextRun &run : segment.runs) {
            const auto &shaped = rowShapes_[shapeIndex++];
            if (!shaped)
                continue;
            const std::size_t glyphs = shaped->glyphCount;
            const std::int64_t start = segment.column + counter * segment.columnWidth;
            const std::int64_t end = start + std::int64_t(glyphs) * segment.columnWidth;
            counter += std::int64_t(glyphs);
            const QColor color = run.style.selectionBackground.value_or(run.style.background);
            if (!color.isValid() || end <= start)
                continue;
            QRectF rect(cw * double(start), rowTop, cw * double(end - start), ch);
            if (end >= cols) {
                if (color == nativeBackground) {
                    rect.setRight(viewSize.width());
                } else if (rect.right() < viewSize.width()) {
                    painter.fillRect(
                        QRectF(rect.right(), rowTop, viewSize.width() - rect.right(), ch),
                        nativeBackground);
                }
            }
            fillColor(painter, rect, color, replace);
        }
    }
    painter.restore();
}

void TerminalContentsPainter::drawText(QPainter &painter, const ViewLineInfo &info,
                                       double baseline) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const double cw = cell_.width();
    auto snap = [this](double v) { return std::round(v * scale_) / scale_; };
    std::size_t shapeIndex = 0;
    for (const ViewLineSegment &segment : info.segments) {
        std::int64_t counter = 0;
        double pen = 0; // where the run starts in the segment's natural layout
        for (const TextRun &run : segment.runs) {
            const auto &shaped = rowShapes_[shapeIndex++];
            if (!shaped)
                continue;
            const double runPen = pen;
            pen += shaped->advance;
            const std::int64_t runStart = segment.column + counter * segment.columnWidth;
            std::vector<QPointF> grid;
            grid.reserve(shaped->glyphCount);
            painter.setPen(run.style.foreground.isValid() ? run.style.foreground
                                                          : nativeForeground);
            std::size_t index = 0;
            for (const ShapedRun::Piece &piece : shaped->pieces) {
                QList<quint32> glyphs;
                QList<QPointF> positions;
                for (std::size_t i = 0; i < piece.glyphs.size(); ++i, ++index) {
                    const QPointF natural = piece.positions[i];
                    const QPointF at(
                        cw * double(runStart + std::int64_t(index) * segment.columnWidth),
                        baseline + natural.y());
                    grid.push_back(QPointF(at.x(), baseline));
                    QPointF draw = at;
                    double glyphScale = 1;
                    if (segment.columnWidth >= 2 && wideRunNaturalFlow) {
                        draw.setX(
                            std::min(at.x(), cw * double(segment.column) + runPen + natural.x()));
                    } else if (segment.columnWidth >= 2) {
                        const GlyphSlotFit fit =
                            fitGlyph(piece, piece.glyphs[i], segment.columnWidth);
                        draw += QPointF(fit.dx, -fit.dy);
                        glyphScale = fit.scale;
                    }
                    draw = QPointF(snap(draw.x()), snap(draw.y()));
                    if (glyphScale != 1) {
                        drawGlyph(painter, piece.font, piece.glyphs[i], draw, glyphScale);
                        continue;
                    }
                    glyphs.push_back(piece.glyphs[i]);
                    positions.push_back(draw);
                }
                if (glyphs.isEmpty())
                    continue;
                QGlyphRun glyphRun;
                glyphRun.setRawFont(piece.font);
                glyphRun.setGlyphIndexes(glyphs);
                glyphRun.setPositions(positions);
                painter.drawGlyphRun(QPointF(), glyphRun);
            }
            counter += std::int64_t(shaped->glyphCount);
            RunDecorations::drawRunAttributes(
                painter,
                RunDecorations::strokes(run.style, grid, cw, decorationOf(RunFace::normal),
                                        decorationOf(run.style.face), nativeForeground, scale_));
        }
    }
    painter.restore();
}

GlyphSlotFit TerminalContentsPainter::fitGlyph(const ShapedRun::Piece &piece, quint32 glyph,
                                               std::int64_t columnWidth) {
    const QRawFont &font = piece.font;
    return fitter_.fit({piece.faceKey, std::uint16_t(glyph), columnWidth}, piece.primaryFace, [&] {
        const QRectF b = font.boundingRect(glyph);
        const auto advances = font.advancesForGlyphIndexes({glyph});
        // Bounds with y growing upwards from the baseline.
        return GlyphGeometry{advances.isEmpty() ? 0 : advances[0].x(),
                             QRectF(b.x(), -b.bottom(), b.width(), b.height())};
    });
}

void TerminalContentsPainter::drawGlyph(QPainter &painter, const QRawFont &font, quint32 glyph,
                                        QPointF at, double glyphScale) {
    QRawFont sized = font;
    if (glyphScale != 1)
        sized.setPixelSize(font.pixelSize() * glyphScale);
    QGlyphRun one;
    one.setRawFont(sized);
    one.setGlyphIndexes({glyph});
    one.setPositions({at});
    painter.drawGlyphRun(QPointF(), one);
}

void TerminalContentsPainter::drawPlaceholders(QPainter &painter, const ViewLineInfo &info,
                                               double rowTop, const ContentsSource &source) {
    const double cw = cell_.width(), ch = cell_.height();
    for (const KittyPlaceholderCell &cell : info.placeholders) {
        const auto placement = placeholderPlacement(cell, source.placements, rowTop);
        if (!placement || !source.payloadOf)
            continue;
        const QImage image = placeholderImages_.image(cell.imageId, source.payloadOf(cell.imageId));
        if (image.isNull())
            continue;
        painter.save();
        painter.setClipRect(QRectF(cw * double(cell.col), rowTop, cw, ch), Qt::IntersectClip);
        painter.drawImage(ImagePlacer::aspectFit(image.size(), *placement), image);
        painter.restore();
    }
}

std::optional<QRectF> TerminalContentsPainter::placeholderPlacement(
    const KittyPlaceholderCell &cell,
    const std::unordered_map<std::uint32_t, std::vector<KittyPlacementRecord>> &placements,
    double rowTop) const {
    const auto list = placements.find(cell.imageId);
    if (list == placements.end())
        return std::nullopt;
    const KittyPlacementRecord *record = nullptr;
    for (const KittyPlacementRecord &r : list->second)
        if ((cell.placementId == 0 || cell.placementId == r.placementId) &&
            cell.placeholderCol < r.cols && cell.placeholderRow < r.rows && r.cols >= 1 &&
            r.rows >= 1) {
            record = &r;
            break;
        }
    if (!record)
        return std::nullopt;
    const double cw = cell_.width(), ch = cell_.height();
    const QRectF placement(
        cw * double(cell.col - cell.placeholderCol) + double(record->pixelOffsetX) / scale_,
        rowTop - ch * double(cell.placeholderRow) + double(record->pixelOffsetY) / scale_,
        cw * double(record->cols), ch * double(record->rows));
    if (placement.isEmpty())
        return std::nullopt;
    return placement;
}

} // namespace pictavo::term
