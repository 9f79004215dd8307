#include "terminal/view/draw/TerminalContentsPainter.h"

#include "terminal/buffer/Buffer.h"
#include "terminal/core/RenderSnapshot.h"
#include "terminal/core/Terminal.h"
#include "terminal/graphics/KittyGraphics.h"
#include "terminal/view/ImagePlacer.h"
#include "terminal/view/RowBuilder.h"
#include "terminal/view/draw/AsciiShaping.h"
#include "terminal/view/draw/RowBackgroundFills.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPaintEngine>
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

} // namespace

ContentsSource ContentsSource::live(Terminal &terminal, RowBuilder &rows) {
    ContentsSource source;
    Buffer &buffer = terminal.activeBuffer();
    source.top = buffer.yDisp();
    source.rowCount = buffer.lines().count();
    source.cols = buffer.cols();
    source.row = [&terminal, &rows, &buffer](std::int64_t r,
                                             ColumnSpan span) -> std::optional<ContentsRow> {
        if (r < 0 || r >= buffer.lines().count())
            return std::nullopt;
        const BufferLine &line = buffer.lines()[r];
        // The cells after the span are not looked at.
        const std::int64_t cols = std::min(buffer.cols(), std::max<std::int64_t>(span.to, 0));
        const auto cells = resolveRenderCells(terminal, line, cols);
        return ContentsRow{rows.build(r, cells, line.images(), cols, span), line.renderMode()};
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
    source.row = [&thumbnail, &rows](std::int64_t r,
                                     ColumnSpan span) -> std::optional<ContentsRow> {
        if (r < 0 || r >= std::int64_t(thumbnail.cells.size()))
            return std::nullopt;
        const auto mode = std::size_t(r) < thumbnail.modes.size()
                              ? thumbnail.modes[std::size_t(r)]
                              : BufferLine::RenderLineMode::single;
        return ContentsRow{
            rows.build(r, thumbnail.cells[std::size_t(r)], std::nullopt, thumbnail.cols, span),
            mode};
    };
    return source;
}

namespace {

// The faces ASCII text is set in (the wide face serves only wide characters).
constexpr RunFace textFaces[] = {RunFace::normal, RunFace::bold, RunFace::italic,
                                 RunFace::boldItalic};

} // namespace

void TerminalContentsPainter::setFonts(const TerminalFontSet &fonts) {
    fonts_ = fonts;
    for (RunFace face :
         {RunFace::normal, RunFace::bold, RunFace::italic, RunFace::boldItalic, RunFace::wide}) {
        decorations_[std::size_t(face)] = DecorationFont::of(fonts_.face(face));
        faceKeys_[std::size_t(face)] = fonts_.face(face).key();
    }
    const QFontMetricsF m(fonts_.normal);
    baselineRise_ = std::ceil(m.descent() + m.leading());
    asciiCuttable_ = std::all_of(std::begin(textFaces), std::end(textFaces), [&](RunFace face) {
        return AsciiShaping::oneGlyphEach(fonts_.face(face), faceKeys_[std::size_t(face)]);
    });
    shaper_.clear();
    glyphImages_.clear();
    kept_.clear();
    fitter_.setCell(cell_, baselineRise_);
}

void TerminalContentsPainter::setCell(QSizeF cell, double scale) {
    cell_ = cell;
    scale_ = scale > 0 ? scale : 1;
    glyphImages_.setScale(scale_);
    kept_.clear();
    fitter_.setCell(cell_, baselineRise_);
}

ColumnSpan TerminalContentsPainter::columnsFor(const QRectF &dirty) const {
    if (!asciiCuttable_)
        return {};
    // Glyphs reach up to two columns into their neighbours (italic overhangs), and a cut run
    // may shape its last character or two differently: the rows are built this far beyond
    // the area on each side, so that every glyph drawn into it is drawn as in the whole row.
    constexpr std::int64_t margin = 4;
    const double cw = cell_.width();
    return ColumnSpan{
        std::max<std::int64_t>(std::int64_t(std::floor(dirty.left() / cw)) - margin, 0),
        std::int64_t(std::ceil(dirty.right() / cw)) + margin};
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
    // A new palette leaves most kept glyph pictures in colours no longer drawn.
    if (nativeForeground != glyphColors_.first || nativeBackground != glyphColors_.second) {
        glyphImages_.clear();
        kept_.clear();
        glyphColors_ = {nativeForeground, nativeBackground};
    }
    newPicturesLeft_ = newPicturesPerRedraw;
    painter.save();
    direct_ = directTarget(painter, viewSize);

    // Every row is built and shaped first: what the rows' backgrounds cover is not cleared.
    const std::int64_t firstRow = source.top + std::int64_t(dirty.top() / ch);
    const std::int64_t lastRow = source.top + std::int64_t(dirty.bottom() / ch);
    const ColumnSpan span = columnsFor(dirty);
    std::size_t count = 0;
    for (std::int64_t r = std::max<std::int64_t>(firstRow, 0); r <= lastRow && r < source.rowCount;
         ++r) {
        if (!source.row)
            break;
        auto row = source.row(r, span);
        // Rows drawn at double width put their columns elsewhere.
        if (row && row->mode != BufferLine::RenderLineMode::single && span.from > 0)
            row = source.row(r, ColumnSpan{});
        if (!row)
            continue;
        // Entries are reused from redraw to redraw, keeping their vectors' storage.
        if (count == prepared_.size())
            prepared_.emplace_back();
        PreparedRow &prepared = prepared_[count++];
        prepared.line = r;
        prepared.row = std::move(*row);
        prepared.shapes.clear();
        for (const ViewLineSegment &segment : prepared.row.info.segments)
            for (const TextRun &run : segment.runs)
                prepared.shapes.push_back(run.text.isEmpty() ? nullptr
                                                             : shape(run.text, run.style.face));
    }
    prepared_.resize(count);
    clearUncovered(painter, dirty, viewSize, source);
    for (PreparedRow &prepared : prepared_) {
        rowShapes_.swap(prepared.shapes);
        drawRow(painter, prepared.row, double(prepared.line - source.top) * ch, viewSize, source);
        rowShapes_.swap(prepared.shapes);
    }

    // The part of the view below the last whole row.
    const double strip = std::fmod(viewSize.height(), ch);
    const QRectF bottom(0, viewSize.height() - strip, viewSize.width(), strip);
    if (strip > 0 && dirty.intersects(bottom))
        painter.fillRect(bottom, nativeBackground);
    painter.restore();
    direct_.reset();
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
            const ViewImageStrip *s = ViewImageStrip::of(image);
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

    // Rows with no pictures or placeholders may be written straight into the image.
    const bool composable = direct_ && row.mode == Mode::single && under.empty() &&
                            over.empty() && plain.empty() && info.placeholders.empty();
    if (composable) {
        if (writeKept(painter, row, rowTop, viewSize, source.cols))
            return;
        layoutText(info, rowTop);
        if (composeRow(painter, row, rowTop, viewSize, source.cols))
            return;
    }

    drawBackgrounds(painter, info, rowTop, viewSize, source.cols);
    drawImages(under);
    const QPointF origin(0, rowTop);
    RunDecorations::drawBoxDrawings(painter, info.boxItems, origin, cell_, scale_,
                                    decorationOf(RunFace::normal));
    RunDecorations::drawBlockElements(painter, info.blockItems, origin, cell_, scale_,
                                      antiAliasCustomBlockGlyphs);
    // Pictures under the text leave its cells' pixels other than their backgrounds: no copies.
    drawText(painter, info, rowTop, under.empty(), composable);
    drawPlaceholders(painter, info, rowTop, source);
    drawImages(over);
    drawImages(plain);

    if (row.mode != Mode::single)
        painter.restore();
}

template <typename Fill>
void TerminalContentsPainter::forEachBackground(const ViewLineInfo &info, double rowTop,
                                                QSizeF viewSize, std::int64_t cols,
                                                Fill &&fill) const {
    const double cw = cell_.width(), ch = cell_.height();
    std::size_t shapeIndex = 0;
    for (const ViewLineSegment &segment : info.segments) {
        std::int64_t counter = 0;
        for (const TextRun &run : segment.runs) {
            const auto &shaped = rowShapes_[shapeIndex++];
            if (!shaped)
                continue;
            const std::int64_t filled = segment.slotCount(shaped->glyphCount);
            const std::int64_t start = segment.column + counter * segment.columnWidth;
            const std::int64_t end = start + filled * segment.columnWidth;
            counter += filled;
            const QColor color = run.style.selectionBackground.value_or(run.style.background);
            if (!color.isValid() || end <= start)
                continue;
            QRectF rect(cw * double(start), rowTop, cw * double(end - start), ch);
            if (end >= cols) {
                if (color == nativeBackground) {
                    rect.setRight(viewSize.width());
                } else if (rect.right() < viewSize.width()) {
                    fill(QRectF(rect.right(), rowTop, viewSize.width() - rect.right(), ch),
                         nativeBackground, BackgroundFill::blended);
                }
            }
            fill(rect, color, BackgroundFill::row);
        }
    }
}

void TerminalContentsPainter::drawBackgrounds(QPainter &painter, const ViewLineInfo &info,
                                              double rowTop, QSizeF viewSize, std::int64_t cols) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const bool replace = nativeBackground.alphaF() < 1;
    RowBackgroundFills fills(painter, rowTop, cell_.height(), replace);
    forEachBackground(info, rowTop, viewSize, cols,
                      [&](const QRectF &rect, const QColor &color, BackgroundFill kind) {
                          if (kind == BackgroundFill::blended)
                              painter.fillRect(rect, color);
                          else
                              fills.add(rect.left(), rect.width(), color);
                      });
    fills.flush();
    painter.restore();
}

