// The package's pictures: the background still, transparent decoration stills and ProRes 4444
// decoration movies with alpha, drawn by the live canvas, which gets everything back afterwards.
#include "video/fcpxml/ResolveExport.h"

#include "FcpxmlChecks.h"
#include "canvas/CanvasView.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pictavo;
namespace fs = std::filesystem;

namespace {

// Filled, so that a pixel inside it shows the colour and opacity of the annotation itself. The
// tests sample it at (W / 2 - 20, H / 2 - 10), which has to stay inside the box if these points or
// the padding change.
Annotation redBox(double opacity = 1) {
    Annotation a(Tool::rect, {40, 30}, {120, 80}, Color::rgba(1, 0, 0));
    a.filled = true;
    a.fillColor = Color::rgba(1, 0, 0);
    a.opacity = opacity;
    return a;
}

// Each layer has its own colour: blue card, green background, red box, yellow arrow. A single
// pixel is therefore enough to tell which of them was drawn.
struct ResolveExportRender : ::testing::Test {
    QTemporaryDir dir;
    CanvasView canvas{
        CapturedImage{test::solidShot(192, 108, QColor(0, 0, 255)), QSizeF(192, 108), false}};
    ResolveExport::Track track;
    // The frame size in pixels, worked out from the layout once the padding is set. A test that
    // changes the framing would have to work them out again.
    int W = 0, H = 0;

    void SetUp() override {
        canvas.document().framing.bgKind = BGKind::solid;
        canvas.document().framing.bgColor = Color::rgba(0, 1, 0);
        canvas.document().framing.bgPadding = 20;
        Annotation other(Tool::arrow, {5, 5}, {50, 50}, Color::rgba(1, 1, 0));
        canvas.document().setAnnotations({redBox(), other});
        // A selection gives the renderer a state to put back; with none, losing it would go
        // unnoticed.
        canvas.document().setSelection({1});
        const QSizeF size = canvas.document().layout().canvas;
        W = ResolveExport::frameSide(size.width());
        H = ResolveExport::frameSide(size.height());
    }
    fs::path file(const char *name) const { return fs::path(dir.path().toStdString()) / name; }
    QString qfile(const char *name) const { return QString::fromStdString(file(name).string()); }

    // The canvas as it was before the renderer borrowed it.
    void expectCanvasBack() {
        // Has to stop the test when the count is wrong, because the next line reads the second
        // element.
        ASSERT_EQ(canvas.document().annotations().size(), 2u);
        EXPECT_EQ(canvas.document().annotations()[1].tool, Tool::arrow);
        EXPECT_EQ(canvas.document().selection(), std::set<std::int64_t>({1}));
        EXPECT_FALSE(canvas.document().mcpDrivenChange);
        EXPECT_FALSE(canvas.viewState().overlayExportMode);
        EXPECT_TRUE(canvas.viewState().videoObjectFrames.empty());
    }
    // A frame of a movie decoded by ffmpeg, straight RGBA.
    QImage movieFrame(const char *movie, double at, const QStringList &filters = {}) {
        // The name holds only the time, so two calls for the same moment with different filters
        // write the same PNG. The -y flag lets ffmpeg overwrite it, and the picture is loaded
        // before the next call.
        const QString png = dir.filePath(QString("frame-%1.png").arg(at));
        QStringList args{"-v", "error", "-y", "-ss", QString::number(at), "-i", qfile(movie)};
        if (!filters.isEmpty())
            args << "-vf" << filters.join(',');
        args << "-frames:v"
             << "1"
             << "-pix_fmt"
             << "rgba" << png;
        const QString out = test::runTool("ffmpeg", args, true);
        EXPECT_FALSE(out.startsWith("FAILED")) << out.toStdString();
        // ARGB32 is not premultiplied, so a half-transparent red reads as 255 with alpha 128 and
        // not as 128.
        return QImage(png).convertToFormat(QImage::Format_ARGB32);
    }
};

// Gives the bare values, one to a line, without keys or section names. Counting makes ffprobe read
// the whole stream, which nb_read_frames needs, so it is asked for only where frames are counted.
QString probe(const QString &file, const QString &entries, bool count = false) {
    QStringList args{"-v", "error", "-select_streams", "v:0"};
    if (count)
        args << "-count_frames";
    args << "-show_entries" << entries << "-of"
         << "default=nw=1:nk=1" << file;
    return test::runTool("ffprobe", args).trimmed();
}

} // namespace

