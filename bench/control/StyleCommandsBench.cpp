// The bulk configuration and the annotation summary of a 1,000-annotation document through the
// dispatcher, each beside a peer that does the same work another way in the same run:
// - configAnno over 1,000 indices (budget 100 ms) beside the naive loop that copies the whole
//   annotation list for every index (what a per-index setAnnotations would cost);
// - annoSummary of 1,000 annotations (budget 50 ms) beside the document's own JSON encoding of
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

constexpr int documentSize = 1000;

std::vector<Annotation> labelledRectangles() {
    std::vector<Annotation> list;
    for (int i = 0; i < documentSize; ++i) {
        Annotation a(Tool::rect, QPointF(i % 40 * 40, i / 40 * 40),
                     QPointF(i % 40 * 40 + 30, i / 40 * 40 + 30), Color::rgba(0, 0, 1));
        a.text = QStringLiteral("label %1").arg(i);
        list.push_back(std::move(a));
    }
    return list;
}

struct Rig {
    test::FakeCommandHost host;
    test::FakeEditor &editor = host.openDocument(QSizeF(1600, 1000), labelledRectangles());
    CommandLog log{[] { return 0.0; }};
    SessionCommandDates dates{[] { return 0.0; }};
    Dispatcher dispatcher{host, log, dates, [](const json &, const std::string &) {
                              return json{{"ok", true}};
                          }};
};

Rig &rig() {
    static Rig r;
    return r;
}

std::string configRequest() {
    json indices = json::array();
    for (int i = 0; i < documentSize; ++i)
        indices.push_back(i);
    return json{{"cmd", "configAnno"}, {"indices", indices}, {"opacity", 0.5}, {"lineWidth", 3}}
        .dump();
}

// Arg 0: configAnno through the dispatcher; 1: the peer copying the whole list per index.
void BM_ConfigAnno1000(benchmark::State &state) {
    const std::string request = configRequest();
    CanvasDocument &doc = rig().editor.view.document();
    for (auto _ : state) {
        if (state.range(0) == 0) {
            const json reply = rig().dispatcher.handle(request);
            if (reply["applied"] != documentSize)
                state.SkipWithError("configAnno did not apply every index");
        } else {
            for (int i = 0; i < documentSize; ++i) {
                std::vector<Annotation> copy = doc.annotations();
                copy[std::size_t(i)].opacity = 0.5;
                copy[std::size_t(i)].lineWidth = 3;
                doc.setAnnotations(std::move(copy));
            }
        }
    }
    state.SetLabel(state.range(0) == 0 ? "configAnno" : "peer: list copy per index");
}
BENCHMARK(BM_ConfigAnno1000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

// Arg 0: annoSummary through the dispatcher; 1: the peer encoding each annotation to JSON.
void BM_AnnoSummary1000(benchmark::State &state) {
    const std::string request = json{{"cmd", "annoSummary"}}.dump();
    const auto &list = rig().editor.view.document().annotations();
    for (auto _ : state) {
        if (state.range(0) == 0) {
            const json reply = rig().dispatcher.handle(request);
            benchmark::DoNotOptimize(reply);
        } else {
            nlohmann::ordered_json all = nlohmann::ordered_json::array();
            for (const Annotation &a : list)
                all.push_back(a.toJson());
            benchmark::DoNotOptimize(all);
        }
    }
    state.SetLabel(state.range(0) == 0 ? "annoSummary" : "peer: Annotation::toJson");
}
BENCHMARK(BM_AnnoSummary1000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

const pictavo::bench::BenchMain::Install benchMain({
    .beforeApplication = [] { qputenv("QT_QPA_PLATFORM", "offscreen"); },
});
