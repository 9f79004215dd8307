#pragma once

#include "canvas/card/CardImages.h"
#include "canvas/card/TiltedCard.h"
#include "canvas/layout/CardLayout.h"
#include "canvas/painters/FillRasterCache.h"
#include "canvas/painters/ImageObjectPainter.h"
#include "canvas/painters/ShadowCache.h"
#include "canvas/painters/SilhouetteLook.h"
#include "canvas/painters/TextRasterCache.h"
#include "canvas/render/AnnoImageCache.h"
#include "canvas/render/BelowImageCache.h"
#include "canvas/render/BelowImages.h"
#include "canvas/render/ClipGradeCache.h"
#include "canvas/render/DrawOrderGate.h"
#include "canvas/render/KnockoutLayerCache.h"
#include "canvas/render/OpaqueCover.h"
#include "canvas/render/PaintReachCache.h"

#include <QRectF>
#include <QSizeF>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QImage;
class QPainter;
class QRegion;

namespace pictavo {

struct Annotation;
class CanvasDocument;
struct CanvasViewState;
struct PainterSet;

// The caches one canvas's drawing keeps. Shared by the bands of one repaint, each drawn by a
// renderer of its own on its own thread: the caches the annotations draw with are locked
// themselves; the card's, the pictures below and the mock-up's are used under `sharedImages`.
// An export builds its own.
struct RenderCaches {
    AnnoImageCache annoImages;
    ShadowCache objectShadows;
    OutlineDistCache objectOutlineDist;
    CardImages cardImages;   // the effective image, matte, backdrops, edge colour
    ShadowCache cardShadows; // card shadow layers by card size, specs, scale and silhouette
    TextRasterCache textRaster;
    SilhouetteLook silhouettes;  // image objects drawn as a colour or gradient silhouette
    BelowImageCache belowImages; // under blur boxes and magnifiers, by document revision
    std::optional<TiltedCard::BodyCache> cachedBodyCG;    // the tilted device card's flat body
    std::optional<MockupCompositing::Cache> deviceMockup; // the last model-rendered mock-up
    PaintReachCache reaches; // what a partial repaint and its damage test annotations against
    KnockoutLayerCache knockoutLayers; // composed knockout groups, while a slider drags
    FillRasterCache fills; // the pixels of fills and strokes drawn again unchanged
    ClipGradeCache clipGrades; // video clip frames with their clip's colour grade
    // Held while the card images and shadows, the tilted card's body, the mock-up and the
    // pictures below are used: they are built as they are drawn.
    std::recursive_mutex sharedImages;
};

// Draws a canvas document into any QPainter: the widget, offscreen exports and tests share this
// one path. Coordinates handed in are canvas points (the framed canvas's top-left at 0, 0); the
// passes install the document-to-canvas mapping themselves. One renderer draws one pass at a
// time; it keeps no state between calls beyond its caches.
//
// Its definitions are kept in files by what they draw: CanvasRenderer.cpp (the passes, the
// backdrop, the card and the walk over the annotations), CanvasRendererBodies.cpp (one
// annotation's body), CanvasRendererKnockout.cpp (knockout groups), CanvasRendererCover.cpp (what
// opaque movie frames hide) and CanvasRendererGPUPass.cpp (the annotations drawn between the GPU
// composition's segments).
class CanvasRenderer {
public:
    struct Options {
        bool isExporting = false; // no editor-only drawing; passes clip to the canvas
        double magnification = 1; // view pixels per canvas point (hairline width)
        QRectF viewBounds;        // the view's area in canvas points (empty: the canvas)
        double backingScale = 0;  // device pixels per view pixel; 0 without a window
        // The areas being repainted, in canvas points (empty: all of viewBounds): annotations
        // whose paint reach meets none of them are skipped, the painter's clip being expected
        // to hold the drawing to them.
        std::vector<QRectF> repaintAreas = {};
        // A backdrop drawn to be measured (the contrast checks' samples), never shown: the card's
        // shadows are built at the drawing's own density where it is below a pixel per point.
        bool measuring = false;
        // Told each step's place in the drawing order, and narrows the clip for it (on screen,
        // without a video time, spotlights or annotations in progress: the gate's owner checks).
        DrawOrderGate *gate = nullptr;
        // One of the bands a repaint is split into, drawn alongside the others: the owner ends
        // the pass of the kept knockout layers once every band is done.
        bool band = false;
    };

