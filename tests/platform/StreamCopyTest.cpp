// Movies whose streams are copied into another file (an MPEG-4 re-wrap, the sound as M4A): every
// packet of picture and sound reaches the new file unchanged and at its time, and a FIFO named
// like a movie is refused rather than waited on. Checked with ffprobe, an outside reader.
#include "platform/M4AExtract.h"
#include "platform/MovieRewrap.h"

#include "FifoTrap.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace pictavo {
namespace {

std::optional<QString> ffmpegRun(const QString &program, const QStringList &args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(p.readAllStandardOutput());
}

// One line a packet of the first stream of `kind` ("v" or "a"): its time, length, key flag and
// the MD5 of its bytes.
QStringList packets(const QString &file, const char *kind) {
    const QString out =
        ffmpegRun("ffprobe",
                  {"-v", "error", "-select_streams", QStringLiteral("%1:0").arg(kind),
                   "-show_data_hash", "MD5", "-show_entries",
                   "packet=pts_time,dts_time,size,flags,data_hash", "-of", "csv=p=0", file})
            .value_or(QString());
    return out.split('\n', Qt::SkipEmptyParts);
}

QStringList streamKinds(const QString &file) {
    return ffmpegRun("ffprobe",
                     {"-v", "error", "-show_entries", "stream=codec_type", "-of", "csv=p=0", file})
        .value_or(QString())
        .split('\n', Qt::SkipEmptyParts);
}

// A QuickTime movie with picture, AAC sound and a timecode track.
QString quickTimeMovie(const QTemporaryDir &dir) {
    const QString path = dir.filePath("source.mov");
    const auto made =
        ffmpegRun("ffmpeg", {"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                             "testsrc2=size=160x90:rate=25:duration=1", "-f", "lavfi", "-i",
                             "sine=frequency=440:duration=1", "-c:v", "mpeg4", "-c:a", "aac",
                             "-timecode", "01:00:00:00", "-shortest", path});
    return made ? path : QString();
}

TEST(StreamCopy, ARewrapCarriesEveryPictureAndSoundPacketUnchanged) {
    QTemporaryDir dir;
    const QString mov = quickTimeMovie(dir);
    ASSERT_FALSE(mov.isEmpty()) << "ffmpeg could not write the source movie";
    ASSERT_EQ(streamKinds(mov), QStringList({"video", "audio", "data"}));
    for (const bool m4v : {false, true}) {
        const QString out = dir.filePath(m4v ? "copy.m4v" : "copy.mp4");
        std::string error;
        ASSERT_TRUE(MovieRewrap::rewrap(mov.toStdString(), out.toStdString(), m4v, &error))
            << error;
        // The timecode comes back as the muxer's own track, made from the picture's tags.
        EXPECT_EQ(streamKinds(out).mid(0, 2), QStringList({"video", "audio"})) << m4v;
        EXPECT_EQ(packets(out, "v"), packets(mov, "v")) << m4v;
        EXPECT_EQ(packets(out, "a"), packets(mov, "a")) << m4v;
        EXPECT_EQ(packets(out, "v").size(), 25) << m4v;
    }
}

TEST(StreamCopy, AnAacSoundBecomesAnM4aOfTheSamePackets) {
    QTemporaryDir dir;
    const QString mov = quickTimeMovie(dir);
    ASSERT_FALSE(mov.isEmpty()) << "ffmpeg could not write the source movie";
    const QString out = dir.filePath("sound.m4a");
    std::string error;
    ASSERT_EQ(M4AExtract::extract(mov.toStdString(), out.toStdString(), &error),
              M4AExtract::Result::written)
        << error;
    EXPECT_EQ(streamKinds(out), QStringList({"audio"}));
    EXPECT_FALSE(packets(out, "a").isEmpty());
    EXPECT_EQ(packets(out, "a"), packets(mov, "a"));
}

// A FIFO named like a movie would hold either copy until a writer came; both refuse it at once.
TEST(StreamCopy, NeitherCopyWaitsOnAFifo) {
    for (const bool sound : {false, true}) {
        test::FifoTrap fifo("movie.mov");
        ASSERT_TRUE(fifo.made());
        QTemporaryDir dir;
        const std::string out = dir.filePath(sound ? "out.m4a" : "out.mp4").toStdString();
        bool copied = true;
        std::string error;
        EXPECT_TRUE(fifo.returnsWithoutAWriter([&] {
            copied =
                sound ? M4AExtract::extract(fifo.path(), out, &error) == M4AExtract::Result::written
                      : MovieRewrap::rewrap(fifo.path(), out, false, &error);
        })) << sound;
        EXPECT_FALSE(copied) << sound;
        EXPECT_FALSE(error.empty()) << sound;
    }
}

} // namespace
} // namespace pictavo
