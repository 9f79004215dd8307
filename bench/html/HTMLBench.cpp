/*
 * Times HTMLRenderer on one fixed page: a full render, a scene extraction, and the growth of
 * resident memory over repeated renders, with a headless Chromium screenshot as the peer. The
 * renderer answers through callbacks, so its calls pass through a helper that runs a local event
 * loop until the result is there, which makes each measured step synchronous. The render and
 * extraction benches make one call before their timed loop, and the Chromium bench first renders
 * the page here to learn its height.
 */
#include "html/HTMLPageDocument.h"
#include "html/HTMLRenderer.h"

#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <fstream>
#include <unistd.h>

namespace pictavo {

namespace {

constexpr double width = 800, scale = 2;

QString page() {
    QFile file(QStringLiteral(HTML_BENCH_PAGE));
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

// T has to be named by the caller, since it cannot be deduced from a lambda. The completion writes
// to locals of this function, so it must run before the function returns.
template <class T>
HTMLRenderer::Result<T> await(const std::function<void(HTMLRenderer::Completion<T>)> &start) {
    std::optional<HTMLRenderer::Result<T>> result;
    QEventLoop loop;
    start([&](HTMLRenderer::Result<T> r) {
        result.emplace(std::move(r));
        loop.quit();
    });
    // A completion that ran inside start has already used up its quit, and exec would then wait
    // for good.
    if (!result)
        loop.exec();
    return std::move(*result);
}

// One render; its height, or 0 after reporting the failure.
double renderOnce(benchmark::State &state, const QString &html) {
    const auto r = await<HTMLRenderer::Rendered>(
        [&](auto done) { HTMLRenderer::shared().render(html, width, scale, std::move(done)); });
    if (const auto *fail = std::get_if<HTMLRenderer::Fail>(&r)) {
        state.SkipWithError(fail->what());
        return 0;
    }
    // A successful render leaves its picture in a file; it is deleted at once so that repeated
    // renders do not pile up on disk.
    QFile::remove(std::get<HTMLRenderer::Rendered>(r).url.toLocalFile());
    return std::get<HTMLRenderer::Rendered>(r).height;
}

// The first two fields of statm are total and resident size in pages: 25,600 resident pages of
// 4,096 bytes give 100 MB. Child processes are not counted.
double residentMB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void BM_Render(benchmark::State &state) {
    const QString html = page();
    renderOnce(state, html); // warm
    for (auto _ : state)
        benchmark::DoNotOptimize(renderOnce(state, html));
}
BENCHMARK(BM_Render)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_ExtractScene(benchmark::State &state) {
    const QString html = page();
    const auto once = [&] {
        return await<nlohmann::json>([&](auto done) {
            HTMLRenderer::shared().extractScene(html, width, scale, std::move(done));
        });
    };
    once();
    for (auto _ : state) {
        const auto r = once();
        if (const auto *fail = std::get_if<HTMLRenderer::Fail>(&r))
            state.SkipWithError(fail->what());
        else
            state.counters["parts"] = double(std::get<nlohmann::json>(r)["parts"].size());
    }
}
BENCHMARK(BM_ExtractScene)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// The peer: Debian's Chromium started headless on the same page, screenshot at the same size.
void BM_ChromiumScreenshot(benchmark::State &state) {
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (chromium.isEmpty()) {
        state.SkipWithError("chromium is not installed (scripts/install-deps --bench)");
        return;
    }
    const double height = renderOnce(state, page());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("page.html"));
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    out.write(HTMLPageDocument::make(page()).toUtf8());
    // Closing flushes the page to disk before another process reads it.
    out.close();
    for (auto _ : state) {
        // A new browser process per iteration puts its start-up inside the measured time. The
        // profile folder is shared, so later iterations find what the first one left.
        QProcess process;
        process.start(chromium,
                      {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"),
                       QStringLiteral("--disable-gpu"), QStringLiteral("--hide-scrollbars"),
                       QStringLiteral("--user-data-dir=") + dir.filePath("profile"),
                       QStringLiteral("--force-device-scale-factor=%1").arg(scale),
                       QStringLiteral("--window-size=%1,%2").arg(width).arg(height),
                       QStringLiteral("--default-background-color=00000000"),
                       QStringLiteral("--screenshot=") + dir.filePath("shot.png"),
                       QUrl::fromLocalFile(file).toString()});
        if (!process.waitForFinished(120000) || process.exitCode() != 0)
            state.SkipWithError("chromium failed");
    }
}
BENCHMARK(BM_ChromiumScreenshot)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Resident memory of this process after 10 and after 100 renders.
void BM_RenderMemory(benchmark::State &state) {
    const QString html = page();
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i)
            renderOnce(state, html);
        const double after10 = residentMB();
        // Counting on from 10 brings the total to 100, so the growth spans 90 renders: 9 MB would
        // mean 0.1 MB per render.
        for (int i = 10; i < 100; ++i)
            renderOnce(state, html);
        const double after100 = residentMB();
        state.counters["rss10_MB"] = after10;
        state.counters["rss100_MB"] = after100;
        state.counters["growth_MB"] = after100 - after10;
    }
}
BENCHMARK(BM_RenderMemory)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

} // namespace

} // namespace pictavo
