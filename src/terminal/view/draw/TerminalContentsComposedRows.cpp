// The rows of a redraw written straight into the raster image it draws into: the target, the
// composition of a row's backgrounds, glyph pictures and box-drawing pictures, and the rows kept
// from the redraws before.
#include "terminal/view/draw/TerminalContentsPainter.h"

#include "terminal/view/draw/BoxDrawingRenderer.h"
#include "terminal/view/draw/RowBackgroundFills.h"

#include <QPaintEngine>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace pictavo::term {

std::optional<TerminalContentsPainter::DirectTarget>
TerminalContentsPainter::directTarget(QPainter &painter, QSizeF viewSize) const {
    // Pictures stand in for every glyph written; fills replacing what is under them in a
    // translucent background are left to Qt.
    if (!composeRows || !cellGlyphImages || nativeBackground.alpha() != 255)
        return std::nullopt;
    QPaintEngine *engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || !engine->paintDevice() ||
        engine->paintDevice()->devType() != QInternal::Image)
        return std::nullopt;
    if (painter.opacity() != 1 || painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return std::nullopt;
    // The image the raster engine is drawing into; its pixels are written where the engine
    // writes them (the same memory, without detaching it).
    auto *image = const_cast<QImage *>(static_cast<const QImage *>(engine->paintDevice()));
    if (image->format() != QImage::Format_RGB32 &&
        image->format() != QImage::Format_ARGB32_Premultiplied)
        return std::nullopt;
    // Scale and whole-pixel translation, with every fill edge exact: the columns each fill
    // covers are then found with Qt's own rounding.
    const QTransform device = painter.deviceTransform();
    if (device.type() > QTransform::TxScale || device.m11() != scale_ || device.m22() != scale_ ||
        device.dx() != std::round(device.dx()) || device.dy() != std::round(device.dy()) ||
        !RowBackgroundFills::dyadic(scale_) || !RowBackgroundFills::dyadic(device.dx()) ||
        !RowBackgroundFills::dyadic(cell_.width()) || !RowBackgroundFills::dyadic(viewSize.width()))
        return std::nullopt;
    QRect clip = image->rect();
    const QRegion system = engine->systemClip();
    if (!system.isEmpty()) {
        if (system.rectCount() != 1)
            return std::nullopt;
        clip &= system.boundingRect();
    }
    if (painter.hasClipping()) {
        if (painter.clipRegion().rectCount() != 1)
            return std::nullopt;
        // On whole device pixels, where Qt's clip takes exactly the pixels inside it.
        const QRectF r = device.mapRect(painter.clipBoundingRect());
        auto whole = [](double v) { return v == std::round(v); };
        if (!whole(r.left()) || !whole(r.top()) || !whole(r.right()) || !whole(r.bottom()))
            return std::nullopt;
        clip &= r.toRect();
    }
    if (clip.isEmpty())
        return std::nullopt;
    return DirectTarget{image, int(device.dx()), int(device.dy()), clip};
}

