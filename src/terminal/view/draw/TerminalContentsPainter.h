#pragma once

#include "terminal/buffer/BufferLine.h"
#include "terminal/core/RenderSnapshot.h"
#include "terminal/graphics/KittyGraphicsState.h"
#include "terminal/view/GlyphSlotFitter.h"
#include "terminal/view/RowBuilder.h"
#include "terminal/view/ViewLineInfo.h"
#include "terminal/view/draw/BoxDrawingPictures.h"
#include "terminal/view/draw/CellGlyphImages.h"
#include "terminal/view/draw/ClusterGlyphs.h"
#include "terminal/view/draw/ComposedRow.h"
#include "terminal/view/draw/KeptComposedRows.h"
#include "terminal/view/draw/PlaceholderImageCache.h"
#include "terminal/view/draw/RunDecorations.h"
#include "terminal/view/draw/ShaperCache.h"
#include "terminal/view/draw/TerminalFontSet.h"

#include <QColor>
#include <QRawFont>
#include <QRectF>
#include <QSizeF>
#include <QTransform>
#include <array>
#include <functional>
#include <optional>
#include <unordered_map>

class QPainter;

namespace pictavo::term {

class Terminal;

// One row as it is drawn: its description and its line's width and height mode.
struct ContentsRow {
    ViewLineInfo info;
    BufferLine::RenderLineMode mode = BufferLine::RenderLineMode::single;
};

// Rows copied out of a terminal (what the GPU path last drew): each row's resolved cells and
// line mode. Drawn without the host lock.
struct ThumbnailRows {
    std::vector<std::vector<RenderCell>> cells;
    std::vector<BufferLine::RenderLineMode> modes;
    std::int64_t cols = 0;
};

// Where the rows come from: the live buffer (under the host lock) or a copy of rows.
struct ContentsSource {
    std::int64_t top = 0;      // the line shown in the top row
    std::int64_t rowCount = 0; // lines of the source
    std::int64_t cols = 0;
    // Line `line`, built over at least the columns of `span` (a source may build more).
    std::function<std::optional<ContentsRow>(std::int64_t line, ColumnSpan span)> row;
    // Virtual placements of the shown buffer by image id, and the stored payload of an image.
    std::unordered_map<std::uint32_t, std::vector<KittyPlacementRecord>> placements;
    std::function<std::shared_ptr<const KittyGraphicsPayload>(std::uint32_t imageId)> payloadOf;

    // The active buffer of `terminal`, its rows built by `rows`. The caller holds the host lock
    // while the source is drawn.
    static ContentsSource live(Terminal &terminal, RowBuilder &rows);
    // Copied rows, the first at the top: no images and no placements. `thumbnail` is kept by
    // reference and must outlive the source.
    static ContentsSource thumbnail(const ThumbnailRows &thumbnail, RowBuilder &rows);
};

// Draws the terminal grid with QPainter: per row the cell backgrounds, images under the text,
// box drawings and block elements, the text with its decorations, placeholder pictures and the
// images over the text. The view's paint event, offscreen images and thumbnails share it. Rows
// are laid out top-down: row r's top edge is at (r − top) × cell height.
// It is larger than most classes because its passes share one row's layout and must keep
// Qt's drawing order exactly; the rows written straight into a raster image (their target,
// composition and the rows kept between redraws) are in TerminalContentsComposedRows.cpp.
class TerminalContentsPainter {
public:
    void setFonts(const TerminalFontSet &fonts);
    const TerminalFontSet &fonts() const { return fonts_; }
    // Cell size in points and device pixels per point.
    void setCell(QSizeF cell, double scale);
    QSizeF cell() const { return cell_; }
    double scale() const { return scale_; }
    // Distance from a row's bottom edge up to its baseline.
    double baselineRise() const { return baselineRise_; }

    QColor nativeForeground = Qt::black;
    QColor nativeBackground = Qt::white;
    bool wideRunNaturalFlow = false;
    bool antiAliasCustomBlockGlyphs = false;
    // Glyphs are copied from kept pictures where the copy equals drawing them; off, every glyph
    // is rasterised and blended by Qt on each redraw.
    bool cellGlyphImages = true;
    // Rows whose glyphs are all copies of kept pictures, each over its own background and clear
    // of every other mark, are written straight into the raster image scanline by scanline
    // (the same pixels, without a fill of the whole band and a blend per glyph); off, every row
    // goes through QPainter.
    bool composeRows = true;
    // Making a picture costs about ten times drawing the glyph once: a redraw makes at most
    // this many, so text in ever new colours (a gradient flooding by) stays near the cost of
    // drawing it directly.
    std::size_t newPicturesPerRedraw = 256;

