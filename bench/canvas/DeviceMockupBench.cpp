// A 1000 x 2000 model-rendered phone mock-up on Mesa's llvmpipe (renderModel: clone, edits,
// display texture, shadow map, 4x multisampled frame, readback), beside f3d rendering the same
// glTF file at the same size with the same camera (its whole run: start, load, render, write).
// A canvas redraw with nothing changed is timed too; it must render nothing (counted).
// Runs on the xcb platform: under Xvfb, `xvfb-run -a build/bench/canvas/canvas_device3d_bench`.
#include "../../tests/canvas/card/device3d/DeviceFixtures.h"
#include "canvas/card/device3d/DeviceScene.h"
#include "canvas/card/device3d/GlDeviceRenderer.h"
#include "canvas/card/device3d/ModelLoader.h"
#include "canvas/card/device3d/StudioCamera.h"
#include "canvas/painters/PainterSet.h"
#include "canvas/render/CanvasRenderer.h"
#include "canvas/state/CanvasDocument.h"
#include "canvas/state/CanvasViewState.h"

#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace pictavo;

namespace {

QTemporaryDir &modelDir() {
    static QTemporaryDir dir;
    static const bool written = test::phoneModel(false).write(dir.filePath("iphone17pro.gltf"));
    (void)written;
    return dir;
}

QString modelPath() {
    return modelDir().filePath("iphone17pro.gltf");
}

device3d::DeviceScene::Request request() {
    device3d::DeviceScene::Request r;
    r.path = modelPath();
    r.screenNodeName = "Object_36";
    r.pointSize = {1000, 2000};
    r.fillFraction = 0.82;
    QImage shot(1170, 2532, QImage::Format_ARGB32_Premultiplied);
    shot.fill(QColor(40, 90, 200));
    r.screen = shot;
    return r;
}

void BM_ModelRender1000x2000(benchmark::State &state) {
    if (!device3d::GlDeviceRenderer::shared()) {
        state.SkipWithError("no OpenGL context (run under Xvfb on the xcb platform)");
        return;
    }
    const auto r = request();
    device3d::DeviceScene::renderModel(r); // the model is loaded once per process
    for (auto _ : state)
        benchmark::DoNotOptimize(device3d::DeviceScene::renderModel(r));
}
BENCHMARK(BM_ModelRender1000x2000)->Unit(benchmark::kMillisecond)->UseRealTime();

// f3d's whole run on the same file, same size and camera.
void BM_F3dSameFile1000x2000(benchmark::State &state) {
    const auto model = device3d::ModelLoader::load(modelPath());
    const auto box = device3d::subtreeBBox(*model, *model);
    const QVector3D e = box->size(), c = box->centre();
    const auto cam = device3d::StudioCamera::make(e.x(), e.y(), e.z(), 0.82, 1);
    const QString out = modelDir().filePath("f3d.png");
    const QStringList args{
        "--dry-run",
        "--no-background",
        "--resolution=1000,2000",
        "--output=" + out,
        QString("--camera-position=%1,%2,%3").arg(c.x()).arg(c.y()).arg(c.z() + cam.distance),
        QString("--camera-focal-point=%1,%2,%3").arg(c.x()).arg(c.y()).arg(c.z()),
        "--camera-view-up=0,1,0",
        QString("--camera-view-angle=%1").arg(cam.fovDegrees),
        modelPath()};
    for (auto _ : state) {
        QProcess f3d;
        f3d.start("f3d", args);
        if (!f3d.waitForFinished(120000) || f3d.exitCode() != 0) {
            state.SkipWithError("f3d failed");
            return;
        }
    }
}
BENCHMARK(BM_F3dSameFile1000x2000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// A redraw of a phone canvas whose mock-up was rendered before: nothing is rendered again.
void BM_RedrawWithNothingChanged(benchmark::State &state) {
    QImage pixels(1170, 2532, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(QColor(236, 238, 242));
    CanvasDocument doc(CapturedImage{pixels, QSizeF(390, 844), false});
    doc.framing.bgFrame = FrameStyle::iphone;
    doc.framing.bgYaw = 0.4;
    doc.deviceModelFolder = modelDir().path();
    const CanvasViewState view;
    RenderCaches caches;
    const QSizeF canvas = doc.layout().canvas;
    QImage out((canvas * 2).toSize(), QImage::Format_ARGB32_Premultiplied);
    const auto draw = [&] {
        out.fill(Qt::transparent);
        QPainter p(&out);
        p.scale(2, 2);
        CanvasRenderer r(doc, view, caches, PainterSet::builtIn());
        CanvasRenderer::Options o;
        o.backingScale = 2;
        r.draw(p, o);
    };
    draw();
    const long long before = device3d::DeviceScene::renderCount();
    for (auto _ : state)
        draw();
    state.counters["renders"] = double(device3d::DeviceScene::renderCount() - before);
}
BENCHMARK(BM_RedrawWithNothingChanged)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv) {
    // OpenGL needs an X server: the xcb platform, unlike the other canvas benchmarks.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
