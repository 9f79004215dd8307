// The editor's cloud sidebar rebuilt over a listing of 1,000 files in one folder: from the
// listing's arrival (the fake service's reply, decoded, in hand: no network) to the folder's
// rows built and laid out, on the main thread. The goal: at most 100 ms at p95 over 20 runs,
// with at most 4 thumbnail loads started by a rebuild and at most one keyring read per
// rendering (counters thumb_loads_max and keyring_reads_per_render_max). Thumbnail loads are
// counted and never answered, so the first rebuild shows how many start at once. The peer is a
// column of as many plain Qt rows (a picture box and two labels) built and laid out. A rebuild
// over the same listing reuses the rows of the files it showed (rows_built_max counts the rows a
// rebuild built anew); first_build_ms is the first drawing of the folder, every row new. Run under
// Xvfb:
//   xvfb-run -a ./bench_cloud_sidebar --benchmark_repetitions=1
// PICTAVO_BENCH_CLOUD_FILES sets the number of files.

#include "cloud/CloudFile.h"
#include "cloud/CloudFiles.h"
#include "editor/sidebars/CloudSidebar.h"
#include "editor/sidebars/CloudThumbnails.h"
#include "editor/sidebars/HistorySidebar.h"
#include "editor/sidebars/SidebarFrame.h"
#include "editor/window/AnnotationEditor.h"
#include "kit/hosting/EditorKeyWindow.h"
#include "shared/BenchMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <nlohmann/json.hpp>
#include <vector>

