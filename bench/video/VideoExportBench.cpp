// The video export's pieces beside the command-line programs that do the same work, in
// interleaved rounds (medians of the per-round ratios, with their quartiles):
// - a transition blend of two 1080p pictures (dissolve, slide) per frame, beside ffmpeg's xfade
//   over the same two pictures as raw frames. ffmpeg's own time (-benchmark's rtime) is read
//   off each run; a second run that only reads the same frames gives what xfade adds;
// - WebP of a 3840 × 2160 screenshot, quality 90 and lossless, beside cwebp on the same pixels
//   as a PAM (process start included);
// - a ProRes 4444 movie of 300 1080p frames with alpha, beside ffmpeg encoding the same frames
//   fed as raw BGRA through a pipe with prores_ks, profile 4444.
#include "editor/ScreenshotPicture.h"
#include "shared/InterleavedRounds.h"
#include "shared/PamFile.h"

#include "platform/MovieWriter.h"
#include "platform/WebPEncoder.h"
#include "video/export/VideoTransitionCompositor.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace pictavo;
using pictavo::bench::InterleavedRounds;

namespace {

constexpr int kRounds = 5;
constexpr int kBlendFrames = 30; // one second of transition at 30 fps
const QSize kHd(1920, 1080);

// Median of a list of seconds.
double median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

bool writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A picture's planes in ffmpeg's gbrp layout (green, blue, red), what xfade works on.
QByteArray gbrp(const QImage &image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const qsizetype plane = qsizetype(rgb.width()) * rgb.height();
    QByteArray out(plane * 3, Qt::Uninitialized);
    auto *g = reinterpret_cast<std::uint8_t *>(out.data());
    std::uint8_t *b = g + plane, *r = b + plane;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x, ++g, ++b, ++r) {
            *g = std::uint8_t(qGreen(row[x]));
            *b = std::uint8_t(qBlue(row[x]));
            *r = std::uint8_t(qRed(row[x]));
        }
    }
    return out;
}

// The two pictures of the blends: a testsrc2 frame going out, a colour frame coming in.
struct BlendInputs {
    QTemporaryDir dir;
    QImage from, to;
    QString fromRaw, toRaw;
    std::string error;

    BlendInputs() {
        const QString a = dir.filePath("a.png"), b = dir.filePath("b.png");
        const QString size = QString("%1x%2").arg(kHd.width()).arg(kHd.height());
        if (!InterleavedRounds::runProgram({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                            ("testsrc2=s=" + size).toStdString(), "-frames:v", "1",
                                            a.toStdString()},
                                           error) ||
            !InterleavedRounds::runProgram(
                {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                 ("color=c=0x1e3ce6:s=" + size + ",drawbox=x=0:y=0:w=480:h=270:c=yellow:t=fill")
                     .toStdString(),
                 "-frames:v", "1", b.toStdString()},
                error))
            return;
        from = QImage(a).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        to = QImage(b).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        fromRaw = dir.filePath("a.gbrp");
        toRaw = dir.filePath("b.gbrp");
        if (from.isNull() || to.isNull() || !writeFile(fromRaw, gbrp(from)) ||
            !writeFile(toRaw, gbrp(to)))
            error = "the pictures could not be made";
    }

    // ffmpeg reading both pictures as kBlendFrames raw frames each, through `graph`; its
    // -benchmark rtime in seconds, or a negative number when it failed.
    double ffmpegSeconds(const QString &graph) const {
        QStringList args{"-hide_banner", "-nostats", "-v", "info", "-benchmark", "-y"};
        for (const QString &raw : {fromRaw, toRaw})
            args << "-stream_loop" << QString::number(kBlendFrames - 1) << "-f"
                 << "rawvideo"
                 << "-pix_fmt"
                 << "gbrp"
                 << "-s" << QString("%1x%2").arg(kHd.width()).arg(kHd.height()) << "-r"
                 << "30"
                 << "-i" << raw;
        args << "-filter_complex" << graph << "-map"
             << "[o]"
             << "-f"
             << "null"
             << "-";
        QProcess p;
        p.start("ffmpeg", args);
        if (!p.waitForFinished(300000) || p.exitCode() != 0)
            return -1;
        const auto m =
            QRegularExpression("rtime=([0-9.]+)s")
                .match(QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()));
        return m.hasMatch() ? m.captured(1).toDouble() : -1;
    }
};

