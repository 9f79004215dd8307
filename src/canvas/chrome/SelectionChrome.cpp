/*
 * Paints the editing chrome over the canvas: the card's frame and handles, annotation outlines,
 * knobs, badges, the rubber band, snap guides and the pen path. drawOverlayChrome sets the order:
 * the card parts in canvas points first, then, with the painter moved to document points, the rest
 * on top. Sizes are written in screen points and divided by `m`, the screen points per painter
 * unit, so a function needs the `m` that fits the painter's transform at the time of the call.
 * Nothing is stored here: what is drawn follows from the document, pointer and view state, and two
 * queries near the end tell from that same state which chrome is up.
 */
#include "canvas/chrome/SelectionChrome.h"

#include "canvas/chrome/ChromeClip.h"
#include "canvas/chrome/PenOverlay.h"
#include "canvas/geometry/AnnotationGeometry.h"
#include "canvas/interaction/CardHits.h"
#include "canvas/interaction/LiveCorners.h"
#include "canvas/interaction/PointerController.h"
#include "canvas/layout/CardLayout.h"
#include "canvas/layout/CardOutline.h"
#include "canvas/layout/CardPlacement.h"
#include "canvas/state/CanvasDocument.h"
#include "canvas/state/CanvasViewState.h"
#include "document/text/TextGlyphOutlines.h"
#include "document/text/TextLayout.h"
#include "document/transform/HandleGeometry.h"
#include "foundation/Localization.h"
#include "foundation/geometry/BoundingBox.h"
#include "imaging/GaussianBlur.h"
#include "platform/UiFont.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace pictavo::SelectionChrome {

namespace {

const QColor orange(0xFF, 0x95, 0x00);
const QColor pink(0xFF, 0x2D, 0x55);

// `width` is in screen points and becomes painter units through `m`: width 1 at m = 2 gives a pen
// of 0.5, which the zoom brings back to 1. The pen must not be cosmetic, or Qt would ignore the
// zoom and the division would make it too thin.
QPen pen(const QColor &c, double width, double m, bool dashed = false) {
    QPen p(c, width / m);
    p.setCosmetic(false);
    // Dividing by the width cancels the pen's own scaling of the pattern: at width 2 the pattern
    // is 2 on and 1.5 off, which is again 4 and 3 screen points.
    if (dashed) {
        // Dash lengths are in units of the pen width: 4 on, 3 off at width 1.
        p.setDashPattern({4.0 / width, 3.0 / width});
    }
    return p;
}

// A pixel of antialiasing past a shape's pen, in the painter's base points.
constexpr double antialiasReach = 2;

// A handle centred on `c`; `side` and `width` are screen points, so a side of 7 at m = 2 reaches
// 1.75 units each way. The clip test adds the full pen width, although the stroke sticks out by
// half of it, and so errs towards drawing. The bounds are in the painter's present coordinates,
// hence the world transform handed along with them.
void square(QPainter &p, const ChromeClip &clip, QPointF c, double side, const QColor &stroke,
            double width, double m) {
    const double h = side / m / 2;
    const double reach = h + width / m;
    if (!clip.meets(QRectF(c.x() - reach, c.y() - reach, 2 * reach, 2 * reach), p.worldTransform(),
                    antialiasReach))
        return;
    p.setPen(pen(stroke, width, m));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(c.x() - h, c.y() - h, 2 * h, 2 * h));
}

// The round counterpart of square, with the same clip test; the pen and brush it sets stay on the
// painter, so callers set their own again before the next stroke.
void circle(QPainter &p, const ChromeClip &clip, QPointF c, double diameter, const QColor &fill,
            const QColor &stroke, double width, double m) {
    const double r = diameter / m / 2;
    const double reach = r + width / m;
    if (!clip.meets(QRectF(c.x() - reach, c.y() - reach, 2 * reach, 2 * reach), p.worldTransform(),
                    antialiasReach))
        return;
    p.setPen(pen(stroke, width, m));
    p.setBrush(fill);
    p.drawEllipse(c, r, r);
}

