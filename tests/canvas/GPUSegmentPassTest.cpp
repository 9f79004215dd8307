// The canvas's drawing under GPU playback of movie objects: the canvas's own pass up to the
// split, then the slices the overlays ask for, layered bottom to top as the playback stacks them,
// show exactly what the canvas draws alone. The veil of a spotlight and the annotation in
// progress come once, at their place in the list, wherever the spotlight lies.
#include "canvas/CanvasView.h"
#include "canvas/painters/PainterSet.h"
#include "canvas/render/CanvasRenderer.h"
#include "canvas/state/CanvasDocument.h"
#include "canvas/state/CanvasViewState.h"

#include "CanvasTestSupport.h"

#include <QPainter>
#include <gtest/gtest.h>
#include <limits>

using namespace pictavo;

namespace {

// Fills each shape's box and the veil's whole rect at half alpha: a shape drawn twice, or a veil
// laid twice, shows as a darker or more opaque area.
PainterSet segmentPainters() {
    PainterSet set;
    set.bodies[PaintFamily::shapes] = [](const PaintCall &c) {
        QColor col = c.annotation.color.alpha < 1 ? QColor(40, 200, 90) : QColor(220, 30, 30);
        col.setAlphaF(float(c.alpha * 0.5));
        c.painter.fillRect(QRectF(c.annotation.start, c.annotation.end).normalized(), col);
    };
    set.spotlightVeil = [](QPainter &p, const QRectF &rect, const CanvasDocument &,
                           const SpotlightVeil::Scope &) {
        p.fillRect(rect, QColor(0, 0, 0, 128));
    };
    return set;
}

Annotation stackedShape(int i) {
    return Annotation(Tool::rect, {5.0 + 9 * i, 4.0 + 5 * i}, {45.0 + 9 * i, 34.0 + 5 * i},
                      Color::rgba(1, 0, 0));
}

struct SegmentSlice {
    std::int64_t from, to;
    bool isTop;
};

} // namespace

TEST(GPUSegmentPass, CanvasAndOverlaySlicesLayeredEqualTheCanvasAlone) {
    constexpr std::int64_t all = std::numeric_limits<std::int64_t>::max();
    // Clips at 2 and 5 (drawn here by their own slices in place of their movie surfaces): the
    // canvas draws 0–1, then clip 2, the gap 3–4, clip 5 and the top overlay from 6.
    const std::vector<SegmentSlice> stack = {
        {2, 3, false}, {3, 5, false}, {5, 6, false}, {6, all, true}};
    struct Case {
        const char *name;
        std::optional<int> spotlight; // index of a visible spotlight in the list of 9
        bool inProgress;
    };
    const Case cases[] = {
        {"no spotlight, nothing in progress", std::nullopt, false},
        {"spotlight below the first clip", 1, false},
        {"spotlight in the gap between the clips", 4, false},
        {"spotlight above the last clip", 7, false},
        {"a shape being drawn", std::nullopt, true},
        {"a shape being drawn over a spotlight below the clips", 0, true},
    };
    const PainterSet painters = segmentPainters();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QImage base(120, 90, QImage::Format_ARGB32_Premultiplied);
        base.fill(qRgb(30, 60, 200));
        CanvasDocument doc(CapturedImage{base, QSizeF(120, 90), false});
        doc.framing = test::bareFraming();
        std::vector<Annotation> list;
        for (int i = 0; i < 9; ++i)
            list.push_back(stackedShape(i));
        if (c.spotlight)
            list[std::size_t(*c.spotlight)] =
                Annotation(Tool::spotlight, {60, 50}, {80, 70}, Color::rgba(0, 0, 0));
        doc.setAnnotations(list);
        CanvasViewState view;
        if (c.inProgress)
            view.current = Annotation(Tool::rect, {30, 30}, {100, 80}, Color::rgba(0, 1, 0, 0.5));
        const QRectF canvas(QPointF(0, 0), doc.layout().canvas);
        const auto draw = [&](const std::function<void(QPainter &, CanvasRenderer &,
                                                       const CanvasRenderer::Options &)> &passes) {
            QImage out(doc.layout().canvas.toSize(), QImage::Format_ARGB32_Premultiplied);
            out.fill(Qt::transparent);
            QPainter p(&out);
            RenderCaches caches;
            CanvasRenderer r(doc, view, caches, painters);
            CanvasRenderer::Options o;
            passes(p, r, o);
            return out;
        };
        const QImage alone = draw(
            [&](QPainter &p, CanvasRenderer &r, const auto &o) { r.drawComposite(p, canvas, o); });
        view.gpuFrontSplit = 2;
        const QImage layered = draw([&](QPainter &p, CanvasRenderer &r, const auto &o) {
            r.drawComposite(p, canvas, o);
            for (const SegmentSlice &s : stack)
                r.drawGPUSegmentPass(p, s.from, s.to, s.isTop, canvas, o);
        });
        EXPECT_EQ(test::largestChannelGap(alone, layered), 0);
        // The canvas's own pass alone stops at the split: the top shape is not in it.
        const QImage below = draw(
            [&](QPainter &p, CanvasRenderer &r, const auto &o) { r.drawComposite(p, canvas, o); });
        const QPointF top = stackedShape(8).end - QPointF(2, 2);
        EXPECT_NE(below.pixel(top.toPoint()), alone.pixel(top.toPoint()));
        // An export is never split.
        const QImage exported = draw([&](QPainter &p, CanvasRenderer &r, auto o) {
            o.isExporting = true;
            r.drawComposite(p, canvas, o);
        });
        view.gpuFrontSplit.reset();
        const QImage exportedAlone = draw([&](QPainter &p, CanvasRenderer &r, auto o) {
            o.isExporting = true;
            r.drawComposite(p, canvas, o);
        });
        EXPECT_EQ(exported, exportedAlone);
    }
}