    // `viewSize` in points; `dirty` the area to redraw, which is cleared first. Rows are built
    // and shaped only over the columns near `dirty` where that draws the same pixels there.
    void drawTerminalContents(QPainter &painter, const QRectF &dirty, QSizeF viewSize,
                              const ContentsSource &source);

    // Where a glyph sits in a slot of `columnWidth` cells (offsets with y up, and its scale).
    GlyphSlotFit fitGlyph(const ShapedRun::Piece &piece, quint32 glyph, std::int64_t columnWidth);
    // The shaped run of `text` in one of the faces.
    std::shared_ptr<const ShapedRun> shape(const QString &text, RunFace face);
    // One glyph with its origin at `at`, at `glyphScale` times the font's size.
    static void drawGlyph(QPainter &painter, const QRawFont &font, quint32 glyph, QPointF at,
                          double glyphScale);

    // Where the whole picture of a placeholder cell's placement lies, in the layout of a row
    // whose top edge is `rowTop` (points); nothing when no virtual placement serves the cell.
    std::optional<QRectF> placeholderPlacement(
        const KittyPlaceholderCell &cell,
        const std::unordered_map<std::uint32_t, std::vector<KittyPlacementRecord>> &placements,
        double rowTop) const;

    ShaperCache &shaper() { return shaper_; }
    GlyphSlotFitter &fitter() { return fitter_; }
    PlaceholderImageCache &placeholderImages() { return placeholderImages_; }
    CellGlyphImages &glyphImages() { return glyphImages_; }
    // Glyphs with ink drawn as copies of kept pictures, since construction.
    std::uint64_t copiedGlyphs() const { return copiedGlyphs_; }
    // The pieces of the last redraw's area cleared before its rows were drawn: only where no
    // row's own backgrounds replace every pixel.
    int lastClearedBands() const { return lastClearedBands_; }
    // Rows written straight into the image (composeRows), since construction.
    std::uint64_t composedRows() const { return composedRows_; }
    // Of those, rows written again as kept from an earlier redraw, since construction.
    std::uint64_t keptRowsWritten() const { return keptRowsWritten_; }

private:
    struct RunGlyphs;
    // A row of the redraw, built and shaped before anything is drawn.
    struct PreparedRow {
        std::int64_t line = 0;
        ContentsRow row;
        std::vector<std::shared_ptr<const ShapedRun>> shapes; // per run, as rowShapes_
    };
    enum class BackgroundFill { row, blended };
    // The background fills of the row whose shapes are in `rowShapes_`, in drawing order:
    // `fill(rect, colour, kind)`; `row` fills join and replace as RowBackgroundFills makes them,
    // `blended` ones are plain fills.
    template <typename Fill>
    void forEachBackground(const ViewLineInfo &info, double rowTop, QSizeF viewSize,
                           std::int64_t cols, Fill &&fill) const;
    // Whether the fills of the row (shapes in `rowShapes_`) replace every pixel of its band
    // within `dirty`. `deviceWidth`: device pixel columns of the image drawn into, 0 if unknown.
    bool backgroundCoversRow(const ContentsRow &row, double rowTop, QSizeF viewSize,
                             std::int64_t cols, const QRectF &dirty, const QTransform &device,
                             int deviceWidth) const;
    // Clears `dirty` but for the bands of the prepared rows whose backgrounds cover them.
    void clearUncovered(QPainter &painter, const QRectF &dirty, QSizeF viewSize,
                        const ContentsSource &source);
    void drawRow(QPainter &painter, const ContentsRow &row, double rowTop, QSizeF viewSize,
                 const ContentsSource &source);
    // The raster image a redraw may write rows into directly, and the device pixels it may
    // write (inside the clip).
    struct DirectTarget {
        QImage *image = nullptr;
        int dx = 0, dy = 0;
        QRect clip;
    };
    std::optional<DirectTarget> directTarget(QPainter &painter, QSizeF viewSize) const;
    // Writes the row (its text laid out in `placed_`) straight into the direct target, then
    // draws its box drawings and block elements; false, with nothing drawn, where that would
    // not give the very pixels drawRow gives.
    bool composeRow(QPainter &painter, const ContentsRow &row, double rowTop, QSizeF viewSize,
                    std::int64_t cols);
    // Writes the row again as the last redraw that composed it at the same place did, when its
    // description is the same; false, with nothing drawn, otherwise.
    bool writeKept(QPainter &painter, const ContentsRow &row, double rowTop, QSizeF viewSize,
                   std::int64_t cols);
    // What composing the row at `rowTop` depends on beside its description.
    ComposedRowPlace placeOf(double rowTop, QSizeF viewSize, std::int64_t cols) const;
    // Writes a composed row's band into the direct target and draws over it what QPainter draws.
    void writeComposed(QPainter &painter, KeptComposedRows::Row &row, double rowTop);
    void drawBackgrounds(QPainter &painter, const ViewLineInfo &info, double rowTop,
                         QSizeF viewSize, std::int64_t cols);
    // One glyph of the row being drawn: where it goes and the slot it fills.
    struct PlacedGlyph {
        const ShapedRun::Piece *piece = nullptr;
        quint32 glyph = 0;
        QPointF draw;
        double glyphScale = 1;
        std::int64_t column = 0;
        std::int64_t columnWidth = 1;
        bool copied = false; // drawn already, from its kept picture
    };
    // A run of the row being drawn: its glyphs in `placed_` and its strokes.
    struct RowTextRun {
        const TextRun *run = nullptr;
        std::size_t firstGlyph = 0, endGlyph = 0;
        std::vector<QPointF> grid;
        std::vector<DecorationStroke> strokes;
    };
    // `p` on whole device pixels.
    QPointF snapped(QPointF p) const;
    // The glyphs of a cluster run into the one slot at `column`, at their shaped offsets.
    void placeCluster(RowTextRun &out, const ShapedRun &shaped, std::int64_t column,
                      std::int64_t columnWidth, double baseline);
    // Where every glyph of the row goes, in drawing order (`placed_`), with the runs' strokes.
    void layoutText(const ViewLineInfo &info, double rowTop);
    // `copies`: glyphs may be copied from kept pictures (their cells show only backgrounds,
    // box drawings and block elements when the text comes). `laidOut`: layoutText ran already.
    void drawText(QPainter &painter, const ViewLineInfo &info, double rowTop, bool copies,
                  bool laidOut);
    // The kept picture of a glyph in its run's colours, made now while the redraw may make
    // more; null when it may not. Valid until the next picture is looked up.
    const CellGlyphImages::Picture *pictureOf(const PlacedGlyph &placed, const QColor &foreground,
                                              const QColor &background);
    // Copies the glyphs of `placed_` whose kept pictures equal drawing them, and marks them.
    void copyGlyphPictures(QPainter &painter, const ViewLineInfo &info, double rowTop);
    void drawPlaceholders(QPainter &painter, const ViewLineInfo &info, double rowTop,
                          const ContentsSource &source);
    const DecorationFont &decorationOf(RunFace face) const;
    // The columns of a row drawn for `dirty`: all of them unless rows may be cut.
    ColumnSpan columnsFor(const QRectF &dirty) const;

