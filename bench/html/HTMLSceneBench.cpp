// The conversions between HTML scenes and native annotations: a 16-part animated scene with
// in-between samples into a canvas (held to 2 ms at p95), a 16-member group back to HTML (2 ms),
// and the full-state hash of 500 annotations holding two 2 MB pictures (40 ms: the nested editor
// computes it at every close check), beside Python's hashlib.sha256 over the same encoded bytes.
//   QT_QPA_PLATFORM=offscreen build/bench/html/html_scene_bench
#include "canvas/CanvasView.h"
#include "canvas/automation/HTMLSceneApply.h"
#include "canvas/automation/NativeToHTML.h"
#include "canvas/automation/SceneStateHash.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryFile>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <random>
#include <time.h>

namespace pictavo {
namespace {

using json = nlohmann::json;

double p95(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, std::size_t(double(v.size()) * 0.95))];
}

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Wall and CPU milliseconds per iteration: on a shared machine the wall time's p95 is mostly
// other processes' turn, the thread's CPU time is the work itself.
struct Times {
    std::vector<double> wall, cpu;
    QElapsedTimer timer;
    double cpuStart = 0;

    void start() {
        cpuStart = threadCpuMs();
        timer.start();
    }
    void stop() {
        wall.push_back(double(timer.nsecsElapsed()) / 1e6);
        cpu.push_back(threadCpuMs() - cpuStart);
    }
    void report(benchmark::State &state) const {
        state.counters["p95_ms"] = p95(wall);
        state.counters["p95_cpu_ms"] = p95(cpu);
    }
};

// Sixteen parts in a grid, each a bordered, rounded plate with a shadow and a text, moving and
// fading over four samples, with three in-between samples that agree with the keyframes.
json sixteenPartScene() {
    json parts = json::array(), rows = json::array(), mids = json::array();
    const std::vector<double> offsets = {0, 0.25, 0.5, 1};
    for (int i = 0; i < 16; ++i)
        parts.push_back(
            {{"x", (i % 4) * 120},
             {"y", (i / 4) * 80},
             {"w", 100},
             {"h", 60},
             {"bg", {0.2, 0.4, 0.6}},
             {"borderW", 2},
             {"borderEdges", 15},
             {"radii", {8, 8, 8, 8}},
             {"shadows", {{{"color", {0, 0, 0, 0.3}}, {"oy", 4}, {"blur", 6}}}},
             {"kind", "text"},
             {"text", {{"content", "Part " + std::to_string(i)}, {"tx", 8}, {"ty", 8}}}});
    const auto tuple = [](int i, double f) {
        return json{f, (i % 4) * 120 + 40 * f, (i / 4) * 80.0, 1.0, 1 - 0.5 * f};
    };
    for (const double f : offsets) {
        json row = json::array();
        for (int i = 0; i < 16; ++i)
            row.push_back(tuple(i, f));
        rows.push_back(row);
    }
    for (const double f : {0.125, 0.375, 0.75}) {
        json vals = json::array();
        for (int i = 0; i < 16; ++i) {
            json t = tuple(i, f);
            t.erase(0);
            vals.push_back(t);
        }
        mids.push_back({{"t", f}, {"vals", vals}});
    }
    return {{"parts", parts},
            {"anim", {{"period", 2}, {"offsets", offsets}, {"samples", rows}, {"mids", mids}}}};
}

CanvasView &canvas() {
    static CanvasView view(CapturedImage::solidColor(Qt::white, QSizeF(800, 600)));
    return view;
}

void BM_ApplySixteenPartScene(benchmark::State &state) {
    const json scene = sixteenPartScene();
    CanvasView &view = canvas();
    Times times;
    for (auto _ : state) {
        state.PauseTiming();
        view.document().setAnnotations({});
        state.ResumeTiming();
        times.start();
        const auto r = view.debugApplyHTMLScene(scene, QPointF(10, 10), 1, 0, -1, std::nullopt,
                                                "<div></div>", true, false, std::nullopt);
        times.stop();
        if (!r.applied()) {
            state.SkipWithError(r.error->c_str());
            return;
        }
    }
    times.report(state);
}
BENCHMARK(BM_ApplySixteenPartScene)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_NativeToHTMLSixteenMembers(benchmark::State &state) {
    CanvasView &view = canvas();
    view.document().setAnnotations({});
    const auto r = view.debugApplyHTMLScene(sixteenPartScene(), QPointF(10, 10), 1, 0, -1,
                                            std::nullopt, "<div></div>", true, false, std::nullopt);
    if (!r.applied()) {
        state.SkipWithError(r.error->c_str());
        return;
    }
    // Sixteen members (the plates), without provenance: the HTML is made anew each time.
    std::vector<Annotation> list = view.document().annotations();
    std::vector<std::int64_t> members;
    for (std::size_t i = 0; i < list.size(); ++i) {
        list[i].htmlProvenanceData.reset();
        if (list[i].tool == Tool::rect)
            members.push_back(std::int64_t(i));
    }
    Times times;
    for (auto _ : state) {
        times.start();
        const json reply = NativeToHTML::nativeToHTML(list, members, r.groupID);
        times.stop();
        benchmark::DoNotOptimize(reply);
    }
    times.report(state);
}
BENCHMARK(BM_NativeToHTMLSixteenMembers)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_FullStateHashWithPictures(benchmark::State &state) {
    std::vector<Annotation> list;
    std::mt19937 random(7);
    for (int i = 0; i < 500; ++i) {
        Annotation a(i < 2 ? Tool::object : Tool::rect, QPointF(i, i), QPointF(i + 50, i + 30),
                     Color::rgba(1, 0, 0));
        if (i < 2) {
            QByteArray picture(2 * 1024 * 1024, Qt::Uninitialized);
            for (char &c : picture)
                c = char(random() & 0xFF);
            a.imagePNG = picture;
        }
        list.push_back(std::move(a));
    }
    Times times;
    for (auto _ : state) {
        times.start();
        benchmark::DoNotOptimize(SceneStateHash::fullStateHash(list));
        times.stop();
    }
    times.report(state);
    // The peer: Python's SHA-256 over the same encoded bytes, timed inside Python.
    const std::string bytes = Annotation::listToJsonText(list);
    QTemporaryFile file;
    if (file.open() && file.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size())) {
        file.flush();
        QProcess python;
        python.start(
            "python3",
            {"-c",
             "import hashlib,sys,time\ndata=open(sys.argv[1],'rb').read()\n"
             "t=[];c=[]\nfor _ in range(20):\n s=time.perf_counter();"
             "u=time.thread_time();hashlib.sha256(data).hexdigest();"
             "c.append(time.thread_time()-u);t.append(time.perf_counter()-s)\n"
             "t.sort();c.sort();print(t[int(len(t)*0.95)-1]*1000,c[int(len(c)*0.95)-1]*1000)",
             file.fileName()});
        if (python.waitForFinished(60000) && python.exitCode() == 0) {
            const QList<QByteArray> figures = python.readAllStandardOutput().trimmed().split(' ');
            if (figures.size() == 2) {
                state.counters["python_sha256_p95_ms"] = figures[0].toDouble();
                state.counters["python_sha256_p95_cpu_ms"] = figures[1].toDouble();
            }
        }
    }
    state.counters["encoded_MB"] = double(bytes.size()) / 1e6;
}
BENCHMARK(BM_FullStateHashWithPictures)->Unit(benchmark::kMillisecond)->Iterations(40);

} // namespace
} // namespace pictavo
