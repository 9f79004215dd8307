#include "panels/PinnedContentView.h"

#include "QuickAccessFixture.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QScreen>
#include <QWheelEvent>
#include <QWidget>

using namespace pictavo;
using namespace pictavo::test;

namespace {

using PinnedWindowTest = QuickAccessTest;

std::shared_ptr<PinnedWindow> pinOf(const CapturedImage &image) {
    PinnedWindow::pinned().push_back(PinnedWindow::create(image));
    return PinnedWindow::pinned().back();
}

void pinWheel(QWidget *w, int delta, Qt::KeyboardModifiers mods = Qt::ControlModifier) {
    const QPointF p(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent e(p, w->mapToGlobal(p), QPoint(), QPoint(0, delta), Qt::NoButton, mods,
                  Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &e);
}

TEST_F(PinnedWindowTest, OpeningSizes) {
    const QSize visible = QuickAccessOverlay::hostScreen()->availableGeometry().size();
    struct Case {
        QSize points;
        QSize opened;
    };
    const Case cases[] = {
        {{10, 10}, {50, 50}},
        {{20, 80}, {50, 200}},
        {{120, 90}, {120, 90}},
        // Larger than half the visible frame: half of it in the limiting direction.
        {{visible.width() * 3, visible.height()}, {visible.width() / 2, visible.height() / 6}},
    };
    for (const Case &c : cases) {
        const auto pin = pinOf(qaCapture(Qt::darkGreen, c.points));
        EXPECT_EQ(pin->panel()->size(), c.opened) << c.points.width() << "x" << c.points.height();
        EXPECT_TRUE(pin->panel()->isVisible());
        EXPECT_TRUE(QRect(QuickAccessOverlay::hostScreen()->availableGeometry())
                        .contains(pin->panel()->geometry()));
    }
}

TEST_F(PinnedWindowTest, TransparentMarginsAreLeftOut) {
    QImage image(200, 160, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    for (int y = 40; y < 120; ++y)
        for (int x = 20; x < 180; ++x)
            image.setPixelColor(x, y, Qt::red);
    const auto pin = pinOf(CapturedImage(image, QSizeF(200, 160)));
    EXPECT_EQ(pin->panel()->size(), QSize(160, 80));
    EXPECT_DOUBLE_EQ(pin->aspectRatio(), 2.0);
    // The pin keeps the whole capture to hand back.
    EXPECT_EQ(pin->sourceImage().cgImage.size(), QSize(200, 160));
    // It shows the visible part edge to edge inside rounded corners.
    const QImage face = pin->panel()->grab().toImage();
    EXPECT_EQ(qaCentreColour(face), QColor(Qt::red));
    EXPECT_EQ(face.pixelColor(3, 40).red(), 255);
    EXPECT_LT(face.pixelColor(0, 0).alpha(), 128);
}

TEST_F(PinnedWindowTest, CtrlWheelZoomsBetweenTheLimitsAboutTheCentre) {
    const auto pin = pinOf(qaCapture(Qt::darkGreen, {100, 50}));
    QWidget *panel = pin->panel();
    const QPoint centre = panel->geometry().center();
    pinWheel(pin->contentView(), 120);
    EXPECT_EQ(panel->size(), QSize(110, 55));
    for (int i = 0; i < 40; ++i)
        pinWheel(pin->contentView(), 240);
    EXPECT_EQ(panel->size(), QSize(400, 200)); // four times the opening width
    EXPECT_LE((panel->geometry().center() - centre).manhattanLength(), 2);
    for (int i = 0; i < 40; ++i)
        pinWheel(pin->contentView(), -120);
    EXPECT_EQ(panel->size(), QSize(100, 50)); // 50 points high at least
    // A touchpad pinch: each update carries the increment since the last one.
    for (double step : {0.25, 0.25}) {
        QNativeGestureEvent pinch(
            Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, QPointF(50, 25),
            QPointF(50, 25), pin->contentView()->mapToGlobal(QPointF(50, 25)), step, QPointF());
        QCoreApplication::sendEvent(pin->contentView(), &pinch);
    }
    EXPECT_EQ(panel->size(), QSize(156, 78)); // 100 x 1.25 x 1.25, rounded
    for (int i = 0; i < 40; ++i)
        pinWheel(pin->contentView(), -120);
    // A wheel turn without Ctrl is no zoom.
    pinWheel(pin->contentView(), 120, Qt::NoModifier);
    EXPECT_EQ(panel->size(), QSize(100, 50));
}

TEST_F(PinnedWindowTest, ADoubleClickClosesThePinAndBringsTheCardBack) {
    const std::filesystem::path file = folder / "pinned.png";
    const auto pin = pinOf(qaCapture(Qt::darkGreen, {90, 60}, file));
    std::weak_ptr<PinnedWindow> weak = pin;
    QWidget *panel = pin->panel();
    PinnedContentView *content = pin->contentView();
    const std::size_t cards = QuickAccessOverlay::stack().size();
    qaMouse(content, QEvent::MouseButtonDblClick, {45, 30});
    EXPECT_TRUE(PinnedWindow::pinned().empty());
    ASSERT_EQ(QuickAccessOverlay::stack().size(), cards + 1);
    const CapturedImage &back = QuickAccessOverlay::stack().back()->image();
    EXPECT_EQ(back.sourceURL, file);
    EXPECT_EQ(back.cgImage.size(), QSize(90, 60));
    // The window fades out and goes.
    QPointer<QWidget> gone(panel);
    EXPECT_TRUE(qaWaitFor([&] { return gone.isNull(); }, 1000));
}

TEST_F(PinnedWindowTest, TheCloseButtonShowsWhileThePointerIsOver) {
    const auto pin = pinOf(qaCapture(Qt::darkGreen, {200, 100}));
    PinnedContentView *content = pin->contentView();
    EXPECT_FALSE(content->closeButton()->isVisible());
    QEnterEvent enter(QPointF(50, 50), QPointF(50, 50), content->mapToGlobal(QPointF(50, 50)));
    QCoreApplication::sendEvent(content, &enter);
    EXPECT_TRUE(content->closeButton()->isVisible());
    EXPECT_EQ(content->closeButton()->geometry(), QRect(6, 6, 20, 20));
    content->closeButton()->click();
    EXPECT_TRUE(PinnedWindow::pinned().empty());
}

TEST_F(PinnedWindowTest, DraggingAnEdgeResizesTheWindow) {
    const auto pin = pinOf(qaCapture(Qt::darkGreen, {200, 100}));
    QWidget *panel = pin->panel();
    panel->move(300, 300);
    const QRect start = panel->geometry();
    PinnedContentView *content = pin->contentView();
    // Grab the left edge's middle and pull it 50 points left.
    qaMouse(content, QEvent::MouseButtonPress, {3, 50});
    EXPECT_EQ(content->dragEdges(), PinnedWindowGeometry::left);
    QMouseEvent move(QEvent::MouseMove, QPointF(-47, 50), content->mapToGlobal(QPointF(-47, 50)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(content, &move);
    qaMouse(content, QEvent::MouseButtonRelease, {-47, 50});
    EXPECT_EQ(content->dragEdges(), PinnedWindowGeometry::none);
    EXPECT_EQ(panel->geometry().right(), start.right());
    const auto middle = [](const QRect &r) { return r.top() + r.height() / 2.0; };
    EXPECT_NEAR(middle(panel->geometry()), middle(start), 0.5);
    EXPECT_EQ(panel->size(), QSize(250, 125));
}

} // namespace
