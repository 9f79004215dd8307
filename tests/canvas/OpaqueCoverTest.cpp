// Opaque movie frames hide what lies below them: the canvas leaves it undrawn there, and every
// pixel comes out as when everything is drawn. Only a frame that paints its whole box opaque
// hides anything.
#include "canvas/render/OpaqueCover.h"

#include "canvas/CanvasView.h"
#include "document/payload/CapturedImage.h"

#include "CanvasTestSupport.h"

#include <QPainter>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

// A movie frame with detail in every pixel (so the smoothing of its scaling shows), opaque.
QImage movieFrame(int w, int h, int hue) {
    QImage frame(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            frame.setPixel(
                x, y, QColor::fromHsv(hue, 40 + (x * 7 + y * 3) % 200, 80 + (x ^ y) % 170).rgb());
    return frame;
}

// The same pixels in a format with alpha: drawn the same, but never taken as opaque.
QImage withAlphaChannel(const QImage &frame) {
    return frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

constexpr QRectF belowBox(0, 0, 200, 150);    // under the first object
constexpr QRectF aboveBox(150, 110, 100, 80); // over the four objects' meeting corner

// A 400 x 300 video canvas at a fractional magnification: a red box, four movie objects in the
// quarters of the canvas (the first over the box), and a yellow box over them all.
struct Scene {
    CanvasView view;
    explicit Scene(bool blankBase)
        : view(CapturedImage(movieFrame(400, 300, 120), QSizeF(400, 300), blankBase)) {
        CanvasDocument &doc = view.document();
        doc.framing = test::bareFraming();
        if (blankBase) {
            doc.framing.bgKind = BGKind::solid;
            doc.framing.bgColor = Color::rgba(1, 1, 1, 1);
        }
        std::vector<Annotation> list;
        list.emplace_back(Tool::rect, belowBox.topLeft(), belowBox.bottomRight(),
                          Color::rgba(1, 0, 0, 1));
        list.back().filled = true;
        for (int i = 0; i < 4; ++i) {
            const QPointF at(200.0 * (i % 2), 150.0 * (i / 2));
            list.emplace_back(Tool::object, at, at + QPointF(200, 150), Color::rgba(1, 1, 1, 1));
            list.back().videoObjectPath = "/nonexistent/but/badges/draw/the/same.mp4";
            list.back().animTIn = 0;
            list.back().animTOut = 10;
        }
        list.emplace_back(Tool::rect, aboveBox.topLeft(), aboveBox.bottomRight(),
                          Color::rgba(1, 1, 0, 1));
        list.back().filled = true;
        doc.setAnnotations(std::move(list));
        doc.videoTime = 1.0;
        view.viewState().videoFrameOverride = movieFrame(640, 480, 30);
        view.viewState().videoTransparencyChecker = true;
        setFrames(false);
        view.resize(517, 389); // a magnification that puts the objects' edges inside pixels
    }
    // The objects' frames, `opaque` as decoded (without alpha) or the same pixels with alpha.
    void setFrames(bool opaque) {
        for (std::int64_t i = 1; i <= 4; ++i) {
            const QImage frame = movieFrame(173, 131, int(i) * 70);
            view.viewState().videoObjectFrames[i] = opaque ? frame : withAlphaChannel(frame);
        }
    }
    // The widget's picture, and how many annotations its paint drew.
    std::pair<QImage, std::int64_t> paint() {
        view.refresh();
        const std::int64_t before = view.annotationsDrawn();
        QImage shown = view.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        return {shown, view.annotationsDrawn() - before};
    }
    // The widget pixel over a document point (the bare framing puts the document at the
    // canvas's origin, at scale 1).
    QPoint widgetPoint(QPointF document) const {
        const QPoint at = view.canvasToWidget().map(document).toPoint();
        const QPointF back = view.imagePoint(QPointF(at));
        EXPECT_LT(std::abs(back.x() - document.x()) + std::abs(back.y() - document.y()), 3);
        return at;
    }
};

TEST(OpaqueCover, FramesHideWhatIsBelowAndThePictureStaysTheSame) {
    for (const bool blankBase : {false, true}) {
        SCOPED_TRACE(blankBase ? "blank base on a white background" : "movie base on the checker");
        Scene scene(blankBase);
        const auto [everything, drawnAll] = scene.paint();
        EXPECT_EQ(drawnAll, 6) << "frames with alpha hide nothing";
        scene.setFrames(true);
        const auto [covered, drawnCovered] = scene.paint();
        EXPECT_EQ(drawnCovered, 5) << "the red box under the first frame is left undrawn";
        ASSERT_EQ(covered.size(), everything.size());
        EXPECT_EQ(test::largestChannelGap(covered, everything), 0);
        // The box drawn above the frames still shows over them.
        const QColor above(covered.pixel(scene.widgetPoint(aboveBox.center())));
        EXPECT_TRUE(above.red() > 200 && above.green() > 200 && above.blue() < 50)
            << above.name().toStdString();
    }
}

// A frame that does not paint its whole box opaque lets the red box below it show: the box is
// drawn, and the picture is the one drawn with everything.
TEST(OpaqueCover, FramesThatLetWhatIsBelowShowHideNothing) {
    struct Case {
        const char *what;
        std::function<void(Annotation &, QImage &)> change;
        QPointF redShowsAt; // a document point where the red box shows through, if one
    };
    const Case cases[] = {
        {"half transparent", [](Annotation &a, QImage &) { a.opacity = 0.5; }, {100, 75}},
        {"faded in", [](Annotation &a, QImage &) { a.animFadeIn = 4; }, {100, 75}},
        {"rotated", [](Annotation &a, QImage &) { a.rotation = 0.3; }, {3, 3}},
        {"flipped", [](Annotation &a, QImage &) { a.flipH = true; }, {-1, -1}},
        {"masked by an ellipse", [](Annotation &a, QImage &) { a.maskShape = 2; }, {3, 3}},
        {"a frame with clear pixels",
         [](Annotation &, QImage &frame) {
             frame = withAlphaChannel(frame);
             QPainter p(&frame);
             p.setCompositionMode(QPainter::CompositionMode_Source);
             p.fillRect(QRect(40, 30, 60, 50), Qt::transparent);
         },
         {100, 75}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Scene scene(false);
        std::vector<Annotation> list = scene.view.document().annotations();
        QImage frame = movieFrame(173, 131, 70);
        c.change(list[1], frame);
        scene.view.document().setAnnotations(list);
        scene.setFrames(true);
        scene.view.viewState().videoObjectFrames[1] = frame;
        const auto [shown, drawn] = scene.paint();
        EXPECT_EQ(drawn, 6) << "the red box below is drawn";
        if (c.redShowsAt.x() >= 0) {
            const QColor at(shown.pixel(scene.widgetPoint(c.redShowsAt)));
            EXPECT_GT(at.red(), at.green() + 40) << "the red box shows through";
        }
        // The others' frames with alpha hide nothing; this object's frame stays as it was (a
        // turned picture's edges blend differently from a source with alpha).
        scene.setFrames(false);
        scene.view.viewState().videoObjectFrames[1] = frame;
        const auto [everything, drawnAll] = scene.paint();
        EXPECT_EQ(drawnAll, 6);
        EXPECT_EQ(test::largestChannelGap(shown, everything), 0);
    }
}

TEST(OpaqueCover, OnlyWholePixelsInsideBothTheBoxAndTheClipCount) {
    struct Case {
        QRectF box, clip;
        QRect pixels;
    } cases[] = {
        {{0, 0, 10, 10}, {0, 0, 100, 100}, {0, 0, 10, 10}},
        {{0.5, 0.5, 10, 10}, {0, 0, 100, 100}, {1, 1, 9, 9}},
        {{-5.2, 2, 10, 3.9}, {0, 0, 100, 100}, {0, 2, 4, 3}},
        {{0, 0, 10, 10}, {2.5, 0, 5, 100}, {3, 0, 4, 10}},
        {{0.2, 0.2, 0.9, 0.9}, {0, 0, 100, 100}, {}}, // no whole pixel
        {{0, 0, 10, 10}, {20, 20, 5, 5}, {}},
        {{0, 0, 1e12, 10}, {0, 0, 1e12, 100}, {}}, // too far to round exactly
    };
    for (const Case &c : cases) {
        OpaqueCover cover;
        cover.add(3, c.box, c.clip);
        EXPECT_EQ(cover.from(0), QRegion(c.pixels)) << c.box.x() << " " << c.clip.x();
        EXPECT_EQ(cover.empty(), c.pixels.isEmpty());
        EXPECT_TRUE(cover.from(4).isEmpty()) << "a picture covers only the steps before it";
    }
    OpaqueCover two;
    two.add(2, {0, 0, 10, 10}, {0, 0, 100, 100});
    two.add(5, {10, 0, 10, 10}, {0, 0, 100, 100});
    EXPECT_TRUE(two.hides(0, QRect(0, 0, 20, 10)));
    EXPECT_FALSE(two.hides(3, QRect(0, 0, 20, 10))) << "only the second lies above step 3";
    EXPECT_TRUE(two.hides(3, QRect(10, 0, 10, 10)));
    EXPECT_FALSE(two.hides(0, QRect(0, 0, 21, 10)));
}

} // namespace
} // namespace pictavo