// Text drawn at a fixed screen size inside a zoomed painter.
void screenText(QPainter &p, const QFont &font, QPointF topLeft, const QString &text, double m) {
    // Undoing the zoom around `topLeft` lets the font and its metrics work in screen points, while
    // `topLeft` itself stays in the painter's units.
    p.save();
    p.translate(topLeft);
    p.scale(1 / m, 1 / m);
    p.setFont(font);
    p.setPen(Qt::white);
    const QFontMetricsF fm(font);
    // drawText places the baseline, so the ascent moves the text down until its top meets
    // `topLeft`.
    p.drawText(QPointF(0, fm.ascent()), text);
    p.restore();
}

// The badge texts, in whole points.
QString whole(double v) {
    // Rounds halves away from zero, so 2.5 reads "3". The 'f' format keeps large values in plain
    // digits where the default one would turn to an exponent.
    return QString::number(std::round(v), 'f', 0);
}
QString sizeText(QSizeF size) {
    return QStringLiteral("%1 × %2 px").arg(whole(size.width()), whole(size.height()));
}
QString lengthText(const Annotation &a) {
    return QStringLiteral("%1 px").arg(
        whole(std::hypot(a.end.x() - a.start.x(), a.end.y() - a.start.y())));
}
QString radiusText(double radius) {
    return QStringLiteral("r %1 px").arg(whole(radius));
}

// A badge at the middle of `rect`: hanging below it when the mouse is above its middle, else
// standing on its top edge.
SizeBadge placedBadge(const QString &text, const QRectF &rect, QPointF mouse) {
    const bool below = mouse.y() < rect.center().y();
    return SizeBadge{text, QPointF(rect.center().x(), below ? rect.bottom() : rect.top()), below};
}

// The badge's shadow: black at 0.35 with a blur of 4 screen points, one point lower, rendered at
// the device's resolution.
void softShadow(QPainter &p, const QRectF &plate, double radius, double m) {
    const QTransform &t = p.deviceTransform();
    // Device pixels per painter unit, taken as the length of the transformed x unit so that a
    // rotated painter gives the same value; the limits keep the image size finite and above zero
    // scale.
    const double k = std::clamp(std::hypot(t.m11(), t.m12()), 0.05, 64.0);
    // The margin leaves room around the plate for the blur and the one-point drop; without it the
    // shadow would end in a hard edge.
    const double pad = 6 / m;
    const QRectF area = plate.adjusted(-pad, -pad, pad, pad);
    const int w = int(std::ceil(area.width() * k)), h = int(std::ceil(area.height() * k));
    // A shadow of no pixels or of more than four million is left out, and the badge is then drawn
    // without one.
    if (w < 1 || h < 1 || double(w) * h > 4e6)
        return;
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        // The block ends this painter before the image is passed on to the blur.
        QPainter ip(&img);
        ip.setRenderHint(QPainter::Antialiasing);
        ip.scale(k, k);
        // Puts the area's corner at the image's origin, so the plate can be drawn with its own
        // coordinates, lowered by one screen point.
        ip.translate(-area.topLeft() + QPointF(0, 1 / m));
        ip.setPen(Qt::NoPen);
        ip.setBrush(QColor::fromRgbF(0, 0, 0, 0.35f));
        ip.drawRoundedRect(plate, radius, radius);
    }
    // The blur works in image pixels: `k / m` is the number of them in a screen point.
    p.drawImage(area, GaussianBlur::apply(img, 2 * k / m));
}

// The pill stands just outside the top right corner of `bounds`, its lower edge 2 screen points
// above them. The added 12 and 6 are twice the text's insets of 6 and 3, so these pairs must
// change together.
void drawLockBadge(QPainter &p, const QRectF &bounds, double m) {
    const QFont font = UiFont::system(10.5, QFont::DemiBold);
    const QString text = LE(QStringLiteral("🔒 ロック"));
    const QFontMetricsF fm(font);
    const double h = (fm.height() + 6) / m, w = (fm.horizontalAdvance(text) + 12) / m;
    const QRectF pill(bounds.right() + 4 / m, bounds.top() - h - 2 / m, w, h);
    p.setPen(pen(QColor(0, 0, 0, 64), 1, m));
    p.setBrush(orange);
    p.drawRoundedRect(pill, h / 2, h / 2);
    screenText(p, font, pill.topLeft() + QPointF(6 / m, 3 / m), text, m);
}

