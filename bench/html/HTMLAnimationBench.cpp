// An animated page recorded into a ProRes 4444 movie with alpha: 150 frames of 1600 x 600
// pixels (800 x 300 CSS px at scale 2, 5 s at 30 fps), beside ffmpeg's own ProRes 4444 encoder
// fed the same 150 frames as raw BGRA in the same run. The render does everything (seek, layout,
// grab, encode); the ratio counter is render time over the peer's encode time.
#include "html/HTMLRenderer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <optional>

namespace pictavo {

namespace {

constexpr double width = 800, height = 300, scale = 2, duration = 5, fps = 30;

const QString page = QStringLiteral(
    "<style>@keyframes slide{from{transform:translateX(-60px)}to{transform:translateX(700px)}}"
    "@keyframes fade{from{opacity:.2}to{opacity:1}}"
    ".box{position:absolute;top:40px;width:120px;height:120px;border-radius:18px;"
    "background:linear-gradient(135deg,#4a8,#27c);animation:slide 5s linear}"
    "h1{position:absolute;top:180px;left:40px;margin:0;font:bold 48px sans-serif;color:#fff;"
    "text-shadow:0 4px 12px rgba(0,0,0,.5);animation:fade 5s ease-in-out}</style>"
    "<div class=\"box\"></div><h1>Sliding in</h1>");

std::optional<HTMLRenderer::Animation> renderOnce(benchmark::State &state) {
    std::optional<HTMLRenderer::Result<HTMLRenderer::Animation>> result;
    QEventLoop loop;
    HTMLRenderer::shared().renderAnimation(page, width, height, duration, fps, scale,
                                           [&](HTMLRenderer::Result<HTMLRenderer::Animation> r) {
                                               result.emplace(std::move(r));
                                               loop.quit();
                                           });
    if (!result)
        loop.exec();
    if (const auto *fail = std::get_if<HTMLRenderer::Fail>(&*result)) {
        state.SkipWithError(fail->what());
        return std::nullopt;
    }
    return std::get<HTMLRenderer::Animation>(*result);
}

bool ffmpeg(const QStringList &args) {
    QProcess process;
    process.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + args);
    return process.waitForFinished(300000) && process.exitCode() == 0;
}

void BM_RenderAnimationBesideFfmpeg(benchmark::State &state) {
    renderOnce(state); // warm: the engine's start is not part of a render
    QTemporaryDir dir;
    const QString raw = dir.filePath(QStringLiteral("frames.bgra"));
    double renderSeconds = 0, peerSeconds = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const auto clip = renderOnce(state);
        renderSeconds += clock.nsecsElapsed() / 1e9;
        if (!clip)
            return;
        const QString movie = clip->url.toLocalFile();
        state.PauseTiming();
        // The same frames, back out of our movie as raw BGRA.
        const bool decoded = ffmpeg({"-i", movie, "-f", "rawvideo", "-pix_fmt", "bgra", raw});
        QFile::remove(movie);
        state.ResumeTiming();
        if (!decoded) {
            state.SkipWithError("ffmpeg could not read the movie back");
            return;
        }
        clock.restart();
        const bool encoded = ffmpeg({"-f", "rawvideo", "-pix_fmt", "bgra", "-s", "1600x600", "-r",
                                     "30", "-i", raw, "-c:v", "prores_ks", "-profile:v", "4444",
                                     "-pix_fmt", "yuva444p10le", dir.filePath("peer.mov")});
        peerSeconds += clock.nsecsElapsed() / 1e9;
        if (!encoded) {
            state.SkipWithError("ffmpeg's ProRes encoder failed");
            return;
        }
    }
    state.counters["render_s"] = renderSeconds / double(state.iterations());
    state.counters["peer_encode_s"] = peerSeconds / double(state.iterations());
    state.counters["ratio"] = peerSeconds > 0 ? renderSeconds / peerSeconds : 0;
}
BENCHMARK(BM_RenderAnimationBesideFfmpeg)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);

} // namespace

} // namespace pictavo
