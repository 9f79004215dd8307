// The bake of a canvas animation into a ProRes 4444 movie with alpha, read back with ffprobe and
// ffmpeg: frame counts and times, the pixel size, transparency, the picture of a moving
// rectangle against the canvas's own render, and the failures that leave no file.
#include "editor/html/CanvasBake.h"

#include "EventuallyTrue.h"
#include "ReadOnlyFolder.h"
#include "canvas/CanvasView.h"
#include "html/HTMLRenderer.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

using test::eventuallyTrue;

QString run(const QString &program, const QStringList &args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Frame `k` of the movie as straight RGBA, with `filter` applied first when given.
QImage frameOf(const QString &movie, int k, const QString &dir, const QString &filter = {}) {
    const QString out = dir + QStringLiteral("/f%1.png").arg(k);
    QString vf = QStringLiteral("select=eq(n\\,%1)").arg(k);
    if (!filter.isEmpty())
        vf += "," + filter;
    run("ffmpeg",
        {"-v", "error", "-y", "-i", movie, "-vf", vf, "-vframes", "1", "-pix_fmt", "rgba", out});
    return QImage(out);
}

CanvasBake::Result bakeNow(CanvasBake::Source source, CanvasBake::Options options) {
    std::optional<CanvasBake::Result> result;
    CanvasBake::bake(std::move(source), std::move(options),
                     [&](CanvasBake::Result r) { result = std::move(r); });
    EXPECT_TRUE(eventuallyTrue([&] { return result.has_value(); }, 120000));
    return result ? *result : CanvasBake::Result(QStringLiteral("no answer"));
}

QString movieOf(const CanvasBake::Result &r) {
    if (const auto *why = std::get_if<QString>(&r)) {
        ADD_FAILURE() << why->toStdString();
        return {};
    }
    return QString::fromStdString(std::get<std::filesystem::path>(r).string());
}

// A transparent canvas of `size` as video mode lays it out: no card, no padding.
CanvasBake::Source transparentCanvas(QSizeF size) {
    QImage blank(16, 16, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::transparent);
    CanvasView view(CapturedImage(blank, size));
    FramingState f = view.currentFramingState();
    f.padding = 0;
    f.shadow = 0;
    f.shadowSpecs = std::vector<ShadowSpec>{};
    f.kind = 0;
    f.color = {0, 0, 0, 0};
    return {size, {}, f};
}

// A red rectangle 40 x 40 moving 100 points to the right over 2 s.
Annotation movingRect() {
    Annotation a(Tool::rect, {20, 40}, {60, 80}, Color::rgba(1, 0, 0));
    a.filled = true;
    a.fillColor = Color::rgba(1, 0, 0);
    a.animTIn = 0;
    a.animTOut = 2;
    AnimKeyframe k0;
    k0.t = 0;
    k0.cx = 40;
    k0.cy = 60;
    AnimKeyframe k1 = k0;
    k1.t = 2;
    k1.cx = 140;
    a.animKeys = {k0, k1};
    return a;
}

double psnr(const QImage &a, const QImage &b) {
    if (a.size() != b.size())
        return 0;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            for (const double d : {p.red() - q.red(), p.green() - q.green(), p.blue() - q.blue(),
                                   p.alpha() - q.alpha()})
                sum += d * d;
        }
    const double mse = sum / (a.width() * a.height() * 4.0);
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

} // namespace

// Frame counts round halves away from zero; frame k is at k / fps and the movie lasts n / fps.
TEST(CanvasBake, FrameCountTimesAndSize) {
    QTemporaryDir dir;
    struct Case {
        double duration, fps;
        int frames;
    };
    for (const Case &c : {Case{0.1, 5, 1}, Case{0.1, 15, 2}}) {
        SCOPED_TRACE(c.fps);
        const QString movie = movieOf(
            bakeNow(transparentCanvas({40, 30}), {c.duration, c.fps, 1, dir.path().toStdString()}));
        EXPECT_TRUE(run("ffprobe", {"-v", "error", "-count_frames", "-show_entries",
                                    "stream=nb_read_frames", "-of", "default=nw=1", movie})
                        .contains(QStringLiteral("nb_read_frames=%1").arg(c.frames)));
    }

    const QString movie =
        movieOf(bakeNow(transparentCanvas({40, 30}), {2, 30, 1, dir.path().toStdString()}));
    const QString probe =
        run("ffprobe", {"-v", "error", "-select_streams", "v:0", "-count_frames", "-show_entries",
                        "stream=codec_name,profile,pix_fmt,nb_read_frames,width,height:format="
                        "duration",
                        "-of", "default=nw=1", movie});
    EXPECT_TRUE(probe.contains("codec_name=prores")) << probe.toStdString();
    EXPECT_TRUE(probe.contains("profile=4444")) << probe.toStdString();
    EXPECT_TRUE(probe.contains("pix_fmt=yuva444p")) << probe.toStdString();
    EXPECT_TRUE(probe.contains("nb_read_frames=60")) << probe.toStdString();
    EXPECT_TRUE(probe.contains("width=40\nheight=30")) << probe.toStdString();
    EXPECT_TRUE(probe.contains("duration=2.0")) << probe.toStdString();
    const QStringList times =
        run("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries", "frame=pts_time",
                        "-of", "csv=p=0", movie})
            .split('\n');
    ASSERT_EQ(times.size(), 60);
    for (int k = 0; k < 60; ++k)
        EXPECT_NEAR(times[k].toDouble(), k / 30.0, 1e-4) << k;

    // A 1 x 1 point track at scale 1 is 2 x 2 pixels; scale 2 doubles the sides.
    EXPECT_EQ(CanvasBake::pixelSize({1, 1}, 1), QSize(2, 2));
    EXPECT_EQ(CanvasBake::pixelSize({40.25, 30}, 2), QSize(81, 60));
    const QString tiny =
        movieOf(bakeNow(transparentCanvas({1, 1}), {0.1, 5, 1, dir.path().toStdString()}));
    EXPECT_TRUE(run("ffprobe", {"-v", "error", "-show_entries", "stream=width,height", "-of",
                                "default=nw=1", tiny})
                    .contains("width=2\nheight=2"));
}

