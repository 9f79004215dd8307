// The notch tab with a library of seven 2560 x 1600 PNG captures:
// - warm: the host's "tab.show" line written to the bridge's socket, to the tab's content
//   painted, with the thumbnails already in the library's cache (budget: 50 ms at p95);
// - cold: the seven thumbnails the tab makes (the latest at 320 pixels, six rows at 120) from
//   files whose cache entries are gone, and the same seven all at 320, beside
//   `vipsthumbnail -s 320` of the same files in the same run (goal: at most 1.5 times vips).
// Run under an X server: xvfb-run -a -s "-screen 0 1920x1080x24" ./notch_tab_bench
#include "panels/island/IslandBridge.h"
#include "panels/island/NotchTabContentView.h"
#include "panels/island/NotchTabPanelController.h"
#include "panels/island/NotchThumb.h"

#include "PaintProbe.h"
#include "shared/BenchMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

using namespace pictavo;
namespace fs = std::filesystem;

namespace {

// Seven screenshots' worth of PNG: flat panels, text-like stripes and a gradient, so the files
// compress like captures rather than like noise or a single colour.
struct NotchBenchLibrary {
    QTemporaryDir dir;
    std::vector<HistoryStore::DatedFile> files;

    NotchBenchLibrary() {
        for (int i = 0; i < 7; ++i) {
            QImage image(2560, 1600, QImage::Format_RGB32);
            QPainter p(&image);
            QLinearGradient g(0, 0, 2560, 1600);
            g.setColorAt(0, QColor::fromHsv(i * 40, 90, 240));
            g.setColorAt(1, QColor::fromHsv((i * 40 + 120) % 360, 120, 90));
            p.fillRect(image.rect(), g);
            for (int r = 0; r < 60; ++r)
                p.fillRect(QRect(120 + (r % 3) * 780, 80 + r * 24, 300 + (r * 37) % 400, 10),
                           QColor(30, 30, 36));
            p.fillRect(QRect(1400, 300, 900, 700), QColor(250, 250, 252));
            p.end();
            const fs::path file =
                fs::path(dir.path().toStdString()) / ("Capture " + std::to_string(i + 1) + ".png");
            image.save(QString::fromStdString(file.string()));
            files.push_back({file, std::chrono::system_clock::now() - std::chrono::minutes(i)});
        }
    }

