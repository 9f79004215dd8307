// The clip grade of a 1080p frame (curve, brightness, contrast, saturation, temperature) beside
// FFmpeg grading the same frame, in interleaved rounds: the median of the per-round ratios of our
// time per frame over FFmpeg's, with its quartiles (goal at most 1.0).
//
// FFmpeg's time per frame is what its filters add: its own -benchmark rtime over 25 frames less
// its rtime over 5 (start-up, the filters' set-up and the LUT file's parse left out), less the
// same difference for a pass through `null` (reading the raw frames), over 20. Two peers:
// - `lut3d_eq`: lut3d with the curve's cube (trilinear), eq and colortemperature: the chain the
//   grade's controls name. eq works on YUV only, so FFmpeg converts the frame to YUV before it
//   and back to RGB after it (two swscale passes of its own);
// - `curves_mixer`: the same grade in RGB filters only, no conversion: curves with the curve's
//   points (a per-channel table, as ours), colorchannelmixer with the matrix and offset that
//   saturation, brightness and contrast make together, and colortemperature.
// The peers do the same work per pixel, not to the same bytes: FFmpeg's curves draws a natural
// spline through the points (ours a monotone cubic), and its colortemperature, a gain per
// channel as ours, moves the picture the other way for the same white and keeps no lightness;
// its time does not depend on the value (5,250 K and 8,000 K within the noise).
// `/cores:0` runs both sides with every core (ours in row bands on the program's thread pool, at
// most eight; FFmpeg's filters in slices, one thread per core); `/cores:1` pins this process and
// the FFmpeg it starts to the core it runs on, and FFmpeg is given one filter thread.
// PICTAVO_BENCH_GRADE_ROUNDS sets the rounds (7).
#include "shared/InterleavedRounds.h"

#include "imaging/ClipColorGrade.h"
#include "imaging/ParallelBands.h"
#include "video/playback/CurveCube.h"
#include "video/playback/VideoTrack.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <benchmark/benchmark.h>

#include <sched.h>
#include <unistd.h>

#include <algorithm>

using namespace pictavo;
using pictavo::bench::InterleavedRounds;

namespace {

constexpr int kOurFrames = 10;
constexpr int kShortRun = 5, kLongRun = 25;

ClipColorGrade::Params benchGrade() {
    ClipColorGrade::Params p;
    p.curve = {{0, 0.05}, {0.3, 0.45}, {0.7, 0.8}, {1, 0.95}};
    p.brightness = 0.05;
    p.contrast = 1.2;
    p.saturation = 1.3;
    p.temperature = 0.5;
    return p;
}

// The frame, as one raw BGRA file for FFmpeg, and the curve's cube as a .cube file.
struct GradeInputs {
    QTemporaryDir dir;
    QImage frame{1920, 1080, QImage::Format_ARGB32_Premultiplied};
    QString raw = dir.filePath("frame.bgra"), cubeFile = dir.filePath("curve.cube");
    bool ready = false;