namespace {

using namespace pictavo;

constexpr int runs = 20;

int fileCount() {
    return qEnvironmentVariableIsSet("PICTAVO_BENCH_CLOUD_FILES")
               ? qEnvironmentVariableIntValue("PICTAVO_BENCH_CLOUD_FILES")
               : 1000;
}

// The reply of "cloud/files" as the fake service writes it, decoded the way the client does.
CloudFiles::Listing listing() {
    nlohmann::json reply = {{"folders", {"shots"}}, {"used", 0}, {"limit", 5368709120LL}};
    reply["files"] = nlohmann::json::array();
    for (int i = 1; i <= fileCount(); ++i) {
        const bool movie = i % 10 == 0;
        reply["files"].push_back(
            {{"id", "f" + std::to_string(i)},
             {"url", "https://127.0.0.1:1/s/f" + std::to_string(i)},
             {"name", "Screenshot " + std::to_string(i) + (movie ? ".mov" : ".png")},
             {"size", 180000 + i * 37},
             {"contentType", movie ? "video/quicktime" : "image/png"},
             {"folder", "shots"},
             {"createdAt", 1765843200000LL + i * 60000LL},
             {"visibility", i % 3 == 0 ? "private" : "public"},
             {"mine", true}});
    }
    CloudFiles::Listing out;
    for (const auto &object : reply["files"])
        if (auto file = CloudFile::fromJson(object))
            out.files.push_back(*file);
    out.folders = reply["folders"].get<std::vector<std::string>>();
    out.used = reply["used"];
    out.limit = reply["limit"];
    return out;
}

double p95(std::vector<double> ms) {
    if (ms.empty())
        return 0;
    std::sort(ms.begin(), ms.end());
    return ms[std::min(ms.size() - 1, std::size_t(std::ceil(0.95 * double(ms.size()))) - 1)];
}

void BM_CloudSidebarRebuild(benchmark::State &state) {
    const CloudFiles::Listing files = listing();
    int keyringReads = 0;
    std::vector<std::function<void(std::optional<std::string>)>> loads, held;
    std::function<void(CloudFiles::Result<CloudFiles::Listing>)> arrived;

    CloudSidebar::install();
    HistorySidebar::Hooks &h = HistorySidebar::hooks();
    h.cloudToken = [&] {
        ++keyringReads;
        return std::optional<std::string>("tok");
    };
    h.listCloud = [&](bool, const std::string &,
                      std::function<void(CloudFiles::Result<CloudFiles::Listing>)> done) {
        arrived = std::move(done);
    };
    h.accountHasTeam = [] { return false; };
    CloudThumbnails::hooks().fetch = [&](const CloudFile &,
                                         std::function<void(std::optional<std::string>)> done) {
        loads.push_back(std::move(done));
    };

    AnnotationEditor *editor = AnnotationEditor::makeBlankBaseEditor();
    if (!editor) {
        state.SkipWithError("no editor window");
        return;
    }
    editor->window()->resize(1400, 900);
    editor->window()->show();
    HistorySidebar &sidebar = editor->historySidebar();
    sidebar.frame().setMode(SidebarMode::cloud);
    CloudSidebar &cloud = CloudSidebar::of(sidebar);
    cloud.setCurrentFolder(std::string("shots"));
    QApplication::processEvents();
    // The first listing, asked for when the cloud mode was chosen, arrives before the runs.
    double firstBuild = 0;
    if (arrived) {
        auto first = std::move(arrived);
        QElapsedTimer t;
        t.start();
        first(files);
        QApplication::processEvents();
        firstBuild = double(t.nsecsElapsed()) / 1e6;
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // The loads the first drawing of the folder started (none have ended).
    const int firstLoads = int(loads.size());
    held = std::move(loads);
    loads.clear();

    std::vector<double> times;
    int loadsMax = 0;
    double readsPerRenderMax = 0;
    std::size_t rows = 0;
    int builtMax = 0;
    for (auto _ : state) {
        arrived = nullptr;
        sidebar.refreshCloudFiles();
        QApplication::processEvents();
        if (!arrived) {
            state.SkipWithError("the sidebar asked for no listing");
            break;
        }
        keyringReads = 0;
        loads.clear();
        const int renderingsBefore = cloud.renderings();
        const int builtBefore = cloud.rowsBuilt();
        QElapsedTimer t;
        t.start();
        arrived(files);
        while (cloud.renderings() == renderingsBefore && t.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        if (cloud.renderings() == renderingsBefore) {
            state.SkipWithError("the listing was not drawn within 10 s");
            break;
        }
        QApplication::processEvents(); // the layout of the new rows
        times.push_back(double(t.nsecsElapsed()) / 1e6);
        rows = cloud.rows().size();
        builtMax = std::max(builtMax, cloud.rowsBuilt() - builtBefore);
        loadsMax = std::max(loadsMax, int(loads.size()));
        const int renderings = std::max(1, cloud.renderings() - renderingsBefore);
        readsPerRenderMax = std::max(readsPerRenderMax, double(keyringReads) / renderings);
        // The loads stay unanswered: the ones running hold their slots, so a later rebuild may
        // start none, never more.
        held.insert(held.end(), std::make_move_iterator(loads.begin()),
                    std::make_move_iterator(loads.end()));
        loads.clear();
    }
    state.counters["rows"] = double(rows);
    state.counters["p95_ms"] = p95(times);
    state.counters["first_build_ms"] = firstBuild;
    state.counters["rows_built_max"] = builtMax;
    state.counters["thumb_loads_first"] = firstLoads;
    state.counters["thumb_loads_max"] = std::max(loadsMax, firstLoads);
    state.counters["keyring_reads_per_render_max"] = readsPerRenderMax;
    editor->closeForReal();
    QApplication::processEvents();
}
BENCHMARK(BM_CloudSidebarRebuild)->Iterations(runs)->Unit(benchmark::kMillisecond);

// As many plain rows (a 56 × 42 picture box, a name and a detail line) built into a column in a
// scroll area and laid out.
void BM_PlainQtRowsPeer(benchmark::State &state) {
    const CloudFiles::Listing files = listing();
    QScrollArea area;
    area.resize(300, 900);
    area.setWidgetResizable(true);
    area.show();
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        auto *column = new QWidget;
        auto *layout = new QVBoxLayout(column);
        for (const CloudFile &file : files.files) {
            auto *row = new QWidget;
            auto *rowLayout = new QHBoxLayout(row);
            auto *picture = new QLabel;
            picture->setFixedSize(56, 42);
            rowLayout->addWidget(picture);
            auto *text = new QVBoxLayout;
            text->addWidget(new QLabel(QString::fromStdString(file.name)));
            text->addWidget(new QLabel(CloudFiles::fmtBytes(file.size)));
            rowLayout->addLayout(text);
            layout->addWidget(row);
        }
        area.setWidget(column); // the previous column is deleted
        QApplication::processEvents();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    state.counters["rows"] = double(files.files.size());
    state.counters["p95_ms"] = p95(times);
}
BENCHMARK(BM_PlainQtRowsPeer)->Iterations(runs)->Unit(benchmark::kMillisecond);

} // namespace

const pictavo::bench::BenchMain::Install benchMain({
    .beforeApplication =
        [] {
            // The browsed cloud folder and the window's panels are remembered: in a home of the
            // run's own.
            static QTemporaryDir home;
            qputenv("HOME", home.path().toLocal8Bit());
            qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
            qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toLocal8Bit());
            qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/.cache")).toLocal8Bit());
        },
});
