// The scene builder and the Japanese wrap. `buildScene` of 100 items (wrapped Japanese texts,
// shapes, counters, keyframed shapes) on a canvas that already holds 1,000 annotations, timed
// per request with the p95 printed (goal: at most 100 ms), the scene undone after each run.
// `wrapJapanese` over every Japanese source text of the editor's strings at a width that breaks
// most of them, beside BudouX's phrase parser in node over the same texts (goal: at most 1.0x
// its time); BudouX comes from npm ("npm install budoux" and NODE_PATH).
#include "FakeCommandHost.h"
#include "control/commands/CommandLog.h"
#include "control/commands/Dispatcher.h"
#include "control/commands/JapaneseWrap.h"
#include "control/commands/SessionCommandDates.h"
#include "foundation/localization/EditorStringsData.h"
#include "shared/BenchMain.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <set>

namespace {

using json = nlohmann::json;
using namespace pictavo;

// Integer division and remainder lay the rectangles out as 10 rows of 100. Item 250 lands in
// column 50 of row 2, at x 950 and y 200. The last column ends at x 1896 and the last row at y
// 960, so all of them fit the 1920x1080 canvas.
std::vector<Annotation> thousandRectangles() {
    std::vector<Annotation> list;
    for (int i = 0; i < 1000; ++i)
        list.emplace_back(Tool::rect, QPointF(i % 100 * 19, i / 100 * 100),
                          QPointF(i % 100 * 19 + 15, i / 100 * 100 + 60), Color::rgba(0, 0, 1));
    return list;
}

// Keeps the first occurrence of each key, in table order. A key with a line break is recorded as
// seen but left out, so each text returned is a single line.
std::vector<QString> corpus() {
    std::vector<QString> out;
    std::set<std::string> seen;
    for (const L10nEntry &e : EditorStringsData::entries(AppLanguage::en))
        if (seen.insert(e.key).second && !QString::fromUtf8(e.key).contains('\n'))
            out.push_back(QString::fromUtf8(e.key));
    return out;
}

// The remainder of i by 4 picks the kind, which gives 25 objects of each. Text indices wrap round
// the list: with 10 texts, item 12 takes text 2. The list must not be empty, since the remainder
// by its size would then be undefined.
std::string sceneRequest(const std::vector<QString> &texts) {
    json objects = json::array();
    for (int i = 0; i < 100; ++i) {
        switch (i % 4) {
        case 0:
            objects.push_back({{"type", "text"},
                               {"x", i * 10},
                               {"y", 40},
                               {"text", texts[std::size_t(i) % texts.size()].toStdString()},
                               {"wrapW", 160},
                               {"maxW", 400}});
            break;
        case 1:
            objects.push_back({{"type", "star"}, {"x", i * 10}, {"y", 200}, {"fillColor", "red"}});
            break;
        case 2:
            objects.push_back({{"type", "counter"}, {"x", i * 10}, {"y", 300}});
            break;
        default:
            // The two keyframes use both request forms: the first sets several properties through
            // "params", the second a single "key" with its value and easing.
            objects.push_back({{"type", "rect"},
                               {"x", i * 10},
                               {"y", 400},
                               {"keys",
                                {{{"t", 0}, {"params", {{"opacity", 0}, {"lineWidth", 2}}}},
                                 {{"t", 1}, {"key", "opacity"}, {"value", 1}, {"ease", "out"}}}}});
        }
    }
    return json{{"cmd", "buildScene"}, {"objects", objects}}.dump();
}

void BM_BuildScene100On1000(benchmark::State &state) {
    test::FakeCommandHost host;
    test::FakeEditor &editor = host.openDocument(QSizeF(1920, 1080), thousandRectangles());
    CommandLog log{[] { return 0.0; }};
    SessionCommandDates dates{[] { return 0.0; }};
    Dispatcher dispatcher(host, log, dates,
                          [](const json &, const std::string &) { return json(); });
    // Built once before the loop, so collecting the texts and encoding the request stay out of the
    // timings.
    const std::string request = sceneRequest(corpus());
    CanvasDocument &doc = editor.view.document();
    std::vector<double> ms;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const json reply = dispatcher.handle(request);
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        // The sample is already stored. The pause keeps the check and the undo out of the
        // library's own time as well, and without the undo each run would start on a larger
        // document than the last.
        state.PauseTiming();
        if (reply["objects"].size() != 100)
            state.SkipWithError("the scene was not built");
        // Back to the 1,000 annotations: the keyframe batches' steps, then the scene's.
        while (doc.annotations().size() > 1000 && doc.undo()) {
        }
        state.ResumeTiming();
    }
    std::sort(ms.begin(), ms.end());
    // With 40 samples the index is 40 * 95 / 100 = 38, the second slowest run.
    const double p95 = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
    state.counters["p95_ms"] = p95;
    std::printf("buildScene 100 items on 1,000: p50 %.1f ms, p95 %.1f ms (goal <= 100 ms)\n",
                ms[ms.size() / 2], p95);
}
BENCHMARK(BM_BuildScene100On1000)->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_WrapJapaneseCorpusBesideBudoux(benchmark::State &state) {
    const std::vector<QString> texts = corpus();
    QFont font(QStringLiteral("Noto Sans CJK JP"));
    font.setPixelSize(24);
    // The limit is the measured width of five characters, so it follows whichever font Qt
    // resolves.
    const double maxW = QFontMetricsF(font).horizontalAdvance(QStringLiteral("日本語です"));
    for (const QString &t : texts) // warm the shaping cache as BudouX warms its model
        benchmark::DoNotOptimize(wrapJapanese(t, font, maxW));
    // The node script receives the same count, because the ratio compares total times.
    constexpr int rounds = 20;
    double ours = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int r = 0; r < rounds; ++r)
            for (const QString &t : texts)
                benchmark::DoNotOptimize(wrapJapanese(t, font, maxW));
        ours = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                   .count();
    }
    // The directory is deleted with this object, so it has to outlive the node process that reads
    // from it.
    QTemporaryDir dir;
    QJsonArray list;
    for (const QString &t : texts)
        list.append(t);
    QFile file(dir.filePath("texts.json"));
    file.open(QIODevice::WriteOnly);
    file.write(QJsonDocument(list).toJson(QJsonDocument::Compact));
    // Closing flushes the buffered text to disk before node opens the file.
    file.close();
    QProcess node;
    node.start("node", {PICTAVO_BUDOUX_PEER, file.fileName(), QString::number(rounds)});
    node.waitForFinished(120000);
    // Exceptions are off: if node is absent and the output empty, parsing yields a discarded
    // value, which is no object, and the last branch reports our time alone.
    const json peer = json::parse(node.readAllStandardOutput().toStdString(), nullptr, false);
    state.counters["ours_ms"] = ours;
    if (peer.is_object() && peer.contains("ms")) {
        const double theirs = peer["ms"].get<double>();
        state.counters["budoux_ms"] = theirs;
        std::printf("wrapJapanese %zu texts x %d: %.1f ms; BudouX parse in node: %.1f ms; ratio "
                    "%.2fx (goal <= 1.0x)\n",
                    texts.size(), rounds, ours, theirs, ours / theirs);
    } else {
        std::printf("wrapJapanese %zu texts x %d: %.1f ms; BudouX not found on NODE_PATH\n",
                    texts.size(), rounds, ours);
    }
}
// One iteration is enough, as it already covers 20 rounds.
BENCHMARK(BM_WrapJapaneseCorpusBesideBudoux)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

// Qt chooses its platform plugin while QApplication is constructed, so the variable must be set
// before that. The offscreen plugin needs no display.
const pictavo::bench::BenchMain::Install benchMain({
    .beforeApplication = [] { qputenv("QT_QPA_PLATFORM", "offscreen"); },
});
