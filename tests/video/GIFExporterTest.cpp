// A recorded movie turned into a GIF, checked with gifsicle: frame count and size, delays, the
// loop block, the diagnostic lines, and the failures (an empty movie, an unreadable one, a GIF
// that cannot be created).
#include "video/GIFExporter.h"

#include "platform/DebugLog.h"
#include "platform/MovieWriter.h"
#include "video/GIFError.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pictavo;

namespace {

// Writes a movie lasting frames / fps seconds and returns its path. Failures are recorded as test
// failures without stopping, so the path comes back even when no movie was written.
std::filesystem::path gifTestMovie(const QTemporaryDir &dir, QSize size, int fps, int frames) {
    const std::filesystem::path path =
        dir.filePath(QString("m-%1x%2-%3.mov").arg(size.width()).arg(frames)).toStdString();
    MovieWriter::Options o;
    o.width = size.width();
    o.height = size.height();
    o.fps = fps;
    o.preset = "ultrafast";
    std::string error;
    auto writer = MovieWriter::open(path, o, &error);
    EXPECT_TRUE(writer) << error;
    QImage frame(size, QImage::Format_RGB32);
    for (int i = 0; writer && i < frames; ++i) {
        // Each frame is one flat colour, 7 degrees of hue on from the last, so neighbouring frames
        // differ.
        frame.fill(QColor::fromHsv((i * 7) % 360, 200, 220));
        writer->writeFrame(frame, i, &error);
    }
    // The movie has to be finished before its path is handed out, because callers read the file at
    // once.
    if (writer) {
        EXPECT_TRUE(writer->finish(&error)) << error;
    }
    return path;
}

// Gives an empty string when gifsicle cannot start, so the checks on its text fail instead of
// passing unnoticed.
QString gifInfo(const std::filesystem::path &gif) {
    QProcess p;
    p.start("gifsicle", {"--info", QString::fromStdString(gif.string())});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST(GIFExporter, FrameCountSizeDelaysAndLoopFollowTheRateAndTheLargestSide) {
    QTemporaryDir dir;
    // Frames are the movie's length times the GIF rate: 75 / 30 = 2.5 s at 10 fps gives 25, and
    // 0.11 s at 15 fps gives 1.65, cut to 1. The larger side shrinks to the limit, so 1280x720
    // becomes 600 by 337.5, rounded to 338, while 200x100 is under its limit and keeps its size.
    // GIF delays count hundredths of a second, so 1/15 s becomes 0.07.
    const struct {
        QSize movie;
        int fps, frames; // of the movie
        double gifFps, maxDimension;
        int wantFrames;
        QString screen, delay;
    } cases[] = {
        {{1280, 720}, 30, 75, 10, 600, 25, "600x338", "0.10s"},  // 2.5 s
        {{1920, 1080}, 30, 60, 15, 800, 30, "800x450", "0.07s"}, // 2 s
        {{200, 100}, 100, 11, 15, 800, 1, "200x100", "0.07s"},   // 0.11 s
    };
    for (const auto &c : cases) {
        const auto movie = gifTestMovie(dir, c.movie, c.fps, c.frames);
        std::filesystem::path gif = movie;
        gif.replace_extension("gif");
        GIFExporter::convert(movie, gif, c.gifFps, c.maxDimension);
        const QString info = gifInfo(gif);
        EXPECT_TRUE(info.contains(QString("%1 image").arg(c.wantFrames))) << info.toStdString();
        EXPECT_TRUE(info.contains("logical screen " + c.screen)) << info.toStdString();
        EXPECT_TRUE(info.contains("loop forever")) << info.toStdString();
        // Each image carries its own delay, so the count must match the number of frames.
        EXPECT_EQ(info.count("delay " + c.delay), c.wantFrames) << info.toStdString();
    }
    // The log is read once after the loop, so the two lines come from different cases: the start
    // line from the second, the 25 frames from the first.
    const std::string log = DebugLog::tail();
    EXPECT_NE(log.find("export: gif start frames=30 fps=15 maxDim=800"), std::string::npos);
    EXPECT_NE(log.find("export: gif done 25 frames"), std::string::npos);
}

TEST(GIFExporter, FrameCountIsTheWholePartAndAtLeastOne) {
    EXPECT_EQ(GIFExporter::frameCount(10, 15), 150);
    EXPECT_EQ(GIFExporter::frameCount(0.11, 15), 1);
    EXPECT_EQ(GIFExporter::frameCount(2.59, 10), 25);
    EXPECT_EQ(GIFExporter::frameCount(0.01, 10), 1);
}

TEST(GIFExporter, AMovieOfATenthOfASecondIsEmpty) {
    QTemporaryDir dir;
    // Just under the 0.11 s movie that converts to one frame above, so the two tests together
    // bracket the shortest length accepted.
    const auto movie = gifTestMovie(dir, {64, 64}, 100, 10); // 0.1 s
    const std::filesystem::path gif = dir.filePath("empty.gif").toStdString();
    try {
        GIFExporter::convert(movie, gif, 15, 800);
        FAIL() << "converted";
    } catch (const GIFError &e) {
        EXPECT_EQ(e.kind(), GIFError::Kind::emptyMovie);
        EXPECT_EQ(e.localizedDescription().isEmpty(), false);
    }
    // A refused movie must not leave even an empty file at the destination.
    EXPECT_FALSE(std::filesystem::exists(gif));
    EXPECT_NE(DebugLog::tail().find("export: gif aborted — empty movie"), std::string::npos);
}

TEST(GIFExporter, UnreadableMoviesAndUnwritableGifsFailAndLeaveNoGif) {
    QTemporaryDir dir;
    const auto movie = gifTestMovie(dir, {64, 64}, 30, 30);
    const std::filesystem::path truncated = dir.filePath("cut.mov").toStdString();
    std::filesystem::copy_file(movie, truncated);
    // Keeps only the first third of a good movie, so the file exists and can be opened but not
    // converted.
    std::filesystem::resize_file(truncated, std::filesystem::file_size(truncated) / 3);
    const std::filesystem::path gif = dir.filePath("cut.gif").toStdString();
    EXPECT_THROW(GIFExporter::convert(truncated, gif, 15, 800), Error);
    EXPECT_FALSE(std::filesystem::exists(gif));
    try {
        // Uses the intact movie, so the missing folder is the only reason to fail and the error
        // kind must name the destination.
        GIFExporter::convert(movie, "/nonexistent-folder/x.gif", 15, 800);
        FAIL() << "converted";
    } catch (const GIFError &e) {
        EXPECT_EQ(e.kind(), GIFError::Kind::destinationFailed);
    }
    EXPECT_NE(DebugLog::tail().find("export: gif destination create failed"), std::string::npos);
}