    GradeInputs() {
        for (int y = 0; y < frame.height(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(frame.scanLine(y));
            for (int x = 0; x < frame.width(); ++x)
                row[x] = qRgb(x % 256, y % 256, (x + y) % 256);
        }
        QFile f(raw);
        QFile c(cubeFile);
        if (!f.open(QIODevice::WriteOnly) ||
            f.write(reinterpret_cast<const char *>(frame.constBits()), frame.sizeInBytes()) !=
                frame.sizeInBytes() ||
            !c.open(QIODevice::WriteOnly | QIODevice::Text))
            return;
        QTextStream out(&c);
        const CurveCube cube(VideoTrack::curveCubeData(benchGrade().curve));
        out << "LUT_3D_SIZE " << CurveCube::dimension << "\n";
        for (int b = 0; b < CurveCube::dimension; ++b)
            for (int g = 0; g < CurveCube::dimension; ++g)
                for (int r = 0; r < CurveCube::dimension; ++r) {
                    const auto e = cube.entry(r, g, b);
                    out << e[0] << ' ' << e[1] << ' ' << e[2] << "\n";
                }
        out.flush();
        ready = out.status() == QTextStream::Ok;
    }
};

GradeInputs &inputs() {
    static GradeInputs one;
    return one;
}

// The filter chains of the two peers for the bench's grade.
QString lut3dEqChain(const QString &cubeFile) {
    return QString("lut3d=file=%1:interp=trilinear,"
                   "eq=brightness=0.05:contrast=1.2:saturation=1.3,"
                   "colortemperature=temperature=5250")
        .arg(cubeFile);
}

QString curvesMixerChain() {
    // Saturation s about the luma, then brightness b, then contrast c about 0.5, per channel k:
    // c·s·k + c·(1 − s)·luma + c·(b − 0.5) + 0.5, a matrix and an offset (the alpha column,
    // alpha being 1 on an opaque frame).
    const ClipColorGrade::Params p = benchGrade();
    const double w[3] = {0.2126, 0.7152, 0.0722};
    const double gain = p.contrast * p.saturation, mix = p.contrast * (1 - p.saturation);
    const double offset = p.contrast * (p.brightness - 0.5) + 0.5;
    const char *names = "rgb";
    QStringList terms;
    for (int out = 0; out < 3; ++out) {
        for (int in = 0; in < 3; ++in)
            terms << QString("%1%2=%3")
                         .arg(names[out])
                         .arg(names[in])
                         .arg(mix * w[in] + (in == out ? gain : 0), 0, 'f', 6);
        terms << QString("%1a=%2").arg(names[out]).arg(offset, 0, 'f', 6);
    }
    return QString("curves=all='0/0.05 0.3/0.45 0.7/0.8 1/0.95',colorchannelmixer=%1,"
                   "colortemperature=temperature=5250")
        .arg(terms.join(':'));
}

// FFmpeg's own rtime grading `frames` copies of the frame; negative when it failed.
double rtime(const QString &filters, int frames, bool oneThread) {
    QStringList args{"-hide_banner", "-nostdin", "-benchmark"};
    if (oneThread)
        args += QStringList{"-filter_threads", "1", "-threads", "1"};
    args += QStringList{"-stream_loop",
                        QString::number(frames - 1),
                        "-f",
                        "rawvideo",
                        "-pix_fmt",
                        "bgra",
                        "-s",
                        "1920x1080",
                        "-i",
                        inputs().raw,
                        "-vf",
                        filters,
                        "-f",
                        "null",
                        "-"};
    QProcess ff;
    ff.setProcessChannelMode(QProcess::MergedChannels);
    ff.start("ffmpeg", args);
    if (!ff.waitForFinished(-1) || ff.exitStatus() != QProcess::NormalExit || ff.exitCode() != 0)
        return -1;
    const auto m = QRegularExpression(QStringLiteral("rtime=([0-9.]+)s"))
                       .match(QString::fromUtf8(ff.readAll()));
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

// What FFmpeg's filters take per frame (see the top).
bool ffmpegFrame(const QString &filters, bool oneThread, double &seconds, std::string &error) {
    const double a = rtime(filters, kShortRun, oneThread), b = rtime(filters, kLongRun, oneThread);
    const double na = rtime("null", kShortRun, oneThread), nb = rtime("null", kLongRun, oneThread);
    if (a < 0 || b < 0 || na < 0 || nb < 0) {
        error = "ffmpeg failed (is it installed, with lut3d, eq, curves, colorchannelmixer and "
                "colortemperature?)";
        return false;
    }
    seconds = std::max(1e-6, ((b - a) - (nb - na)) / (kLongRun - kShortRun));
    return true;
}

// Every thread of this process, and whatever it starts from now on, on the one core it runs on
// (or back on the cores it had); true when each thread could be moved.
bool pinProcess(const cpu_set_t &cores) {
    bool all = true;
    const QStringList tasks = QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks)
        all = sched_setaffinity(pid_t(task.toInt()), sizeof cores, &cores) == 0 && all;
    return all && !tasks.isEmpty();
}

double loadAverage() {
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

// range(0): 0 every core, 1 one core.
void BM_ClipGrade1080p(benchmark::State &state) {
    const bool oneCore = state.range(0) == 1;
    GradeInputs &in = inputs();
    if (!in.ready) {
        state.SkipWithError("the frame or the cube could not be written");
        return;
    }
    cpu_set_t before, one;
    sched_getaffinity(0, sizeof before, &before);
    CPU_ZERO(&one);
    CPU_SET(std::max(sched_getcpu(), 0), &one);
    if (oneCore && !pinProcess(one)) {
        pinProcess(before);
        state.SkipWithError("the process could not be pinned to one core");
        return;
    }
    const ClipColorGrade::Params params = benchGrade();
    const QString lut3dEq = lut3dEqChain(in.cubeFile), curvesMixer = curvesMixerChain();
    InterleavedRounds rounds;
    rounds.addTimed("ours", [&](std::string &error, double &seconds) {
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < kOurFrames; ++i) {
            const QImage out = ClipColorGrade::apply(in.frame, params);
            if (out.constBits() == in.frame.constBits()) {
                error = "the frame came back ungraded";
                return false;
            }
            benchmark::DoNotOptimize(out.constBits());
        }
        seconds = clock.nsecsElapsed() / 1e9 / kOurFrames;
        return true;
    });
    rounds.addTimed("lut3d_eq", [&](std::string &error, double &seconds) {
        return ffmpegFrame(lut3dEq, oneCore, seconds, error);
    });
    rounds.addTimed("curves_mixer", [&](std::string &error, double &seconds) {
        return ffmpegFrame(curvesMixer, oneCore, seconds, error);
    });
    bool set = false;
    const int asked = qEnvironmentVariableIntValue("PICTAVO_BENCH_GRADE_ROUNDS", &set);
    const int roundsWanted = set ? std::max(1, asked) : 7;
    state.counters["load_start"] = loadAverage();
    std::string error;
    for (auto _ : state) {
        for (int r = 0; r < roundsWanted; ++r)
            if (!rounds.round(error)) {
                pinProcess(before);
                state.SkipWithError(error.c_str());
                return;
            }
        state.SetIterationTime(rounds.lastOurs());
    }
    if (oneCore)
        pinProcess(before);
    rounds.report(state);
    state.counters["load_end"] = loadAverage();
    state.counters["rounds"] = roundsWanted;
    state.counters["cores"] = oneCore ? 1 : CPU_COUNT(&before);
    state.counters["our_bands"] = imaging::bandCount(in.frame.height(), 32);
    state.counters["ffmpeg_filter_threads"] = oneCore ? 1 : CPU_COUNT(&before);
    state.SetLabel(oneCore ? "one core: this process and FFmpeg pinned to it"
                           : "every core: our row bands, FFmpeg's slice threads");
}
BENCHMARK(BM_ClipGrade1080p)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("cores")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