    // New modification times, so the cache keys of every file are new and nothing is cached.
    void touch(int round) {
        for (std::size_t i = 0; i < files.size(); ++i)
            fs::last_write_time(files[i].url, fs::file_time_type::clock::now() -
                                                  std::chrono::hours(24) +
                                                  std::chrono::seconds(round * 10 + int(i)));
    }
};

NotchBenchLibrary &notchBenchLibrary() {
    static NotchBenchLibrary *library = new NotchBenchLibrary();
    return *library;
}

double notchBenchPercentile(std::vector<double> samples, double q) {
    std::sort(samples.begin(), samples.end());
    return samples[std::size_t(double(samples.size() - 1) * q)];
}

// The host's side of the socket: listens where the bridge looks, takes its connection and
// writes command lines; whatever the bridge sends is read and dropped.
class NotchBenchHost {
public:
    explicit NotchBenchHost(const fs::path &path) : path_(path) {
        fs::create_directories(path.parent_path());
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.native().copy(address.sun_path, sizeof address.sun_path - 1);
        ok_ = ::bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
              ::listen(listener_, 1) == 0;
    }
    ~NotchBenchHost() {
        if (fd_ >= 0)
            ::close(fd_);
        ::close(listener_);
        fs::remove(path_);
    }
    bool ok() const { return ok_; }
    bool accept() {
        fd_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        return fd_ >= 0;
    }
    void send(const std::string &line) {
        (void)::send(fd_, line.data(), line.size(), MSG_NOSIGNAL);
    }
    void drain() {
        char buffer[65536];
        while (::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
        }
    }

private:
    fs::path path_;
    int listener_ = -1;
    int fd_ = -1;
    bool ok_ = false;
};

void BM_TabShowUntilPaintedWarm(benchmark::State &state) {
    NotchBenchLibrary &library = notchBenchLibrary();
    QTemporaryDir data;
    ::setenv("XDG_DATA_HOME", data.path().toLocal8Bit().constData(), 1);
    NotchBenchHost host(IslandBridge::socketPath());
    if (!host.ok()) {
        state.SkipWithError("cannot listen");
        return;
    }
    NotchTabContentView::Hooks hooks;
    hooks.recent = [&](int limit) {
        return std::vector<HistoryStore::DatedFile>(
            library.files.begin(),
            library.files.begin() + std::min<std::size_t>(library.files.size(), limit));
    };
    hooks.totalCount = [&] { return int(library.files.size()); };
    hooks.exportDirectory = [&] { return fs::path(library.dir.path().toStdString()); };
    NotchTabPanelController controller(hooks);
    IslandBridge::Hooks bridgeHooks;
    bridgeHooks.startTicks = [](std::function<void()>) {};
    bridgeHooks.uid = ::getuid();
    bridgeHooks.recentPaths = [] { return std::vector<fs::path>(); };
    IslandBridge bridge(controller, bridgeHooks);
    bridge.start();
    if (!host.accept()) {
        state.SkipWithError("the bridge did not connect");
        return;
    }
    const std::string show = R"({"v":1,"type":"widget.command","app":"jp.example.lumbra",)"
                             R"("actionId":"tab.show","rect":[200,0,640,420]})"
                             "\n";
    // Once before the clock: the window, its content and the thumbnails in the cache.
    host.send(show);
    QElapsedTimer warmUp;
    warmUp.start();
    while (!controller.isShowing() && warmUp.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // The fade finished, so the hide below is the host's ordinary one.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    controller.hide();
    QCoreApplication::processEvents();

    std::vector<double> samples;
    for (auto _ : state) {
        bench::PaintProbe probe;
        controller.content()->installEventFilter(&probe);
        host.drain();
        QElapsedTimer t;
        t.start();
        host.send(show);
        while (probe.paints == 0 && t.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        const double ms = double(t.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000);
        samples.push_back(ms);
        controller.content()->removeEventFilter(&probe);
        if (probe.paints == 0) {
            state.SkipWithError("the tab never painted");
            break;
        }
        controller.hide();
        QCoreApplication::processEvents();
    }
    if (!samples.empty()) {
        state.counters["p50_ms"] = notchBenchPercentile(samples, 0.5);
        state.counters["p95_ms"] = notchBenchPercentile(samples, 0.95);
    }
}
BENCHMARK(BM_TabShowUntilPaintedWarm)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(60);

// vipsthumbnail -s 320 of the seven files in one process, wall time in ms; the best of five.
double notchBenchVipsMs(const std::vector<HistoryStore::DatedFile> &files, const QString &out) {
    QStringList args{QStringLiteral("-s"), QStringLiteral("320"), QStringLiteral("-o"),
                     out + QStringLiteral("/%s.jpg")};
    for (const HistoryStore::DatedFile &f : files)
        args << QString::fromStdString(f.url.string());
    double best = 0;
    for (int run = 0; run < 5; ++run) {
        QProcess vips;
        QElapsedTimer t;
        t.start();
        vips.start(QStringLiteral("vipsthumbnail"), args);
        if (!vips.waitForFinished(60000) || vips.exitStatus() != QProcess::NormalExit ||
            vips.exitCode() != 0)
            return 0;
        const double ms = double(t.nsecsElapsed()) / 1e6;
        best = run == 0 ? ms : std::min(best, ms);
    }
    return best;
}

void BM_ColdThumbnailsBesideVips(benchmark::State &state) {
    NotchBenchLibrary &library = notchBenchLibrary();
    std::vector<double> tab, all320;
    int round = 0;
    for (auto _ : state) {
        library.touch(++round);
        QElapsedTimer t;
        t.start();
        bool made = true;
        for (std::size_t i = 0; i < library.files.size(); ++i) {
            const auto image = NotchThumb::image(
                library.files[i].url, i == 0 ? NotchThumb::heroPixels : NotchThumb::rowPixels);
            made = made && image && !image->isNull();
        }
        tab.push_back(double(t.nsecsElapsed()) / 1e6);
        state.SetIterationTime(tab.back() / 1000);

        library.touch(++round);
        t.restart();
        for (const HistoryStore::DatedFile &f : library.files) {
            const auto image = NotchThumb::image(f.url, NotchThumb::heroPixels);
            made = made && image && image->width() == NotchThumb::heroPixels;
        }
        all320.push_back(double(t.nsecsElapsed()) / 1e6);
        if (!made) {
            state.SkipWithError("a thumbnail was not made");
            return;
        }
    }
    QTemporaryDir out;
    const double vips = notchBenchVipsMs(library.files, out.path());
    const double ours = notchBenchPercentile(all320, 0.5);
    state.counters["tab_cold_ms"] = notchBenchPercentile(tab, 0.5);
    state.counters["all320_ms"] = ours;
    state.counters["vips320_ms"] = vips;
    state.counters["ratio_to_vips"] = vips > 0 ? ours / vips : 0;
}
BENCHMARK(BM_ColdThumbnailsBesideVips)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace

const pictavo::bench::BenchMain::Install benchMain({
    .beforeApplication =
        [] {
            // Temporary files and defaults go to a throw-away folder, never the user's.
            const auto home = fs::temp_directory_path() / "pictavo-notch-bench";
            for (const char *dir : {"config", "data", "runtime"})
                fs::create_directories(home / dir);
            fs::permissions(home / "runtime", fs::perms::owner_all, fs::perm_options::replace);
            setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
            setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
            setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
        },
});
