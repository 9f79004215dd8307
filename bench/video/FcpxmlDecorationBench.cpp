// The interchange package's decoration movies: three decorations that change over all of their
// 2 s (a fade across the span) at 1920 × 1080, each rendered by the canvas and written as a
// ProRes 4444 movie with alpha, beside ffmpeg's prores_ks encoding the same frames (rendered
// once beforehand) fed as raw BGRA through a pipe, in interleaved rounds. Goal: at most 1.2 ×
// ffmpeg. A decoration that does not change is drawn once for its whole span (counter
// "still_renders").
#include "shared/InterleavedRounds.h"

#include "canvas/CanvasView.h"
#include "video/fcpxml/ResolveExport.h"
#include "video/playback/VideoTrack.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace pictavo;
using pictavo::bench::InterleavedRounds;

namespace {

constexpr int kW = 1920, kH = 1080;
constexpr double kSpan = 2.0;

QImage screenshot() {
    QImage image(kW, kH, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(40, 44, 52));
    return image;
}

// A translucent filled box, an arrow and a text, each fading over the whole span.
std::vector<Annotation> decorations() {
    Annotation box(Tool::rect, {200, 150}, {900, 600}, Color::rgba(1, 0.23, 0.19));
    box.filled = true;
    box.fillColor = Color::rgba(1, 0.23, 0.19, 0.6);
    Annotation arrow(Tool::arrow, {1000, 800}, {1600, 300}, Color::rgba(0, 0.48, 1));
    Annotation text(Tool::text, {300, 800}, {1200, 900}, Color::rgba(1, 1, 1));
    text.text = "Decoration text";
    text.fontSize = 64;
    std::vector<Annotation> out{box, arrow, text};
    for (Annotation &a : out) {
        a.animTIn = 0;
        a.animTOut = kSpan;
        a.animFadeIn = kSpan;
    }
    return out;
}

// The frames ffmpeg is fed: what the renderer draws, straight BGRA.
std::vector<std::vector<QImage>> peerFrames(CanvasView &canvas,
                                            const std::vector<Annotation> &decos) {
    const std::optional<QImage> clear = VideoTrack::clearFrame(QSizeF(kW, kH));
    const std::vector<Annotation> saved = canvas.document().annotations();
    canvas.viewState().overlayExportMode = true;
    std::vector<std::vector<QImage>> out;
    for (const Annotation &a : decos) {
        canvas.document().setAnnotations({a});
        std::vector<QImage> frames;
        for (int i = 0; i < int(kSpan * 30); ++i) {
            const std::optional<QImage> f = canvas.renderVideoFrame(i / 30.0, *clear);
            frames.push_back(ResolveExport::alphaPixelBuffer(*f, kW, kH)
                                 ->convertToFormat(QImage::Format_ARGB32));
        }
        out.push_back(std::move(frames));
    }
    canvas.viewState().overlayExportMode = false;
    canvas.document().setAnnotations(saved);
    return out;
}

void BM_DecorationMovies(benchmark::State &state) {
    static QTemporaryDir dir;
    CanvasView canvas(CapturedImage{screenshot(), QSizeF(kW, kH), false});
    CanvasFraming &f = canvas.document().framing;
    f.bgPadding = 0;
    f.bgCorner = 0;
    f.bgShadowsOn = false;
    const std::vector<Annotation> decos = decorations();
    const std::vector<std::vector<QImage>> frames = peerFrames(canvas, decos);
    const ResolveExport::Track track;
    std::int64_t rendered = 0;
    InterleavedRounds rounds;
    rounds.add("ours", [&](std::string &error) {
        try {
            for (std::size_t k = 0; k < decos.size(); ++k)
                rendered = ResolveExport::renderOverlay(
                    track, canvas, {decos[k]}, 0, kSpan, kW, kH,
                    dir.filePath(QString("deco_%1.mov").arg(k + 1)).toStdString());
        } catch (const std::exception &e) {
            error = e.what();
            return false;
        }
        return true;
    });
    rounds.add("ffmpeg", [&](std::string &error) {
        for (std::size_t k = 0; k < frames.size(); ++k) {
            const QString command =
                QString("ffmpeg -v error -y -f rawvideo -pix_fmt bgra -s %1x%2 -r 30 -i - -c:v "
                        "prores_ks -profile:v 4444 -pix_fmt yuva444p10le '%3'")
                    .arg(kW)
                    .arg(kH)
                    .arg(dir.filePath(QString("ffmpeg_%1.mov").arg(k + 1)));
            FILE *pipe = popen(command.toLocal8Bit().constData(), "w");
            if (!pipe) {
                error = "ffmpeg could not start";
                return false;
            }
            bool ok = true;
            for (const QImage &fr : frames[k])
                ok = ok && std::fwrite(fr.constBits(), 1, std::size_t(fr.sizeInBytes()), pipe) ==
                               std::size_t(fr.sizeInBytes());
            if (pclose(pipe) != 0 || !ok) {
                error = "ffmpeg failed";
                return false;
            }
        }
        return true;
    });
    rounds.run(state);
    state.counters["renders_per_movie"] = double(rendered);
    // A decoration that does not change: one picture for all of its frames.
    Annotation still = decos.front();
    still.animFadeIn = 0;
    state.counters["still_renders"] = double(ResolveExport::renderOverlay(
        track, canvas, {still}, 0, kSpan, kW, kH, dir.filePath("still.mov").toStdString()));
}
BENCHMARK(BM_DecorationMovies)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