// Centres the plate on the anchor and keeps it 8 screen points clear of the edge, on the side
// placedBadge chose. A text 86 wide at m = 2 gives a plate of (86 + 14) / 2 = 50 units that starts
// 25 left of the anchor. The insets 7 and 3.5 are half of the 14 and 7 added to the size.
void drawSizeBadge(QPainter &p, const SizeBadge &badge, double m) {
    const QFont font = UiFont::system(11.5, QFont::Bold);
    const QFontMetricsF fm(font);
    const double tw = fm.horizontalAdvance(badge.text);
    const double w = (tw + 14) / m, h = (fm.height() + 7) / m;
    const double x = badge.anchor.x() - (tw / 2 + 7) / m;
    const double y = badge.below ? badge.anchor.y() + 8 / m : badge.anchor.y() - 8 / m - h;
    const QRectF plate(x, y, w, h);
    softShadow(p, plate, 6 / m, m);
    p.setPen(Qt::NoPen);
    p.setBrush(accent());
    p.drawRoundedRect(plate, 6 / m, 6 / m);
    screenText(p, font, QPointF(x + 7 / m, y + 3.5 / m), badge.text, m);
}

// "R" and the radius on an accent pill up and right of the knob at `knob`.
void drawLiveCornerRadiusLabel(QPainter &p, double radius, QPointF knob, double m) {
    const QFont font = UiFont::system(10, QFont::DemiBold);
    const QFontMetricsF fm(font);
    const QString text = QStringLiteral("R %1").arg(whole(radius));
    const double h = (fm.height() + 5) / m, w = (fm.horizontalAdvance(text) + 10) / m;
    const QRectF pill(knob.x() + 9 / m, knob.y() - h - 5 / m, w, h);
    p.setPen(Qt::NoPen);
    p.setBrush(accent());
    p.drawRoundedRect(pill, h / 2, h / 2);
    screenText(p, font, pill.topLeft() + QPointF(5 / m, 2.5 / m), text, m);
}

// A corner-radius knob: a white ring with a dot, both in the accent colour when the corner is
// picked, else in translucent white.
void liveCornerKnob(QPainter &p, const ChromeClip &clip, QPointF c, bool selected, double m) {
    const QColor ring = selected ? accent() : QColor(255, 255, 255, 140);
    circle(p, clip, c, 11, Qt::white, ring, selected ? 2 : 1.5, m);
    // The dot comes second because the white fill of the first circle would cover it.
    circle(p, clip, c, 4, ring, ring, 0.5, m);
}

// The baseline a text on a path is set along, as the canvas lays it out.
void drawTextBaseline(QPainter &p, const Annotation &a, double m) {
    const TextMetrics metrics = TextLayout::computeTextMetrics(a);
    const auto baseline = TextGlyphOutlines::textBaselinePath(a, a.start, metrics);
    if (!baseline || baseline->points.size() < 2)
        return;
    // The baseline's points go through worldPoint one by one, so the line is drawn in the
    // painter's coordinates without changing its transform.
    QPolygonF line;
    for (const QPointF &q : baseline->points)
        line << AnnotationGeometry::worldPoint(q, a);
    QColor c = accent();
    c.setAlphaF(0.5f);
    p.setPen(pen(c, 1, m));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(line);
}

// The frame of a text being typed: a dashed outline, a knob stalk and its eight handles.
void drawEditingChrome(QPainter &p, const ChromeClip &clip, const QRectF &r, double m) {
    // The dashed frame stands 6 screen points outside `r`, while the handles and the foot of the
    // stalk sit on `r` itself.
    const double g = 6 / m;
    p.setPen(pen(accent(), 1, m, true));
    p.setBrush(Qt::NoBrush);
    clip.strokeRect(p, r.adjusted(-g, -g, g, g));
    const QPointF top(r.center().x(), r.top());
    p.setPen(pen(accent(), 1, m));
    clip.strokeLine(p, top, top - QPointF(0, 26 / m));
    // Drawn after the stalk, whose end in the middle of the knob it covers with its white fill.
    circle(p, clip, top - QPointF(0, 26 / m), 9, Qt::white, accent(), 1, m);
    for (const QPointF &h : HandleGeometry::handles(r))
        square(p, clip, h, 7, accent(), 1, m);
}

