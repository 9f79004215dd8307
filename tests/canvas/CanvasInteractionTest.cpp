#include "LookGrab.h"
#include "canvas/CanvasView.h"

#include "InteractionTestSupport.h"
#include "canvas/chrome/HandleChromeView.h"
#include "canvas/chrome/SelectionChrome.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QTest>
#include <QThread>
#include <QWindow>
#include <gtest/gtest.h>

#include <cmath>

using namespace pictavo;
using pictavo::test::shape;

namespace {

CapturedImage whiteCapture(QSize size = {400, 300}) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return {image, QSizeF(size), false};
}

// Where a document point lies in the widget.
QPoint widgetPoint(const CanvasView &view, QPointF doc) {
    const double m = const_cast<CanvasView &>(view).sizer().magnification();
    const QPointF w = (doc + const_cast<CanvasView &>(view).sizer().canvasOrigin()) * m;
    return QPoint(int(std::lround(w.x())), int(std::lround(w.y())));
}

void waitExposed(QWidget &w) {
    w.show();
    for (int i = 0; i < 200 && !(w.windowHandle() && w.windowHandle()->isExposed()); ++i) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
}

// The extent in pixels of the drawn handle around `centre`: the bounding box of every pixel
// within `reach` of it that the chrome painted.
QSize paintedExtent(const QImage &image, QPoint centre, int reach) {
    int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
    for (int y = centre.y() - reach; y <= centre.y() + reach; ++y)
        for (int x = centre.x() - reach; x <= centre.x() + reach; ++x)
            if (image.rect().contains(x, y) && qAlpha(image.pixel(x, y)) > 128) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    return x1 < x0 ? QSize() : QSize(x1 - x0 + 1, y1 - y0 + 1);
}

} // namespace

// Handles keep their size on screen: the same pixels at every magnification (0.01 is floored
// to 0.05 by the view).
TEST(CanvasInteraction, ChromeHandlesKeepTheirScreenSize) {
    std::optional<QSize> first;
    for (double mag : {0.01, 1.0, 4.0}) {
        CanvasView view(whiteCapture({4000, 3000}));
        view.document().framing = test::bareFraming();
        view.document().setAnnotations({shape(Tool::rect, {1000, 1000}, {2000, 1600})});
        view.document().setSelection({0});
        view.sizer().setMagnification(mag);
        view.applyWorkspaceFrame();
        view.chrome()->setGeometry(view.rect());
        const QPoint corner = widgetPoint(view, {2000, 1600});
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.translate(32 - corner.x(), 32 - corner.y());
            view.chrome()->drawChrome(p);
        }
        test::saveLookGrab(image, QStringLiteral("CanvasInteraction"),
                           QStringLiteral("chrome-%1").arg(mag));
        const QSize extent = paintedExtent(image, {32, 32}, 5);
        ASSERT_TRUE(extent.isValid()) << "no handle drawn at magnification " << mag;
        EXPECT_GE(extent.width(), 7) << mag;
        EXPECT_LE(extent.width(), 9) << mag;
        if (first) {
            EXPECT_NEAR(extent.width(), first->width(), 1) << mag;
            EXPECT_NEAR(extent.height(), first->height(), 1) << mag;
        } else {
            first = extent;
        }
        // The handle's inside is white, its rim the accent colour.
        EXPECT_EQ(QColor(image.pixel(32, 32)), QColor(Qt::white)) << mag;
    }
}

TEST(CanvasInteraction, ChromeShowsTheLockBadgeInsteadOfHandles) {
    CanvasView view(whiteCapture());
    view.document().framing = test::bareFraming();
    Annotation a = shape(Tool::rect, {100, 100}, {200, 160});
    a.locked = true;
    view.document().setAnnotations({a});
    view.document().setSelection({0});
    view.applyWorkspaceFrame();
    view.chrome()->setGeometry(view.rect());
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        view.chrome()->drawChrome(p);
    }
    const QPoint corner = widgetPoint(view, {200, 160});
    EXPECT_FALSE(paintedExtent(image, corner, 2).isValid()) << "no handle on a locked selection";
    // The orange pill sits right of the top-right corner, above it.
    const QPoint badge = widgetPoint(view, {200, 100}) + QPoint(12, -8);
    const QColor c(image.pixel(badge));
    EXPECT_GT(c.red(), 200);
    EXPECT_LT(c.blue(), 80);
}

// Real mouse events on the widget at magnification 2: a rectangle is drawn, selected, moved
// past the threshold (3 screen pixels, 1.5 document points) and undone.
TEST(CanvasInteraction, MouseGesturesOnTheWidgetAtMagnificationTwo) {
    CanvasView view(whiteCapture());
    view.document().framing = test::bareFraming();
    view.sizer().setMagnification(2);
    view.applyWorkspaceFrame();
    waitExposed(view);
    ASSERT_TRUE(view.windowHandle() && view.windowHandle()->isExposed());

    view.pointer().tool = Tool::rect;
    QTest::mousePress(&view, Qt::LeftButton, {}, widgetPoint(view, {50, 40}));
    QTest::mouseMove(&view, widgetPoint(view, {100, 70}));
    QTest::mouseMove(&view, widgetPoint(view, {150, 90}));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, widgetPoint(view, {150, 90}));
    ASSERT_EQ(view.document().annotations().size(), 1u);
    EXPECT_EQ(view.document().annotations()[0].start, QPointF(50, 40));
    EXPECT_EQ(view.document().annotations()[0].end, QPointF(150, 90));

    view.pointer().tool = Tool::select;
    // Hovering sets the cursor for what lies under the pointer.
    struct Hover {
        QPointF doc;
        Qt::CursorShape shape;
    } hovers[] = {{{100, 60}, Qt::OpenHandCursor},
                  {{148, 88}, Qt::CrossCursor}, // within 8 screen points of the bottom-right handle
                  {{300, 250}, Qt::ArrowCursor}};
    for (const Hover &h : hovers) {
        QTest::mouseMove(&view, widgetPoint(view, h.doc));
        // On a real X server the move arrives as an event of its own: give it a moment.
        QElapsedTimer waited;
        waited.start();
        while (view.cursor().shape() != h.shape && waited.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(view.cursor().shape(), h.shape) << h.doc.x() << ", " << h.doc.y();
    }
    // Two widget pixels are one document point: under the threshold, nothing moves.
    QTest::mousePress(&view, Qt::LeftButton, {}, widgetPoint(view, {100, 60}));
    QTest::mouseMove(&view, widgetPoint(view, {100, 60}) + QPoint(2, 0));
    EXPECT_EQ(view.document().annotations()[0].start, QPointF(50, 40));
    QTest::mouseMove(&view, widgetPoint(view, {130, 60}));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, widgetPoint(view, {130, 60}));
    EXPECT_EQ(view.document().annotations()[0].start, QPointF(80, 40));
    EXPECT_EQ(view.document().undoStack.size(), 2u) << "the creation and the move";

    view.undo();
    EXPECT_EQ(view.document().annotations()[0].start, QPointF(50, 40));
    EXPECT_EQ(view.document().selection(), (std::set<std::int64_t>{0}));
}