bool TerminalContentsPainter::backgroundCoversRow(const ContentsRow &row, double rowTop,
                                                  QSizeF viewSize, std::int64_t cols,
                                                  const QRectF &dirty, const QTransform &device,
                                                  int deviceWidth) const {
    if (row.mode != BufferLine::RenderLineMode::single)
        return false;
    // The row's pixel rows are exactly its band: edges on whole device pixels, so that no
    // rounding or antialiasing of the clear could reach a pixel row the fills leave alone.
    auto whole = [](double v) { return std::abs(v - std::round(v)) <= 1e-6; };
    if (!whole(rowTop * device.m22() + device.dy()) ||
        !whole((rowTop + cell_.height()) * device.m22() + device.dy()))
        return false;
    auto dyadic = [](double v) { return RowBackgroundFills::dyadic(v); };
    const bool exact = dyadic(device.m11()) && dyadic(device.dx()) && dyadic(cell_.width()) &&
                       dyadic(viewSize.width()) && dyadic(dirty.left()) && dyadic(dirty.right());
    // Otherwise fills that abut by a hair may round apart where an edge lands on a pixel's middle.
    auto clearOfTie = [&](double x) {
        return exact || !RowBackgroundFills::nearPixelMiddle(x * device.m11() + device.dx());
    };
    const bool replace = nativeBackground.alphaF() < 1;
    bool any = false, covered = true;
    double left = 0, reach = 0;
    auto cover = [&](const QRectF &rect, bool replaces) {
        if (!covered || !replaces) {
            covered = false;
            return;
        }
        if (!any) {
            any = true;
            left = rect.left();
            reach = rect.right();
            return;
        }
        const double slack = exact ? 0 : 1e-9 * std::max(1.0, reach);
        covered = rect.left() >= left && rect.left() <= reach + slack && clearOfTie(rect.left()) &&
                  clearOfTie(reach);
        reach = std::max(reach, rect.right());
    };
    // The fill past the last cell comes before that cell's own, to its right.
    std::optional<QRectF> pastTheEnd;
    forEachBackground(row.info, rowTop, viewSize, cols,
                      [&](const QRectF &rect, const QColor &color, BackgroundFill kind) {
                          // A blended fill in a translucent colour keeps what was under it.
                          const bool opaque = color.alpha() == 255;
                          if (kind == BackgroundFill::blended && opaque && !pastTheEnd)
                              pastTheEnd = rect;
                          else
                              cover(rect, opaque || (kind == BackgroundFill::row && replace));
                      });
    if (pastTheEnd)
        cover(*pastTheEnd, true);
    if (!covered || !any || left > dirty.left())
        return false;
    // The right edge: past the area's, or past the last pixel column of the image drawn into.
    if (reach >= dirty.right() && clearOfTie(reach) && clearOfTie(dirty.right()))
        return true;
    return deviceWidth > 0 && reach * device.m11() + device.dx() >= deviceWidth - 0.5 + 1e-6;
}