// Picks one of three ways to outline an annotation: its quad when it has one, without the 6-point
// margin; a plain rectangle when it is neither turned nor mirrored; else the same rectangle under
// a transform.
void strokeOutline(QPainter &p, const ChromeClip &clip, const Annotation &a, const QColor &c,
                   double m) {
    const double g = 6 / m;
    const QRectF r = AnnotationGeometry::annotationBounds(a).adjusted(-g, -g, g, g);
    p.setPen(pen(c, 1, m, true));
    p.setBrush(Qt::NoBrush);
    if (const auto quad = AnnotationGeometry::annotationQuad(a)) {
        clip.strokePolygon(p, quad->data(), 4);
        return;
    }
    if (a.rotation == 0 && !a.flipH && !a.flipV) {
        clip.strokeRect(p, r);
        return;
    }
    const QPointF c0 = AnnotationGeometry::rotationCenter(a);
    p.save();
    // Read from the last call up: the rectangle is moved so that its centre of rotation lies at
    // the origin, mirrored, turned and moved back. Mirroring has to come before the turn, or a
    // flip would reverse the direction of the rotation. The angle is stored in radians and Qt
    // takes degrees.
    p.translate(c0);
    p.rotate(a.rotation * 180 / M_PI);
    p.scale(a.flipH ? -1 : 1, a.flipV ? -1 : 1);
    p.translate(-c0);
    clip.strokeRect(p, r);
    p.restore();
}

} // namespace

QColor accent() {
    return QColor(0x00, 0x7A, 0xFF);
}

QColor selectionRing() {
    return QColor(94, 157, 255);
}

QColor selectionStroke(const Annotation &a) {
    return a.tool == Tool::object && a.imagePNG ? orange : accent();
}

// A badge comes up in two situations: while a new annotation is being drawn, or while the one
// selected annotation is resized by a handle or has a corner radius dragged. `mouse` must be in
// document points like the annotations, since it decides the badge's side.
std::optional<SizeBadge> annotationSizeBadge(const CanvasDocument &doc,
                                             const PointerController &pointer,
                                             const CanvasViewState &view, QPointF mouse) {
    QRectF anchorRect;
    QString text;
    if (view.current && view.current->tool != Tool::pencil && view.current->tool != Tool::crop) {
        const Annotation &a = *view.current;
        anchorRect = spanned(a.start, a.end);
        // One side over 2 is enough, so a level line of 3 by 0 gets its badge while a span of 2 by
        // 2 gets none.
        if (!(anchorRect.width() > 2 || anchorRect.height() > 2))
            return std::nullopt;
        if (a.tool == Tool::arrow || a.tool == Tool::line || a.tool == Tool::curve)
            text = lengthText(a);
        else
            text = sizeText(anchorRect.size());
    } else {
        const auto &sel = doc.selection();
        const auto &mode = pointer.dragMode();
        const drag::Handle *handle = mode ? mode->as<drag::Handle>() : nullptr;
        if (sel.size() != 1)
            return std::nullopt;
        // A corner drag passes even though no handle is held. Otherwise a handle is needed, and
        // neither the rotation knob nor one numbered 900 or higher brings up a size.
        if (!pointer.liveCornerDrag() &&
            (!handle || handle->handle == HitTester::rotationKnob || handle->handle > 899))
            return std::nullopt;
        const std::int64_t i = *sel.begin();
        // An index may lie outside the list; the sign is tested first because the cast would turn
        // a negative one into a huge number.
        if (i < 0 || std::size_t(i) >= doc.annotations().size())
            return std::nullopt;
        const Annotation &a = doc.annotations()[std::size_t(i)];
        // Tested before the tool, so that during a corner drag the radius takes the place of the
        // size.
        if (const auto &corner = pointer.liveCornerDrag()) {
            anchorRect = spanned(a.start, a.end);
            text = radiusText(corner->radius);
        } else if (a.tool == Tool::arrow || a.tool == Tool::line || a.tool == Tool::curve) {
            anchorRect = AnnotationGeometry::annotationBounds(a);
            text = lengthText(a);
        } else if (a.tool == Tool::text) {
            anchorRect = AnnotationGeometry::annotationBounds(a);
            text = QStringLiteral("%1 pt").arg(whole(a.fontSize));
        } else {
            anchorRect = spanned(a.start, a.end);
            text = sizeText(anchorRect.size());
        }
    }
    return placedBadge(text, anchorRect, mouse);
}

