/*
 * Drives a real canvas widget with mouse events and checks the document and the drawn pixels
 * afterwards. The test gives positions in document points, and the helper struct turns them into
 * whole widget pixels, shows the view and pumps the event loop. One view serves three scenes in
 * turn, so each scene first replaces the annotations and the selection left by the one before.
 */
#include "LookGrab.h"
#include "canvas/CanvasView.h"

#include "InteractionTestSupport.h"
#include "canvas/geometry/AnnotationGeometry.h"
#include "canvas/interaction/HitTesting.h"

#include <QApplication>
#include <QTest>
#include <QThread>
#include <QWindow>
#include <gtest/gtest.h>

#include <cmath>

using namespace pictavo;
using pictavo::test::shape;

namespace {

struct WidgetCanvas {
    CanvasView view;

    WidgetCanvas() : view(capture()) {
        view.document().framing = test::bareFraming();
        view.sizer().setMagnification(2);
        view.applyWorkspaceFrame();
        view.show();
        // Waits up to 200 x 10 ms, about two seconds, for the window to appear. The loop also ends
        // on a timeout, so the test must check isExposed itself before sending events.
        for (int i = 0; i < 200 && !(view.windowHandle() && view.windowHandle()->isExposed());
             ++i) {
            QApplication::processEvents();
            QThread::msleep(10);
        }
    }
    // Static because the constructor calls it to build the view, before the struct's own member
    // exists.
    static CapturedImage capture() {
        QImage image(QSize(400, 300), QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(236, 240, 244));
        return {image, QSizeF(400, 300), false};
    }
    // Adds the canvas origin, scales by the magnification and rounds. At magnification 2 a pixel
    // is half a point, so rounding moves a position by at most a quarter point per axis.
    QPoint at(QPointF doc) {
        const QPointF w = (doc + view.sizer().canvasOrigin()) * view.sizer().magnification();
        return QPoint(int(std::lround(w.x())), int(std::lround(w.y())));
    }
    // Goes through the midpoint first, so that the drag is made of more than one move, as with a
    // real hand.
    void drag(QPointF from, QPointF to) {
        QTest::mousePress(&view, Qt::LeftButton, {}, at(from));
        QTest::mouseMove(&view, at((from + to) / 2));
        QTest::mouseMove(&view, at(to));
        QTest::mouseRelease(&view, Qt::LeftButton, {}, at(to));
    }
    void hover(QPointF doc) {
        QTest::mouseMove(&view, at(doc));
        // Keeps events running for about 200 ms, so that updates following the move are done
        // before the caller looks.
        for (int i = 0; i < 20; ++i) {
            QApplication::processEvents();
            QThread::msleep(10);
        }
    }
    // The widget with its chrome, kept for a look when PICTAVO_GRAB_DIR names a folder.
    QImage grab(const char *name) {
        QApplication::processEvents();
        const QImage shown = view.grab().toImage();
        test::saveLookGrab(shown, QStringLiteral("HandleWidget"), name);
        return shown;
    }
};

void expectNear(QPointF a, QPointF b, double tol, const char *what) {
    EXPECT_NEAR(a.x(), b.x(), tol) << what;
    EXPECT_NEAR(a.y(), b.y(), tol) << what;
}

} // namespace

// Real mouse events at magnification 2: a turned rect's corner, a group's corner and a pen
// polygon, each grabbed with its chrome.
TEST(HandleWidget, HandleGroupAndPenDragsOnTheRealWidget) {
    WidgetCanvas c;
    ASSERT_TRUE(c.view.windowHandle() && c.view.windowHandle()->isExposed());
    CanvasDocument &doc = c.view.document();

    Annotation turned = shape(Tool::rect, {120, 90}, {240, 170});
    turned.rotation = 0.5;
    turned.lineWidth = 4;
    doc.setAnnotations({turned});
    doc.setSelection({0});
    const QPointF corner = HitTester::handles(turned)[3];
    const QPointF fixed = HitTester::handles(turned)[0];
    c.drag(corner, corner + QPointF(40, 30));
    const Annotation resized = doc.annotations()[0];
    // The turn splits the (40, 30) move between the rect's own axes, so the width has just a loose
    // floor above its starting 120.
    EXPECT_GT(resized.end.x() - resized.start.x(), 130) << "the corner drag widened it";
    // Whole widget pixels are half document points: the fixed corner stays within that.
    expectNear(HitTester::handles(resized)[0], fixed, 1e-6, "the opposite corner stays");
    // Runs the mapping of at() backwards from the rounded pixel, because that pixel, not the exact
    // target, is the position the view received.
    expectNear(HitTester::handles(resized)[3],
               QPointF(c.at(corner + QPointF(40, 30))) / 2 - c.view.sizer().canvasOrigin(), 1e-6,
               "the corner is under the pointer");
    c.grab("handle-turned-rect");

    // A group of two, scaled from its bottom-right corner.
    doc.setAnnotations(
        {shape(Tool::ellipse, {40, 40}, {100, 100}), shape(Tool::rect, {120, 60}, {180, 120})});
    doc.setSelection({0, 1});
    // Read after the selection is set, since the group's box depends on it. The two shapes span
    // (40, 40) to (180, 120), or 140 x 80.
    const QRectF box = *c.view.pointer().hitTester().groupResizeRect();
    c.drag(box.bottomRight(), box.topLeft() + (box.bottomRight() - box.topLeft()) * 1.5);
    // The ellipse starts at the group's top-left corner, the fixed point of the resize, so its
    // start does not move.
    EXPECT_EQ(doc.annotations()[0].start, QPointF(40, 40));
    EXPECT_NEAR(doc.annotations()[1].end.x(), 40 + 140 * 1.5, 0.01);
    EXPECT_NEAR(doc.annotations()[1].end.y(), 40 + 80 * 1.5, 0.01);
    c.grab("handle-group-corner");

    // The pen: three points, the rubber band to the pointer, then a click near the first.
    doc.setAnnotations({});
    doc.setSelection({});
    c.view.pointer().setTool(Tool::pen);
    for (QPointF p : {QPointF(60, 200), QPointF(160, 150), QPointF(230, 250)})
        QTest::mouseClick(&c.view, Qt::LeftButton, {}, c.at(p));
    c.hover({120, 270});
    EXPECT_EQ(c.view.viewState().penPreview, QPointF(120, 270));
    EXPECT_EQ(c.view.cursor().shape(), Qt::CrossCursor);
    const QImage building = c.grab("pen-building");
    // The first point's yellow dot is drawn.
    const QColor dot = building.pixelColor(c.at({60, 200}));
    // Yellow has strong red and weak blue. The capture's background has a blue of 244, so a
    // missing dot would fail the second check.
    EXPECT_GT(dot.red(), 200);
    EXPECT_LT(dot.blue(), 80);
    // The click is under 3 points from the first one, so it closes the polygon and adds no fourth
    // anchor.
    QTest::mouseClick(&c.view, Qt::LeftButton, {}, c.at({62, 202}));
    ASSERT_EQ(doc.annotations().size(), 1u);
    EXPECT_EQ(doc.annotations()[0].shapeAnchors.size(), 3u);
    // Closing the polygon also ends the pen tool and leaves the new shape selected, ready for its
    // handles.
    EXPECT_EQ(c.view.pointer().tool, Tool::select);
    EXPECT_EQ(doc.selection(), (std::set<std::int64_t>{0}));
    c.grab("pen-polygon");
}
