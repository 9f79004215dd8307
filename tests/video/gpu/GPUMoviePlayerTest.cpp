// A movie object's GPU player over a real movie: a seek asked for before the movie is open lands
// on its frame, which reaches the clip's surface and makes the player ready; a file that will
// not open reports failure and never becomes ready; the planes it plays with leave its exact
// frames as they were.
#include "video/gpu/GPUMoviePlayer.h"

#include "video/gpu/GPUGradeBox.h"
#include "video/gpu/GPUPassthroughView.h"
#include "video/playback/MoviePlayer.h"

#include "../../support/EventuallyTrue.h"
#include "../sources/MediaFixtures.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace pictavo;
using pictavo::test::runTool;

TEST(GPUMoviePlayer, EarlySeekLandsOnItsFrameAndMakesThePlayerReady) {
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X server";
    QTemporaryDir dir;
    const QString movie = dir.filePath("colours.mp4");
    QStringList args{"-v", "error", "-y"};
    for (const char *c : {"red", "lime", "blue"})
        args << "-f"
             << "lavfi"
             << "-i" << QStringLiteral("color=c=%1:s=160x90:r=30:d=1").arg(c);
    args << "-filter_complex"
         << "concat=n=3:v=1:a=0"
         << "-c:v"
         << "libx264"
         << "-pix_fmt"
         << "yuv420p" << movie;
    ASSERT_FALSE(runTool("ffmpeg", args).startsWith("FAILED"));

    GPUPassthroughView view(std::make_shared<GPUGradeBox>());
    view.resize(160, 90);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    GPUMoviePlayer player(MoviePlayer::make(movie.toStdString()), &view);
    bool done = false;
    player.seek(2.5, [&] { done = true; }); // before the movie is open
    EXPECT_FALSE(player.readyForDisplay());
    ASSERT_TRUE(test::eventuallyTrue([&] {
        player.pump();
        view.grabFramebuffer();
        return player.readyForDisplay();
    }));
    EXPECT_TRUE(done);
    EXPECT_EQ(player.status(), 1);
    EXPECT_NEAR(player.currentTime(), 2.5, 1.0 / 30);
    const QRgb centre = view.grabFramebuffer().pixel(80, 45);
    EXPECT_LT(qRed(centre), 40);
    EXPECT_LT(qGreen(centre), 40);
    EXPECT_GT(qBlue(centre), 200); // the third second is blue

    // A movie player asked for planes, muted before it loads (as the GPU player makes it), still
    // gives exact frames, its decoder for them opened on first use.
    std::unique_ptr<TrackPlayer> planar = MoviePlayer::make(movie.toStdString());
    planar->preferPlanes();
    planar->setVolume(0);
    ASSERT_TRUE(planar->load().size.has_value());
    const std::optional<QImage> exact = planar->frameAccurate(1.5);
    ASSERT_TRUE(exact.has_value());
    const QRgb second = exact->pixel(80, 45);
    EXPECT_LT(qRed(second), 40);
    EXPECT_GT(qGreen(second), 200); // the second second is lime
    EXPECT_LT(qBlue(second), 40);

    QTemporaryDir bad;
    const QString broken = bad.filePath("broken.mp4");
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a movie");
    f.close();
    GPUMoviePlayer failing(MoviePlayer::make(broken.toStdString()), &view);
    failing.seek(1, [] {});
    ASSERT_TRUE(test::eventuallyTrue([&] { return failing.status() != 0; }));
    EXPECT_EQ(failing.status(), 2);
    failing.pump();
    EXPECT_FALSE(failing.readyForDisplay());
}
