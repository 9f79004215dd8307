// What users get from a capture of the real display: the image drawn onto a transparent canvas
// and exported, plain or as a card on a gradient, is opaque wherever the screenshot is. Runs on
// the offscreen platform against the test's X display, and again on xcb (the `.xcb` entry).
#include "capture/CaptureEngine.h"

#include "X11TestSupport.h"
#include "canvas/painters/PainterSet.h"
#include "canvas/render/FlattenedRender.h"
#include "canvas/state/CanvasDocument.h"
#include "canvas/state/CanvasViewState.h"
#include "foundation/geometry/Geometry.h"
#include "platform/ScreenSpace.h"

#include <QTest>

#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>

using namespace pictavo;

namespace {

QRectF exportScreenRectOf(const QRectF &displayRect) {
    return ScreenSpace::toScreen(displayRect, Geometry::primaryScreenHeight());
}

CanvasFraming plain() {
    CanvasFraming f;
    f.bgKind = BGKind::none;
    f.bgPadding = 0;
    f.bgCorner = 0;
    f.bgShadowSpecs.clear();
    return f;
}

CanvasFraming cardOnGradient() {
    CanvasFraming f; // padding, rounded corners and the soft shadow of a new canvas
    f.bgKind = BGKind::linearGradient;
    f.bgLinearStops = {GradientStop{{0.9, 0.3, 0.2, 1}, 0}, GradientStop{{0.2, 0.3, 0.9, 1}, 1}};
    f.bgLinearAngle = 30;
    return f;
}

// Alpha of every pixel of the export, as a mean and the least.
struct AlphaStats {
    double mean = 0;
    int least = 255;
};

AlphaStats alphaOf(const QImage &image) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    double sum = 0;
    AlphaStats s;
    for (int y = 0; y < argb.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            sum += qAlpha(row[x]);
            s.least = std::min(s.least, qAlpha(row[x]));
        }
    }
    s.mean = sum / (double(argb.width()) * argb.height());
    return s;
}

} // namespace

TEST(CaptureExport, CapturesAreOpaqueOnATransparentCanvasAndInExports) {
    // Its window shows on the display every X test shares: only the ".xcb" run, which takes
    // turns with them, may map it.
    if (!test::onX11())
        GTEST_SKIP() << "needs the xcb platform";
    CaptureEngine::setContentSourceForTesting({});
    const QRect at(240, 180, 200, 140);
    test::PatternWindow window(at, test::testPattern(at.size(), 6), false);
    // The server lists a new window once it is mapped, which a loaded machine may delay.
    ShareableContent content;
    const CaptureWindow *listed = nullptr;
    for (int waited = 0; !listed && waited <= 15000; waited += 100) {
        if (waited) {
            QTest::qWait(100);
            CaptureEngine::setContentSourceForTesting({}); // a fresh listing, not the cached one
        }
        content = CaptureEngine::content();
        for (const auto &w : content.windows)
            if (w.windowID == window.id())
                listed = &w;
    }
    ASSERT_NE(listed, nullptr);

    const auto rect = [](const QRectF &r) {
        return CapturedImage(CaptureEngine::captureRect(exportScreenRectOf(r)), r.size());
    };
    struct Case {
        const char *what;
        std::function<CapturedImage()> take;
    } cases[] = {
        {"rectangle over the window", [&] { return rect(QRectF(at).adjusted(-20, -20, 20, 20)); }},
        {"rectangle past the screen's left edge", [&] { return rect(QRectF(-40, 200, 120, 80)); }},
        {"window", [&] { return CaptureEngine::captureWindow(*listed, std::nullopt); }},
        {"display under the pointer", [] { return CaptureEngine::captureDisplayUnderMouse(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const CapturedImage shot = c.take();
        ASSERT_FALSE(shot.cgImage.isNull());
        EXPECT_EQ(test::seeThroughPixels(shot.cgImage), 0);
        for (const CanvasFraming &framing : {plain(), cardOnGradient()}) {
            CanvasDocument doc(shot);
            doc.framing = framing;
            CanvasViewState view;
            const auto rep = FlattenedRender::exportRep(doc, view, PainterSet::builtIn());
            ASSERT_TRUE(rep);
            const AlphaStats alpha = alphaOf(*rep);
            EXPECT_EQ(alpha.mean, 255.0) << "framed " << (framing.bgKind != BGKind::none);
            EXPECT_EQ(alpha.least, 255) << "framed " << (framing.bgKind != BGKind::none);
        }
    }
}
