// The bake of a canvas animation into a ProRes 4444 movie with alpha, and the nested HTML editor
// from its opening to the applied scene.
//
// BM_CanvasBakeBesideFfmpeg: 2 s at 30 fps of a 1920 x 1080 canvas (a keyframed rectangle and
// two still shapes over transparency), beside ffmpeg's own ProRes 4444 encoder fed the same 60
// frames as raw BGRA in the same run (the encoder's floor). The ratio counter is bake time over
// the peer's encode time.
//
// BM_NestedOpenToAppliedScene: NestedHTMLEditor::open on a 16-part animated object until the
// scene is applied in the child, 20 openings, the 95th percentile in milliseconds (p95_ms). The
// first opening also starts the web engine: it is reported apart (first_ms).
#include "canvas/CanvasView.h"
#include "editor/html/CanvasBake.h"
#include "editor/window/NestedHTMLEditor.h"
#include "editor/window/AnnotationEditor.h"
#include "editor/window/EditorRegistry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <optional>
#include <vector>

namespace pictavo {

namespace {

// The temporary view supplies a filled-in framing state, whose padding, shadow and colour are then
// cleared so the area around the shapes stays transparent.
CanvasBake::Source fullHDSource() {
    QImage blank(64, 36, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::transparent);
    CanvasView view(CapturedImage(blank, QSizeF(1920, 1080)));
    FramingState f = view.currentFramingState();
    f.padding = 0;
    f.shadow = 0;
    f.shadowSpecs = std::vector<ShadowSpec>{};
    f.kind = 0;
    f.color = {0, 0, 0, 0};
    Annotation moving(Tool::rect, {100, 400}, {500, 700}, Color::rgba(0.9, 0.2, 0.2));
    moving.filled = true;
    moving.fillColor = Color::rgba(0.9, 0.2, 0.2);
    moving.animTOut = 2;
    AnimKeyframe k0;
    // The start is the rectangle's own centre: (100 + 500) / 2 = 300 and (400 + 700) / 2 = 550.
    // The second key copies the first, so cy stays 550 while the centre travels 1,200 to the right
    // by t = 2.
    k0.cx = 300;
    k0.cy = 550;
    AnimKeyframe k1 = k0;
    k1.t = 2;
    k1.cx = 1500;
    k1.rotation = 1;
    moving.animKeys = {k0, k1};
    Annotation still(Tool::ellipse, {800, 100}, {1200, 300}, Color::rgba(0.2, 0.5, 0.9));
    still.filled = true;
    still.fillColor = Color::rgba(0.2, 0.5, 0.9, 0.7);
    Annotation line(Tool::arrow, {200, 900}, {1700, 950}, Color::rgba(1, 1, 1));
    return {QSizeF(1920, 1080), {moving, still, line}, f};
}

// Waits for ffmpeg to end, for five minutes at most. The -y flag matters because later iterations
// write the same raw and peer file names again.
bool ffmpeg(const QStringList &args) {
    QProcess process;
    process.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + args);
    return process.waitForFinished(300000) && process.exitCode() == 0;
}

// Turns the bake's callback into a plain call; a failed bake gives nullopt. The callback writes to
// locals of this function, so the function must not return before it has run.
std::optional<std::filesystem::path> bakeOnce(const std::filesystem::path &folder) {
    std::optional<CanvasBake::Result> result;
    QEventLoop loop;
    CanvasBake::Options o;
    // Two seconds at 30 fps make 60 frames. Size and rate are written out again in the peer's
    // ffmpeg arguments, so a change here or in the canvas size has to be made there too.
    o.duration = 2;
    o.fps = 30;
    o.scale = 1;
    o.folder = folder;
    CanvasBake::bake(fullHDSource(), o, [&](CanvasBake::Result r) {
        result.emplace(std::move(r));
        loop.quit();
    });
    // A bake that answers before returning has already called quit, which does nothing to a loop
    // that is not running; entering exec then would wait for good.
    if (!result)
        loop.exec();
    if (const auto *p = std::get_if<std::filesystem::path>(&*result))
        return *p;
    return std::nullopt;
}

void BM_CanvasBakeBesideFfmpeg(benchmark::State &state) {
    QTemporaryDir dir;
    const std::filesystem::path folder = dir.path().toStdString();
    const QString raw = dir.filePath(QStringLiteral("frames.bgra"));
    double bakeSeconds = 0, peerSeconds = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const auto movie = bakeOnce(folder);
        bakeSeconds += clock.nsecsElapsed() / 1e9;
        if (!movie) {
            state.SkipWithError("the bake failed");
            return;
        }
        // Decoding just prepares the peer's input, so the benchmark's own timer is paused. The raw
        // file takes 1920 x 1080 x 4 bytes x 60 frames, about 498 MB.
        state.PauseTiming();
        // The same frames, back out of our movie as raw BGRA.
        const bool decoded = ffmpeg({"-i", QString::fromStdString(movie->string()), "-f",
                                     "rawvideo", "-pix_fmt", "bgra", raw});
        std::filesystem::remove(*movie);
        state.ResumeTiming();
        if (!decoded) {
            state.SkipWithError("ffmpeg could not read the movie back");
            return;
        }
        clock.restart();
        const bool encoded = ffmpeg({"-f", "rawvideo", "-pix_fmt", "bgra", "-s", "1920x1080", "-r",
                                     "30", "-i", raw, "-c:v", "prores_ks", "-profile:v", "4444",
                                     "-pix_fmt", "yuva444p10le", dir.filePath("peer.mov")});
        peerSeconds += clock.nsecsElapsed() / 1e9;
        if (!encoded) {
            state.SkipWithError("ffmpeg's ProRes encoder failed");
            return;
        }
    }
    state.counters["bake_s"] = bakeSeconds / double(state.iterations());
    state.counters["peer_encode_s"] = peerSeconds / double(state.iterations());
    state.counters["ratio"] = peerSeconds > 0 ? bakeSeconds / peerSeconds : 0;
}
// Real time is used because the peer encodes in a child process, whose work this thread's CPU time
// would miss. The time printed per iteration covers bake and peer together.
BENCHMARK(BM_CanvasBakeBesideFfmpeg)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);