    CanvasRenderer(const CanvasDocument &document, const CanvasViewState &view,
                   RenderCaches &caches, const PainterSet &painters);
    // The pictures below call back into this renderer.
    CanvasRenderer(const CanvasRenderer &) = delete;
    CanvasRenderer &operator=(const CanvasRenderer &) = delete;

    // The draw entry: backdrop, the composite, the hairline frame.
    void draw(QPainter &p, const Options &options);
    // Background, annotations behind the card, the card, front annotations with the veil.
    void drawComposite(QPainter &p, const QRectF &rect, const Options &options);

    // One slice [from, to) of the annotation list drawn by an overlay over the movies that GPU
    // playback shows, in canvas points: the veil when the last visible spotlight at or above the
    // split lies in the slice; the top overlay (`isTop`) also draws the annotation in progress.
    // Nothing without a GPU split. The editing decorations are the caller's.
    void drawGPUSegmentPass(QPainter &p, std::int64_t from, std::int64_t to, bool isTop,
                            const QRectF &rect, const Options &options);

    // The options and layout that the entries below (drawAnnotation, drawBody, drawBackdrop)
    // draw with; draw and drawComposite set them themselves.
    void prepare(const Options &options);
    // The background fill (under the composite's conditions) and/or the card, in canvas
    // points: exports that place annotations between them draw them apart.
    void drawBackdrop(QPainter &p, bool background, bool card);

    // One annotation with its effects, and its body alone, in document coordinates.
    void drawAnnotation(QPainter &p, const Annotation &a, const QRectF &rect,
                        std::optional<std::int64_t> index);
    void drawBody(QPainter &p, const Annotation &a, const QRectF &rect,
                  std::optional<std::int64_t> index);

    // The pictures below annotations for a painter that runs outside a draw pass (exporting
    // rules: no editor-only marks), kept in this renderer's caches.
    BelowSource &belowForExport();
    // The annotations of the document drawn since this renderer was made (knockouts that only
    // erase not counted): what a partial repaint saves shows here.
    std::int64_t annotationsDrawn() const { return std::int64_t(drawnIndices_.size()); }
    // Their indices, in the order drawn (an annotation drawn twice, twice).
    const std::vector<std::size_t> &drawnIndices() const { return drawnIndices_; }
    // The caches the framed backdrop (what auto-contrast text measures on a framed canvas) was
    // drawn with in this renderer; none before its first draw.
    const RenderCaches *framedBackdropCaches() const { return backdropCaches_.get(); }

