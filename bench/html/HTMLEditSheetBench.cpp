// The HTML edit sheet from the opening command to a loaded, editable preview: 20 openings over
// a plain window and canvas, the 95th percentile reported in milliseconds (p95_ms). The first
// opening of the process also starts the web engine: it is reported apart (first_ms) and not
// counted in the percentiles. Each opening finds the page the last sheet left, as a user's
// second and later sheets do; first_ms is a session's first sheet with nothing made ahead.
#include "canvas/CanvasView.h"
#include "editor/html/HTMLEditPreviewPages.h"
#include "editor/html/HTMLEditSheet.h"
#include "html/HTMLRenderer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <optional>
#include <vector>

namespace pictavo {

namespace {

void BM_SheetToLoadedPreview(benchmark::State &state) {
    QImage base(800, 600, QImage::Format_RGBA8888);
    base.fill(QColor(60, 90, 120));
    CanvasView canvas(CapturedImage(base, QSizeF(800, 600), false));
    Annotation a(Tool::object, QPointF(40, 40), QPointF(440, 140), Color::rgba(0, 0, 0));
    a.htmlSource = QStringLiteral("<div style=\"font:bold 32px sans-serif;color:#fff;"
                                  "background:#2a6;padding:16px;border-radius:12px\">Hello</div>");
    a.htmlRenderW = 400;
    a.htmlRenderH = 100;
    canvas.document().setAnnotations({a});
    QWidget window;
    window.resize(1000, 700);
    window.show();
    HTMLEditSheet::Host host;
    host.canvas = &canvas;
    host.window = &window;
    std::vector<double> times;
    // The kept page goes before the application object (and its profile) does.
    struct ReleasePages {
        ~ReleasePages() { HTMLEditPreviewPages::release(); }
    } releasePages;
    const auto openOnce = [&]() -> std::optional<double> {
        QElapsedTimer clock;
        clock.start();
        QEventLoop loop;
        HTMLEditSheet *sheet = HTMLEditSheet::present(host, 0);
        if (!sheet)
            return std::nullopt;
        sheet->onPreviewReady = [&] { loop.quit(); };
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        if (!sheet->previewReady())
            loop.exec();
        const double ms = clock.nsecsElapsed() / 1e6;
        QPointer<HTMLEditSheet> guard(sheet);
        sheet->close();
        while (guard) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return ms;
    };
    const auto first = openOnce();
    if (!first) {
        state.SkipWithError("the sheet did not open");
        return;
    }
    state.counters["first_ms"] = *first;
    for (auto _ : state) {
        const auto ms = openOnce();
        if (!ms) {
            state.SkipWithError("the sheet did not open");
            return;
        }
        times.push_back(*ms);
    }
    std::sort(times.begin(), times.end());
    state.counters["p95_ms"] = times[std::min(times.size() - 1, times.size() * 95 / 100)];
    state.counters["median_ms"] = times[times.size() / 2];
}
BENCHMARK(BM_SheetToLoadedPreview)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

} // namespace

} // namespace pictavo
