#include "canvas/chrome/ChromeClip.h"
#include "LookGrab.h"

#include "InteractionTestSupport.h"
#include "canvas/chrome/HandleChromeView.h"
#include "canvas/chrome/SelectionChrome.h"
#include "canvas/interaction/PointerController.h"
#include "canvas/state/CanvasViewState.h"

#include <QPainter>
#include <set>
#include <gtest/gtest.h>
#include <thread>

using namespace pictavo;
using pictavo::test::bareDocument;
using pictavo::test::shape;

namespace {

// The overlay chrome at `magnification` on a transparent picture of the canvas with `scale`
// device pixels per point (as a widget on a high-density screen), clipped to `areas` in points
// when there are any.
QImage chrome(const CanvasDocument &doc, const PointerController &pointer,
              const CanvasViewState &view, double magnification, int scale,
              const QRegion &areas = {}) {
    const QSize canvas = (doc.layout().canvas * magnification).toSize();
    QImage image(canvas * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter p(&image);
    if (!areas.isEmpty())
        p.setClipRegion(areas);
    p.scale(magnification, magnification);
    SelectionChrome::drawOverlayChrome(p, doc, pointer, view, magnification, {});
    p.end();
    static int n = 0;
    test::saveLookGrab(image, QStringLiteral("ChromeClip"),
                       QStringLiteral("clipped-chrome-%1").arg(++n));
    return image;
}

// The pixels of `picture` that differ from `whole` inside `areas` or are painted outside them.
int mismatches(const QImage &picture, const QImage &whole, const QRegion &areas, int scale) {
    int wrong = 0;
    for (int y = 0; y < whole.height(); ++y)
        for (int x = 0; x < whole.width(); ++x) {
            const bool inside = areas.contains(QPoint(x / scale, y / scale));
            const QRgb expected = inside ? whole.pixel(x, y) : 0;
            wrong += picture.pixel(x, y) != expected ? 1 : 0;
        }
    return wrong;
}

int painted(const QImage &picture) {
    int n = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            n += qAlpha(picture.pixel(x, y)) > 0 ? 1 : 0;
    return n;
}

// A 400 x 300 document holding `annotations`, all of them selected.
struct SelectedScene {
    CanvasDocument doc = bareDocument({400, 300});
    CanvasViewState view;
    PointerController pointer{doc, view};
    explicit SelectedScene(std::vector<Annotation> annotations) {
        std::set<std::int64_t> all;
        for (std::size_t i = 0; i < annotations.size(); ++i)
            all.insert(std::int64_t(i));
        doc.setAnnotations(std::move(annotations));
        doc.setSelection(std::move(all));
    }
};

Annotation turnedRect(QPointF from, QPointF to, double rotation) {
    Annotation a = shape(Tool::rect, from, to);
    a.rotation = rotation;
    return a;
}

} // namespace

// A region repaint strokes only the stretches of the dashed outlines near its areas and leaves
// out handles far from them; what it paints must be the whole chrome's pixels there, exactly,
// with every dash where the whole outline puts it.
TEST(ChromeClip, ClippedChromeIsTheWholeChromeCroppedToTheAreas) {
    SelectedScene scene({shape(Tool::rect, {20, 20}, {120, 90}),
                         shape(Tool::ellipse, {150, 30}, {260, 95}),
                         shape(Tool::arrow, {30, 150}, {180, 260}),
                         turnedRect({230, 150}, {330, 210}, 0.4),
                         shape(Tool::rect, {60, 110}, {95.3, 131.7})});
    const CanvasDocument &doc = scene.doc;
    const CanvasViewState &view = scene.view;
    const PointerController &pointer = scene.pointer;
    ASSERT_TRUE(pointer.hitTester().groupResizeRect());
    // Areas across outline edges and corners, the group frame alone, a handle cut in two, a
    // dash pattern's start corner, a whole outline and empty space; magnifications that put the
    // dashes off the pixel grid.
    const QRegion areas = QRegion(10, 10, 30, 30) + QRegion(100, 50, 60, 7) +
                          QRegion(250, 140, 40, 90) + QRegion(0, 250, 400, 9) +
                          QRegion(175, 0, 9, 300) + QRegion(330, 5, 40, 40) +
                          QRegion(60, 120, 12, 12) + QRegion(50, 100, 55, 45);
    for (const double magnification : {1.0, 0.8, 1.37})
        for (const int scale : {1, 2}) {
            const QImage whole = chrome(doc, pointer, view, magnification, scale);
            const QImage clipped = chrome(doc, pointer, view, magnification, scale, areas);
            EXPECT_EQ(mismatches(clipped, whole, areas, scale), 0)
                << "magnification " << magnification << ", scale " << scale;
            // The areas do hold chrome, so equal pictures are not two empty ones.
            EXPECT_GT(painted(clipped), 200 * scale * scale);
        }
}

TEST(ChromeClip, SnapGuidesClippedToAreasKeepTheirDashes) {
    CanvasDocument doc = bareDocument({200, 160});
    CanvasViewState view;
    PointerController pointer(doc, view);
    doc.setAnnotations({shape(Tool::rect, {10, 10}, {40, 40})});
    pointer.tool = Tool::rect;
    PointerEvent e;
    e.doc = {120, 120};
    pointer.mouseDown(e);
    e.doc = {100.5, 81};
    pointer.mouseDragged(e); // snaps to both centre lines
    ASSERT_FALSE(pointer.snapV().empty());
    ASSERT_FALSE(pointer.snapH().empty());
    const QRegion areas = QRegion(95, 3, 10, 30) + QRegion(20, 75, 33, 11) + QRegion(96, 150, 9, 9);
    for (const int scale : {1, 2}) {
        const QImage whole = chrome(doc, pointer, view, 1.1, scale);
        const QImage clipped = chrome(doc, pointer, view, 1.1, scale, areas);
        EXPECT_EQ(mismatches(clipped, whole, areas, scale), 0) << "scale " << scale;
        EXPECT_GT(painted(clipped), 20 * scale);
    }
}

// The stretches a clipped stroke draws: only near the areas, a corner inside an area stroked
// as one piece through it, and the dash pattern's start corner split where the pattern begins.
TEST(ChromeClip, StretchesFollowTheAreasAlongThePolyline) {
    struct Case {
        const char *name;
        std::vector<QPointF> points;
        bool closed;
        QTransform toBase;
        QRegion areas;
        // Expected: where each stretch begins and ends, in logical points, and how many points
        // it runs through.
        std::vector<std::tuple<double, double, int>> stretches;
    };
    const std::vector<QPointF> square = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    const Case cases[] = {
        {"a long line met in the middle",
         {{0, 0}, {1000, 0}},
         false,
         {},
         QRegion(400, -5, 50, 10),
         {{398, 452, 2}}},
        {"a line met nowhere", {{0, 0}, {1000, 0}}, false, {}, QRegion(400, 20, 50, 10), {}},
        {"a corner inside an area", square, true, {}, QRegion(95, -5, 10, 10), {{93, 107, 3}}},
        {"the start corner: the closing edge apart",
         square,
         true,
         {},
         QRegion(-5, -5, 10, 10),
         {{0, 7, 2}, {393, 400, 2}}},
        {"two areas on one edge, at twice the scale",
         square,
         true,
         QTransform::fromScale(2, 2),
         QRegion(40, -4, 10, 8) + QRegion(150, -4, 10, 8),
         {{19, 26, 2}, {74, 81, 2}}},
        {"areas that overlap in reach join",
         {{0, 0}, {1000, 0}},
         false,
         {},
         QRegion(100, -5, 10, 10) + QRegion(113, -5, 10, 10),
         {{98, 125, 2}}},
    };
    for (const Case &c : cases) {
        QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&device);
        p.setClipRegion(c.areas);
        const auto found = ChromeClip::of(p).stretches(c.points, c.closed, c.toBase, 2);
        ASSERT_EQ(found.size(), c.stretches.size()) << c.name;
        for (std::size_t i = 0; i < found.size(); ++i) {
            const auto [from, to, count] = c.stretches[i];
            EXPECT_NEAR(found[i].from, from, 1e-9) << c.name;
            const QPolygonF &line = found[i].line;
            ASSERT_EQ(line.size(), count) << c.name;
            double length = 0;
            for (int k = 1; k < line.size(); ++k)
                length += QLineF(line[k - 1], line[k]).length();
            EXPECT_NEAR(length, to - from, 1e-9) << c.name;
        }
    }
}

