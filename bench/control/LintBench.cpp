// The review lint through the dispatcher, each beside a peer doing comparable work in the same
// run:
// - bannerLint of 20 texts among 200 annotations on a 3840 x 2160 canvas (budget 150 ms) beside
//   one flattened render of the same canvas at 0.35 pixels per point, the density the lint
//   samples backdrops at (the floor of any check that looks at what lies below the texts);
// - layoutReport of 1,000 annotations (budget 100 ms) beside the document's own JSON encoding of
//   the same annotations (Annotation::toJson), the cheapest full description of each.
#include "FakeCommandHost.h"
#include "control/commands/CommandLog.h"
#include "control/commands/Dispatcher.h"
#include "control/commands/SessionCommandDates.h"
#include "shared/BenchMain.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

using json = nlohmann::json;
using namespace pictavo;

// `count` annotations on a `size` canvas: every tenth a text of two words, the rest rectangles
// in three colours laid out on a grid.
std::vector<Annotation> lintDocument(QSizeF size, int count) {
    std::vector<Annotation> list;
    const int columns = 20;
    const double cellW = size.width() / columns;
    const double cellH = size.height() / ((count + columns - 1) / columns);
    for (int i = 0; i < count; ++i) {
        const QPointF at(i % columns * cellW, i / columns * cellH);
        const QPointF end = at + QPointF(cellW * 0.8, cellH * 0.6);
        if (i % 10 == 0) {
            Annotation a(Tool::text, at, end, Color::rgba(1, 1, 1));
            a.text = QStringLiteral("Sale %1 today").arg(i);
            a.fontSize = 48;
            list.push_back(std::move(a));
        } else {
            list.emplace_back(Tool::rect, at, end,
                              i % 3 == 0   ? Color::rgba(0.9, 0.2, 0.2)
                              : i % 3 == 1 ? Color::rgba(0.2, 0.8, 0.3)
                                           : Color::rgba(0.95, 0.85, 0.1));
        }
    }
    return list;
}

struct Rig {
    Rig(QSizeF size, int count)
        : editor(host.openDocument(size, lintDocument(size, count), QColor(30, 60, 110))) {}
    test::FakeCommandHost host;
    test::FakeEditor &editor;
    CommandLog log{[] { return 0.0; }};
    SessionCommandDates dates{[] { return 0.0; }};
    Dispatcher dispatcher{host, log, dates, [](const json &, const std::string &) {
                              return json{{"ok", true}};
                          }};
};

Rig &bannerRig() {
    static Rig r(QSizeF(3840, 2160), 200);
    return r;
}

Rig &layoutRig() {
    static Rig r(QSizeF(3840, 2160), 1000);
    return r;
}

// Arg 0: bannerLint through the dispatcher; 1: the peer, one flattened render at 0.35.
void BM_BannerLint200(benchmark::State &state) {
    Rig &rig = bannerRig();
    const std::string request = json{{"cmd", "bannerLint"}}.dump();
    for (auto _ : state) {
        if (state.range(0) == 0) {
            const json reply = rig.dispatcher.handle(request);
            if (reply["ok"] != true)
                state.SkipWithError("bannerLint failed");
            benchmark::DoNotOptimize(reply);
        } else {
            const std::optional<QImage> image = rig.editor.view.renderFlattenedImage(0.35);
            if (!image)
                state.SkipWithError("the render failed");
            benchmark::DoNotOptimize(image);
        }
    }
    state.SetLabel(state.range(0) == 0 ? "bannerLint, budget 150 ms"
                                       : "peer: one flattened render at 0.35");
}
BENCHMARK(BM_BannerLint200)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);

// Arg 0: layoutReport through the dispatcher; 1: the peer encoding each annotation to JSON.
void BM_LayoutReport1000(benchmark::State &state) {
    Rig &rig = layoutRig();
    const std::string request = json{{"cmd", "layoutReport"}}.dump();
    const auto &list = rig.editor.view.document().annotations();
    for (auto _ : state) {
        if (state.range(0) == 0) {
            const json reply = rig.dispatcher.handle(request);
            if (reply["ok"] != true)
                state.SkipWithError("layoutReport failed");
            benchmark::DoNotOptimize(reply);
        } else {
            nlohmann::ordered_json all = nlohmann::ordered_json::array();
            for (const Annotation &a : list)
                all.push_back(a.toJson());
            benchmark::DoNotOptimize(all);
        }
    }
    state.SetLabel(state.range(0) == 0 ? "layoutReport, budget 100 ms"
                                       : "peer: Annotation::toJson");
}
BENCHMARK(BM_LayoutReport1000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

const pictavo::bench::BenchMain::Install benchMain({
    .beforeApplication = [] { qputenv("QT_QPA_PLATFORM", "offscreen"); },
});
