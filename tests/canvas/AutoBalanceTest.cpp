#include "canvas/card/AutoBalance.h"
#include "canvas/CanvasView.h"
#include "canvas/card/CardImages.h"
#include "canvas/layout/CardLayout.h"
#include "canvas/painters/PainterSet.h"
#include "canvas/render/FlattenedRender.h"
#include "canvas/state/CanvasDocument.h"
#include "canvas/state/CanvasViewState.h"

#include <QPainter>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

// A dark window on a plain background with the given margins (left, right, top, bottom) of a
// 400 x 300 capture shown at 200 x 150 points.
QImage windowOnPlain(int l, int r, int t, int b) {
    QImage img(400, 300, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(240, 240, 240));
    QPainter p(&img);
    p.fillRect(QRect(l, t, 400 - l - r, 300 - t - b), QColor(30, 34, 44));
    p.fillRect(QRect(l + 20, t + 30, 120, 10), QColor(200, 210, 220));
    return img;
}

struct Fixture {
    CanvasDocument doc{CapturedImage(windowOnPlain(10, 30, 20, 20), QSizeF(200, 150))};
    CanvasViewState view;
    CardImages images;
    AutoBalance balance{doc, view, images};
    int applied = 0;

    Fixture() {
        doc.framing.bgAutoBalance = true;
        balance.onApplied = [this] { ++applied; };
    }
    bool waitApplied(int count) {
        return QTest::qWaitFor([&] { return applied >= count; }, 5000);
    }
};

// Margins 10/30/20/20 average 20: the rectangle reaches 10 pixels (5 points) past the left.
const QRectF unevenRect(-5, 0, 200, 150);

TEST(AutoBalance, ResultArrivesThroughTheEventLoop) {
    Fixture f;
    ASSERT_TRUE(f.balance.update());
    // Until the result is in, the card shows the whole capture.
    EXPECT_FALSE(f.doc.cachedBalancedRect);
    EXPECT_EQ(f.doc.effectiveContentRect(), QRectF(0, 0, 200, 150));
    EXPECT_FALSE(f.balance.update()) << "one detection per picture";
    ASSERT_TRUE(f.waitApplied(1));
    ASSERT_TRUE(f.doc.cachedBalancedRect);
    EXPECT_EQ(*f.doc.cachedBalancedRect, unevenRect);
    EXPECT_EQ(f.doc.effectiveContentRect(), unevenRect);
    ASSERT_TRUE(f.images.balancedPlane) << "the base image fills beyond the edge from the plane";
    EXPECT_EQ((*f.images.balancedBG)[0], 240);
    EXPECT_FALSE(f.balance.running());
    // A cache drop (a restore, a framing change) gets the known result back without detecting.
    f.doc.cachedBalancedRect.reset();
    EXPECT_FALSE(f.balance.update());
    EXPECT_EQ(f.doc.cachedBalancedRect, unevenRect);
    EXPECT_EQ(f.balance.started(), 1);
    ASSERT_TRUE(f.waitApplied(2)) << "the owner is told to lay out again";
}

TEST(AutoBalance, AlreadyBalancedIsDetectedOnce) {
    Fixture f;
    f.view.videoFrameOverride = windowOnPlain(20, 20, 20, 20);
    f.doc.videoTime = 0.5; // video mode: the frame is what is analysed
    ASSERT_TRUE(f.balance.update());
    ASSERT_TRUE(f.waitApplied(1));
    EXPECT_FALSE(f.doc.cachedBalancedRect);
    EXPECT_FALSE(f.balance.update());
    EXPECT_EQ(f.balance.started(), 1);
}

