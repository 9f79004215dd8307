#include "canvas/interaction/PointerController.h"

#include "canvas/geometry/AnnotationGeometry.h"
#include "canvas/interaction/CardHits.h"
#include "canvas/interaction/LiveCorners.h"
#include "canvas/interaction/ScopeMonitor.h"
#include "canvas/interaction/Snapping.h"
#include "canvas/layout/CardAnchoring.h"
#include "canvas/layout/CardLayout.h"
#include "canvas/layout/CardOutline.h"
#include "canvas/layout/CardPlacement.h"
#include "canvas/state/CanvasDocument.h"
#include "canvas/state/CanvasViewState.h"
#include "document/geometry/LineCentre.h"
#include "document/presets/NextAnnotationStyleFields.h"
#include "document/shapes/CalloutGeometry.h"
#include "document/transform/AnnotationTransform.h"
#include "document/transform/DragGeometry.h"
#include "document/transform/HandleGeometry.h"

#include <QTransform>
#include <cmath>
#include <numbers>
#include <string_view>

namespace pictavo {

namespace {

constexpr double pi12 = std::numbers::pi / 12;

bool isSnappingBoxTool(Tool t) {
    return t == Tool::rect || t == Tool::ellipse || t == Tool::triangle || t == Tool::star ||
           t == Tool::polygon || t == Tool::heart;
}

double sign(double v) {
    return v < 0 ? -1 : 1;
}

QRectF spanned(QPointF a, QPointF b) {
    return QRectF(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(b.x() - a.x()),
                  std::abs(b.y() - a.y()));
}

// The angle from straight up, growing clockwise on the y-down canvas.
double angleFromUp(QPointF p, QPointF c) {
    return std::atan2(p.x() - c.x(), -(p.y() - c.y()));
}

// With Shift only the dominant axis of a move counts.
QPointF dominantAxis(QPointF d, bool shift) {
    if (!shift)
        return d;
    return std::abs(d.y()) < std::abs(d.x()) ? QPointF(d.x(), 0) : QPointF(0, d.y());
}

// An object box keeps the image's aspect `aspect` from the unconstrained drag d.
QPointF aspectEnd(QPointF s, QPointF d, double aspect) {
    const double w = std::max(std::abs(d.x()), std::abs(d.y()) * aspect);
    const double h =
        std::abs(d.y()) * aspect <= std::abs(d.x()) ? std::abs(d.x()) / aspect : std::abs(d.y());
    return s + QPointF(sign(d.x()) * w, sign(d.y()) * h);
}

} // namespace

PointerController::PointerController(CanvasDocument &document, CanvasViewState &view)
    : doc_(document), view_(view) {}

double PointerController::viewScale() const {
    return std::max(magnification, 0.05) * doc_.layout().contentScale;
}

double PointerController::snapTolerance() const {
    return Snapping::tolerance(magnification, doc_.layout().contentScale);
}

HitTester PointerController::hitTester() const {
    HitTester h(doc_, silhouettes_);
    h.tool = tool;
    h.editingSuppressedIndex = view_.editingSuppressedIndex;
    return h;
}

HoverCursor PointerController::hoverCursor(QPointF p) const {
    if (panning_)
        return HoverCursor::closedHand;
    if (spaceHeld)
        return HoverCursor::openHand;
    if (buildingPath && buildingPath())
        return HoverCursor::crosshair;
    if (editingChromeRect)
        if (const auto r = editingChromeRect(); r && r->contains(p))
            return HoverCursor::iBeam;
    const HitTester hits = hitTester();
    const auto &list = doc_.annotations();
    const auto &sel = doc_.selection();
    if (sel.size() == 1) {
        const std::int64_t i = *sel.begin();
        if (i >= 0 && std::size_t(i) < list.size() && !list[std::size_t(i)].locked) {
            const Annotation &a = list[std::size_t(i)];
            const double s = viewScale();
            const auto within = [&](QPointF h, double reach) {
                return std::hypot(h.x() - p.x(), h.y() - p.y()) <= reach / s;
            };
            if (const auto knob = AnnotationGeometry::rotationHandle(a, s);
                knob && within(*knob, 9))
                return HoverCursor::crosshair;
            for (const QPointF &h : HitTester::handles(a))
                if (within(h, 8))
                    return HoverCursor::crosshair;
        }
    }
    if (hits.hitIndex(p, tool != Tool::select))
        return HoverCursor::openHand;
    return tool == Tool::select ? HoverCursor::arrow : HoverCursor::crosshair;
}

void PointerController::redraw() {
    if (onRedraw)
        onRedraw();
}

Annotation PointerController::styleProxy(Tool t, QPointF p) const {
    Annotation a(t, p, p, color);
    next_annotation_style_fields::forEach([&](const char *, auto styleMember, auto annoMember) {
        a.*annoMember = style.*styleMember;
    });
    a.lineWidth = strokeWidth;
    a.dashed = a.dashStyle == 1;
    return a;
}

Annotation PointerController::defaultTextSpec() const {
    // The style defaults a new text takes; everything else keeps the record's fixed values.
    static const std::set<std::string_view> taken = [] {
        std::set<std::string_view> names{
            "styleFontFamily",    "styleFontWeight",    "styleIsItalic",
            "styleTextAlign",     "styleTextVAlign",    "styleLineSpacingMul",
            "styleLetterSpacing", "styleTextUnderline", "styleTextUnderlineColor",
            "styleVertical",      "styleHasTextShadow", "styleTextBox",
            "styleTextBoxStyle",  "styleTextBoxPadX",   "styleTextBoxPadY",
            "styleOpacity",       "styleSmartInvert",   "styleKnockout",
            "styleShadows",       "styleShadowsOn",     "styleShadowOpacity",
            "styleFillColor",     "styleFillOpacity",   "styleStrokeEnabled",
            "styleStrokeOpacity", "styleCornerRadius",  "styleGradientAngle"};
        next_annotation_style_fields::forEach([&](const char *name, auto, auto) {
            const std::string_view n(name);
            for (std::string_view prefix :
                 {"styleOutline", "styleFillKind", "styleFillGradient", "styleFillMesh",
                  "styleFillImage", "styleFillBrightness", "styleFillBlur", "styleStrokeKind",
                  "styleStrokeGradient", "styleStrokeMesh", "styleStrokeImage",
                  "styleStrokeBrightness", "styleStrokeBlur", "styleHalftone"})
                if (n.starts_with(prefix))
                    names.insert(n);
        });
        return names;
    }();
    Annotation a(Tool::text, QPointF(), QPointF(), color);
    next_annotation_style_fields::forEach([&](const char *name, auto styleMember, auto annoMember) {
        if (taken.count(name))
            a.*annoMember = style.*styleMember;
    });
    a.fontSize = 24;
    return a;
}

// --- Press

void PointerController::mouseDown(const PointerEvent &e) {
    moveDragActivated_ = false;
    if (spaceHeld) {
        panning_ = true;
        panAnchor_ = e.view;
        return;
    }
    const QPointF p = e.doc;
    if (doc_.videoTime)
        doc_.bakeKeyframedToCurrentTime();
    if (doc_.commitTextField && doc_.commitTextField()) {
        redraw();
        if (hitTester().hitIndex(p, tool != Tool::select))
            grabExisting(e);
        return;
    }
    if (cropMode) {
        if (startCropDrag && startCropDrag(e))
            return;
        if (exitCropMode)
            exitCropMode();
        else
            cropMode.reset();
    }
    switch (tool) {
    case Tool::pen:
        if (penPress)
            penPress(e);
        return;
    case Tool::leader:
        if (!grabExisting(e) && leaderPress)
            leaderPress(e);
        return;
    case Tool::select:
        handleSelectMouseDown(e);
        return;
    default:
        break;
    }
    if (grabExisting(e))
        return;
    if ((tool == Tool::text || tool == Tool::callout) &&
        (!doc_.selection().empty() || doc_.cardSelected())) {
        doc_.setSelection({});
        doc_.setCardSelected(false);
        redraw();
        return;
    }
    doc_.setSelection({});
    doc_.setCardSelected(false);
    createByPress(e);
    redraw();
}

bool PointerController::grabExisting(const PointerEvent &e) {
    const QPointF p = e.doc;
    if (doc_.selectedAnchor) {
        doc_.selectedAnchor.reset();
        redraw();
    }
    const HitTester hits = hitTester();
    const auto &list = doc_.annotations();
    const bool skipClips = tool != Tool::select;
    if (e.clickCount == 2) {
        if (const auto i = hits.hitIndex(p, skipClips); i && !list[*i].locked) {
            const Annotation &a = list[*i];
            if ((a.tool == Tool::text || a.tool == Tool::callout) && beginTextEditing &&
                beginTextEditing(*i))
                return true;
            if (a.tool == Tool::object && (a.imagePNG || !a.videoObjectPath.isEmpty())) {
                doc_.setSelection({std::int64_t(*i)});
                if (onEditSmartObject)
                    onEditSmartObject(*i);
                return true;
            }
        }
    }
    const double s = viewScale();
    const auto &sel = doc_.selection();
    // Handles of a single selection.
    if (sel.size() == 1) {
        const std::int64_t i = *sel.begin();
        if (i >= 0 && std::size_t(i) < list.size() && !list[std::size_t(i)].locked) {
            if (const auto h = hits.handleHit(std::size_t(i), p, s)) {
                if (*h >= HitTester::liveCornerBase)
                    return pressLiveCorner(e, std::size_t(i), *h - HitTester::liveCornerBase);
                // A shape anchor or one of its direction knobs becomes the selected anchor.
                std::optional<std::int64_t> anchor;
                if (*h >= 800 && *h < 900)
                    anchor = (*h - 800) / 2;
                else if (*h >= 700 && *h < 800)
                    anchor = *h - 700;
                if (anchor && doc_.selectedAnchor != anchor) {
                    doc_.selectedAnchor = anchor;
                    redraw();
                }
                doc_.recordUndo();
                DragMode m;
                m.kind = DragMode::Kind::handle;
                m.index = *h;
                m.original = list[std::size_t(i)];
                dragMode_ = std::move(m);
                dragStartPoint_ = p;
                return true;
            }
        }
    }
    // Box of a multi-selection.
    if (sel.size() >= 2) {
        if (const auto box = hits.groupResizeRect()) {
            std::map<std::int64_t, Annotation> originals;
            for (std::int64_t i : sel)
                if (i >= 0 && std::size_t(i) < list.size())
                    originals.emplace(i, list[std::size_t(i)]);
            const QPointF knob(box->center().x(), box->top() - 32 / s);
            if (std::hypot(p.x() - knob.x(), p.y() - knob.y()) <= 11 / s) {
                doc_.recordUndo();
                DragMode m;
                m.kind = DragMode::Kind::groupRotate;
                m.originals = std::move(originals);
                m.pivot = box->center();
                m.startAngle = angleFromUp(p, m.pivot);
                dragMode_ = std::move(m);
                dragStartPoint_ = p;
                return true;
            }
            const auto corners = HandleGeometry::rectCornerHandles(*box);
            for (int k = 0; k < 4; ++k) {
                const QPointF c = corners[std::size_t(k)];
                if (std::hypot(p.x() - c.x(), p.y() - c.y()) <= 8 / s) {
                    doc_.recordUndo();
                    DragMode m;
                    m.kind = DragMode::Kind::groupResize;
                    m.originals = std::move(originals);
                    m.start = *box;
                    m.index = k;
                    dragMode_ = std::move(m);
                    dragStartPoint_ = p;
                    return true;
                }
            }
        }
    }
    const auto hitAt = hits.hitIndex(p, skipClips);
    if (!hitAt)
        return false;
    const std::int64_t i = std::int64_t(*hitAt);
    if (e.shift) {
        const std::set<std::int64_t> g = hits.expandToGroups({i});
        std::set<std::int64_t> next = sel;
        if (sel.count(i))
            for (std::int64_t k : g)
                next.erase(k);
        else
            next.insert(g.begin(), g.end());
        doc_.setSelection(std::move(next));
        redraw();
        return true;
    }
    if (!sel.count(i))
        doc_.setSelection(hits.expandToGroups({i}));
    if (e.alt) {
        doc_.recordUndo();
        std::vector<Annotation> next = doc_.annotations();
        std::set<std::int64_t> copies;
        for (std::int64_t k : doc_.selection()) {
            if (k < 0 || std::size_t(k) >= list.size())
                continue;
            Annotation copy = list[std::size_t(k)];
            copy.mcpIdentity = std::make_shared<MCPIdentity>();
            copy.number = 0;
            copy.locked = false;
            copies.insert(std::int64_t(next.size()));
            next.push_back(std::move(copy));
        }
        doc_.setAnnotations(std::move(next));
        doc_.setSelection(copies);
        doc_.renumberCounters();
        DragMode m;
        for (std::int64_t k : copies)
            m.originals.emplace(k, doc_.annotations()[std::size_t(k)]);
        dragMode_ = std::move(m);
    } else {
        const Annotation &a = list[std::size_t(i)];
        bool scoped = false;
        if (doc_.selection() == std::set<std::int64_t>{i} && a.tool == Tool::magnifier &&
            a.magScope && !a.locked) {
            const QPointF l = AnnotationGeometry::localPoint(p, a);
            std::optional<MagnifierScopePart> part;
            if (HandleGeometry::magnifierScopeContains(CalloutGeometry::magnifierMonitorRect(a), a,
                                                       l))
                part = MagnifierScopePart::monitor;
            else if (HandleGeometry::magnifierScopeContains(spanned(a.start, a.end), a, l))
                part = MagnifierScopePart::target;
            if (part) {
                doc_.recordUndo();
                DragMode m;
                m.kind = DragMode::Kind::magnifierScopeMove;
                m.index = int(i);
                m.part = *part;
                m.original = a;
                dragMode_ = std::move(m);
                scoped = true;
            }
        }
        if (!scoped) {
            doc_.recordUndo();
            DragMode m;
            for (std::int64_t k : doc_.selection())
                if (k >= 0 && std::size_t(k) < list.size() && !list[std::size_t(k)].locked)
                    m.originals.emplace(k, list[std::size_t(k)]);
            dragMode_ = std::move(m);
        }
    }
    dragStartPoint_ = p;
    redraw();
    return true;
}

// A press on a corner-radius knob of the selected shape: Command picks corners, Option on a rect
// cycles the corner's style, a plain press starts the radius drag.
bool PointerController::pressLiveCorner(const PointerEvent &e, std::size_t index, int corner) {
    std::set<int> &corners = doc_.selectedCorners;
    if (e.command) {
        if (!corners.count(corner))
            corners.insert(corner);
        else if (corners.size() >= 2)
            corners.erase(corner);
        redraw();
        if (doc_.onSelectionChanged)
            doc_.onSelectionChanged();
        return true;
    }
    doc_.recordUndo();
    const Annotation &a = doc_.annotations()[index];
    if (e.alt && a.tool == Tool::rect) {
        doc_.replaceAnnotation(index, LiveCorners::cycleCornerStyle(a, corner));
        redraw();
        if (onStyleLiveUpdate)
            onStyleLiveUpdate();
        if (doc_.onSelectionChanged)
            doc_.onSelectionChanged();
        return true;
    }
    if (!corners.count(corner))
        corners = {corner};
    DragMode m;
    m.kind = DragMode::Kind::handle;
    m.index = HitTester::liveCornerBase + corner;
    m.original = a;
    dragMode_ = std::move(m);
    dragStartPoint_ = e.doc;
    return true;
}

void PointerController::handleSelectMouseDown(const PointerEvent &e) {
    if (grabExisting(e)) {
        doc_.setCardSelected(false);
        return;
    }
    const BGLayout layout = doc_.layout();
    const QRectF card = layout.card;
    const CanvasFraming &f = doc_.framing;
    const double mag = std::max(magnification, 0.05);
    const QPointF v = e.view;
    const bool blank = doc_.image().isBlankCanvas;
    const auto arm = [&](DragMode m) {
        dragMode_ = std::move(m);
        redraw();
    };
    if (doc_.cardSelected() && !blank) {
        const QPointF knob = CardHits::cardRotateHandle(f, card, mag);
        if (std::hypot(knob.x() - v.x(), knob.y() - v.y()) <= 13 / mag) {
            doc_.recordUndo();
            cardDidDrag = false;
            DragMode m;
            m.kind = DragMode::Kind::cardRotate;
            return arm(std::move(m));
        }
        if (CardHits::cardLiveCornersActive(doc_)) {
            const QPointF back = CardHits::turned(v, card.center(), -f.bgRotation);
            for (const CardHits::CornerKnob &k : CardHits::cardLiveCornerHandleList(f, card, mag)) {
                if (std::hypot(k.knob.x() - back.x(), k.knob.y() - back.y()) > 9 / mag)
                    continue;
                if (e.command) {
                    std::set<int> &corners = doc_.selectedCardCorners;
                    if (!corners.count(k.corner))
                        corners.insert(k.corner);
                    else if (corners.size() > 1)
                        corners.erase(k.corner);
                    redraw();
                    return;
                }
                doc_.recordUndo();
                if (!doc_.selectedCardCorners.count(k.corner))
                    doc_.selectedCardCorners = {k.corner};
                cardDidDrag = false;
                DragMode m;
                m.kind = DragMode::Kind::cardCornerRadius;
                m.index = k.corner;
                return arm(std::move(m));
            }
        }
        if (const auto hit = CardHits::cardResizeHit(f, v, card, mag)) {
            doc_.recordUndo();
            cardDidDrag = false;
            DragMode m;
            m.kind = DragMode::Kind::cardResize;
            m.startScale = f.bgScale;
            m.startCard = card.size();
            m.index = hit->corner;
            if (CardHits::is3D(f)) {
                const auto q = CardPlacement::cardQuadCanvas(f, card);
                constexpr int vertexOfCorner[4] = {3, 2, 0, 1};
                const std::size_t n = std::size_t(vertexOfCorner[hit->corner]);
                m.anchor = q[(n + 2) % 4];
                m.startMeasure = q[n] - m.anchor;
                m.aux = card.center();
            } else {
                m.anchor = hit->anchor;
                const QPointF anchor = CardHits::turned(hit->anchor, card.center(), f.bgRotation);
                const QPointF u = CardHits::turned(v, anchor, -f.bgRotation);
                const int k = hit->corner;
                const double dx = (k == 0 || k == 2) ? anchor.x() - u.x() : u.x() - anchor.x();
                const double dy = (k == 0 || k == 1) ? anchor.y() - u.y() : u.y() - anchor.y();
                m.startMeasure =
                    QPointF(std::max(1.0, std::max(0.0, dx)), std::max(1.0, std::max(0.0, dy)));
            }
            return arm(std::move(m));
        }
    }
    const bool onCard = !blank && !doc_.videoBlankChecker && CardHits::cardContains(f, v, card);
    if (!onCard) {
        doc_.setCardSelected(false);
        doc_.setSelection({});
        DragMode m;
        m.kind = DragMode::Kind::marquee;
        dragMode_ = std::move(m);
        dragStartPoint_ = e.doc;
        marqueeRect_.reset();
        redraw();
        return;
    }
    const std::size_t count = doc_.annotations().size();
    const bool allSelected = count > 0 && doc_.selection().size() == count &&
                             *doc_.selection().begin() == 0 &&
                             *doc_.selection().rbegin() == std::int64_t(count - 1);
    if (!(doc_.cardSelected() && allSelected))
        doc_.setSelection({});
    doc_.setCardSelected(true);
    doc_.recordUndo();
    DragMode m;
    m.kind = DragMode::Kind::cardMove;
    m.startOffset = QPointF(doc_.framing.bgOffsetX, doc_.framing.bgOffsetY);
    m.startView = e.view;
    dragMode_ = std::move(m);
    redraw();
}

void PointerController::createByPress(const PointerEvent &e) {
    const QPointF p = e.doc;
    switch (tool) {
    case Tool::counter: {
        doc_.recordUndo();
        Annotation a = styleProxy(Tool::counter, p);
        a.number = 0;
        std::vector<Annotation> next = doc_.annotations();
        // The first counter of the same group sets the group's look.
        const auto leader = std::find_if(next.begin(), next.end(), [&](const Annotation &o) {
            return o.tool == Tool::counter && o.counterGroup == a.counterGroup;
        });
        const std::optional<std::size_t> leaderIndex =
            leader == next.end() ? std::nullopt : std::optional(std::size_t(leader - next.begin()));
        next.push_back(std::move(a));
        doc_.setAnnotations(std::move(next));
        doc_.renumberCounters();
        if (leaderIndex && syncCounterGroupStyle)
            syncCounterGroupStyle(*leaderIndex);
        doc_.setSelection({std::int64_t(doc_.annotations().size() - 1)});
        return;
    }
    case Tool::object: {
        const std::optional<double> aspect = objectImageAspect ? objectImageAspect() : std::nullopt;
        if (!aspect || !(*aspect > 0) || !std::isfinite(*aspect))
            return;
        objectDragAspect_ = aspect;
        view_.current = styleProxy(Tool::object, p);
        return;
    }
    case Tool::pencil: {
        Annotation a = styleProxy(Tool::pencil, p);
        a.points = {p};
        view_.current = std::move(a);
        return;
    }
    default:
        view_.current = styleProxy(tool, p);
    }
}

QPointF PointerController::constrainedEnd(const Annotation &a, QPointF p, bool shift) const {
    if (a.tool == Tool::object && objectDragAspect_)
        return aspectEnd(a.start, p - a.start, *objectDragAspect_);
    return DragGeometry::constrained(p, a.start, shift, a.tool);
}

// --- Drag

void PointerController::snapCreationEnd(Annotation &a, bool shift) {
    snapV_.clear();
    snapH_.clear();
    if (!isSnappingBoxTool(a.tool) || shift)
        return;
    const Snapping::Candidates c = Snapping::candidates(doc_, {});
    const double tol = snapTolerance();
    if (const auto s = DragGeometry::bestSnap({a.end.x()}, c.xs, tol)) {
        a.end.setX(s->line);
        snapV_ = {s->line};
    }
    if (const auto s = DragGeometry::bestSnap({a.end.y()}, c.ys, tol)) {
        a.end.setY(s->line);
        snapH_ = {s->line};
    }
}

void PointerController::creationDrag(const PointerEvent &e) {
    Annotation a = *view_.current;
    if (a.tool == Tool::pencil) {
        a.points.push_back(e.doc);
        a.end = e.doc;
    } else {
        a.end = constrainedEnd(a, e.doc, e.shift);
    }
    snapCreationEnd(a, e.shift);
    if (a.tool == Tool::callout) {
        const QRectF r = spanned(a.start, a.end);
        a.calloutTail = QPointF(r.center().x(), std::max(r.bottom(), r.top() + 40) + 34);
    }
    view_.current = std::move(a);
    redraw();
}

void PointerController::mouseDragged(const PointerEvent &e) {
    if (panning_) {
        if (panBy)
            panBy(panAnchor_ - e.view);
        return;
    }
    if (!dragMode_) {
        if (view_.current)
            creationDrag(e);
        return;
    }
    if (doc_.videoTime && !doc_.liveEditAnim && doc_.selection().size() == 1 &&
        (dragMode_->kind == DragMode::Kind::move || dragMode_->kind == DragMode::Kind::handle)) {
        const std::int64_t i = *doc_.selection().begin();
        if (i >= 0 && std::size_t(i) < doc_.annotations().size() &&
            !doc_.annotations()[std::size_t(i)].animKeys.empty())
            doc_.liveEditAnim = i;
    }
    DragMode &m = *dragMode_;
    switch (m.kind) {
    case DragMode::Kind::move:
        stepMove(e);
        return; // redraws itself once past the threshold
    case DragMode::Kind::handle:
        stepHandle(e);
        break;
    case DragMode::Kind::groupResize:
        if (applyGroupResize)
            applyGroupResize(m.originals, m.start, m.index, e.doc);
        break;
    case DragMode::Kind::groupRotate: {
        double angle = angleFromUp(e.doc, m.pivot) - m.startAngle;
        if (e.shift)
            angle = std::round(angle / pi12) * pi12;
        std::map<std::int64_t, Annotation> changed;
        for (const auto &[i, a] : m.originals)
            changed.emplace(i, AnnotationTransform::rigidRotated(a, m.pivot, angle));
        writeOriginals(changed);
        if (onStyleLiveUpdate)
            onStyleLiveUpdate();
        break;
    }
    case DragMode::Kind::magnifierScopeMove: {
        if (std::size_t(m.index) >= doc_.annotations().size())
            break;
        const QPointF d = dominantAxis(e.doc - dragStartPoint_, e.shift);
        Annotation a = *m.original;
        if (m.part == MagnifierScopePart::target) {
            a.start += d;
            a.end += d;
        } else {
            a.magMonitorStart += d;
            a.magMonitorEnd += d;
        }
        doc_.replaceAnnotation(std::size_t(m.index), std::move(a));
        break;
    }
    case DragMode::Kind::marquee:
        marqueeRect_ = spanned(dragStartPoint_, e.doc);
        break;
    case DragMode::Kind::cardMove:
        stepCardMove(m, e);
        return; // redraws itself once past the threshold
    case DragMode::Kind::cardCornerRadius:
        stepCardCornerRadius(m, e);
        break;
    default: // the other card gestures and crop
        if (cardDragStep)
            cardDragStep(m, e);
        break;
    }
    redraw();
}

void PointerController::stepCardMove(const DragMode &m, const PointerEvent &e) {
    const QPointF travel = e.view - m.startView;
    if (!cardDidDrag && std::abs(travel.x()) <= 3 && std::abs(travel.y()) <= 3)
        return;
    cardDidDrag = true;
    const BGLayout layout = doc_.layout();
    CanvasFraming &f = doc_.framing;
    QPointF o = CardPlacement::clampedCardOffset(f, m.startOffset + travel, layout);
    // The card snaps to the canvas centre lines within 8 screen points.
    showVCenterGuide_ = showHCenterGuide_ = false;
    const double reach = 8 / std::max(magnification, 0.05);
    const double tx =
        (layout.canvas.width() - layout.bb.width()) * 0.5 - (layout.bb.left() - f.bgOffsetX);
    const double ty =
        (layout.canvas.height() - layout.bb.height()) * 0.5 - (layout.bb.top() - f.bgOffsetY);
    if (std::abs(o.x() - tx) < reach) {
        o.setX(tx);
        showVCenterGuide_ = true;
    }
    if (std::abs(o.y() - ty) < reach) {
        o.setY(ty);
        showHCenterGuide_ = true;
    }
    const auto place = [&] {
        f.bgOffsetX = o.x();
        f.bgOffsetY = o.y();
    };
    if (!doc_.selection().empty()) {
        // Annotations are tied to the screenshot: all of them travel with the card.
        place();
    } else {
        // Nothing selected: the annotations keep their place on the canvas.
        keepingAnnotationsAnchored(
            std::vector<Annotation>(doc_.annotations()),
            [&] {
                return LaidOutCard{doc_.layout(), doc_.effectiveContentRect()};
            },
            place, [&](std::size_t i, Annotation &&a) { doc_.replaceAnnotation(i, std::move(a)); });
    }
    redraw();
    if (onCardMoved)
        onCardMoved();
}

void PointerController::stepCardCornerRadius(const DragMode &m, const PointerEvent &e) {
    cardDidDrag = true;
    const QRectF card = doc_.layout().card;
    CanvasFraming &f = doc_.framing;
    const QPointF p = CardHits::turned(e.view, card.center(), -f.bgRotation);
    const int k = std::clamp(m.index, 0, 3);
    const QPointF corners[4] = {card.topLeft(), card.topRight(), card.bottomRight(),
                                card.bottomLeft()};
    const QPointF d = p - corners[k];
    const QPointF u = LiveCorners::inwardDiagonal(k);
    const double along = d.x() * u.x() + d.y() * u.y();
    const double rho = std::isfinite(along)
                           ? std::clamp(along, 0.0, std::min(card.width(), card.height()) / 2)
                           : 0;
    std::vector<double> radii = f.bgCornerRadii && f.bgCornerRadii->size() == 4
                                    ? *f.bgCornerRadii
                                    : std::vector<double>(4, f.bgCorner);
    if (doc_.selectedCardCorners.empty())
        radii[std::size_t(k)] = rho;
    for (int c : doc_.selectedCardCorners)
        if (c >= 0 && c <= 3)
            radii[std::size_t(c)] = rho;
    CardPlacement::setBgCornerRadii(f, radii);
    cardCornerDrag_ = CornerDrag{m.index, rho};
    if (onCardMoved)
        onCardMoved();
}

void PointerController::writeOriginals(const std::map<std::int64_t, Annotation> &changed) {
    std::vector<Annotation> next = doc_.annotations();
    for (const auto &[i, a] : changed)
        if (i >= 0 && std::size_t(i) < next.size())
            next[std::size_t(i)] = a;
    doc_.setAnnotations(std::move(next));
}

void PointerController::stepMove(const PointerEvent &e) {
    const DragMode &m = *dragMode_;
    const QPointF p = e.doc;
    QPointF d = p - dragStartPoint_;
    if (!moveDragActivated_) {
        if (viewScale() * std::hypot(d.x(), d.y()) < 3)
            return;
        moveDragActivated_ = true;
    }
    d = dominantAxis(d, e.shift);
    snapV_.clear();
    snapH_.clear();
    const auto &sel = doc_.selection();
    if (!e.shift && sel.size() == 1 && m.originals.count(*sel.begin())) {
        const Annotation moved =
            AnnotationTransform::offset(m.originals.at(*sel.begin()), d.x(), d.y(), true);
        const Snapping::MoveSnap s =
            Snapping::snapMove(AnnotationGeometry::annotationBounds(moved),
                               Snapping::candidates(doc_, sel), snapTolerance());
        d += QPointF(s.dx, s.dy);
        snapV_ = s.snapV;
        snapH_ = s.snapH;
    }
    std::map<std::int64_t, Annotation> changed;
    for (const auto &[i, a] : m.originals)
        changed.emplace(i, AnnotationTransform::offset(a, d.x(), d.y(), false));
    writeOriginals(changed);
    redraw();
}

void PointerController::stepHandle(const PointerEvent &e) {
    const DragMode &m = *dragMode_;
    const auto &sel = doc_.selection();
    if (sel.size() != 1 || !m.original)
        return;
    const std::int64_t i = *sel.begin();
    if (i < 0 || std::size_t(i) >= doc_.annotations().size())
        return;
    const Annotation &original = *m.original;
    QPointF p = e.doc;
    if (m.index == HitTester::rotationKnob) {
        double angle = angleFromUp(p, AnnotationGeometry::rotationCenter(original));
        if (e.shift)
            angle = std::round(angle / pi12) * pi12;
        Annotation a = original;
        a.rotation = angle;
        doc_.replaceAnnotation(std::size_t(i), std::move(a));
        if (onStyleLiveUpdate)
            onStyleLiveUpdate();
        return;
    }
    if (m.index >= HitTester::liveCornerBase) {
        const int corner = m.index - HitTester::liveCornerBase;
        Annotation a = LiveCorners::applyHandle(original, corner, p, doc_.selectedCorners);
        liveCornerDrag_ = CornerDrag{corner, LiveCorners::shownRadius(a, corner)};
        doc_.replaceAnnotation(std::size_t(i), std::move(a));
        if (onStyleLiveUpdate)
            onStyleLiveUpdate();
        return;
    }
    // Shape handles reshape through the handle side; without it they stay.
    if (!applyHandle || !handleAnchor)
        return;
    const QPointF anchor = handleAnchor(original, m.index);
    p = DragGeometry::constrained(p, anchor, e.shift, original.tool);
    snapV_.clear();
    snapH_.clear();
    if (original.rotation == 0 && original.yaw == 0 && original.pitch == 0 && !e.shift) {
        const Snapping::Candidates c = Snapping::candidates(doc_, sel);
        const double tol = snapTolerance();
        if (const auto s = DragGeometry::bestSnap({p.x()}, c.xs, tol)) {
            p.rx() += s->delta;
            snapV_ = {s->line};
        }
        if (const auto s = DragGeometry::bestSnap({p.y()}, c.ys, tol)) {
            p.ry() += s->delta;
            snapH_ = {s->line};
        }
    }
    doc_.replaceAnnotation(std::size_t(i), applyHandle(original, m.index, p));
    if (onStyleLiveUpdate &&
        (original.tool == Tool::text || (original.tool == Tool::magnifier && original.magScope)))
        onStyleLiveUpdate();
}

// --- Release

void PointerController::releaseCreation(const PointerEvent &e) {
    Annotation a = *view_.current;
    const QPointF s = a.start;
    QPointF end = e.doc;
    if (a.tool == Tool::pencil)
        a.points.push_back(e.doc);
    else
        end = constrainedEnd(a, e.doc, e.shift);
    a.end = end;
    // The corner lands where the last drag step showed it: on the guide it snapped to.
    snapCreationEnd(a, e.shift);
    snapV_.clear();
    snapH_.clear();
    view_.current.reset();
    const QPointF d = e.doc - s;
    const auto commit = [&](Annotation made) {
        doc_.recordUndo();
        std::vector<Annotation> next = doc_.annotations();
        next.push_back(std::move(made));
        doc_.setAnnotations(std::move(next));
        doc_.setSelection({std::int64_t(doc_.annotations().size() - 1)});
    };
    if (a.tool == Tool::pencil) {
        if (a.points.size() > 2)
            commit(std::move(a));
        redraw();
        return;
    }
    if (a.tool != Tool::object && !(std::abs(d.x()) > 3 || std::abs(d.y()) > 3)) {
        redraw();
        return;
    }
    const QRectF r = spanned(s, a.end);
    switch (a.tool) {
    case Tool::text: {
        if (beginTextEntry) {
            Annotation spec = defaultTextSpec();
            spec.fontSize = std::max(r.height(), 8.0);
            beginTextEntry({r.topLeft(), spec.fontSize, std::move(spec)});
        }
        break;
    }
    case Tool::callout: {
        const QRectF box(r.topLeft(),
                         QSizeF(std::max(r.width(), 40.0), std::max(r.height(), 24.0)));
        a.start = box.topLeft();
        a.end = box.bottomRight();
        a.calloutTail = QPointF(box.center().x(), box.bottom() + 34);
        a.calloutOval = style.styleCalloutOval;
        commit(std::move(a));
        if (beginCalloutTextEntry)
            beginCalloutTextEntry(doc_.annotations().size() - 1);
        break;
    }
    case Tool::magnifier: {
        if (std::abs(d.x()) < 6 && std::abs(d.y()) < 6)
            a.end = s + QPointF(100, 80);
        if (a.magScope) {
            const QRectF monitor =
                placeScopeMonitorRect(spanned(a.start, a.end), doc_.image().pointSize);
            a.magMonitorStart = monitor.topLeft();
            a.magMonitorEnd = monitor.bottomRight();
        }
        commit(std::move(a));
        break;
    }
    case Tool::crop:
        if (applyCrop)
            applyCrop(r);
        break;
    case Tool::object:
        if (std::abs(d.x()) < 6 && std::abs(d.y()) < 6) {
            if (placeObject)
                placeObject(s);
        } else {
            a.start = r.topLeft();
            a.end = r.bottomRight();
            commit(std::move(a));
        }
        objectDragAspect_.reset();
        break;
    case Tool::curve: {
        const Polygon c = LineCentre::curveControls(a);
        a.points.clear();
        for (const Vec2 &v : c)
            a.points.emplace_back(v.x, v.y);
        commit(std::move(a));
        break;
    }
    default:
        commit(std::move(a));
    }
    redraw();
}

void PointerController::mouseUp(const PointerEvent &e) {
    if (panning_) {
        panning_ = false;
        return;
    }
    if (!dragMode_) {
        snapV_.clear();
        snapH_.clear();
        if (view_.current)
            releaseCreation(e);
    } else {
        const DragMode::Kind kind = dragMode_->kind;
        if (kind == DragMode::Kind::marquee && marqueeRect_) {
            std::set<std::int64_t> touched;
            const auto &list = doc_.annotations();
            for (std::size_t i = 0; i < list.size(); ++i)
                if (AnnotationGeometry::annotationBounds(list[i]).intersects(*marqueeRect_))
                    touched.insert(std::int64_t(i));
            doc_.setSelection(hitTester().expandToGroups(touched));
        } else if (kind == DragMode::Kind::cardMove) {
            showVCenterGuide_ = showHCenterGuide_ = false;
            if (cardDidDrag)
                CardPlacement::normalizeCardPlacement(doc_.framing, doc_.layout());
            doc_.discardUndoIfUnchanged();
        } else if (kind != DragMode::Kind::crop) {
            doc_.discardUndoIfUnchanged();
        }
        dragMode_.reset();
        marqueeRect_.reset();
        liveCornerDrag_.reset();
        cardCornerDrag_.reset();
        snapV_.clear();
        snapH_.clear();
        if (doc_.liveEditAnim && doc_.videoTime &&
            std::size_t(*doc_.liveEditAnim) < doc_.annotations().size()) {
            const std::size_t i = std::size_t(*doc_.liveEditAnim);
            Annotation a = doc_.annotations()[i];
            const double t = *doc_.videoTime;
            if (a.animLoop && !a.animKeys.empty()) {
                // A looping motion follows the drag as a whole.
                const QPointF d = AnnotationGeometry::annotationBounds(a).center() -
                                  AnnotationGeometry::annotationBounds(a.animated(t)).center();
                if (std::abs(d.x()) > 0.01 || std::abs(d.y()) > 0.01)
                    for (AnimKeyframe &k : a.animKeys) {
                        k.cx += d.x();
                        k.cy += d.y();
                    }
            } else if (const auto near =
                           AnnotationTransform::nearestKeyIndex(a.animKeys, t, 0.03)) {
                AnimKeyframe k = a.makeKeyframe(t, 1);
                a.animKeys[*near] = k;
            } else {
                a.animKeys.push_back(a.makeKeyframe(t, 1));
                std::stable_sort(
                    a.animKeys.begin(), a.animKeys.end(),
                    [](const AnimKeyframe &x, const AnimKeyframe &y) { return x.t < y.t; });
            }
            doc_.replaceAnnotation(i, std::move(a));
            doc_.liveEditAnim.reset();
            if (onStyleLiveUpdate)
                onStyleLiveUpdate();
        }
        redraw();
    }
    if (onEditingInteraction)
        onEditingInteraction();
}

} // namespace pictavo