TEST_F(ResolveExportRender, BackgroundHoldsNoAnnotationAndTheCanvasGetsThemBack) {
    ASSERT_TRUE(ResolveExport::renderBackgroundPNG(canvas, track, file("background.png"), W, H));
    expectCanvasBack();
    // 32 bits are 8 for each of four channels: the file keeps an alpha channel even though a
    // background is drawn.
    EXPECT_TRUE(test::runTool("pngcheck", {qfile("background.png")})
                    .contains(QString("(%1x%2, 32-bit RGB+alpha").arg(W).arg(H)));
    const QImage bg(qfile("background.png"));
    ASSERT_EQ(bg.size(), QSize(W, H));
    // Two pixels in from the corner lies in the padding, where only the background colour can be.
    EXPECT_EQ(bg.pixelColor(2, 2), QColor(0, 255, 0));
    int red = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const QColor c = bg.pixelColor(x, y);
            // Strong red with little green and blue fits the box alone: the green background, the
            // blue card and the yellow arrow each fail one of the three conditions.
            red += c.red() > 128 && c.green() < 100 && c.blue() < 100;
        }
    EXPECT_EQ(red, 0);
}

// The folder does not exist, so the write fails. The background reports that by returning false,
// while a decoration still throws Fail for the same cause.
TEST_F(ResolveExportRender, BackgroundThatCannotBeWrittenIsNoError) {
    EXPECT_FALSE(
        ResolveExport::renderBackgroundPNG(canvas, track, file("missing/background.png"), W, H));
    expectCanvasBack();
}

// The canvas holds an opaque red box and an arrow of its own, but only the annotation passed in
// may appear in the picture.
TEST_F(ResolveExportRender, StillIsTheAnnotationAloneOnATransparentFrame) {
    ResolveExport::renderStillPNG(canvas, redBox(0.5), 0, W, H, file("deco_01.png"));
    expectCanvasBack();
    EXPECT_TRUE(test::runTool("pngcheck", {qfile("deco_01.png")})
                    .contains(QString("(%1x%2, 32-bit RGB+alpha").arg(W).arg(H)));
    const QImage still = QImage(qfile("deco_01.png")).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(still.pixel(2, 2)), 0); // no background, no card
    const QColor inside = still.pixelColor(W / 2 - 20, H / 2 - 10);
    // An opacity of 0.5 is 127.5 of 255, and the margin of 3 leaves room for rounding.
    EXPECT_NEAR(inside.alpha(), 128, 3);
    // Red near its maximum shows straight colour, as a premultiplied value would be about 128.
    // Hardly any blue shows that the card is not behind it.
    EXPECT_GE(inside.red(), 250);
    EXPECT_LE(inside.blue(), 5);
    // A write that fails is the user's error to see; the canvas is back all the same.
    EXPECT_THROW(
        ResolveExport::renderStillPNG(canvas, redBox(), 0, W, H, file("missing/deco_02.png")),
        ResolveExport::Fail);
    expectCanvasBack();
}

// Two seconds at 30 frames a second make 60 frames. The fade covers only the first quarter, which
// leaves a long still part for checking that unchanged frames are not drawn again.
TEST_F(ResolveExportRender, FadingDecorationMovieIsProRes4444WithAlphaOverItsSpan) {
    Annotation fading = redBox(0.5);
    fading.animFadeIn = 0.5;
    std::vector<double> reported;
    const std::int64_t rendered =
        ResolveExport::renderOverlay(track, canvas, {fading}, 0, 2.0, W, H, file("deco_01.mov"),
                                     [&](double p) { reported.push_back(p); });
    expectCanvasBack();
    const QString mov = qfile("deco_01.mov");
    EXPECT_EQ(probe(mov, "stream=codec_name,profile,width,height,pix_fmt"),
              QString("prores\n4444\n%1\n%2\nyuva444p12le").arg(W).arg(H));
    EXPECT_EQ(probe(mov, "stream=nb_read_frames", true), "60");
    EXPECT_NEAR(probe(mov, "stream=duration").toDouble(), 2.0, 0.001);
    // Fresh frames while the fade runs (to 0.5 + 1/30 s), one more, then the same picture.
    EXPECT_EQ(rendered, 18);
    EXPECT_EQ(reported.front(), 0);
    // The second report comes at frame 4 of 60, so progress is not reported for every frame.
    EXPECT_DOUBLE_EQ(reported[1], 4.0 / 60);
    EXPECT_LT(reported.back(), 1);

    // alphaextract turns the alpha plane into a grey picture, so the red channel read below is the
    // alpha. At 1 s the fade is long over.
    const QImage alpha = movieFrame("deco_01.mov", 1.0, {"alphaextract"});
    ASSERT_EQ(alpha.size(), QSize(W, H));
    EXPECT_EQ(qRed(alpha.pixel(0, 0)), 0);
    EXPECT_EQ(qRed(alpha.pixel(W - 1, H - 1)), 0);
    EXPECT_NEAR(qRed(alpha.pixel(W / 2 - 20, H / 2 - 10)), 128, 4);
    // Straight alpha: the half-transparent red is full red, not darkened.
    const QImage picture = movieFrame("deco_01.mov", 1.0);
    const QColor inside = picture.pixelColor(W / 2 - 20, H / 2 - 10);
    EXPECT_GE(inside.red(), 245);
    EXPECT_NEAR(inside.alpha(), 128, 4);
    // At the start the fade has shown nothing yet.
    EXPECT_LE(qRed(movieFrame("deco_01.mov", 0, {"alphaextract"}).pixel(W / 2 - 20, H / 2 - 10)),
              8);
}