    TerminalFontSet fonts_ = TerminalFontSet::of(QFont());
    std::array<DecorationFont, 5> decorations_{};
    std::array<QString, 5> faceKeys_;
    // Every text face sets each printable ASCII character as one glyph of its own, next to any
    // other (AsciiShaping): a row cut within ASCII text keeps its glyphs in their columns.
    bool asciiCuttable_ = false;
    // The shaped runs of the row being drawn, segment by segment, run by run.
    std::vector<std::shared_ptr<const ShapedRun>> rowShapes_;
    std::vector<PreparedRow> prepared_;
    int lastClearedBands_ = 0;
    std::vector<PlacedGlyph> placed_;
    std::vector<ClusterGlyph> cluster_; // the cell of several code points being placed
    std::vector<RowTextRun> textRuns_; // the first textRunCount_ are the row's
    std::size_t textRunCount_ = 0;
    std::vector<char> inked_; // per device pixel column of the row
    std::vector<std::optional<QRgba64>> columnBackgrounds_; // per column of the row
    CellGlyphImages glyphImages_;
    std::uint64_t copiedGlyphs_ = 0;
    std::uint64_t composedRows_ = 0;
    std::uint64_t keptRowsWritten_ = 0;
    std::optional<DirectTarget> direct_; // of the redraw being drawn
    KeptComposedRows kept_;
    std::vector<QRgb> composedLine_; // the scanline a composed row puts together
    BoxDrawingPictures boxPictures_;
    std::vector<CustomGlyphItem> drawnOver_; // of the row being composed, drawn by QPainter
    SolidPixels solidPixels_;
    // The face of the last picture looked up, and its id in glyphImages_.
    const ShapedRun::Piece *pictureFace_ = nullptr;
    std::uint32_t pictureFaceId_ = 0;
    std::size_t newPicturesLeft_ = 0;       // in the redraw being drawn
    std::pair<QColor, QColor> glyphColors_; // the native colours the pictures were made under
    QSizeF cell_{8, 16};
    double scale_ = 1;
    double baselineRise_ = 4;
    ShaperCache shaper_;
    GlyphSlotFitter fitter_;
    PlaceholderImageCache placeholderImages_;
};

} // namespace pictavo::term