// Works in canvas points, `mouse` included. A corner drag takes precedence over a resize, and any
// other state has no badge.
std::optional<SizeBadge> cardSizeBadge(const CanvasDocument &doc, const PointerController &pointer,
                                       QPointF mouse) {
    const QRectF card = doc.layout().card;
    QString text;
    if (const auto &corner = pointer.cardCornerDrag())
        text = radiusText(corner->radius);
    else if (pointer.dragMode() && pointer.dragMode()->kind() == DragMode::Kind::cardResize)
        text = sizeText(card.size());
    else
        return std::nullopt;
    return placedBadge(text, card, mouse);
}

void drawCropHandles(QPainter &p, const QRectF &rect, double m) {
    const ChromeClip clip = ChromeClip::of(p);
    p.setPen(pen(selectionRing(), 1.5, m));
    p.setBrush(Qt::NoBrush);
    clip.strokeRect(p, rect);
    for (const QPointF &h : HandleGeometry::handles(rect))
        square(p, clip, h, 10, selectionRing(), 1.5, m);
}

// Paints in document points, from the back to the front: the typing frame, all outlines, then
// either the group box or the handles of a single annotation. Later parts cover earlier ones,
// which is why knobs follow their lines throughout.
void drawSelection(QPainter &p, const CanvasDocument &doc, const PointerController &pointer,
                   double m) {
    const ChromeClip clip = ChromeClip::of(p);
    const auto &list = doc.annotations();
    if (const auto &crop = pointer.cropMode; crop && crop->kind == CropTarget::Kind::object) {
        // An object being cropped shows its crop frame and nothing else of the selection; with an
        // index outside the list the usual chrome is drawn.
        if (crop->index >= 0 && std::size_t(crop->index) < list.size()) {
            const Annotation &a = list[std::size_t(crop->index)];
            drawCropHandles(p, spanned(a.start, a.end), m);
            return;
        }
    }
    if (pointer.editingChromeRect)
        if (const auto r = pointer.editingChromeRect())
            drawEditingChrome(p, clip, *r, m);
    // Just the indices that exist count from here on, so a selection of two with one out of range
    // is treated as a single one.
    std::vector<std::size_t> valid;
    for (std::int64_t i : doc.selection())
        if (i >= 0 && std::size_t(i) < list.size())
            valid.push_back(std::size_t(i));
    for (std::size_t i : valid) {
        const Annotation a = doc.displayAnnotation(std::int64_t(i));
        strokeOutline(p, clip, a, selectionStroke(a), m);
    }
    if (valid.size() > 1) {
        if (const auto box = pointer.hitTester().groupResizeRect()) {
            p.setPen(pen(accent(), 1, m, true));
            p.setBrush(Qt::NoBrush);
            clip.strokeRect(p, box->adjusted(-6 / m, -6 / m, 6 / m, 6 / m));
            for (const QPointF &c : HandleGeometry::rectCornerHandles(*box))
                square(p, clip, c, 7, accent(), 1, m);
            const QPointF top(box->center().x(), box->top());
            p.setPen(pen(accent(), 1, m));
            // The stalk starts at the dashed frame, 6 above the box, and is 26 long, the same
            // length as over a text being typed.
            clip.strokeLine(p, top - QPointF(0, 6 / m), top - QPointF(0, 32 / m));
            circle(p, clip, top - QPointF(0, 32 / m), 9, Qt::white, accent(), 1, m);
        }
    }
    if (valid.size() != 1)
        return;
    const Annotation a = doc.displayAnnotation(std::int64_t(valid.front()));
    // A locked annotation keeps its outline and gets the badge in place of handles and knobs.
    if (a.locked) {
        drawLockBadge(p, AnnotationGeometry::annotationBounds(a), m);
        return;
    }
    const QColor stroke = selectionStroke(a);
    if (const auto knob = AnnotationGeometry::rotationHandle(a, m)) {
        QPointF base;
        if (const auto quad = AnnotationGeometry::annotationQuad(a)) {
            // The stalk stands on the edge between corners 2 and 3 of the quad, at its middle.
            base = ((*quad)[2] + (*quad)[3]) / 2;
        } else {
            // Shapes use the span from start to end and other tools their full bounds; the top
            // middle of that frame then goes through worldPoint, so the foot follows the
            // annotation's own placement.
            const QRectF frame = ToolInfo::isShape(a.tool)
                                     ? spanned(a.start, a.end)
                                     : AnnotationGeometry::annotationBounds(a);
            base = AnnotationGeometry::worldPoint({frame.center().x(), frame.top()}, a);
        }
        p.setPen(pen(stroke, 1, m));
        clip.strokeLine(p, base, *knob);
        circle(p, clip, *knob, 9, Qt::white, stroke, 1, m);
    }
    // Draws a line from each anchor to its knob and the knob over the line's end. `alpha` fades
    // the line alone; the knob keeps the full accent colour. An empty list draws nothing.
    const auto directionKnobs = [&](const std::vector<HitTester::Knob> &knobs, double alpha,
                                    double diameter, double width) {
        QColor line = accent();
        line.setAlphaF(float(alpha));
        for (const HitTester::Knob &k : knobs) {
            p.setPen(pen(line, 1, m));
            clip.strokeLine(p, k.anchor, k.knob);
            circle(p, clip, k.knob, diameter, Qt::white, accent(), width, m);
        }
    };
    directionKnobs(HitTester::curveDirectionHandleList(a), 0.65, 8, 1);
    const std::vector<QPointF> hs = HitTester::handles(a);
    for (std::size_t k = 0; k < hs.size(); ++k) {
        // The first four handles of a callout are squares like those of other tools; those from
        // index 4 on are round, which tells them apart.
        if (a.tool == Tool::callout && k >= 4)
            circle(p, clip, hs[k], 8, Qt::white, stroke, 1, m);
        else
            square(p, clip, hs[k], 7, stroke, 1, m);
    }
    if (LiveCorners::takesKnobs(a)) {
        const auto &drag = pointer.liveCornerDrag();
        for (const LiveCorners::Knob &k : LiveCorners::handleList(a, m)) {
            liveCornerKnob(p, clip, k.knob, doc.selectedCorners.count(k.corner) > 0, m);
            if (drag && drag->corner == k.corner)
                drawLiveCornerRadiusLabel(p, drag->radius, k.knob, m);
        }
    }
    // These knobs also decide whether the baseline and its direction lines appear. They are drawn
    // last of the three and so stay on top.
    const std::vector<HitTester::Knob> pathPoints = HitTester::textPathHandleList(a);
    if (!pathPoints.empty()) {
        drawTextBaseline(p, a, m);
        directionKnobs(HitTester::textPathDirectionHandleList(a), 0.65, 8, 1);
        for (const HitTester::Knob &k : pathPoints)
            square(p, clip, k.knob, 7, accent(), 1, m);
    }
    directionKnobs(HitTester::shapeDirectionHandleList(a), 0.7, 6, 1.2);
    for (const HitTester::Knob &k : HitTester::shapeAnchorHandleList(a)) {
        // Anchor knobs are numbered from 700, so knob 703 is the selected one when
        // `selectedAnchor` holds 3. The selected anchor is larger and has the colours of the
        // others swapped.
        const bool selected = doc.selectedAnchor && *doc.selectedAnchor == k.index - 700;
        if (selected)
            circle(p, clip, k.knob, 11, Qt::white, accent(), 2, m);
        else
            circle(p, clip, k.knob, 8, accent(), Qt::white, 1.3, m);
    }
}