BlendInputs &blendInputs() {
    static BlendInputs inputs;
    return inputs;
}

// range(0): 0 dissolve (xfade's fade), 1 slideLeft (xfade's slideleft).
void BM_TransitionCompose(benchmark::State &state) {
    const bool slide = state.range(0) == 1;
    BlendInputs &in = blendInputs();
    if (!in.error.empty()) {
        state.SkipWithError(in.error.c_str());
        return;
    }
    const VideoTransitionType type =
        slide ? VideoTransitionType::slideLeft : VideoTransitionType::dissolve;
    const QString xfade = QString("[0:v][1:v]xfade=transition=%1:duration=1:offset=0[o]")
                              .arg(slide ? "slideleft" : "fade");
    std::vector<double> xfadeSeconds, readSeconds;
    InterleavedRounds rounds;
    rounds.add("ours", [&](std::string &error) {
        for (int k = 0; k < kBlendFrames; ++k) {
            const auto image =
                VideoTransitionCompositor::compose(in.from, in.to, type, double(k) / kBlendFrames);
            if (!image) {
                error = "no blend";
                return false;
            }
            benchmark::DoNotOptimize(image->constBits());
        }
        return true;
    });
    rounds.add("ffmpeg_xfade", [&](std::string &error) {
        const double s = in.ffmpegSeconds(xfade);
        xfadeSeconds.push_back(s);
        error = "ffmpeg's xfade failed";
        return s >= 0;
    });
    rounds.add("ffmpeg_read", [&](std::string &error) {
        const double s = in.ffmpegSeconds("[0:v]null[o];[1:v]nullsink");
        readSeconds.push_back(s);
        error = "ffmpeg failed";
        return s >= 0;
    });
    std::vector<double> ours;
    std::string error;
    for (auto _ : state) {
        if (!rounds.round(error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        ours.push_back(rounds.lastOurs());
        state.SetIterationTime(rounds.lastOurs());
    }
    // Per frame: ours, ffmpeg's whole run (its rtime), and what xfade adds over reading.
    const double oursFrame = median(ours) / kBlendFrames;
    const double xfadeFrame = median(xfadeSeconds) / kBlendFrames;
    const double addedFrame = (median(xfadeSeconds) - median(readSeconds)) / kBlendFrames;
    state.counters["ours_frame_ms"] = oursFrame * 1000;
    state.counters["xfade_rtime_frame_ms"] = xfadeFrame * 1000;
    state.counters["xfade_added_frame_ms"] = addedFrame * 1000;
    state.counters["ratio_to_xfade_rtime"] = xfadeFrame > 0 ? oursFrame / xfadeFrame : 0;
    state.counters["ratio_to_xfade_added"] = addedFrame > 0 ? oursFrame / addedFrame : 0;
}
BENCHMARK(BM_TransitionCompose)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("slide")
    ->Iterations(kRounds)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// range(0): 0 quality 90, 1 lossless.
void BM_WebPScreenshot(benchmark::State &state) {
    const bool lossless = state.range(0) == 1;
    static QTemporaryDir dir;
    // The save menu hands over the canvas's premultiplied render.
    static const QImage shot =
        bench::screenshotPicture(3840, 2160).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    static const std::string source = dir.filePath("shot.pam").toStdString();
    static const bool written = writeFile(QString::fromStdString(source), bench::pamFile(shot));
    if (!written) {
        state.SkipWithError("the PAM could not be written");
        return;
    }
    const std::string out = dir.filePath("cwebp.webp").toStdString();
    QByteArray ours;
    InterleavedRounds rounds;
    rounds.add("ours", [&](std::string &error) {
        const auto bytes =
            WebPEncoder::encode(shot, lossless ? std::nullopt : std::optional<float>(90.f), &error);
        ours = bytes.value_or(QByteArray());
        return bytes.has_value();
    });
    rounds.add("cwebp", [&](std::string &error) {
        std::vector<std::string> argv{"cwebp", "-quiet"};
        if (lossless)
            argv.insert(argv.end(), {"-lossless", "-q", "70"});
        else
            argv.insert(argv.end(), {"-q", "90"});
        argv.insert(argv.end(), {source, "-o", out});
        return InterleavedRounds::runProgram(argv, error);
    });
    rounds.run(state);
    state.counters["bytes"] = double(ours.size());
    state.counters["cwebp_bytes"] = double(QFile(QString::fromStdString(out)).size());
}
BENCHMARK(BM_WebPScreenshot)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("lossless")
    ->Iterations(kRounds)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Decoration frames: a translucent screenshot card on nothing with an opaque marker that moves,
// premultiplied as the canvas renders them. Ten of them, shown in turn.
std::vector<QImage> decorationFrames() {
    const QImage card = bench::screenshotPicture(1280, 720);
    std::vector<QImage> frames;
    for (int i = 0; i < 10; ++i) {
        QImage frame(kHd, QImage::Format_ARGB32_Premultiplied);
        frame.fill(Qt::transparent);
        QPainter p(&frame);
        p.setOpacity(0.6);
        p.drawImage(320, 180, card);
        p.setOpacity(1);
        p.fillRect(100 + i * 150, 900, 120, 120, QColor(255, 59, 48));
        frames.push_back(frame);
    }
    return frames;
}

void BM_ProRes4444(benchmark::State &state) {
    constexpr int kFrames = 300;
    static QTemporaryDir dir;
    static const std::vector<QImage> frames = decorationFrames();
    std::vector<QImage> straight;
    for (const QImage &f : frames)
        straight.push_back(f.convertToFormat(QImage::Format_ARGB32)); // BGRA bytes
    const std::string ours = dir.filePath("ours.mov").toStdString();
    const QString theirs = dir.filePath("ffmpeg.mov");
    InterleavedRounds rounds;
    rounds.add("ours", [&](std::string &error) {
        MovieWriter::Options o;
        o.width = kHd.width();
        o.height = kHd.height();
        o.codec = MovieWriter::Codec::prores4444;
        auto writer = MovieWriter::open(ours, o, &error);
        if (!writer)
            return false;
        for (int i = 0; i < kFrames; ++i)
            if (!writer->writeFrame(frames[std::size_t(i) % frames.size()],
                                    MovieWriter::Time{i, 30}, &error))
                return false;
        return writer->finish(&error);
    });
    rounds.add("ffmpeg", [&](std::string &error) {
        const QString command =
            QString("ffmpeg -v error -y -f rawvideo -pix_fmt bgra -s %1x%2 -r 30 -i - -c:v "
                    "prores_ks -profile:v 4444 -pix_fmt yuva444p10le '%3'")
                .arg(kHd.width())
                .arg(kHd.height())
                .arg(theirs);
        FILE *pipe = popen(command.toLocal8Bit().constData(), "w");
        if (!pipe) {
            error = "ffmpeg could not start";
            return false;
        }
        bool ok = true;
        for (int i = 0; i < kFrames && ok; ++i) {
            const QImage &f = straight[std::size_t(i) % straight.size()];
            ok = std::fwrite(f.constBits(), 1, std::size_t(f.sizeInBytes()), pipe) ==
                 std::size_t(f.sizeInBytes());
        }
        ok = pclose(pipe) == 0 && ok;
        error = "ffmpeg failed";
        return ok;
    });
    rounds.run(state);
    state.counters["bytes"] = double(QFile(QString::fromStdString(ours)).size());
    state.counters["ffmpeg_bytes"] = double(QFile(theirs).size());
}
BENCHMARK(BM_ProRes4444)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv); // fonts for the screenshot picture's marks
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