TEST(ChromeClip, AnUnclippedPainterMeetsEverything) {
    QImage device(10, 10, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&device);
    const ChromeClip whole = ChromeClip::of(p);
    EXPECT_TRUE(whole.whole());
    EXPECT_TRUE(whole.meets(QRectF(5000, 5000, 1, 1), {}, 0));
    p.setClipRect(QRect(0, 0, 4, 4));
    p.scale(2, 2); // the clip stays in base points
    const ChromeClip clipped = ChromeClip::of(p);
    EXPECT_FALSE(clipped.whole());
    EXPECT_EQ(clipped.region(), QRegion(0, 0, 4, 4));
    EXPECT_TRUE(clipped.meets(QRectF(1, 1, 0.5, 0.5), p.worldTransform(), 0));
    EXPECT_FALSE(clipped.meets(QRectF(3, 3, 1, 1), p.worldTransform(), 0));
    EXPECT_TRUE(clipped.meets(QRectF(3, 3, 1, 1), p.worldTransform(), 2.5));
}

// The overlay widget hands the chrome the area Qt asks it to paint, so a region repaint of the
// canvas draws the chrome only there, with the whole chrome's pixels.
TEST(ChromeClip, TheOverlayClipsTheChromeToThePaintedRegion) {
    CanvasDocument doc = bareDocument({300, 200});
    CanvasViewState view;
    PointerController pointer(doc, view);
    doc.setAnnotations(
        {shape(Tool::rect, {20, 20}, {140, 90}), shape(Tool::rect, {170, 110}, {280, 180})});
    doc.setSelection({0, 1});
    QWidget canvas;
    canvas.resize(300, 200);
    std::vector<QRegion> seen;
    HandleChromeView overlay(&canvas, {&canvas,
                                       [] { return QTransform::fromScale(1.25, 1.25); },
                                       [&](QPainter &p) {
                                           const ChromeClip clip = ChromeClip::of(p);
                                           seen.push_back(clip.whole() ? QRegion() : clip.region());
                                           SelectionChrome::drawOverlayChrome(p, doc, pointer, view,
                                                                              1.25, {});
                                       },
                                       {}});
    overlay.setGeometry(canvas.rect());
    const auto paint = [&](const QRegion &region) {
        QImage image(overlay.size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::transparent);
        // Qt puts the region's top-left at the offset given.
        overlay.render(&image, region.boundingRect().topLeft(), region, QWidget::DrawChildren);
        return image;
    };
    const QImage whole = paint(overlay.rect());
    const QRegion areas = QRegion(20, 20, 40, 12) + QRegion(150, 60, 30, 100);
    const QImage clipped = paint(areas);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen.back(), areas) << "the chrome sees the painted region as its clip";
    int wrong = 0, shown = 0;
    for (int y = 0; y < whole.height(); ++y)
        for (int x = 0; x < whole.width(); ++x) {
            const QRgb expected = areas.contains(QPoint(x / 2, y / 2)) ? whole.pixel(x, y) : 0;
            wrong += clipped.pixel(x, y) != expected ? 1 : 0;
            shown += qAlpha(clipped.pixel(x, y)) > 0 ? 1 : 0;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(shown, 100);
}

