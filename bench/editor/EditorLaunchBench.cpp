// Launch to a mapped window: `pictavo file.png` until its editor window is mapped, beside `feh`
// opening the same file. The file is a 5120 x 2880 editable PNG holding 200 annotations, so the
// editor decodes the picture, reads the document and restores it. Both are timed the same way:
// the process starts, then `xdotool search --sync --onlyvisible` returns once the window maps.
// Both figures are printed; the goal is at most 2x feh's.

#include "ScreenshotPicture.h"
#include "canvas/state/CanvasDocument.h"
#include "canvas/state/EditablePayloadBuilder.h"
#include "document/payload/PNGSidecar.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

using namespace pictavo;

constexpr int kLaunchWidth = 5120, kLaunchHeight = 2880;

// The editable PNG, written once into `dir`.
QString launchFile(const QTemporaryDir &dir) {
    const QImage picture = bench::screenshotPicture(kLaunchWidth, kLaunchHeight);
    CanvasDocument doc(CapturedImage(picture, QSizeF(kLaunchWidth / 2, kLaunchHeight / 2)));
    std::vector<Annotation> list;
    const Tool tools[] = {Tool::arrow, Tool::rect, Tool::text, Tool::ellipse, Tool::counter};
    for (int i = 0; i < 200; ++i) {
        const QPointF at(50 + (i * 97) % 2400, 50 + (i * 53) % 1300);
        Annotation a(tools[i % 5], at, at + QPointF(120, 60), Color::rgba(1, 0.23, 0.19));
        if (a.tool == Tool::text)
            a.text = QStringLiteral("Label %1").arg(i);
        list.push_back(std::move(a));
    }
    doc.setAnnotations(std::move(list));
    const EditablePayload payload = EditablePayloadBuilder::build(doc);
    const QString path = dir.filePath(QStringLiteral("launch.png"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(PNGSidecar::embedOrThrow(payload, payload.baseImagePNG));
    return path;
}

// A home of its own, so the program reads and writes nothing of the user's.
QProcessEnvironment launchEnvironment(const QTemporaryDir &home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto &[key, sub] :
         {std::pair{"HOME", ""}, std::pair{"XDG_CONFIG_HOME", "/.config"},
          std::pair{"XDG_DATA_HOME", "/.local/share"}, std::pair{"XDG_STATE_HOME", "/.local/state"},
          std::pair{"XDG_CACHE_HOME", "/.cache"}})
        env.insert(QString::fromLatin1(key), home.path() + QString::fromLatin1(sub));
    env.insert(QStringLiteral("PICTAVO_CONTROL_PORT"), QStringLiteral("0"));
    return env;
}

// Starts `program`, waits for a visible window matched by `searchArgs`, ends the program;
// answers the seconds to the mapped window, or a negative number on failure.
double launchToMapped(const QString &program, const QStringList &args,
                      const QStringList &searchArgs, const QProcessEnvironment &env) {
    QProcess app;
    app.setProcessEnvironment(env);
    app.setStandardOutputFile(QProcess::nullDevice());
    app.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    app.start(program, args);
    if (!app.waitForStarted(10000))
        return -1;
    QProcess search;
    search.start(QStringLiteral("xdotool"),
                 QStringList{"search", "--sync", "--onlyvisible"} + searchArgs);
    const bool found = search.waitForFinished(60000) && search.exitCode() == 0;
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    app.terminate();
    if (!app.waitForFinished(10000))
        app.kill();
    app.waitForFinished(5000);
    return found ? seconds : -1;
}

struct LaunchSetup {
    QTemporaryDir files, home;
    QString file = launchFile(files);
};

LaunchSetup &launchSetup() {
    static LaunchSetup *setup = new LaunchSetup;
    return *setup;
}

void runLaunch(benchmark::State &state, const QString &program, const QStringList &search) {
    LaunchSetup &s = launchSetup();
    if (s.file.isEmpty()) {
        state.SkipWithError("cannot write the test file");
        return;
    }
    const QProcessEnvironment env = launchEnvironment(s.home);
    for (auto _ : state) {
        const double seconds = launchToMapped(program, {s.file}, search, env);
        if (seconds < 0) {
            state.SkipWithError("the window did not map");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_PictavoLaunchToMappedWindow(benchmark::State &state) {
    runLaunch(state, QStringLiteral(PICTAVO_PROGRAM), {"--name", "Pictavo"});
}
BENCHMARK(BM_PictavoLaunchToMappedWindow)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

void BM_FehLaunchToMappedWindow(benchmark::State &state) {
    // feh is not among the project's packages: its dependencies bring fonts (URW base35, Noto
    // Mono) that change which families the text tests find. Install it by hand to compare.
    if (QStandardPaths::findExecutable(QStringLiteral("feh")).isEmpty()) {
        state.SkipWithError("feh is not installed (apt-get install feh)");
        return;
    }
    runLaunch(state, QStringLiteral("feh"), {"--class", "feh"});
}
BENCHMARK(BM_FehLaunchToMappedWindow)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

} // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
