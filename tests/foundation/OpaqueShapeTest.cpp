#include "foundation/OpaqueShape.h"
#include "foundation/Toast.h"
#include "foundation/ToastPanel.h"
#include "EventuallyTrue.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

using namespace pictavo;

namespace {

// A 10 × 6 window drawn at `density`: a clear frame one window pixel wide around an opaque
// inside, one soft pixel (alpha 100) at window (1, 1) and a nearly opaque one (alpha 200) at (8, 4).
QImage framedPicture(int density) {
    QImage img(10 * density, 6 * density, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.scale(density, density);
    p.fillRect(QRect(1, 1, 8, 4), QColor(20, 40, 60));
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(QRect(1, 1, 1, 1), QColor(20, 40, 60, 100));
    p.fillRect(QRect(8, 4, 1, 1), QColor(20, 40, 60, 200));
    return img;
}

} // namespace

TEST(OpaqueShape, RegionHoldsTheWindowPixelsAtLeastAsOpaqueAsAsked) {
    struct Case {
        int density;
        QPoint point;
        bool inside;
    };
    const Case cases[] = {
        {1, {0, 0}, false}, {1, {9, 5}, false}, {1, {4, 3}, true},  {1, {1, 1}, false},
        {1, {8, 4}, true},  {1, {2, 1}, true},  {2, {0, 0}, false}, {2, {9, 0}, false},
        {2, {4, 3}, true},  {2, {1, 1}, false}, {2, {8, 4}, true},  {2, {8, 1}, true},
    };
    for (const Case &c : cases) {
        const QRegion r = opaqueRegion(framedPicture(c.density), 10, 6, 160);
        EXPECT_EQ(r.contains(c.point), c.inside)
            << "density " << c.density << " at " << c.point.x() << "," << c.point.y();
        // The region is in window coordinates, whatever the picture's density.
        EXPECT_EQ(r.boundingRect(), QRect(1, 1, 8, 4)) << "density " << c.density;
    }
}

TEST(OpaqueShape, NothingToShapeGivesNoRegion) {
    EXPECT_TRUE(opaqueRegion(QImage(), 10, 6, 160).isEmpty());
    EXPECT_TRUE(opaqueRegion(framedPicture(1), 0, 6, 160).isEmpty());
    QImage clear(10, 6, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    EXPECT_TRUE(opaqueRegion(clear, 10, 6, 1).isEmpty());
}

// Xvfb runs no compositing manager: a toast's clear margin must show what lies below it, not
// the black an uncomposited translucent window shows.
TEST(OpaqueShape, AToastsCornersShowTheWindowBelowWithoutACompositor) {
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X display and the xcb platform";
    Toast::show(QStringLiteral("Saved"), 5);
    auto *panel = static_cast<ToastPanel *>(Toast::panels().back());

    QWidget below(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    below.setAutoFillBackground(true);
    QPalette pal = below.palette();
    pal.setColor(QPalette::Window, QColor(250, 250, 250));
    below.setPalette(pal);
    below.setGeometry(panel->geometry());
    below.show();
    panel->raise();
    ASSERT_EVENTUALLY(!panel->mask().isEmpty(), 3000);
    test::eventuallyTrue([] { return false; }, 300); // let both windows paint

    const QRect capsule = panel->capsuleRect().toAlignedRect();
    EXPECT_FALSE(panel->mask().contains(QPoint(1, 1)));
    EXPECT_TRUE(panel->mask().contains(capsule.center()));

    QScreen *screen = QGuiApplication::primaryScreen();
    const QPoint at = panel->geometry().topLeft();
    const QImage shot = screen->grabWindow(0, at.x(), at.y(), panel->width(), panel->height())
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(shot.isNull());
    EXPECT_GT(qGray(shot.pixel(1, 1)), 200) << "the corner shows black, not the window below";
    EXPECT_LT(qGray(shot.pixel(capsule.left() + 4, capsule.center().y())), 120)
        << "the capsule itself is not drawn";
}

// A window that already has children of its own (a layout, a timer…) still gets its shape: the
// check for an existing keeper must not take any child object for one.
TEST(OpaqueShape, AWindowWithChildrenAlreadyStillGetsItsShape) {
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X display and the xcb platform";
    struct Framed : QWidget {
        Framed() : QWidget(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint) {}
        void paintEvent(QPaintEvent *) override {
            QPainter(this).fillRect(QRect(5, 5, 30, 20), QColor(20, 40, 60));
        }
    } window;
    new QObject(&window);
    window.setAttribute(Qt::WA_TranslucentBackground);
    keepOpaqueShapeWithoutCompositor(&window);
    window.resize(40, 30);
    window.show();
    ASSERT_EVENTUALLY(!window.mask().isEmpty(), 3000);
}