// A slider drag repaints the same areas step after step: the dashed outlines there are cut and
// stroked on the first step only, and again only where an outline moved.
TEST(ChromeClip, RepaintsOfTheSameAreasStrokeEachOutlineOnce) {
    CanvasDocument doc = bareDocument({400, 300});
    CanvasViewState view;
    PointerController pointer(doc, view);
    std::vector<Annotation> list = {
        shape(Tool::rect, {20, 20}, {120, 90}), shape(Tool::ellipse, {150, 30}, {260, 95}),
        shape(Tool::arrow, {30, 150}, {180, 260}), shape(Tool::rect, {60, 110}, {95, 131})};
    doc.setAnnotations(list);
    doc.setSelection({0, 1, 2, 3});
    // Across the group frame and the first outline, and around the whole of the last one.
    const QRegion areas = QRegion(10, 10, 30, 30) + QRegion(50, 100, 55, 45);
    const std::uint64_t before = ChromeClip::outlinesStroked();
    const QImage first = chrome(doc, pointer, view, 1, 2, areas);
    const std::uint64_t once = ChromeClip::outlinesStroked();
    EXPECT_GT(once, before);
    const QImage again = chrome(doc, pointer, view, 1, 2, areas);
    EXPECT_EQ(ChromeClip::outlinesStroked(), once);
    EXPECT_EQ(again, first);

    list[3].start += QPointF(2, 0);
    list[3].end += QPointF(2, 0);
    doc.setAnnotations(list);
    const QImage moved = chrome(doc, pointer, view, 1, 2, areas);
    EXPECT_EQ(ChromeClip::outlinesStroked(), once + 1) << "only the moved outline";
    EXPECT_EQ(mismatches(moved, chrome(doc, pointer, view, 1, 2), areas, 2), 0);
}

