// The movie's sound beside ffmpeg doing the same work on the same inputs:
// - muxAudio of a mix (the base video's sound with an envelope, cut by a removed range, and four
//   clips with fades) beside `ffmpeg -filter_complex "atrim,adelay,volume,afade…,amix=
//   normalize=0" -c:v copy -c:a aac` (goal at most 1.0);
// - analyzeAudio's measuring of that mix beside `ffmpeg -af astats -f null -` on the mix written
//   as a float WAV (goal at most 1.0);
// - AudioPeaks::compute of a long file beside `ffmpeg -af astats=metadata=1:reset=800 -f null -`
//   (goal at most 1.0).
// The mix lasts PICTAVO_BENCH_SECONDS (default 300), the peaks' file PICTAVO_BENCH_PEAK_SECONDS
// (default 3600):  ./bench_audio_mix --benchmark_min_time=1x
#include "platform/AudioPeaks.h"
#include "video/export/VideoCanvasExport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>

using namespace pictavo;

namespace {

int mixSeconds() {
    const int s = qEnvironmentVariableIntValue("PICTAVO_BENCH_SECONDS");
    return s > 0 ? s : 300;
}

int peakSeconds() {
    const int s = qEnvironmentVariableIntValue("PICTAVO_BENCH_PEAK_SECONDS");
    return s > 0 ? s : 3600;
}

QTemporaryDir &dir() {
    static QTemporaryDir d;
    return d;
}

double run(const QString &program, const QStringList &args) {
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(program, QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args);
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        fprintf(stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().data());
        std::abort();
    }
    return t.nsecsElapsed() / 1e9;
}

QString file(const char *name) {
    return dir().filePath(name);
}

// base.mov: the base movie (small picture, AAC sound) one second longer than the mix;
// picture.mov: the written picture alone; clip.m4a: a minute of tone for the clips.
void makeInputs() {
    static const bool made = [] {
        const QString length = QString::number(mixSeconds() + 1);
        run("ffmpeg", {"-f", "lavfi", "-i", "testsrc2=s=320x180:r=30:d=" + length, "-f", "lavfi",
                       "-i", "sine=f=330:r=48000:d=" + length, "-c:v", "libx264", "-preset",
                       "ultrafast", "-c:a", "aac", file("base.mov")});
        run("ffmpeg",
            {"-f", "lavfi", "-i", "testsrc2=s=320x180:r=30:d=" + QString::number(mixSeconds() - 1),
             "-c:v", "libx264", "-preset", "ultrafast", file("picture.mov")});
        run("ffmpeg",
            {"-f", "lavfi", "-i", "sine=f=550:r=44100:d=60", "-c:a", "aac", file("clip.m4a")});
        return true;
    }();
    (void)made;
}

// The base trimmed 0 … seconds with 1 s removed at 10 s, an envelope, and four clips.
VideoCanvasExport::BaseSound base() {
    VideoCanvasExport::BaseSound b;
    b.path = file("base.mov").toStdString();
    b.timeline.duration = mixSeconds() + 1;
    b.timeline.trimOut = mixSeconds();
    b.timeline.removeRange(10, 11);
    b.volume.points = {{0, 0.2}, {20, 1.0}};
    return b;
}

std::vector<AudioClip> clips() {
    std::vector<AudioClip> out;
    for (int i = 0; i < 4; ++i) {
        AudioClip c;
        c.path = file("clip.m4a");
        c.start = 5 + i * (mixSeconds() / 5.0);
        c.duration = 50;
        c.srcIn = 2;
        c.volume = 0.5;
        c.fadeIn = 1;
        c.fadeOut = 2;
        out.push_back(c);
    }
    return out;
}