void TerminalContentsPainter::clearUncovered(QPainter &painter, const QRectF &dirty,
                                             QSizeF viewSize, const ContentsSource &source) {
    const QTransform device = painter.deviceTransform();
    const double ch = cell_.height();
    const QPaintEngine *engine = painter.paintEngine();
    const int deviceWidth =
        engine && engine->paintDevice() && engine->paintDevice()->devType() == QInternal::Image
            ? static_cast<const QImage *>(engine->paintDevice())->width()
            : 0;
    lastClearedBands_ = 0;
    auto clear = [&](double top, double bottom) {
        if (bottom <= top)
            return;
        ++lastClearedBands_;
        RowBackgroundFills::fillRect(
            painter, QRectF(dirty.left(), top, dirty.width(), bottom - top), Qt::transparent, true);
    };
    if (device.type() > QTransform::TxScale || device.m11() <= 0 || device.m22() <= 0) {
        clear(dirty.top(), dirty.bottom());
        return;
    }
    // Rows whose own backgrounds replace every pixel of theirs in the area need no clearing
    // first: whatever lay there, the row's fills cover it before anything of the row is drawn.
    double y = dirty.top();
    for (PreparedRow &prepared : prepared_) {
        const double rowTop = double(prepared.line - source.top) * ch;
        rowShapes_.swap(prepared.shapes);
        const bool covered = backgroundCoversRow(prepared.row, rowTop, viewSize, source.cols, dirty,
                                                 device, deviceWidth);
        rowShapes_.swap(prepared.shapes);
        if (!covered || rowTop + ch <= y)
            continue;
        clear(y, std::min(rowTop, dirty.bottom()));
        y = std::max(y, rowTop + ch);
        if (y >= dirty.bottom())
            return;
    }
    clear(y, dirty.bottom());
}

