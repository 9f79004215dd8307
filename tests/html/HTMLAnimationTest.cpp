#include "HTMLAwait.h"
#include "html/HTMLAnimationPlan.h"
#include "html/HTMLRenderer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace pictavo {

using test::awaitHTML;
using test::failText;

namespace {

using Anim = HTMLRenderer::Animation;

HTMLRenderer::Result<Anim> animate(const QString &html, double width, double duration, double fps,
                                   std::optional<double> height = std::nullopt) {
    auto r = awaitHTML<Anim>([&](auto done) {
        HTMLRenderer::shared().renderAnimation(html, width, height, duration, fps, 1,
                                               std::move(done));
    });
    return r ? *r : HTMLRenderer::Fail(QStringLiteral("test: no completion"));
}

QString run(const QString &program, const QStringList &args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Frame k of the movie, decoded with its alpha.
QImage frameOf(const QString &movie, int k, const QString &dir) {
    const QString out = dir + QStringLiteral("/f%1.png").arg(k);
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            {"-v", "error", "-y", "-i", movie, "-vf", QStringLiteral("select=eq(n\\,%1)").arg(k),
             "-vframes", "1", "-pix_fmt", "rgba", out});
    p.waitForFinished(60000);
    return QImage(out);
}

// The left edge of the red box in a frame: the first column with an opaque red pixel.
int redLeft(const QImage &image, int y) {
    for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (c.alpha() > 200 && c.red() > 200 && c.green() < 60)
            return x;
    }
    return -1;
}

} // namespace

TEST(HTMLAnimationPlan, FrameCountsAndTheirBounds) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double duration, fps;
        std::optional<int> frames;
    } cases[] = {
        {1, 30, 30},
        {2.5, 30, 75},
        {0.2, 1, 1},
        {0.05, 30, 2},
        {0.5, 5, 3},
        {30, 60, 1800},
        {30.01, 60, std::nullopt},
        {0, 30, std::nullopt},
        {-1, 30, std::nullopt},
        {1, 0, std::nullopt},
        {nan, 30, std::nullopt},
        {1, inf, std::nullopt},
        {1e308, 1e308, std::nullopt},
        {1, 241, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HTMLAnimationPlan::frameCount(c.duration, c.fps), c.frames)
            << c.duration << " s at " << c.fps;
}

TEST(HTMLAnimationPlan, PaddingIsSymmetricAndCapped) {
    using J = nlohmann::json;
    struct Case {
        std::optional<J> reach;
        int x, y;
    } cases[] = {
        {J::array({50, 0, 0, 0}), 50, 0},    {J::array({0.2, 3.5, 12, 0}), 12, 4},
        {J::array({5000, 0, 0, 0}), 200, 0}, {J::array({0, 5000, 0, 0}), 0, 100},
        {J::array({1, 2, 3}), 0, 0},         {std::nullopt, 0, 0},
        {J::array({"a", 1, 1, 1}), 0, 0},    {J(nullptr), 0, 0},
    };
    for (const Case &c : cases) {
        const auto pad = HTMLAnimationPlan::padding(c.reach, 200, 40);
        EXPECT_EQ(pad.x, c.x) << (c.reach ? c.reach->dump() : "none");
        EXPECT_EQ(pad.y, c.y) << (c.reach ? c.reach->dump() : "none");
    }
    // A tall page caps the vertical pad at its own height.
    EXPECT_EQ(HTMLAnimationPlan::padding(J::array({0, 900, 0, 0}), 200, 300).y, 300);
}

TEST(HTMLAnimation, BadDurationsAreRefusedBeforeAnyPage) {
    for (const auto &[duration, fps] :
         {std::pair{0.0, 30.0}, std::pair{40.0, 60.0}, std::pair{1.0, std::nan("")}})
        EXPECT_EQ(failText(animate(QStringLiteral("<div></div>"), 100, duration, fps)),
                  QStringLiteral("bad duration"));
}