// The same mix as one ffmpeg graph: the base cut at the removed second, its envelope as a
// volume expression, each clip trimmed, delayed, faded and summed without normalising.
double ffmpegMux(const QString &out) {
    const double dur = mixSeconds() - 1;
    QString graph =
        "[1:a]atrim=0:10,asetpts=PTS-STARTPTS[b0];[1:a]atrim=11:" + QString::number(mixSeconds()) +
        ",asetpts=PTS-STARTPTS[b1];[b0][b1]concat=n=2:v=0:a=1,volume='if(lt(t,0),0.2,"
        "if(lt(t,19),0.2+0.8*t/19,1))':eval=frame[base];";
    QStringList inputs = {"-i", file("picture.mov"), "-i", file("base.mov")};
    QString mixInputs = "[base]";
    const auto cs = clips();
    for (std::size_t i = 0; i < cs.size(); ++i) {
        inputs << "-i" << cs[i].path;
        const QString n = QString::number(i);
        const QString ms = QString::number(qint64(cs[i].start * 1000));
        graph += QString("[%1:a]atrim=%2:%3,asetpts=PTS-STARTPTS,volume=0.5,afade=t=in:d=1,"
                         "afade=t=out:st=%4:d=2,adelay=%5|%5[c%6];")
                     .arg(i + 2)
                     .arg(cs[i].srcIn)
                     .arg(cs[i].srcIn + cs[i].duration)
                     .arg(cs[i].duration - 2)
                     .arg(ms, n);
        mixInputs += "[c" + n + "]";
    }
    graph +=
        mixInputs + QString("amix=inputs=%1:normalize=0:duration=first[mix]").arg(cs.size() + 1);
    return run("ffmpeg", inputs + QStringList{"-filter_complex", graph, "-map", "0:v", "-map",
                                              "[mix]", "-t", QString::number(dur), "-c:v", "copy",
                                              "-c:a", "aac", "-ar", "48000", "-ac", "2", out});
}

void BM_MuxAudio(benchmark::State &state) {
    makeInputs();
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        VideoCanvasExport::muxAudio(file("picture.mov").toStdString(),
                                    file("ours.mov").toStdString(), base(), 0, mixSeconds() - 1,
                                    clips());
        ours = t.nsecsElapsed() / 1e9;
        state.PauseTiming();
        theirs = ffmpegMux(file("theirs.mov"));
        state.ResumeTiming();
    }
    state.counters["ours_s"] = ours;
    state.counters["ffmpeg_s"] = theirs;
    state.counters["ours_over_ffmpeg"] = theirs > 0 ? ours / theirs : 0;
}
BENCHMARK(BM_MuxAudio)->Unit(benchmark::kSecond)->Iterations(1);

// The mix as a float WAV, for ffmpeg's astats to read the very samples measured.
void writeMixWav(const QString &path) {
    AudioMixer mixer;
    const auto b = base();
    const double dur = VideoCanvasExport::audioDuration(b.timeline);
    const auto p = VideoCanvasExport::addAudioTracks(mixer, b, 0, dur, clips());
    auto reader = mixer.read(p, 0, dur);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        std::abort();
    const std::uint32_t bytes = std::uint32_t(reader->framesLeft() * 8);
    const auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char *>(&v), 4); };
    const auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char *>(&v), 2); };
    f.write("RIFF");
    u32(36 + bytes);
    f.write("WAVEfmt ");
    u32(16), u16(3), u16(2), u32(48000), u32(48000 * 8), u16(8), u16(32);
    f.write("data");
    u32(bytes);
    std::vector<float> block(2 * 65536);
    while (const std::size_t n = reader->read(block.data(), 65536))
        f.write(reinterpret_cast<const char *>(block.data()), qint64(n * 8));
}

void BM_AnalyzeAudio(benchmark::State &state) {
    makeInputs();
    writeMixWav(file("mix.wav"));
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const auto report = VideoCanvasExport::analyzeAudioNow(base(), clips(), 0, -1);
        ours = t.nsecsElapsed() / 1e9;
        if (!report.report)
            state.SkipWithError(report.error.c_str());
        state.PauseTiming();
        theirs = run("ffmpeg", {"-i", file("mix.wav"), "-af", "astats", "-f", "null", "-"});
        state.ResumeTiming();
    }
    state.counters["ours_s"] = ours;
    state.counters["ffmpeg_s"] = theirs;
    state.counters["ours_over_ffmpeg"] = theirs > 0 ? ours / theirs : 0;
}
BENCHMARK(BM_AnalyzeAudio)->Unit(benchmark::kSecond)->Iterations(1);

void BM_AudioPeaks(benchmark::State &state) {
    const QString path = file("long.m4a");
    run("ffmpeg", {"-f", "lavfi", "-i", QString("sine=f=440:r=48000:d=%1").arg(peakSeconds()),
                   "-ac", "2", "-c:a", "aac", path});
    double ours = 0, theirs = 0;
    std::size_t buckets = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        buckets = AudioPeaks::compute(path.toStdString(), 60).size();
        ours = t.nsecsElapsed() / 1e9;
        state.PauseTiming();
        theirs =
            run("ffmpeg", {"-i", path, "-af", "astats=metadata=1:reset=800", "-f", "null", "-"});
        state.ResumeTiming();
    }
    state.counters["ours_s"] = ours;
    state.counters["ffmpeg_s"] = theirs;
    state.counters["buckets"] = double(buckets);
    state.counters["ours_over_ffmpeg"] = theirs > 0 ? ours / theirs : 0;
}
BENCHMARK(BM_AudioPeaks)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