// Expects a painter in canvas points. Centre guides come first and may appear with any of what
// follows; a card crop then replaces the frame, and without a selected card nothing more is drawn.
void drawCardOverlay(QPainter &p, const CanvasDocument &doc, const PointerController &pointer,
                     double magnification) {
    // The lower limit keeps the divisions by `m` finite when the magnification is zero or tiny.
    const double m = std::max(magnification, 0.05);
    const ChromeClip clip = ChromeClip::of(p);
    const BGLayout layout = doc.layout();
    const QColor ring = selectionRing();
    const auto &mode = pointer.dragMode();
    if (mode && mode->kind() == DragMode::Kind::cardMove &&
        (pointer.showVCenterGuide() || pointer.showHCenterGuide())) {
        // A hairline of the canvas, not of the screen: it keeps its width in canvas points.
        p.setPen(QPen(ring, 1));
        const QSizeF c = layout.canvas;
        if (pointer.showVCenterGuide())
            p.drawLine(QPointF(c.width() / 2, 0), QPointF(c.width() / 2, c.height()));
        if (pointer.showHCenterGuide())
            p.drawLine(QPointF(0, c.height() / 2), QPointF(c.width(), c.height() / 2));
    }
    if (pointer.cropMode && pointer.cropMode->kind == CropTarget::Kind::card) {
        drawCropHandles(p, layout.card, m);
        return;
    }
    if (!doc.cardSelected())
        return;
    const CanvasFraming &f = doc.framing;
    const QRectF card = layout.card;
    const double e = 9, g = 1.5;
    // A card in 3D has no upright rectangle to turn, so its frame, handles and stalk are taken
    // from the four projected corners. An empty `measured` is passed on when no measured quad is
    // held. This branch leaves before the save below, so save and restore stay paired.
    if (CardHits::is3D(f)) {
        const std::vector<QPointF> measured =
            doc.sceneKitScreenQuad.value_or(std::vector<QPointF>{});
        const auto q = CardPlacement::cardQuadCanvas(f, card, measured);
        p.setPen(pen(ring, 2, m));
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(q.data(), 4);
        for (const QPointF &c : q)
            square(p, clip, c, e, ring, g, m);
        const QPointF knob = CardHits::cardRotateHandle(f, card, m, measured);
        p.setPen(pen(ring, g, m));
        p.drawLine((q[2] + q[3]) / 2, knob);
        circle(p, clip, knob, 10, Qt::white, ring, g, m);
        return;
    }
    p.save();
    // Turns the painter about the card's centre, so all that follows up to the restore can use the
    // unturned card.
    if (f.bgRotation != 0) {
        p.translate(card.center());
        p.rotate(f.bgRotation * 180 / M_PI);
        p.translate(-card.center());
    }
    p.setPen(pen(ring, 2, m));
    p.setBrush(Qt::NoBrush);
    // The 2 is not divided by `m`: the outline keeps its distance from the card in canvas points,
    // so at m = 2 the gap is 4 screen points wide.
    p.drawPath(CardOutline::cardShapePath(f, card.adjusted(-2, -2, 2, 2), layout.corner, 2));
    for (const QPointF &c : HandleGeometry::rectCornerHandles(card))
        square(p, clip, c, e, ring, g, m);
    const bool liveCorners = CardHits::cardLiveCornersActive(doc);
    // Worked out even when the knobs are not drawn, because the radius label below looks up its
    // corner here.
    const std::vector<CardHits::CornerKnob> knobs = CardHits::cardLiveCornerHandleList(f, card, m);
    if (liveCorners)
        for (const CardHits::CornerKnob &k : knobs)
            liveCornerKnob(p, clip, k.knob, doc.selectedCardCorners.count(k.corner) > 0, m);
    const QPointF top(card.center().x(), card.top());
    p.setPen(pen(ring, g, m));
    p.drawLine(top - QPointF(0, 2), top - QPointF(0, 26 / m));
    circle(p, clip, top - QPointF(0, 26 / m), 10, Qt::white, ring, g, m);
    p.restore();
    // Drawn after the restore so that the text stays level on a turned card; the knob's position
    // therefore has to be turned by hand.
    if (const auto &drag = pointer.cardCornerDrag())
        for (const CardHits::CornerKnob &k : knobs)
            if (k.corner == drag->corner)
                drawLiveCornerRadiusLabel(p, drag->radius,
                                          CardHits::turned(k.knob, card.center(), f.bgRotation), m);
}