// A box moving 10 px a frame from 50 px left of the page: the movie is padded by 50 on each
// side, ProRes 4444 with alpha, N frames over N / fps seconds, transparent at the corners, and
// frame k shows the box where the animation puts it at k / fps (a grab that repeats the
// previous frame fails this).
TEST(HTMLAnimation, SlidingBoxBecomesAPaddedAlphaMovieFrameByFrame) {
    const QString html = QStringLiteral(
        "<style>@keyframes s{from{transform:translateX(-50px)}to{transform:translateX(50px)}}"
        "#b{width:20px;height:20px;background:#ff0000;animation:s 1s linear both}</style>"
        "<div style=\"height:40px\"><div id=\"b\"></div></div>");
    const auto r = animate(html, 200, 1, 10, 40.0);
    ASSERT_EQ(failText(r), QString());
    const Anim a = std::get<Anim>(r);
    const QString movie = a.url.toLocalFile();
    EXPECT_EQ(a.padX, 50);
    EXPECT_EQ(a.padY, 0);
    EXPECT_EQ(a.cssW, 300);
    EXPECT_EQ(a.cssH, 40);
    EXPECT_TRUE(
        movie.startsWith(QString::fromStdString(HTMLRenderer::animClipDirectory().string())));
    EXPECT_TRUE(QFileInfo(movie).fileName().startsWith("pv-html-anim-"));

    const QString probe =
        run("ffprobe", {"-v", "error", "-select_streams", "v:0", "-count_frames", "-show_entries",
                        "stream=codec_name,profile,pix_fmt,nb_read_frames,width:format=duration",
                        "-of", "default=nw=1", movie});
    EXPECT_TRUE(probe.contains("codec_name=prores")) << probe.toStdString();
    EXPECT_TRUE(probe.contains("profile=4444")) << probe.toStdString();
    EXPECT_TRUE(probe.contains("pix_fmt=yuva444p")) << probe.toStdString();
    EXPECT_TRUE(probe.contains("nb_read_frames=10")) << probe.toStdString();
    EXPECT_TRUE(probe.contains("width=300")) << probe.toStdString();
    EXPECT_TRUE(probe.contains("duration=1.0")) << probe.toStdString();

    QTemporaryDir dir;
    for (int k : {0, 3, 7}) {
        const QImage f = frameOf(movie, k, dir.path());
        ASSERT_FALSE(f.isNull()) << k;
        for (QPoint corner : {QPoint(0, f.height() - 1), QPoint(f.width() - 1, f.height() - 1)})
            EXPECT_EQ(f.pixelColor(corner).alpha(), 0) << k;
        // At k / fps the box is 10 k px along from -50 px, in a picture padded by 50.
        EXPECT_NEAR(redLeft(f, 10), 10 * k, 1) << "frame " << k;
    }
    QFile::remove(movie);
}

TEST(HTMLAnimation, ClippedReachAndTinyDurations) {
    // Overflow hidden on a parent: nothing reaches out, one frame of 1 / fps for 0.2 frames.
    const QString html = QStringLiteral(
        "<style>@keyframes s{from{transform:translateX(-500px)}to{transform:none}}"
        "#b{width:20px;height:20px;background:red;animation:s 1s linear both}</style>"
        "<div style=\"overflow:hidden;height:40px\"><div id=\"b\"></div></div>");
    const auto r = animate(html, 100, 0.04, 5, 40.0);
    ASSERT_EQ(failText(r), QString());
    const Anim a = std::get<Anim>(r);
    EXPECT_EQ(a.padX, 0);
    EXPECT_EQ(a.cssW, 100);
    const QString probe = run("ffprobe", {"-v", "error", "-count_frames", "-show_entries",
                                          "stream=nb_read_frames:format=duration", "-of",
                                          "default=nw=1", a.url.toLocalFile()});
    EXPECT_TRUE(probe.contains("nb_read_frames=1")) << probe.toStdString();
    EXPECT_TRUE(probe.contains("duration=0.2")) << probe.toStdString();
    QFile::remove(a.url.toLocalFile());

    // A far reach is capped at the page's width.
    const auto far = animate(QString(html).replace("overflow:hidden;", ""), 100, 0.2, 5, 40.0);
    ASSERT_EQ(failText(far), QString());
    EXPECT_EQ(std::get<Anim>(far).padX, 100);
    QFile::remove(std::get<Anim>(far).url.toLocalFile());
}

// A clip loops when one of the page's animations repeats without end; the word alone, in the
// text or in a finite animation's name, does not make it loop.
TEST(HTMLAnimation, EndlessAnimationsAreReported) {
    const QString box =
        QStringLiteral("<style>@keyframes infinite{from{opacity:0}to{opacity:1}}"
                       "#b{width:20px;height:20px;background:red;animation:infinite 1s %1}</style>"
                       "<div id=\"b\">infinite</div>");
    for (const auto &[count, endless] : {std::pair{"3", false}, std::pair{"infinite", true}}) {
        const auto r = animate(box.arg(QString::fromUtf8(count)), 100, 0.2, 5, 40.0);
        ASSERT_EQ(failText(r), QString());
        EXPECT_EQ(std::get<Anim>(r).endless, endless) << count;
        QFile::remove(std::get<Anim>(r).url.toLocalFile());
    }
}

// A clip folder that cannot be written (a plain file in its place: the tests run with every
// permission) fails the render with the writer's text and leaves nothing behind.
TEST(HTMLAnimation, UnwritableClipFolderFailsAndLeavesNoFile) {
    const QString folder = QString::fromStdString(HTMLRenderer::animClipDirectory().string());
    QDir(folder).removeRecursively();
    {
        QFile blocker(folder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    const auto r = animate(QStringLiteral("<div style=\"height:10px\"></div>"), 50, 0.2, 10);
    EXPECT_EQ(failText(r), QString::fromUtf8(HTMLAnimationPlan::writerNotStarted));
    EXPECT_TRUE(QFileInfo(folder).isFile());
    EXPECT_EQ(QFileInfo(folder).size(), 0);
    QFile::remove(folder);
}

} // namespace pictavo