// The transparent canvas stays transparent, and the moving rectangle's frame at 1 s is the
// picture the canvas itself renders at 1 s.
TEST(CanvasBake, TransparentCanvasAndMovingRectangleMatchTheCanvasRender) {
    QTemporaryDir dir;
    CanvasBake::Source source = transparentCanvas({200, 120});
    source.annotations = {movingRect()};
    const QString movie = movieOf(bakeNow(source, {2, 30, 1, dir.path().toStdString()}));
    ASSERT_FALSE(movie.isEmpty());

    const QImage alpha = frameOf(movie, 0, dir.path(), "alphaextract");
    ASSERT_FALSE(alpha.isNull());
    EXPECT_EQ(qRed(alpha.pixel(190, 110)), 0); // transparent canvas
    EXPECT_GT(qRed(alpha.pixel(40, 60)), 250); // the rectangle at t 0

    // The canvas's own render at 1.0 s, as the bake sets it up.
    QImage blank(200, 120, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::transparent);
    CanvasView view(CapturedImage(blank, QSizeF(200, 120)));
    view.setAnnotations(source.annotations);
    view.applyFramingState(source.framing);
    view.setBgFixedSize(200, 120);
    const std::optional<QImage> own = view.renderVideoFrame(1.0, blank);
    ASSERT_TRUE(own);
    const QImage expected = own->convertToFormat(QImage::Format_RGBA8888);
    const QImage baked = frameOf(movie, 30, dir.path()).convertToFormat(QImage::Format_RGBA8888);
    EXPECT_GE(psnr(baked, expected), 40);
    // The rectangle moved 50 points by then.
    EXPECT_GT(baked.pixelColor(95, 60).alpha(), 250);
    EXPECT_LT(baked.pixelColor(40, 60).alpha(), 5);
}

// The movie is written to the clip folder, which outlives the temporary folder's cleaning.
TEST(CanvasBake, WritesIntoTheClipFolderByDefault) {
    const QString movie = movieOf(bakeNow(transparentCanvas({20, 20}), {0.1, 5, 1, {}}));
    ASSERT_FALSE(movie.isEmpty());
    const std::filesystem::path path = movie.toStdString();
    EXPECT_EQ(path.parent_path(), HTMLRenderer::animClipDirectory());
    EXPECT_TRUE(path.filename().string().starts_with("pv-native-bake-"));
    EXPECT_EQ(path.extension(), ".mov");
    std::filesystem::remove(path);
}

// Without a track nothing is written; a folder the writer cannot write to gives its error and
// leaves nothing behind.
TEST(CanvasBake, FailuresLeaveNoFile) {
    QTemporaryDir dir;
    CanvasBake::Source none = transparentCanvas({20, 20});
    none.trackSize.reset();
    const CanvasBake::Result r = bakeNow(none, {1, 10, 1, dir.path().toStdString()});
    ASSERT_TRUE(std::holds_alternative<QString>(r));
    EXPECT_EQ(std::get<QString>(r), "not in video mode");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path().toStdString()));

    // A track and scale asking for frames beyond the renderer's area bound.
    const CanvasBake::Result huge =
        bakeNow(transparentCanvas({4000, 4000}), {1, 10, 4, dir.path().toStdString()});
    ASSERT_TRUE(std::holds_alternative<QString>(huge));
    EXPECT_EQ(std::get<QString>(huge), "bad render size");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path().toStdString()));

    const std::filesystem::path locked = dir.path().toStdString() + "/locked";
    std::filesystem::create_directory(locked);
    test::ReadOnlyFolder readOnly(locked);
    ASSERT_TRUE(readOnly.holds());
    const CanvasBake::Result w = bakeNow(transparentCanvas({20, 20}), {1, 10, 1, locked});
    ASSERT_TRUE(std::holds_alternative<QString>(w));
    EXPECT_FALSE(std::get<QString>(w).isEmpty());
    EXPECT_TRUE(std::filesystem::is_empty(locked));
}

} // namespace pictavo