// A repaint cut into bands draws the chrome from each band's thread at once, clipped to its own
// rows, over the canvas's pixels: together they are, pixel for pixel, the chrome drawn once
// over the whole region, at one and at two device pixels per point, dashes cut at the bands'
// edges included.
TEST(ChromeClip, BandsDrawnFromThreadsAtOnceMakeTheWholeChrome) {
    const SelectedScene scene({shape(Tool::rect, {20, 20}, {120, 280}),
                               shape(Tool::ellipse, {140, 30}, {210, 270}),
                               turnedRect({220, 40}, {330, 260}, 0.3)});
    const CanvasDocument &doc = scene.doc;
    const double magnification = 1.37;
    const QSize size = (doc.layout().canvas * magnification).toSize();
    const QRegion region = QRegion(5, 5, size.width() - 10, size.height() - 30) +
                           QRegion(0, size.height() - 20, size.width(), 20);
    for (const int scale : {1, 2}) {
        QImage ground(size * scale, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < ground.height(); ++y)
            for (int x = 0; x < ground.width(); ++x)
                ground.setPixel(x, y, qRgb((x * 3) & 255, (y * 5) & 255, 140));
        const auto drawOver = [&](QImage &target, const QRegion &clip) {
            QImage image(target.bits(), target.width(), target.height(), target.bytesPerLine(),
                         target.format());
            image.setDevicePixelRatio(scale);
            QPainter p(&image);
            p.setClipRegion(clip);
            p.scale(magnification, magnification);
            SelectionChrome::drawOverlayChrome(p, doc, scene.pointer, scene.view, magnification,
                                               {});
        };
        QImage whole = ground.copy();
        drawOver(whole, region);
        QImage banded = ground.copy();
        std::vector<std::thread> bands;
        const int rows = (size.height() + 3) / 4;
        for (int k = 0; k < 4; ++k)
            bands.emplace_back([&, k] {
                drawOver(banded, region & QRect(0, k * rows, size.width(), rows));
            });
        for (std::thread &band : bands)
            band.join();
        int differing = 0, chromed = 0;
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x) {
                differing += whole.pixel(x, y) != banded.pixel(x, y);
                chromed += whole.pixel(x, y) != ground.pixel(x, y);
            }
        EXPECT_EQ(differing, 0) << "scale " << scale;
        EXPECT_GT(chromed, 500 * scale * scale) << "the chrome shows";
    }
}
