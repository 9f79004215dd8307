// A video clip's frame on the canvas carries the clip's own colour grade, on screen and in the
// exports, and a frame drawn again unchanged is not graded again.
#include "canvas/render/ClipGradeCache.h"
#include "canvas/painters/PainterSet.h"
#include "canvas/render/CanvasRenderer.h"
#include "canvas/state/CanvasDocument.h"
#include "canvas/state/CanvasViewState.h"
#include "imaging/ClipColorGrade.h"

#include "CanvasTestSupport.h"

#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pictavo;

namespace {

// Each call allocates a new QImage, so two frames of one colour have equal pixels but different
// cacheKey values. The cache test uses that to tell a new frame from a repeated one.
QImage colourFrame(QRgb colour) {
    QImage frame(40, 30, QImage::Format_ARGB32_Premultiplied);
    frame.fill(colour);
    return frame;
}

// The object spans (10, 10) to (90, 70), so its centre is (50, 40), the pixel the drawing test
// samples.
Annotation clipObject(const QString &path) {
    Annotation a(Tool::object, {10, 10}, {90, 70}, Color::rgba(0, 0, 0));
    a.videoObjectPath = path;
    return a;
}

} // namespace

TEST(ClipGradeCache, CanvasDrawsTheClipFrameWithItsGrade) {
    QTemporaryDir dir;
    const QString movie = dir.filePath("clip.mp4"); // present, so no missing-file badge
    QFile(movie).open(QIODevice::WriteOnly);
    // The capture has as many pixels as points, so one point is one pixel. Its black fill differs
    // clearly from the graded colours, so a clip that was not drawn shows up in the sample.
    QImage base(100, 80, QImage::Format_ARGB32_Premultiplied);
    base.fill(Qt::black);
    CanvasDocument doc(CapturedImage{base, QSizeF(100, 80), false});
    doc.framing = test::bareFraming();
    struct Case {
        const char *what;
        double brightness, contrast, saturation, temperature;
        std::vector<std::vector<double>> curve;
    };
    const Case cases[] = {
        {"neutral", 0, 1, 1, 0, {}},
        {"saturation 0", 0, 1, 0, 0, {}},
        {"brighter, warmer, curved", 0.1, 1.2, 1, 0.8, {{0, 0.2}, {1, 0.8}}},
    };
    // The three channels differ on purpose: on a grey frame, saturation 0 would change nothing and
    // a missing grade would pass.
    const QRgb colour = qRgb(200, 60, 30);
    const PainterSet painters = PainterSet::builtIn();
    for (const bool exporting : {false, true})
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + (exporting ? ", exporting" : ", on screen"));
            Annotation a = clipObject(movie);
            a.clipColorBrightness = c.brightness;
            a.clipColorContrast = c.contrast;
            a.clipColorSaturation = c.saturation;
            a.clipColorTemperature = c.temperature;
            a.clipColorCurve = c.curve;
            doc.setAnnotations({a});
            CanvasViewState view;
            // The key 0 is the clip's index in the annotation list set just above.
            view.videoObjectFrames[0] = colourFrame(colour);
            QImage out(doc.layout().canvas.toSize(), QImage::Format_ARGB32_Premultiplied);
            out.fill(Qt::transparent);
            {
                // The inner block destroys the painter before the pixels of out are read below.
                QPainter p(&out);
                // The caches are new for each case, so a frame graded for an earlier case cannot
                // be reused here.
                RenderCaches caches;
                CanvasRenderer r(doc, view, caches, painters);
                CanvasRenderer::Options o;
                o.isExporting = exporting;
                r.drawComposite(p, QRectF(QPointF(0, 0), doc.layout().canvas), o);
            }
            // The expected colour comes from grading the same frame directly. The frame is one
            // flat colour, so its corner can be compared with the canvas centre whatever the
            // scaling.
            const QRgb want =
                ClipColorGrade::apply(colourFrame(colour), {c.brightness, c.contrast, c.saturation,
                                                            c.temperature, c.curve})
                    .pixel(0, 0);
            const QRgb got = out.pixel(50, 40);
            EXPECT_NEAR(qRed(got), qRed(want), 1);
            EXPECT_NEAR(qGreen(got), qGreen(want), 1);
            EXPECT_NEAR(qBlue(got), qBlue(want), 1);
        }
}

TEST(ClipGradeCache, GradesAFrameOnceAndAgainWhenFrameOrGradeChanges) {
    ClipGradeCache cache;
    Annotation a = clipObject("clip.mp4");
    a.clipColorSaturation = 0;
    const QImage frame = colourFrame(qRgb(200, 60, 30));
    const QImage first = cache.graded(frame, 3, a);
    // Copies of a QImage that share their data have the same cacheKey, so the key shows whether
    // the cache handed back a stored image or made another.
    EXPECT_NE(first.cacheKey(), frame.cacheKey());
    EXPECT_EQ(qRed(first.pixel(0, 0)), qBlue(first.pixel(0, 0))); // grey
    // The same frame object with the same grade: the graded frame kept.
    EXPECT_EQ(cache.graded(frame, 3, a).cacheKey(), first.cacheKey());
    // Another clip index is an entry of its own.
    EXPECT_NE(cache.graded(frame, 4, a).cacheKey(), first.cacheKey());
    EXPECT_EQ(cache.count(), 2u);
    // A new frame, or a changed grade, is graded again.
    const QImage next = colourFrame(qRgb(200, 60, 30));
    // The pixels of next equal those of frame, so only the image's identity can cause this new
    // grading.
    const QImage again = cache.graded(next, 3, a);
    EXPECT_NE(again.cacheKey(), first.cacheKey());
    a.clipColorSaturation = 0.5;
    const QImage regraded = cache.graded(next, 3, a);
    EXPECT_NE(regraded.cacheKey(), again.cacheKey());
    // Half saturation leaves red and blue apart, so this cannot be the grey result kept before.
    EXPECT_NE(qRed(regraded.pixel(0, 0)), qBlue(regraded.pixel(0, 0)));
    // Neutral: the frame itself, and the index's entry forgotten.
    a.clipColorSaturation = 1;
    EXPECT_EQ(cache.graded(next, 3, a).cacheKey(), next.cacheKey());
    // Index 3 is dropped while the entry for index 4 stays, so the count goes from two to one.
    EXPECT_EQ(cache.count(), 1u);
}