    // The first annotation of the step that draws annotation `index` of `list`: a knockout is
    // drawn within the group of the annotation below its run of knockouts.
    static std::size_t stepStart(const std::vector<Annotation> &list, std::size_t index);
    // Whether `a` shows at video time `t` (always without a time).
    static bool visibleAt(const Annotation &a, std::optional<double> t);
    // The visible crop of an image object's picture (stored bottom-up, returned top-down).
    static QRectF imageBalanceFromRect(const Annotation &a, QSizeF imageSize);

private:
    bool wantsBackgroundFill() const;
    void drawBackgroundFill(QPainter &p, const QRectF &rect);
    void drawCard(QPainter &p);
    void drawCardBody(QPainter &p, bool drawShadow = true);
    void drawFront(QPainter &p, std::size_t from, const QRectF &rect);
    // The first annotation the GPU playback's overlays draw, while the canvas's own pass stops
    // there (not inside an overlay's pass, nor in an export).
    std::optional<std::size_t> canvasSplit() const;
    // The last visible spotlight at `from` or above.
    std::optional<std::size_t> lastSpotlight(std::size_t from) const;
    void drawVeil(QPainter &p, const QRectF &rect);
    void drawAnnotations(QPainter &p, std::size_t lower, std::size_t upper, bool includeInProgress);
    // `repaint`: the areas being repainted, in document points (empty: everything).
    void drawKnockoutGroup(QPainter &p, std::size_t base, std::size_t end, std::size_t &next,
                           const std::vector<QRectF> &repaint);
    // The group's layer over `area` (device pixels of `p`): the base with its knockouts'
    // silhouettes taken out, drawn at the `pixels` of it only (transparent elsewhere). Unless
    // `kept`, the layer is the thread's scratch, to be dropped before the next group's.
    QImage composeKnockoutGroup(QPainter &p, std::size_t base, std::size_t last,
                                const QRect &area, const QRegion &pixels, bool kept);
    // Whether the group's layer depends on nothing but its own annotations and the mapping, so
    // a kept one may stand in for it (on the gated passes of a drag only).
    bool keepsKnockoutLayer(std::size_t base, std::size_t last) const;
    void drawIndex(QPainter &p, std::size_t index);
    // Annotation `index` as the pass draws it at the video time: animated and faded.
    Annotation shownAt(std::size_t index) const;
    // The pixels the opaque movie frames of the composite's pass paint over whole, where `p`
    // starts it; none where what lies below a frame could still show in its pixels.
    std::optional<OpaqueCover> movieCover(QPainter &p) const;
    // Where drawAnnotations puts the document's origin, in canvas points (it scales by the
    // layout's content scale).
    QPointF documentOffset() const;
    // The area drawAnnotations clips to, in canvas points.
    QRectF annotationClip() const;
    // How a step under movie frames is held to the pixels they leave open: not at all; to the
    // open pixels of each row and all those left of them, where the row's run of pixels
    // starts (a scaled picture's pixel depends on where its run starts); to the open pixels.
    enum class Narrowing { none, rowRuns, pixels };
    // Runs `draw` (a step below the annotations from `first` up, drawing within `extent` in the
    // painter's points, or anywhere when it is empty) unless the movie frames cover all of it
    // that the painter's clip lets show, held as `narrowing` says.
    void drawUncovered(QPainter &p, std::size_t first, Narrowing narrowing, const QRectF &extent,
                       const std::function<void()> &draw);
    // Whether annotation `index` can put no pixel outside the movie frames above it.
    bool coveredStep(const QPainter &p, std::size_t index) const;
    bool drawHalftoned(QPainter &p, const Annotation &a, const QRectF &rect,
                       std::optional<std::int64_t> index);
    bool drawWarpedBody(QPainter &p, const Annotation &a, const QRectF &rect,
                        std::optional<std::int64_t> index);
    void drawObjectBody(QPainter &p, const Annotation &a, const QRectF &rect,
                        std::optional<std::int64_t> index);
    void drawCropVeil(QPainter &p, const Annotation &a, const QRectF &rect);
    void drawFramedBackdrop(QPainter &p) const;
    // The view's colour under `bounds` on screen, left out where the canvas's opaque background
    // covers it anyway.
    void fillAroundCanvas(QPainter &p, const QRectF &bounds, const QRectF &canvas);
    bool isKnockoutMember(std::size_t j) const;
    // Whether annotation `i` can put a pixel into the repaint areas (given in document points).
    bool reachesRepaint(const SharedAnnotations::Entry &entry,
                        const std::vector<QRectF> &documentAreas) const;
    QRectF documentRect() const;
    // Tells the gate, if any, that the step at `slot` comes next.
    void passGate(QPainter &p, std::int64_t slot);
    // The kept fill and stroke pixels the body painters may draw from: none for an export, nor
    // under a clip path (its antialiased edge would blend kept pixels differently).
    FillRasterCache *keptFills();

    const CanvasDocument &doc_;
    const CanvasViewState &view_;
    RenderCaches &caches_;
    const PainterSet &painters_;
    Options options_;
    BelowImages below_;
    BGLayout layout_;
    QRectF content_;
    bool halftoneStylizing_ = false;        // an annotation renders into its halftone image
    bool gpuOverlayPass_ = false;           // inside drawGPUSegmentPass
    int clipPaths_ = 0;                     // clip paths set around the annotation being drawn
    std::optional<double> passShadowScale_; // pixels per point the canvas pass builds shadows at
    std::vector<std::size_t> drawnIndices_;
    std::optional<OpaqueCover> cover_; // during drawComposite's pass on screen
    // The framed backdrop's own caches, made on its first draw: every auto-contrast text of a
    // pass measures the same backdrop, so its card images and shadows are built once a pass.
    mutable std::unique_ptr<RenderCaches> backdropCaches_;
};

} // namespace pictavo