void TerminalContentsPainter::layoutText(const ViewLineInfo &info, double rowTop) {
    const double cw = cell_.width();
    const double baseline = rowTop + cell_.height() - baselineRise_;

    // Where every glyph of the row goes, in the order the glyphs are drawn.
    placed_.clear();
    textRunCount_ = 0;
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
            // Entries are reused row after row, keeping their vectors' storage.
            if (textRunCount_ == textRuns_.size())
                textRuns_.emplace_back();
            RowTextRun &out = textRuns_[textRunCount_++];
            out.run = &run;
            out.firstGlyph = placed_.size();
            out.grid.clear();
            if (segment.cluster) {
                placeCluster(out, *shaped, runStart, segment.columnWidth, baseline);
            } else {
                std::size_t index = 0;
                for (const ShapedRun::Piece &piece : shaped->pieces) {
                    for (std::size_t i = 0; i < piece.glyphs.size(); ++i, ++index) {
                        const QPointF natural = piece.positions[i];
                        const std::int64_t column =
                            runStart + std::int64_t(index) * segment.columnWidth;
                        const QPointF at(cw * double(column), baseline + natural.y());
                        out.grid.push_back(QPointF(at.x(), baseline));
                        QPointF draw = at;
                        double glyphScale = 1;
                        if (segment.columnWidth >= 2 && wideRunNaturalFlow) {
                            draw.setX(std::min(at.x(),
                                               cw * double(segment.column) + runPen + natural.x()));
                        } else if (segment.columnWidth >= 2) {
                            const GlyphSlotFit fit =
                                fitGlyph(piece, piece.glyphs[i], segment.columnWidth);
                            draw += QPointF(fit.dx, -fit.dy);
                            glyphScale = fit.scale;
                        }
                        placed_.push_back(PlacedGlyph{&piece, piece.glyphs[i], snapped(draw),
                                                      glyphScale, column, segment.columnWidth});
                    }
                }
            }
            counter += segment.slotCount(shaped->glyphCount);
            out.endGlyph = placed_.size();
            out.strokes =
                RunDecorations::strokes(run.style, out.grid, cw, decorationOf(RunFace::normal),
                                        decorationOf(run.style.face), nativeForeground, scale_);
        }
    }
}