// 0.03 s is 0.9 of a frame at 30 a second, yet the movie must not be empty.
TEST_F(ResolveExportRender, ShortDecorationGivesOneFrame) {
    Annotation fading = redBox();
    fading.animFadeOut = 0.2;
    fading.animTOut = 0.03;
    ResolveExport::renderOverlay(track, canvas, {fading}, 0, 0.03, W, H, file("deco_02.mov"));
    EXPECT_EQ(probe(qfile("deco_02.mov"), "stream=nb_read_frames", true), "1");
}

// The callback says yes at its sixth question, well within the 30 frames of this movie, so a part
// of the file has been started when the rendering stops.
TEST_F(ResolveExportRender, CancellingRemovesThePartialMovieAndGivesTheCanvasBack) {
    Annotation fading = redBox();
    fading.animFadeIn = 1;
    int asked = 0;
    EXPECT_THROW(ResolveExport::renderOverlay(track, canvas, {fading}, 0, 1, W, H,
                                              file("deco_03.mov"), {}, [&] { return ++asked > 5; }),
                 ResolveExport::Cancelled);
    // No question follows the one that was answered with yes.
    EXPECT_EQ(asked, 6);
    EXPECT_FALSE(fs::exists(file("deco_03.mov")));
    expectCanvasBack();
}

// The base annotation is on screen from 1 to 3 s, both ends included. Each variant adds a single
// cause of change, so a wrong answer points at one rule.
TEST(ResolveExportFrames, FramesChangeWhileSomethingMovesFadesPlaysOrLoops) {
    const double d = 1.0 / 30;
    Annotation still(Tool::rect, {0, 0}, {1, 1}, Color::rgba(1, 0, 0));
    still.animTIn = 1;
    still.animTOut = 3;
    Annotation keyed = still;
    keyed.animKeys = {AnimKeyframe{}, AnimKeyframe{}};
    // The keys span 1.5 to 2 s and the range counted as changing starts one frame earlier: 1.5 -
    // 1/30 is already dynamic, while 2.1 lies more than a frame past the last key.
    keyed.animKeys[0].t = 1.5;
    keyed.animKeys[1].t = 2;
    Annotation fadeOut = still;
    // Ending at 3 s, a fade of 0.5 s begins at 2.5, so the case at 2.5 is changing and the one at
    // 2.4 is not.
    fadeOut.animFadeOut = 0.5;
    Annotation looping = still;
    looping.animLoop = AnimLoopSpec{0.5, 0, false, 0};
    Annotation open = still;
    // A negative end means no end, so the annotation is still visible at 100 s.
    open.animTOut = -1;
    const struct {
        const char *what;
        Annotation a;
        double t;
        bool visible, dynamic;
    } cases[] = {
        {"before", still, 0.5, false, false},
        {"still", still, 2, true, false},
        {"at its end", still, 3, true, false},
        {"after", still, 3.1, false, false},
        {"open end", open, 100, true, false},
        {"a frame before the keys", keyed, 1.5 - d, true, true},
        {"between keys", keyed, 1.7, true, true},
        {"after the keys", keyed, 2.1, true, false},
        {"fading out", fadeOut, 2.5, true, true},
        {"before the fade", fadeOut, 2.4, true, false},
        {"looping", looping, 2.9, true, true},
    };
    for (const auto &c : cases) {
        const ResolveExport::FrameCheck check = ResolveExport::frameIsDynamic({c.a}, c.t, d);
        EXPECT_EQ(check.dynamic, c.dynamic) << c.what;
        // The signature has one entry for each annotation visible at that time and is empty when
        // there is none, which is how visibility is checked here.
        EXPECT_EQ(check.signature.size(), c.visible ? 1u : 0u) << c.what;
    }
}
