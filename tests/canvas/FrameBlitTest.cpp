// A widget's picture copied onto its window from several threads lands where the widget's own
// painter puts it, within the area its paint event asked for and nowhere else.
#include "canvas/render/FrameBlit.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

using namespace pictavo;

namespace {

// Opaque pixels that differ from their neighbours and from those of the other pattern.
QImage blitPattern(QSize size, bool second) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const int r = (x * 7 + y * 3) & 255, g = (x * 13) & 255, b = (y * 5) & 255;
            image.setPixel(x, y, second ? qRgb(255 - g, r, 255 - b) : qRgb(r, g, b));
        }
    return image;
}

// A widget that shows `picture` through a blit: from two threads at once, the upper and the
// lower half of its whole area, when the blit allows that, whatever area was asked for.
class BlitWidget : public QWidget {
public:
    using QWidget::QWidget;
    QImage picture;
    int paints = 0;
    bool fromThreads = false;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter out(this);
        const FrameBlit blit(out, picture, devicePixelRatioF());
        fromThreads = blit.fromAnyThread();
        const QRegion upper(0, 0, width(), height() / 2);
        const QRegion lower = QRegion(rect()) - upper;
        if (fromThreads) {
            std::thread a([&] { blit.show(upper); });
            std::thread b([&] { blit.show(lower); });
            a.join();
            b.join();
        } else {
            blit.show(rect());
        }
        ++paints;
    }
};

bool blitPainted(const BlitWidget &w, int before) {
    for (int i = 0; i < 400 && w.paints == before; ++i) {
        QApplication::processEvents();
        QThread::msleep(5);
    }
    return w.paints > before;
}

// Pixels of the window (device pixels) that differ from `expected` at each widget point.
int blitDiffering(const QImage &window, QPoint widgetAt, double dpr,
                  const std::function<QRgb(QPoint device)> &expected, const QRect &area) {
    int n = 0;
    const QRect device(QPoint(int(area.x() * dpr), int(area.y() * dpr)),
                       QSize(int(area.width() * dpr), int(area.height() * dpr)));
    for (int y = device.top(); y <= device.bottom(); ++y)
        for (int x = device.left(); x <= device.right(); ++x) {
            const QPoint at(int(widgetAt.x() * dpr) + x, int(widgetAt.y() * dpr) + y);
            n += (window.pixel(at) | 0xff000000) != (expected({x, y}) | 0xff000000);
        }
    return n;
}

} // namespace

// A widget inside a window shows its picture through the blit at its place in the window; when
// only a part of it is asked for again, only that part changes, although the threads copy the
// whole of the new picture.
TEST(FrameBlit, ThreadsCopyToTheWidgetsPlaceWithinTheAskedArea) {
    QWidget window;
    window.resize(300, 220);
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(20, 200, 40));
    window.setPalette(palette);
    BlitWidget widget(&window);
    widget.setGeometry(37, 23, 160, 120);
    const double dpr = window.devicePixelRatioF();
    const QSize pixels(int(std::ceil(160 * dpr)), int(std::ceil(120 * dpr)));
    const QImage first = blitPattern(pixels, false), second = blitPattern(pixels, true);
    widget.picture = first;
    window.show();
    ASSERT_TRUE(blitPainted(widget, 0));
    // The window's pixels are an image in memory on this platform: the threads copy.
    EXPECT_TRUE(widget.fromThreads);
    const auto grab = [&] { return window.screen()->grabWindow(window.winId()).toImage(); };
    const QImage shown = grab();
    const auto from = [](const QImage &image) {
        return [&image](QPoint p) { return image.pixel(p); };
    };
    EXPECT_EQ(blitDiffering(shown, widget.pos(), dpr, from(first), widget.rect()), 0);
    // The window around the widget keeps its own colour.
    EXPECT_EQ(QColor(shown.pixel(int(30 * dpr), int(30 * dpr))), QColor(20, 200, 40));
    EXPECT_EQ(QColor(shown.pixel(int(200 * dpr), int(150 * dpr))), QColor(20, 200, 40));

    widget.picture = second;
    const QRect asked(50, 40, 30, 50); // across the threads' halves
    const int before = widget.paints;
    widget.update(asked);
    ASSERT_TRUE(blitPainted(widget, before));
    const QImage after = grab();
    EXPECT_EQ(blitDiffering(after, widget.pos(), dpr, from(second), asked), 0);
    // Everywhere else the first picture stays.
    const QRegion rest = QRegion(widget.rect()) - asked;
    for (const QRect &r : rest)
        EXPECT_EQ(blitDiffering(after, widget.pos(), dpr, from(first), r), 0);
}

// A widget rendered into an image at an offset, and through a painter that clips, shows its
// picture there and within that clip only, threads or not.
TEST(FrameBlit, RendersIntoAnImageOrAClippedPainterLandWhereAsked) {
    BlitWidget widget;
    widget.resize(40, 30);
    // The picture and the target at the widget's pixels per point, so that a point of the
    // widget is the same pixels in both.
    const int dpr = int(std::lround(widget.devicePixelRatioF()));
    widget.picture = blitPattern(widget.size() * dpr, false);
    const QPoint at(13, 9);
    const QColor ground(20, 200, 40);
    struct Case {
        const char *name;
        QRect clip; // target points; empty: none
    };
    for (const Case &c : {Case{"into an image", QRect()},
                          Case{"through a clipped painter", QRect(20, 12, 15, 20)}}) {
        QImage target(QSize(100, 80) * dpr, QImage::Format_ARGB32_Premultiplied);
        target.setDevicePixelRatio(dpr);
        target.fill(ground);
        if (c.clip.isEmpty()) {
            widget.render(&target, at);
        } else {
            QPainter p(&target);
            p.setClipRect(c.clip);
            widget.render(&p, at);
        }
        const QRect points =
            QRect(at, widget.size()) & (c.clip.isEmpty() ? QRect(0, 0, 100, 80) : c.clip);
        const QRect shown(points.topLeft() * dpr, points.size() * dpr);
        int differing = 0;
        for (int y = 0; y < target.height(); ++y)
            for (int x = 0; x < target.width(); ++x) {
                const QRgb want = shown.contains(x, y)
                                      ? widget.picture.pixel(x - at.x() * dpr, y - at.y() * dpr)
                                      : ground.rgba();
                differing += (target.pixel(x, y) | 0xff000000) != (want | 0xff000000);
            }
        EXPECT_EQ(differing, 0) << c.name;
    }
}