bool TerminalContentsPainter::composeRow(QPainter &painter, const ContentsRow &row, double rowTop,
                                         QSizeF viewSize, std::int64_t cols) {
    const DirectTarget &target = *direct_;
    const ViewLineInfo &info = row.info;
    const double s = scale_, cw = cell_.width();
    // The row's band: whole scanlines, all inside the clip.
    const double topPx = rowTop * s + target.dy,
                 bottomPx = (rowTop + cell_.height()) * s + target.dy;
    if (topPx != std::floor(topPx) || bottomPx != std::floor(bottomPx) ||
        int(topPx) < target.clip.top() || int(bottomPx) > target.clip.bottom() + 1)
        return false;
    const int top = int(topPx), height = int(bottomPx) - int(topPx);
    const long index = std::lround(rowTop / cell_.height());
    if (height <= 0 || index < 0)
        return false;
    // Strokes and glyphs scaled into their slots are drawn by QPainter.
    for (std::size_t r = 0; r < textRunCount_; ++r)
        if (!textRuns_[r].strokes.empty())
            return false;
    if (std::any_of(placed_.begin(), placed_.end(),
                    [](const PlacedGlyph &g) { return g.glyphScale != 1; }))
        return false;
    const QImage::Format format = target.image->format();
    glyphImages_.setScale(s);
    glyphImages_.setFormat(format);
    pictureFace_ = nullptr;
    KeptComposedRows::Row &kept = kept_.reuse(std::size_t(index));
    ComposedRow &composed = kept.composed;

    // The backgrounds, each fill covering the columns Qt's fill without antialiasing covers:
    // from its left edge's rounded device coordinate to its right edge's.
    // Only the columns inside the clip are written, as Qt's fills and copies would be.
    composed.begin(target.clip.left(), target.clip.right() + 1);
    bool opaque = true;
    forEachBackground(info, rowTop, viewSize, cols,
                      [&](const QRectF &rect, const QColor &color, BackgroundFill) {
                          if (color.alpha() != 255) {
                              opaque = false;
                              return;
                          }
                          const double left = rect.left() * s + target.dx;
                          composed.fill(qRound(left), qRound(left + rect.width() * s),
                                        solidPixels_.of(color, format));
                      });
    if (!opaque) {
        composed.end();
        return false;
    }
    // Box drawings of whole-pixel lines are pictures over their cell's background, in the
    // cell's own pixels as RunDecorations draws them. The other box drawings and the block
    // elements are drawn over the written row: no picture may reach their cells or the pixel
    // beside them.
    auto firstPixel = [](double v) { return int(std::ceil(v - 0.5 + 1e-6)); };
    auto endPixel = [](double v) { return int(std::floor(v - 0.5 - 1e-6)) + 1; };
    const int baseThickness = RunDecorations::boxBaseThickness(s, decorationOf(RunFace::normal));
    drawnOver_.clear();
    for (const CustomGlyphItem &item : info.boxItems) {
        const long leftPx = std::lround(s * cw * double(item.column));
        const long rightPx = std::lround(s * cw * double(item.column + item.columnWidth));
        const std::optional<QRgb> under = composed.backgroundAt(int(leftPx) + target.dx);
        if (BoxDrawingRenderer::boxesOnly(item.codePoint) && under) {
            QColor color = item.foreground;
            color.setAlphaF(std::clamp(color.alphaF(), 0.0f, 1.0f));
            const BoxDrawingPictures::Key key{item.codePoint, int(std::max(rightPx - leftPx, 1L)),
                                              height,         baseThickness,
                                              color.rgba64(), *under,
                                              format};
            if (!composed.place(boxPictures_.picture(key, s), QPoint(int(leftPx) + target.dx, 0),
                                *under)) {
                composed.end();
                return false;
            }
            continue;
        }
        drawnOver_.push_back(item);
        composed.reserve(firstPixel(cw * double(item.column) * s + target.dx) - 1,
                         endPixel(cw * double(item.column + item.columnWidth) * s + target.dx) + 1);
    }
    for (const CustomGlyphItem &item : info.blockItems)
        composed.reserve(firstPixel(cw * double(item.column) * s + target.dx) - 1,
                         endPixel(cw * double(item.column + item.columnWidth) * s + target.dx) + 1);
    // Each glyph's picture over its own background, clear of every other mark.
    std::size_t copied = 0;
    for (std::size_t r = 0; r < textRunCount_; ++r) {
        const TextRunStyle &style = textRuns_[r].run->style;
        const QColor background = style.selectionBackground.value_or(style.background);
        const QColor foreground = style.foreground.isValid() ? style.foreground : nativeForeground;
        if (textRuns_[r].firstGlyph == textRuns_[r].endGlyph)
            continue;
        if (!background.isValid() || background.alpha() != 255) {
            composed.end();
            return false;
        }
        const QRgb under = solidPixels_.of(background, format);
        for (std::size_t g = textRuns_[r].firstGlyph; g < textRuns_[r].endGlyph; ++g) {
            const PlacedGlyph &placed = placed_[g];
            const CellGlyphImages::Picture *picture = pictureOf(placed, foreground, background);
            if (!picture || picture->clipped) {
                composed.end();
                return false;
            }
            if (picture->pixels.isNull())
                continue;
            const QRect box =
                picture->box(QPoint(int(std::lround(placed.draw.x() * s + target.dx)),
                                    int(std::lround(placed.draw.y() * s + target.dy))));
            if (box.top() < top || box.bottom() + 1 > top + height ||
                !composed.place(picture->pixels, QPoint(box.left(), box.top() - top), under)) {
                composed.end();
                return false;
            }
            ++copied;
        }
    }

    // Kept with its pictures for the next redraw of the same row here.
    kept.place = placeOf(rowTop, viewSize, cols);
    kept.info = info;
    kept.drawnOver = drawnOver_;
    kept.top = top;
    kept.height = height;
    kept.copied = copied;
    kept.kept = true;
    writeComposed(painter, kept, rowTop);
    return true;
}

bool TerminalContentsPainter::writeKept(QPainter &painter, const ContentsRow &row, double rowTop,
                                        QSizeF viewSize, std::int64_t cols) {
    const long index = std::lround(rowTop / cell_.height());
    if (index < 0)
        return false;
    KeptComposedRows::Row *kept =
        kept_.find(std::size_t(index), row.info, placeOf(rowTop, viewSize, cols));
    if (!kept)
        return false;
    writeComposed(painter, *kept, rowTop);
    ++keptRowsWritten_;
    return true;
}

ComposedRowPlace TerminalContentsPainter::placeOf(double rowTop, QSizeF viewSize,
                                                  std::int64_t cols) const {
    const DirectTarget &target = *direct_;
    return ComposedRowPlace{rowTop,
                            cell_,
                            scale_,
                            baselineRise_,
                            faceKeys_,
                            nativeForeground,
                            nativeBackground,
                            wideRunNaturalFlow,
                            target.image->format(),
                            target.dx,
                            target.dy,
                            target.clip,
                            viewSize.width(),
                            cols};
}

void TerminalContentsPainter::writeComposed(QPainter &painter, KeptComposedRows::Row &row,
                                            double rowTop) {
    const DirectTarget &target = *direct_;
    uchar *band = const_cast<uchar *>(target.image->constScanLine(row.top));
    row.composed.write(band, target.image->bytesPerLine(), row.height, composedLine_);
    copiedGlyphs_ += row.copied;
    ++composedRows_;

    const QPointF origin(0, rowTop);
    RunDecorations::drawBoxDrawings(painter, row.drawnOver, origin, cell_, scale_,
                                    decorationOf(RunFace::normal));
    RunDecorations::drawBlockElements(painter, row.info.blockItems, origin, cell_, scale_,
                                      antiAliasCustomBlockGlyphs);
}

} // namespace pictavo::term
