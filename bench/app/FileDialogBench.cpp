// The editor's "Save As" file dialog over a save folder of 5,000 files, on a real X server:
// from the call to the dialog's window exposed (goal: 300 ms), to the folder's rows listed, and
// the longest the main thread did not turn meanwhile; beside a bare QFileDialog on the same
// folder (Qt's own floor). Ten openings each, every dialog cancelled before the next:
//   xvfb-run -a -s "-screen 0 1920x1080x24" ./file_dialog_bench
#include "editor/window/AnnotationEditor.h"
#include "kit/hosting/EditorKeyWindow.h"

#include "shared/BenchMain.h"
#include "shared/Percentile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QWindow>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <functional>
#include <vector>

using namespace pictavo;
using bench::nearestRankQuantile;

namespace {

constexpr int fileCount = 5000;
constexpr int openings = 10;

QString saveFolder() {
    return QDir::home().filePath(QStringLiteral("Desktop"));
}

void fillSaveFolder() {
    QDir().mkpath(saveFolder());
    for (int i = 0; i < fileCount; ++i) {
        QFile file(saveFolder() +
                   QStringLiteral("/Capture %1.png").arg(i, 5, 10, QLatin1Char('0')));
        if (file.open(QIODevice::WriteOnly))
            file.write("x");
    }
}

QFileDialog *openDialog() {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QFileDialog *>(w); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// Turns the event loop until `done`, keeping the longest single turn.
bool spinUntil(const std::function<bool()> &done, double &longestTurnMs, int limitMs = 10000) {
    QElapsedTimer total;
    total.start();
    while (!done()) {
        if (total.elapsed() > limitMs)
            return false;
        QElapsedTimer turn;
        turn.start();
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        longestTurnMs = std::max(longestTurnMs, double(turn.nsecsElapsed()) / 1e6);
    }
    return true;
}

void settle(int ms) {
    double ignored = 0;
    QElapsedTimer t;
    t.start();
    spinUntil([&] { return t.elapsed() >= ms; }, ignored);
}

// Opens the dialog `open` makes `openings` times and reports the figures.
void measure(benchmark::State &state, const std::function<void()> &open) {
    std::vector<double> shown, listed, stalls;
    for (auto _ : state) {
        for (int i = 0; i < openings; ++i) {
            QElapsedTimer t;
            t.start();
            bool loaded = false;
            double longest = 0;
            open();
            longest = std::max(longest, double(t.nsecsElapsed()) / 1e6); // the call itself
            QFileDialog *dialog = nullptr;
            if (!spinUntil(
                    [&] {
                        dialog = openDialog();
                        return dialog && dialog->windowHandle() &&
                               dialog->windowHandle()->isExposed();
                    },
                    longest)) {
                state.SkipWithError("no file dialog came up");
                return;
            }
            shown.push_back(double(t.nsecsElapsed()) / 1e6);
            auto *model = dialog->findChild<QFileSystemModel *>();
            const QString folder = saveFolder();
            if (model) {
                QObject::connect(model, &QFileSystemModel::directoryLoaded, dialog,
                                 [&loaded, folder](const QString &path) {
                                     loaded = loaded || QDir(path) == QDir(folder);
                                 });
                const QModelIndex index = model->index(folder);
                loaded = loaded || (index.isValid() && model->rowCount(index) >= fileCount);
            }
            spinUntil([&] { return loaded; }, longest);
            listed.push_back(loaded ? double(t.nsecsElapsed()) / 1e6 : -1);
            stalls.push_back(longest);
            dialog->reject();
            settle(150);
        }
    }
    state.counters["shown_median_ms"] = nearestRankQuantile(shown, 0.5);
    state.counters["shown_p95_ms"] = nearestRankQuantile(shown, 0.95);
    state.counters["listed_median_ms"] = nearestRankQuantile(listed, 0.5);
    state.counters["longest_turn_median_ms"] = nearestRankQuantile(stalls, 0.5);
    state.counters["longest_turn_max_ms"] = nearestRankQuantile(stalls, 1);
    state.counters["goal_ms"] = 300;
}

void BM_EditorSaveAsDialog(benchmark::State &state) {
    AnnotationEditor *editor = AnnotationEditor::makeBlankBaseEditor();
    if (!editor) {
        state.SkipWithError("no editor window");
        return;
    }
    editor->window()->resize(1400, 900);
    editor->window()->show();
    settle(500);
    measure(state, [editor] { editor->saveAs(QStringLiteral("png")); });
    editor->window()->close();
    settle(200);
}
BENCHMARK(BM_EditorSaveAsDialog)->Iterations(1)->Unit(benchmark::kMillisecond);

// Qt's dialog alone, made as the editor makes it, over the same folder: the floor.
void BM_BareQtDialogPeer(benchmark::State &state) {
    QWidget window;
    window.resize(1400, 900);
    window.show();
    settle(300);
    measure(state, [&window] {
        auto *dialog = new QFileDialog(&window, QString(), saveFolder() + QStringLiteral("/x.png"));
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setWindowModality(Qt::WindowModal);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setNameFilter(QStringLiteral("PNG (*.png)"));
        dialog->open();
    });
}
BENCHMARK(BM_BareQtDialogPeer)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

const pictavo::bench::BenchMain::Install benchMain({
    .beforeApplication =
        [] {
            // The save folder is the home's desktop folder: a home of the run's own holds it.
            static QTemporaryDir home;
            qputenv("HOME", home.path().toLocal8Bit());
            for (const char *key :
                 {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
                qunsetenv(key);
        },
    .afterApplication = [] { fillSaveFolder(); },
});
