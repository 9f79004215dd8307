#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <optional>

class QPainter;

namespace pictavo {

class CanvasDocument;
class PointerController;
struct CanvasViewState;
struct Annotation;

// The editing aids drawn over the canvas and never exported: selection outlines, handles and
// knobs, group frames, the lock and size badges, the rubber band, the snap guides and the card's
// selection overlay. Every length is in screen points: the drawing divides it by the zoom, so
// handles keep their size on screen at any magnification.
namespace SelectionChrome {

QColor accent();
// The editor theme's selection ring: the card's chrome and the crop frame.
QColor selectionRing();
// Orange for an image object, else the accent colour.
QColor selectionStroke(const Annotation &a);

struct SizeBadge {
    QString text;
    QPointF anchor; // document points
    bool below = false;
};
// The badge shown while an annotation is drawn or resized by a handle, given the mouse in
// document points.
std::optional<SizeBadge> annotationSizeBadge(const CanvasDocument &doc,
                                             const PointerController &pointer,
                                             const CanvasViewState &view, QPointF mouse);

// The badge over the card while its size or a corner radius is dragged, given the mouse in
// canvas points; placed in canvas points.
std::optional<SizeBadge> cardSizeBadge(const CanvasDocument &doc, const PointerController &pointer,
                                       QPointF mouse);

// The document rectangle of the text editor's box when the box's chrome is all the overlay
// draws (no selection, drag, guide, band, badge, crop or path being built): the chrome then
// stays within `editingChromeReach` screen points of it and changes only with it.
std::optional<QRectF> onlyEditingChrome(const CanvasDocument &doc, const PointerController &pointer,
                                        const CanvasViewState &view);
// How far the editing chrome reaches out of the box, in screen points: the rotation knob
// above it, the handles and dashed outline around it.
constexpr double editingChromeReach = 48;
// How far it reaches into the box, in screen points: the inner halves of the handles.
constexpr double editingChromeInset = 8;

// Whether drawOverlayChrome reads only the document's annotations, selection and framing and
// the pointer's and view's settings, changing nothing: several threads may then draw it at once
// while those hold still. Not while anything is dragged, drawn or typed, a crop, band, guide or
// badge shows (badges take fonts from the platform's theme), or the card is selected (its
// overlay reads what the render measures meanwhile).
bool drawsFromAnyThread(const CanvasDocument &doc, const PointerController &pointer,
                        const CanvasViewState &view);

// Everything, with `p` mapping canvas points to the device at `magnification` (the painter is
// left as it was).
void drawOverlayChrome(QPainter &p, const CanvasDocument &doc, const PointerController &pointer,
                       const CanvasViewState &view, double magnification, QPointF mouse);

// The parts, for callers that draw them separately. The document parts expect `p` in document
// points and `m` the document-to-screen zoom; the card overlay expects canvas points and the
// magnification.
void drawSelection(QPainter &p, const CanvasDocument &doc, const PointerController &pointer,
                   double m);
void drawCardOverlay(QPainter &p, const CanvasDocument &doc, const PointerController &pointer,
                     double magnification);
// The crop frame: the rectangle and its eight handles.
void drawCropHandles(QPainter &p, const QRectF &rect, double m);
void drawMarquee(QPainter &p, const QRectF &rect, double magnification);
void drawSnapGuides(QPainter &p, const CanvasDocument &doc, const PointerController &pointer,
                    double m);

} // namespace SelectionChrome
} // namespace pictavo