void TerminalContentsPainter::drawText(QPainter &painter, const ViewLineInfo &info, double rowTop,
                                       bool copies, bool laidOut) {
    if (!laidOut)
        layoutText(info, rowTop);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);

    if (copies && cellGlyphImages)
        copyGlyphPictures(painter, info, rowTop);

    // Everything not copied, in the order it was laid out, each run followed by its strokes.
    for (std::size_t r = 0; r < textRunCount_; ++r) {
        const RowTextRun &run = textRuns_[r];
        if (run.strokes.empty() && std::all_of(placed_.begin() + std::ptrdiff_t(run.firstGlyph),
                                               placed_.begin() + std::ptrdiff_t(run.endGlyph),
                                               [](const PlacedGlyph &g) { return g.copied; }))
            continue;
        painter.setPen(run.run->style.foreground.isValid() ? run.run->style.foreground
                                                           : nativeForeground);
        QList<quint32> glyphs;
        QList<QPointF> positions;
        const ShapedRun::Piece *piece = nullptr;
        auto flush = [&] {
            if (glyphs.isEmpty())
                return;
            QGlyphRun glyphRun;
            glyphRun.setRawFont(piece->font);
            glyphRun.setGlyphIndexes(glyphs);
            glyphRun.setPositions(positions);
            painter.drawGlyphRun(QPointF(), glyphRun);
            glyphs.clear();
            positions.clear();
        };
        for (std::size_t g = run.firstGlyph; g < run.endGlyph; ++g) {
            const PlacedGlyph &placed = placed_[g];
            if (placed.piece != piece)
                flush();
            piece = placed.piece;
            if (placed.copied)
                continue;
            if (placed.glyphScale != 1) {
                drawGlyph(painter, placed.piece->font, placed.glyph, placed.draw,
                          placed.glyphScale);
                continue;
            }
            glyphs.push_back(placed.glyph);
            positions.push_back(placed.draw);
        }
        flush();
        RunDecorations::drawRunAttributes(painter, run.strokes);
    }
    painter.restore();
}

void TerminalContentsPainter::placeCluster(RowTextRun &out, const ShapedRun &shaped,
                                           std::int64_t column, std::int64_t columnWidth,
                                           double baseline) {
    const ShapedRun::Piece *base = ClusterGlyphs::basePiece(shaped);
    if (!base)
        return;
    const double slotLeft = cell_.width() * double(column);
    out.grid.push_back(QPointF(slotLeft, baseline));
    GlyphSlotFit fit;
    if (columnWidth >= 2 && !wideRunNaturalFlow)
        fit = fitGlyph(*base, base->glyphs.front(), columnWidth);
    ClusterGlyphs::place(shaped, cell_.width() * double(columnWidth), fit, cluster_);
    for (const ClusterGlyph &g : cluster_)
        placed_.push_back(PlacedGlyph{g.piece, g.glyph,
                                      snapped(QPointF(slotLeft, baseline) + g.offset), fit.scale,
                                      column, columnWidth});
}

const CellGlyphImages::Picture *
TerminalContentsPainter::pictureOf(const PlacedGlyph &placed, const QColor &foreground,
                                   const QColor &background) {
    if (placed.piece != pictureFace_) {
        pictureFace_ = placed.piece;
        pictureFaceId_ = glyphImages_.faceId(pictureFace_->faceKey);
    }
    const CellGlyphImages::Key key{pictureFaceId_, placed.glyph, foreground.rgba64(),
                                   background.rgba64()};
    if (const CellGlyphImages::Picture *kept = glyphImages_.find(key))
        return kept;
    if (newPicturesLeft_ == 0)
        return nullptr;
    --newPicturesLeft_;
    return &glyphImages_.picture(key, pictureFace_->font);
}