// The fill goes under the dashed edge. The magnification is limited here as well, so callers may
// pass a raw product.
void drawMarquee(QPainter &p, const QRectF &rect, double magnification) {
    const double m = std::max(magnification, 0.05);
    QColor fill = accent();
    fill.setAlphaF(0.12);
    p.fillRect(rect, fill);
    p.setPen(pen(accent(), 1, m, true));
    p.setBrush(Qt::NoBrush);
    ChromeClip::of(p).strokeRect(p, rect);
}

void drawSnapGuides(QPainter &p, const CanvasDocument &doc, const PointerController &pointer,
                    double m) {
    const QSizeF size = doc.image().pointSize;
    const ChromeClip clip = ChromeClip::of(p);
    p.setPen(pen(pink, 1, m, true));
    // Each guide runs 4000 document points past the image on both ends, so it crosses the
    // surrounding canvas too. Stroking through the clip keeps such long dashed lines cheap in a
    // small repaint.
    for (double x : pointer.snapV())
        clip.strokeLine(p, QPointF(x, -4000), QPointF(x, size.height() + 4000));
    for (double y : pointer.snapH())
        clip.strokeLine(p, QPointF(-4000, y), QPointF(size.width() + 4000, y));
}

// Gives the frame of the text being typed when no other chrome is up. The rectangle is in document
// points and is the bare frame: the dashed outline, the handles and the knob 26 screen points
// above it reach beyond it. Chrome added to the drawing needs its condition added here too.
std::optional<QRectF> onlyEditingChrome(const CanvasDocument &doc, const PointerController &pointer,
                                        const CanvasViewState &view) {
    if (!pointer.editingChromeRect || !doc.selection().empty() || doc.cardSelected() ||
        pointer.dragMode() || pointer.cropMode || pointer.marqueeRect() ||
        !pointer.snapV().empty() || !pointer.snapH().empty() || !view.penPoints.empty() ||
        view.penPreview || view.current || view.buildingLeader)
        return std::nullopt;
    return pointer.editingChromeRect();
}