TEST(AutoBalance, StaleResultIsDropped) {
    struct Case {
        const char *name;
        std::function<void(Fixture &)> changeMeanwhile;
        std::optional<QRectF> want;
    };
    const Case cases[] = {
        {"the video frame moved on",
         [](Fixture &f) { f.view.videoFrameOverride = windowOnPlain(20, 20, 20, 20); },
         std::nullopt},
        {"invalidated", [](Fixture &f) { f.balance.invalidate(); }, unevenRect},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.doc.videoTime = 0.5;
        f.view.videoFrameOverride = windowOnPlain(10, 30, 20, 20);
        ASSERT_TRUE(f.balance.update());
        c.changeMeanwhile(f); // before the event loop turns: the result is stale on arrival
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.balance.dropped() == 1; }, 5000));
        // The picture shown now is detected instead, and only its result is applied.
        EXPECT_EQ(f.balance.started(), 2);
        ASSERT_TRUE(f.waitApplied(1));
        EXPECT_EQ(f.applied, 1);
        EXPECT_EQ(f.doc.cachedBalancedRect, c.want);
    }
}

TEST(AutoBalance, ResultWaitsWhileBalanceIsOff) {
    Fixture f;
    ASSERT_TRUE(f.balance.update());
    f.doc.framing.bgAutoBalance = false;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.balance.running(); }, 5000));
    EXPECT_FALSE(f.doc.cachedBalancedRect);
    EXPECT_EQ(f.applied, 0);
    f.doc.framing.bgAutoBalance = true;
    EXPECT_FALSE(f.balance.update());
    EXPECT_EQ(f.doc.cachedBalancedRect, unevenRect);
    EXPECT_EQ(f.balance.started(), 1);
}

TEST(AutoBalance, ResultAfterTheOwnerIsGoneIsIgnored) {
    CanvasDocument doc(CapturedImage(windowOnPlain(10, 30, 20, 20), QSizeF(200, 150)));
    doc.framing.bgAutoBalance = true;
    CanvasViewState view;
    CardImages images;
    {
        AutoBalance balance(doc, view, images);
        ASSERT_TRUE(balance.update());
    }
    QThreadPool::globalInstance()->waitForDone(5000);
    QTest::qWait(20);
    EXPECT_FALSE(doc.cachedBalancedRect);
    EXPECT_FALSE(images.balancedBG);
}

TEST(AutoBalance, CanvasDrawsAndThenShowsTheBalancedCard) {
    CanvasView canvas(CapturedImage(windowOnPlain(10, 30, 20, 20), QSizeF(200, 150)));
    canvas.document().framing.bgAutoBalance = true;
    canvas.document().framing.bgPadding = 0;
    canvas.applyWorkspaceFrame();
    canvas.grab(); // a draw starts the detection and shows the whole capture meanwhile
    EXPECT_FALSE(canvas.document().cachedBalancedRect);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return canvas.document().cachedBalancedRect.has_value(); }, 5000));
    EXPECT_EQ(*canvas.document().cachedBalancedRect, unevenRect);
    EXPECT_EQ(canvas.document().layout().image.size(), unevenRect.size());
}

TEST(AutoBalance, ExportFillsBeyondTheCaptureFromTheBackground) {
    // The export draws with caches of its own: the strip the balanced rectangle adds left of the
    // capture still shows the capture's background, not white.
    const QImage window = windowOnPlain(10, 30, 20, 20);
    QImage tinted(window.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.fill(QColor(90, 140, 200));
    QPainter(&tinted).drawImage(QRect(10, 20, 360, 260), window, QRect(10, 20, 360, 260));
    const CanvasViewState view;
    CanvasDocument doc(CapturedImage(tinted, QSizeF(200, 150)));
    doc.framing.bgAutoBalance = true;
    doc.framing.bgPadding = 0;
    doc.framing.bgShadowSpecs.clear();
    doc.cachedBalancedRect = unevenRect;
    const auto out = FlattenedRender::renderFlattenedImage(doc, view, PainterSet::builtIn(), 2);
    ASSERT_TRUE(out);
    const QRectF image = doc.layout().image;
    const QColor strip = out->pixelColor(int(image.x() * 2) + 4, int(image.center().y() * 2));
    EXPECT_EQ(strip, QColor(90, 140, 200));
}

} // namespace
} // namespace pictavo