void TerminalContentsPainter::copyGlyphPictures(QPainter &painter, const ViewLineInfo &info,
                                                double rowTop) {
    if (placed_.empty())
        return;
    // Copies land on whole device pixels of a raster image whose pixels blend the way the
    // pictures were made; anything else is drawn glyph by glyph.
    QPaintEngine *engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || !engine->paintDevice() ||
        engine->paintDevice()->devType() != QInternal::Image)
        return;
    // A picture is the glyph blended over its background at full opacity.
    if (painter.opacity() != 1 || painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return;
    const QImage::Format format = static_cast<const QImage *>(engine->paintDevice())->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied)
        return;
    const QTransform device = painter.deviceTransform();
    const double s = scale_;
    if (device.type() > QTransform::TxScale || device.m11() != s || device.m22() != s ||
        device.dx() != std::round(device.dx()) || device.dy() != std::round(device.dy()))
        return;
    // A glyph scaled into its slot is drawn before the unscaled glyphs of its piece: the
    // drawing order is no longer the glyphs' order.
    if (std::any_of(placed_.begin(), placed_.end(),
                    [](const PlacedGlyph &g) { return g.glyphScale != 1; }))
        return;
    glyphImages_.setScale(s);
    glyphImages_.setFormat(format);

    const double cw = cell_.width(), ch = cell_.height();
    auto toDeviceX = [&](double x) { return x * s + device.dx(); };
    auto toDeviceY = [&](double y) { return y * s + device.dy(); };
    // The first device pixel whose centre lies at or after `v`: fills without antialiasing
    // cover the pixels whose centres they hold, so a cell's background owns the pixels from
    // its left edge's to its right edge's. A little inwards, for edges met exactly.
    auto firstPixel = [](double v) { return int(std::ceil(v - 0.5 + 1e-6)); };
    auto endPixel = [](double v) { return int(std::floor(v - 0.5 - 1e-6)) + 1; };
    // A copy stays within the row's own pixel rows.
    const int rowTopPx = firstPixel(toDeviceY(rowTop));
    const int rowBottomPx = endPixel(toDeviceY(rowTop + ch)); // exclusive

    // Device pixel columns that ink drawn before the glyph being looked at may have touched:
    // a copy there would cover it, or be drawn over in a different order.
    const int left = int(std::floor(toDeviceX(0))) - 2;
    std::int64_t lastColumn = 0;
    for (const PlacedGlyph &g : placed_)
        lastColumn = std::max(lastColumn, g.column + g.columnWidth);
    const int width = int(std::ceil(toDeviceX(cw * double(lastColumn)))) + 4 - left;
    inked_.assign(std::size_t(std::max(width, 0)), 0);
    // Columns from x0 to x1, and one more on each side.
    auto markColumns = [&](int from, int to) { // device pixels, `to` exclusive
        const int a = std::clamp(from - left, 0, width), b = std::clamp(to - left, 0, width);
        if (a < b)
            std::fill(inked_.begin() + a, inked_.begin() + b, 1);
    };
    auto mark = [&](double x0, double x1) { markColumns(firstPixel(x0) - 1, endPixel(x1) + 1); };
    auto markAll = [&] { std::fill(inked_.begin(), inked_.end(), 1); };
    auto markInk = [&](const QRect &box) { markColumns(box.left(), box.right() + 1); };
    auto touched = [&](const QRect &box) {
        const int a = std::clamp(box.left() - left, 0, width);
        const int b = std::clamp(box.right() + 1 - left, 0, width);
        return a < b && std::find(inked_.begin() + a, inked_.begin() + b, 1) != inked_.begin() + b;
    };
    // Box drawings and block elements are drawn before the text.
    for (const auto *items : {&info.boxItems, &info.blockItems})
        for (const CustomGlyphItem &item : *items)
            mark(toDeviceX(cw * double(item.column)),
                 toDeviceX(cw * double(item.column + item.columnWidth)));

    // Copy each glyph whose picture lies inside its own cells and touches no ink drawn before
    // it; everything else keeps its place in the drawing order.
    QTransform world = painter.worldTransform();
    painter.setWorldTransform(device.inverted() * world);
    const QTransform aligned = painter.deviceTransform();
    if (aligned.type() > QTransform::TxTranslate || aligned.dx() != 0 || aligned.dy() != 0) {
        painter.setWorldTransform(world);
        return;
    }
    // The background each column of the row was filled with: a glyph whose ink reaches into a
    // neighbouring cell of the same background (a wide "w" at some sizes) is copied too, since
    // the picture holds that background where the ink thins out. Pixel columns are looked up
    // by their centres, one more on each side for centres that lie on a cell's edge.
    columnBackgrounds_.assign(std::size_t(std::max<std::int64_t>(lastColumn, 0)), std::nullopt);
    for (std::size_t r = 0; r < textRunCount_; ++r) {
        const TextRunStyle &style = textRuns_[r].run->style;
        const QColor background = style.selectionBackground.value_or(style.background);
        for (std::size_t g = textRuns_[r].firstGlyph; g < textRuns_[r].endGlyph; ++g)
            for (std::int64_t c = placed_[g].column;
                 c < placed_[g].column + placed_[g].columnWidth && c < lastColumn; ++c)
                columnBackgrounds_[std::size_t(c)] =
                    background.isValid() && background.alpha() == 255
                        ? std::optional<QRgba64>(background.rgba64())
                        : std::nullopt;
    }
    auto overOwnBackground = [&](const QRect &box, QRgba64 background) {
        auto columnOf = [&](int px) {
            return std::int64_t(std::floor((double(px) + 0.5 - device.dx()) / s / cw));
        };
        const std::int64_t from = columnOf(box.left()) - 1, to = columnOf(box.right()) + 1;
        if (from < 0 || to >= std::int64_t(columnBackgrounds_.size()))
            return false;
        for (std::int64_t c = from; c <= to; ++c)
            if (columnBackgrounds_[std::size_t(c)] != background)
                return false;
        return true;
    };
    pictureFace_ = nullptr;
    for (std::size_t r = 0; r < textRunCount_; ++r) {
        const RowTextRun &run = textRuns_[r];
        const TextRunStyle &style = run.run->style;
        const QColor background = style.selectionBackground.value_or(style.background);
        const QColor foreground = style.foreground.isValid() ? style.foreground : nativeForeground;
        // A translucent or missing background leaves pixels the picture cannot know.
        const bool plain = background.isValid() && background.alpha() == 255;
        for (std::size_t g = run.firstGlyph; g < run.endGlyph; ++g) {
            PlacedGlyph &placed = placed_[g];
            if (!plain) {
                markAll();
                continue;
            }
            // Used before the next picture is looked up, which may drop it.
            const CellGlyphImages::Picture *kept = pictureOf(placed, foreground, background);
            if (!kept) {
                markAll();
                continue;
            }
            const CellGlyphImages::Picture &picture = *kept;
            if (picture.clipped) {
                markAll();
                continue;
            }
            if (picture.pixels.isNull()) {
                placed.copied = true; // leaves no mark
                continue;
            }
            const QPoint origin(int(std::lround(toDeviceX(placed.draw.x()))),
                                int(std::lround(toDeviceY(placed.draw.y()))));
            const QRect box = picture.box(origin);
            const double slotLeft = toDeviceX(cw * double(placed.column));
            const double slotRight = toDeviceX(cw * double(placed.column + placed.columnWidth));
            const bool withinRow = box.top() >= rowTopPx && box.bottom() + 1 <= rowBottomPx;
            const bool inside =
                withinRow &&
                ((box.left() >= firstPixel(slotLeft) && box.right() + 1 <= endPixel(slotRight)) ||
                 overOwnBackground(box, background.rgba64()));
            const bool copy = inside && !touched(box);
            // Later glyphs stay clear of this one whether it is copied or drawn.
            markInk(box);
            if (!copy)
                continue;
            painter.drawImage(box.topLeft(), picture.pixels);
            placed.copied = true;
            ++copiedGlyphs_;
        }
        // The run's underlines and strikethroughs come after its glyphs.
        for (const DecorationStroke &stroke : run.strokes) {
            const QRectF bounds = stroke.path.boundingRect();
            mark(toDeviceX(bounds.left() - stroke.width), toDeviceX(bounds.right() + stroke.width));
        }
    }
    painter.setWorldTransform(world);
}

QPointF TerminalContentsPainter::snapped(QPointF p) const {
    return QPointF(std::round(p.x() * scale_) / scale_, std::round(p.y() * scale_) / scale_);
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