// Answers true when what is left to draw is at most the resting outlines and handles of a
// selection. Each state in which a badge or radius label is painted is turned down, and so are the
// card overlay, crop, rubber band, guides, pen path and typing frame. A new kind of chrome that is
// bound to one thread has to be listed here.
bool drawsFromAnyThread(const CanvasDocument &doc, const PointerController &pointer,
                        const CanvasViewState &view) {
    if (pointer.dragMode() || pointer.cropMode || pointer.marqueeRect() ||
        !pointer.snapV().empty() || !pointer.snapH().empty() || pointer.liveCornerDrag() ||
        pointer.cardCornerDrag() || doc.cardSelected() || view.current ||
        !view.penPoints.empty() || view.penPreview || view.buildingLeader)
        return false;
    if (pointer.editingChromeRect && pointer.editingChromeRect())
        return false;
    const auto &sel = doc.selection();
    // Only a single selection matters: with several, drawSelection returns before it would reach
    // the lock badge.
    if (sel.size() == 1) { // a locked one wears its badge
        const std::int64_t i = *sel.begin();
        if (i >= 0 && std::size_t(i) < doc.annotations().size() &&
            doc.displayAnnotation(i).locked)
            return false;
    }
    return true;
}

// `p` comes in canvas points and `mouse` in document points. The card parts must be drawn before
// the painter is moved, the others after it; the final restore gives the painter back with its
// transform and hints unchanged.
void drawOverlayChrome(QPainter &p, const CanvasDocument &doc, const PointerController &pointer,
                       const CanvasViewState &view, double magnification, QPointF mouse) {
    const double mag = std::max(magnification, 0.05);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    drawCardOverlay(p, doc, pointer, mag);
    const BGLayout layout = doc.layout();
    const double k = layout.contentScale;
    const QPointF anchor = layout.documentAnchor(doc.effectiveContentRect());
    // The card is measured in canvas points, so the mouse is converted first: with the anchor at
    // (100, 50) and k = 0.5, document point (40, 20) becomes (120, 60).
    if (const auto badge = cardSizeBadge(doc, pointer, anchor + mouse * k))
        drawSizeBadge(p, *badge, mag);
    p.translate(anchor);
    p.scale(k, k);
    // Screen points per document point: a magnification of 2 and a content scale of 0.5 give 1.
    // With both factors held at 0.05 or more it never falls below 0.0025, so `1 / m` stays finite.
    const double m = mag * std::max(k, 0.05);
    drawSelection(p, doc, pointer, m);
    if (const auto badge = annotationSizeBadge(doc, pointer, view, mouse))
        drawSizeBadge(p, *badge, m);
    if (const auto &band = pointer.marqueeRect())
        drawMarquee(p, *band, mag * k);
    drawSnapGuides(p, doc, pointer, m);
    PenOverlay::draw(p, view.penPoints, view.penPreview, 1 / m);
    p.restore();
}

} // namespace pictavo::SelectionChrome