// Sixteen boxes in a 4 x 4 grid, each sliding and fading.
QString sixteenAnimated() {
    QString html = QStringLiteral("<style>@keyframes s{from{transform:translateX(0);opacity:1}"
                                  "to{transform:translateX(30px);opacity:.4}}"
                                  ".b{position:absolute;width:60px;height:40px;border-radius:8px;"
                                  "animation:s 2s linear infinite alternate}</style>"
                                  "<div style=\"position:relative;width:480px;height:240px\">");
    // Box 5 lands in column 1, row 1: left 20 + 110 = 130, top 15 + 55 = 70, hue 110. The literal
    // percent signs are not followed by a digit, so arg leaves them alone.
    for (int i = 0; i < 16; ++i)
        html +=
            QStringLiteral("<div class=\"b\" style=\"left:%1px;top:%2px;background:hsl(%3, 70%, "
                           "50%)\"></div>")
                .arg(20 + (i % 4) * 110)
                .arg(15 + (i / 4) * 55)
                .arg(i * 22);
    return html + QStringLiteral("</div>");
}

void BM_NestedOpenToAppliedScene(benchmark::State &state) {
    // A refused conversion says why on the console rather than in a toast.
    NestedHTMLEditor::services().toast = [](const QString &text) {
        std::fprintf(stderr, "nested editor: %s\n", text.toUtf8().constData());
    };
    AnnotationEditor *parent = AnnotationEditor::makeBlankBaseEditor();
    if (!parent) {
        state.SkipWithError("no editor");
        return;
    }
    Annotation a(Tool::object, {20, 20}, {500, 260}, Color::rgba(0, 0, 0));
    a.htmlSource = sixteenAnimated();
    a.htmlScale = 1;
    a.htmlDuration = 2;
    a.htmlFPS = 30;
    a.htmlRenderW = 480;
    a.htmlRenderH = 240;
    parent->canvas()->document().setAnnotations({a});
    const auto openOnce = [&]() -> std::optional<double> {
        QElapsedTimer clock;
        clock.start();
        NestedHTMLEditor::open(*parent, 0);
        NestedHTMLEditor *child = nullptr;
        // The child is looked up among the registered editors that have a nested context. The last
        // match wins, which relies on the previous child being destroyed before openOnce returns.
        for (RegisteredEditor *e : EditorRegistry::shared().candidates())
            if (AnnotationEditor *ed = AnnotationEditor::from(e))
                if (NestedHTMLEditor *n = NestedHTMLEditor::of(*ed); n && n->context())
                    child = n;
        if (!child)
            return std::nullopt;
        // Handling events can delete the child, so the pointer is guarded and tested before use.
        QPointer<NestedHTMLEditor> guard(child);
        while (guard && guard->loading() && clock.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        if (!guard || guard->loading() ||
            guard->child().canvas()->document().annotations().size() < 16)
            return std::nullopt;
        const double ms = clock.nsecsElapsed() / 1e6;
        QPointer<AnnotationEditor> childEditor(&guard->child());
        childEditor->closeForReal();
        // The time was taken above, so closing is not in it. Deferred deletes are sent by hand
        // because processEvents alone leaves them pending here, and the guard would not clear.
        while (childEditor) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return ms;
    };
    const auto first = openOnce();
    if (!first) {
        state.SkipWithError("the nested editor did not convert");
        return;
    }
    state.counters["first_ms"] = *first;
    std::vector<double> times;
    for (auto _ : state) {
        const auto ms = openOnce();
        if (!ms) {
            state.SkipWithError("the nested editor did not convert");
            return;
        }
        times.push_back(*ms);
    }
    std::sort(times.begin(), times.end());
    // With 20 samples the index is 20 x 95 / 100 = 19, the slowest opening; the median takes index
    // 10, the upper of the two middle values.
    state.counters["p95_ms"] = times[std::min(times.size() - 1, times.size() * 95 / 100)];
    state.counters["median_ms"] = times[times.size() / 2];
    parent->closeForReal();
}
// The time printed per iteration includes closing the child; the counters leave it out.
BENCHMARK(BM_NestedOpenToAppliedScene)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20);

} // namespace

} // namespace pictavo
