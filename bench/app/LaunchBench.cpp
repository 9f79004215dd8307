// Launch to the window a user waits for: `pictavo FILE` from exec until its editor window maps
// (the X server's MapNotify, watched on the root window), beside `feh FILE` and, where installed,
// `eog FILE`, on the same 1920x1080 picture. Each round starts every contender once, in turn, each
// with a fresh HOME; the figures are the medians per contender and the median of the per-round
// ratios with its quartiles. Needs an X display without a window manager (Xvfb):
//   xvfb-run -a -s "-screen 0 1920x1080x24" ./launch_bench [--rounds N]
// `PICTAVO_BENCH_FEH` names a feh to run when it is not on the PATH; `PICTAVO_BENCH_BASELINE`
// names another build of pictavo to run beside this one (a before and after in the same run).

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "MapWatch.h"
#include "shared/Percentile.h"

namespace {

using pictavo::bench::MapWatch;
using pictavo::bench::quantile;

struct Contender {
    QString name, program;
    QStringList args;
    MapWatch::Window window; // the window the user waits for
};

// A picture with detail in it, so that a decoder does real work: a gradient under outlines.
QString writePicture(const QTemporaryDir &dir) {
    QImage image(1920, 1080, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 1920, 1080);
    g.setColorAt(0, QColor(30, 60, 120));
    g.setColorAt(1, QColor(220, 140, 40));
    p.fillRect(image.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 400; ++i) {
        p.setPen(QPen(QColor::fromHsv((i * 37) % 360, 200, 255), 1 + i % 5));
        p.drawEllipse((i * 173) % 1800, (i * 67) % 1000, 20 + i % 90, 15 + i % 70);
    }
    p.end();
    const QString path = dir.filePath(QStringLiteral("picture.png"));
    return image.save(path) ? path : QString();
}

// Starts the contender with a fresh HOME and answers the milliseconds from the start to the map
// of its window, or nothing when none mapped within 30 s.
std::optional<double> launch(MapWatch &watch, const Contender &who, const QString &file) {
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    for (const char *key : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        env.remove(QString::fromLatin1(key));
    env.insert(QStringLiteral("PICTAVO_CONTROL_PORT"), QStringLiteral("0"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    watch.drain();
    QElapsedTimer clock;
    clock.start();
    process.start(who.program, who.args + QStringList{file});
    const std::optional<double> mapped = watch.waitFor(who.window, clock, 30000);
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    return mapped;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    int rounds = 9;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::max(1, std::atoi(argv[i + 1]));
    MapWatch watch;
    if (!watch.ok()) {
        std::fprintf(stderr, "launch_bench: no X display (run it under xvfb-run)\n");
        return 1;
    }

    QTemporaryDir dir;
    const QString file = writePicture(dir);
    if (file.isEmpty()) {
        std::fprintf(stderr, "launch_bench: cannot write the picture\n");
        return 1;
    }
    std::vector<Contender> contenders{
        {"pictavo", QStringLiteral(PICTAVO_PROGRAM), {}, {QStringLiteral("Markup"), {}}}};
    if (const QString baseline = qEnvironmentVariable("PICTAVO_BENCH_BASELINE");
        !baseline.isEmpty())
        contenders.push_back({"baseline", baseline, {}, {QStringLiteral("Markup"), {}}});
    QString feh = qEnvironmentVariable("PICTAVO_BENCH_FEH");
    if (feh.isEmpty())
        feh = QStandardPaths::findExecutable(QStringLiteral("feh"));
    if (!feh.isEmpty())
        contenders.push_back({"feh", feh, {"--class", "feh"}, {{}, QStringLiteral("feh")}});
    else
        std::printf("feh: not installed (apt-get install feh, or PICTAVO_BENCH_FEH=path)\n");
    const QString eog = QStandardPaths::findExecutable(QStringLiteral("eog"));
    if (!eog.isEmpty())
        contenders.push_back({"eog", eog, {}, {{}, QStringLiteral("eog")}});
    else
        std::printf("eog: not installed\n");

    // Once each, not counted: the files come into the page cache for every contender alike.
    for (const Contender &who : contenders)
        launch(watch, who, file);
    std::vector<std::vector<double>> times(contenders.size());
    std::vector<std::vector<double>> ratios(contenders.size());
    for (int round = 0; round < rounds; ++round) {
        std::vector<double> ms(contenders.size(), -1);
        for (std::size_t i = 0; i < contenders.size(); ++i) {
            const auto t = launch(watch, contenders[(i + round) % contenders.size()], file);
            if (!t) {
                std::fprintf(stderr, "launch_bench: %s mapped no window\n",
                             qPrintable(contenders[(i + round) % contenders.size()].name));
                return 1;
            }
            ms[(i + round) % contenders.size()] = *t;
        }
        for (std::size_t i = 0; i < contenders.size(); ++i) {
            times[i].push_back(ms[i]);
            ratios[i].push_back(ms[0] / ms[i]);
        }
    }
    std::printf("launch to the window mapped, 1920x1080 PNG, %d rounds, fresh HOME\n", rounds);
    for (std::size_t i = 0; i < contenders.size(); ++i) {
        std::printf("%-8s median %7.1f ms  (min %.1f, max %.1f)", qPrintable(contenders[i].name),
                    quantile(times[i], 0.5), quantile(times[i], 0), quantile(times[i], 1));
        if (i > 0)
            std::printf("  pictavo/%s: median of the round ratios %.2fx (quartiles %.2f-%.2f)",
                        qPrintable(contenders[i].name), quantile(ratios[i], 0.5),
                        quantile(ratios[i], 0.25), quantile(ratios[i], 0.75));
        std::printf("\n");
    }
    return 0;
}