TEST(GPUSegmentPass, SlicesAreClampedToTheListAndNothingWithoutASplit) {
    QImage base(60, 40, QImage::Format_ARGB32_Premultiplied);
    base.fill(Qt::white);
    CanvasDocument doc(CapturedImage{base, QSizeF(60, 40), false});
    doc.framing = test::bareFraming();
    doc.setAnnotations({stackedShape(0), stackedShape(1)});
    CanvasViewState view;
    const PainterSet painters = segmentPainters();
    const QRectF canvas(QPointF(0, 0), doc.layout().canvas);
    const auto slice = [&](std::int64_t from, std::int64_t to) {
        QImage out(60, 40, QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::transparent);
        QPainter p(&out);
        RenderCaches caches;
        CanvasRenderer r(doc, view, caches, painters);
        r.drawGPUSegmentPass(p, from, to, false, canvas, {});
        return r.drawnIndices();
    };
    EXPECT_TRUE(slice(0, 2).empty()) << "no split: the overlays draw nothing";
    view.gpuFrontSplit = 1;
    using V = std::vector<std::size_t>;
    EXPECT_EQ(slice(0, 2), (V{0, 1}));
    EXPECT_EQ(slice(-5, 1), (V{0}));
    EXPECT_EQ(slice(1, 99), (V{1}));
    EXPECT_EQ(slice(7, 99), V{});
    view.gpuFrontSplit = -3; // a split below the list draws every slice from the start
    EXPECT_EQ(slice(0, 99), (V{0, 1}));
}

// The widget's side: handing clip 1 over leaves it and everything above it out of the widget's
// own drawing; the top overlay's slice, drawn in widget points over that, puts the annotations
// above back where the widget drew them; the clip's frame is where the widget drew the object;
// handed back, the widget draws everything again.
TEST(GPUSegmentPass, CanvasViewHandsClipsOverAndDrawsTheOverlaySlices) {
    QImage base(200, 120, QImage::Format_ARGB32_Premultiplied);
    base.fill(qRgb(200, 200, 210));
    CanvasView view(CapturedImage{base, QSizeF(200, 120), false});
    view.document().framing = test::bareFraming();
    view.document().framing.bgPadding = 16;
    view.document().framing.bgKind = BGKind::solid;
    view.document().framing.bgColor = Color::rgba(0.2, 0.3, 0.4);
    view.painters().bodies[PaintFamily::shapes] = [](const PaintCall &c) {
        const Color &k = c.annotation.color;
        c.painter.fillRect(QRectF(c.annotation.start, c.annotation.end).normalized(),
                           QColor::fromRgbF(float(k.red), float(k.green), float(k.blue)));
    };
    const Annotation below(Tool::rect, {10, 10}, {60, 60}, Color::rgba(0, 0.6, 0.3));
    const Annotation clip(Tool::rect, {50, 30}, {130, 90}, Color::rgba(0.9, 0.9, 0.1));
    const Annotation above(Tool::rect, {110, 20}, {180, 100}, Color::rgba(0.9, 0.1, 0.2));
    view.document().setAnnotations({below, clip, above});
    view.applyWorkspaceFrame();
    const QImage full = view.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QRect frame = view.gpuHostFrame(1);
    ASSERT_FALSE(frame.isEmpty());
    // The object's frame holds its colour right inside its corners and not right outside.
    const QRgb clipColour = qRgb(230, 230, 26);
    for (const QPoint &inside :
         {frame.topLeft() + QPoint(1, 1), frame.bottomLeft() + QPoint(1, -1)})
        EXPECT_EQ(full.pixel(inside), clipColour);
    EXPECT_NE(full.pixel(frame.topLeft() - QPoint(1, 0)), clipColour);

    view.setGPUPlayback({1}, 1);
    const QImage own = view.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QPoint inClip = frame.topLeft() + QPoint(4, 4);
    const QPoint inAbove = view.gpuHostFrame(2).center();
    EXPECT_NE(own.pixel(inClip), clipColour) << "the GPU shows the clip";
    EXPECT_NE(own.pixel(inAbove), full.pixel(inAbove)) << "the top overlay draws what is above";
    EXPECT_EQ(own.pixel(frame.topLeft() - QPoint(2, -2)),
              full.pixel(frame.topLeft() - QPoint(2, -2)))
        << "what lies below the clip stays the canvas's";

    QImage top(view.size(), QImage::Format_ARGB32_Premultiplied);
    top.fill(Qt::transparent);
    {
        QPainter p(&top);
        view.drawGPUSegmentPass(p, 2, std::numeric_limits<int>::max(), true, view.rect());
    }
    EXPECT_EQ(top.convertToFormat(QImage::Format_ARGB32).pixel(inAbove), full.pixel(inAbove));
    EXPECT_EQ(qAlpha(top.pixel(inClip)), 0) << "the overlay leaves the clip's surface showing";

    view.setGPUPlayback({}, std::nullopt);
    EXPECT_EQ(view.grab().toImage().convertToFormat(QImage::Format_ARGB32), full);
    QImage none(view.size(), QImage::Format_ARGB32_Premultiplied);
    none.fill(Qt::transparent);
    {
        QPainter p(&none);
        view.drawGPUSegmentPass(p, 0, std::numeric_limits<int>::max(), true, view.rect());
    }
    EXPECT_EQ(qAlpha(none.pixel(inAbove)), 0) << "handed back, the overlays draw nothing";
}
