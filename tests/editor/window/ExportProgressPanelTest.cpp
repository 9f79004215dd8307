// The sheet of long exports: the time-left estimate, cancelling (button, Escape, the window
// manager) without closing, one sheet per window, and the memory given back after it closes.
#include "editor/window/ExportProgressPanel.h"
#include "EditorWindowFixture.h"
#include "EventuallyTrue.h"
#include "LookGrab.h"
#include "editor/state/ExportProgressEstimate.h"
#include "editor/window/ExportProgressBar.h"
#include "kit/controls/EditorButton.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QPaintEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <map>

using namespace pictavo;
using namespace pictavo::test;

namespace {

QString line(const char *source) {
    return LE(QString::fromUtf8(source));
}

// A panel over a plain window with a clock the test moves.
struct PanelFixture {
    QWidget window;
    double clock = 100;
    std::vector<double> relieved;
    ExportProgressPanel panel{
        &window, {[this] { return clock; }, [this](double s) { relieved.push_back(s); }}};
    PanelFixture() {
        window.resize(600, 400);
        window.show();
    }
    QString timeLeft() const { return panel.timeLeftLabel()->text(); }
};

QString runXdotool(const QStringList &args) {
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace

TEST(ExportProgressEstimate, SmoothsEstimatesAndWordsTheTimeLeft) {
    using E = ExportProgressEstimate;
    // The first report at 0.01 or below says nothing yet.
    auto s = E::next(std::nullopt, 1, 0.01);
    EXPECT_FALSE(s.smoothed);
    EXPECT_FALSE(s.line);
    // At 10 s and a quarter: 30 s left, not smoothed.
    s = E::next(std::nullopt, 10, 0.25);
    ASSERT_TRUE(s.smoothed && s.line);
    EXPECT_DOUBLE_EQ(*s.smoothed, 30);
    EXPECT_EQ(*s.line, line("残り 約%d秒").replace("%d", "30") + " · 25%");
    // Then an estimate of 40 counts 30 %: 33.
    s = E::next(30, 40 * 0.5 / 0.5, 0.5);
    EXPECT_DOUBLE_EQ(*s.smoothed, 33);
    EXPECT_TRUE(s.line->startsWith(line("残り 約%d秒").replace("%d", "33")));

    const struct {
        double previous, elapsed, fraction;
        std::optional<QString> line; // none: the line keeps its text
        double smoothed;
    } cases[] = {
        // 59.5 rounds half away from zero to a whole minute.
        {59.5, 59.5, 0.5, E::timeLeftText(60) + " · 50%", 59.5},
        // Done: at least a second, never 0.
        {0, 7, 1, E::timeLeftText(1) + " · 100%", 0},
        // The percentage truncates.
        {10, 10, 0.999, E::timeLeftText(7) + " · 99%", 0.7 * 10 + 0.3 * (10 * 0.001 / 0.999)},
        // Above 1 counts as done.
        {10, 10, 1.7, E::timeLeftText(7) + " · 100%", 7},
        // What is no number changes nothing and is not smoothed in.
        {10, 10, NAN, std::nullopt, 10},
        {10, 10, INFINITY, std::nullopt, 10},
        {10, NAN, 0.5, std::nullopt, 10},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fraction);
        s = E::next(c.previous, c.elapsed, c.fraction);
        EXPECT_EQ(s.line, c.line);
        EXPECT_DOUBLE_EQ(s.smoothed.value_or(-1), c.smoothed);
    }
    EXPECT_EQ(E::timeLeftText(60),
              line("残り 約%d分%02d秒").replace("%d", "1").replace("%02d", "00"));
    EXPECT_EQ(E::timeLeftText(125),
              line("残り 約%d分%02d秒").replace("%d", "2").replace("%02d", "05"));
    EXPECT_EQ(E::timeLeftText(0.2), line("残り 約%d秒").replace("%d", "1"));
}

TEST(ExportProgressPanel, OpensOnceUpdatesAndCancelsWithoutClosing) {
    PanelFixture f;
    f.panel.show(QStringLiteral("GIF で書き出す"));
    QDialog *d = f.panel.dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->size(), QSize(400, 154));
    EXPECT_EQ(d->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(d->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(f.panel.titleLabel()->text(), "GIF で書き出す");
    EXPECT_EQ(f.panel.bar()->accessibleName(), "GIF で書き出す");
    EXPECT_EQ(f.timeLeft(), line("残り時間を計測中…"));
    EXPECT_EQ(f.panel.cancelButton()->text(), line("キャンセル"));

    // A second opening keeps the first sheet and title.
    f.panel.show(std::nullopt);
    EXPECT_EQ(f.panel.dialog(), d);
    EXPECT_EQ(f.panel.titleLabel()->text(), "GIF で書き出す");

    f.clock += 10;
    f.panel.update(0.25);
    EXPECT_EQ(f.panel.bar()->value(), 250);
    EXPECT_EQ(f.timeLeft(), ExportProgressEstimate::timeLeftText(30) + " · 25%");
    f.panel.update(NAN);
    EXPECT_EQ(f.panel.bar()->value(), 250) << "no number moves nothing";
    f.panel.update(1.7);
    EXPECT_EQ(f.panel.bar()->value(), 1000);

    // The button, Escape and the window manager's close ask to cancel; the sheet stays.
    const struct {
        const char *name;
        std::function<void(ExportProgressPanel &)> ask;
    } asks[] = {
        {"button", [](ExportProgressPanel &p) { p.cancelButton()->click(); }},
        {"Escape", [](ExportProgressPanel &p) { QTest::keyClick(p.dialog(), Qt::Key_Escape); }},
        {"close", [](ExportProgressPanel &p) { p.dialog()->close(); }},
    };
    for (const auto &a : asks) {
        SCOPED_TRACE(a.name);
        PanelFixture g;
        g.panel.show(std::nullopt);
        EXPECT_EQ(g.panel.titleLabel()->text(), line("動画を書き出し中…"));
        QDialog *sheet = g.panel.dialog();
        a.ask(g.panel);
        QCoreApplication::processEvents();
        EXPECT_TRUE(g.panel.cancelRequested());
        ASSERT_EQ(g.panel.dialog(), sheet);
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_FALSE(g.panel.cancelButton()->isEnabled());
        EXPECT_EQ(g.timeLeft(), line("キャンセル中…"));
        // Later reports move the bar only.
        g.clock += 5;
        g.panel.update(0.5);
        EXPECT_EQ(g.panel.bar()->value(), 500);
        EXPECT_EQ(g.timeLeft(), line("キャンセル中…"));
    }
}

TEST(ExportProgressPanel, EndFillsTheBarClosesAndKeepsTheRequestUntilTheNextOpening) {
    PanelFixture f;
    f.panel.show(QStringLiteral("GIF で書き出す"));
    QPointer<QDialog> d = f.panel.dialog();
    QPointer<ExportProgressBar> bar = f.panel.bar();
    f.clock += 10;
    f.panel.update(0.25);
    f.panel.cancelButton()->click();
    EXPECT_TRUE(f.panel.cancelRequested());
    f.panel.end();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->value(), 1000);
    EXPECT_FALSE(f.panel.isShown());
    EXPECT_EQ(f.panel.dialog(), nullptr);
    EXPECT_EQ(f.panel.bar(), nullptr);
    EXPECT_TRUE(eventuallyTrue([&] { return d && d->isHidden(); }));
    EXPECT_TRUE(f.panel.cancelRequested()) << "the export still reads it";
    EXPECT_EQ(f.relieved, std::vector<double>{1.0});
    // Updates after the end touch nothing.
    f.panel.update(0.5);
    EXPECT_EQ(bar->value(), 1000);

    // The next opening shows the same sheet, built once, as a new one would look.
    f.panel.show(std::nullopt);
    EXPECT_EQ(f.panel.dialog(), d.data()) << "the sheet is kept for the next export";
    EXPECT_TRUE(d->isVisible());
    EXPECT_FALSE(f.panel.cancelRequested());
    EXPECT_EQ(f.panel.titleLabel()->text(), line("動画を書き出し中…"));
    EXPECT_EQ(f.panel.bar()->accessibleName(), line("動画を書き出し中…"));
    EXPECT_EQ(f.panel.bar()->value(), 0);
    EXPECT_EQ(f.timeLeft(), line("残り時間を計測中…"));
    EXPECT_TRUE(f.panel.cancelButton()->isEnabled());
    f.panel.end();
}

TEST(ExportProgressPanel, ASheetGoneWithItsWindowIsNotTouchedAndIsBuiltAgain) {
    auto *window = new QWidget;
    window->show();
    ExportProgressPanel panel(window, {});
    panel.show(std::nullopt);
    ASSERT_TRUE(panel.isShown());
    delete window; // the sheet goes with it
    EXPECT_FALSE(panel.isShown());
    EXPECT_EQ(panel.bar(), nullptr);
    panel.update(0.5);
    panel.cancelPressed();
    EXPECT_TRUE(panel.cancelRequested());
    panel.end();
    panel.show(std::nullopt);
    ASSERT_TRUE(panel.isShown()) << "a new sheet, without a window to sit on";
    EXPECT_EQ(panel.timeLeftLabel()->text(), line("残り時間を計測中…"));
    panel.end();
}

TEST(ExportProgressPanel, TheKeptSheetSpeaksTheLanguageOfEachOpening) {
    const AppLanguage before = L10n::shared().language();
    PanelFixture f;
    L10n::shared().setLanguage(AppLanguage::en);
    f.panel.show(std::nullopt);
    const QString english = f.panel.cancelButton()->text();
    f.panel.end();
    L10n::shared().setLanguage(AppLanguage::de);
    f.panel.show(std::nullopt);
    EXPECT_NE(f.panel.cancelButton()->text(), english);
    EXPECT_EQ(f.panel.cancelButton()->text(), line("キャンセル"));
    EXPECT_EQ(f.panel.cancelButton()->accessibleName(), line("キャンセル"));
    EXPECT_EQ(f.panel.titleLabel()->text(), line("動画を書き出し中…"));
    EXPECT_EQ(f.timeLeft(), line("残り時間を計測中…"));
    // The line keeps to the room the wider or narrower button leaves.
    QWidget *sheet = f.panel.dialog();
    const QRect button(f.panel.cancelButton()->mapTo(sheet, QPoint()),
                       f.panel.cancelButton()->size());
    QLabel *timeLeft = f.panel.timeLeftLabel();
    QCoreApplication::processEvents();
    EXPECT_LT(timeLeft->mapTo(sheet, QPoint()).x() + timeLeft->width(), button.left() + 1);
    EXPECT_GE(button.right(), 400 - 20 - 2);
    f.panel.end();
    L10n::shared().setLanguage(before);
}

namespace {

// What the sheet's widgets receive: paints with the pixels they cover, and layout requests.
struct SheetEvents : QObject {
    std::map<QObject *, int> paints;
    std::map<QObject *, qint64> pixels;
    int layouts = 0;
    explicit SheetEvents(QWidget *sheet) {
        sheet->installEventFilter(this);
        for (QWidget *w : sheet->findChildren<QWidget *>())
            w->installEventFilter(this);
    }
    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() == QEvent::LayoutRequest)
            ++layouts;
        if (e->type() == QEvent::Paint) {
            ++paints[o];
            for (const QRect &r : static_cast<QPaintEvent *>(e)->region())
                pixels[o] += qint64(r.width()) * r.height();
        }
        return false;
    }
    void clear() {
        paints.clear();
        pixels.clear();
        layouts = 0;
    }
};

// A shown sheet whose first frame has been drawn.
void showAndSettle(PanelFixture &f) {
    f.panel.show(std::nullopt);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.panel.dialog()));
    QTest::qWait(100);
}

} // namespace

TEST(ExportProgressPanel, ManyReportsAFrameRepaintTheBarsMovedStripOnceAFrame) {
    PanelFixture f;
    showAndSettle(f);
    ExportProgressBar *bar = f.panel.bar();
    f.panel.update(0.2);
    QTest::qWait(bar->frameInterval() * 2 + 50);
    SheetEvents events(f.panel.dialog());
    // An export reporting a thousand times before the event loop turns: the first change is
    // drawn at once, the rest with the next frame, together.
    for (int i = 1; i <= 1000; ++i) {
        f.clock += 0.001;
        f.panel.update(0.2 + i * 0.0001);
    }
    EXPECT_EQ(bar->value(), 300) << "the value is the last report's at once";
    QTest::qWait(bar->frameInterval() * 4 + 50);
    EXPECT_GE(events.paints[bar], 1);
    EXPECT_LE(events.paints[bar], 2);
    // From 20 % to 30 %: a tenth of the 360-pixel bar and its rounded ends, never all of it.
    EXPECT_LE(events.pixels[bar], (36 + 2 * 4 + 2) * 6 * 2);
    EXPECT_EQ(events.paints[f.panel.dialog()], 0) << "the sheet beneath the bar stays as it is";

    // Reports as the event loop turns, many a frame: never more than a paint a frame.
    events.clear();
    QElapsedTimer turning;
    turning.start();
    int reports = 0;
    // Four reports a turn, so that they outnumber the frames however slowly a busy machine
    // turns the loop.
    for (double at = 0.3; turning.elapsed() < bar->frameInterval() * 6;) {
        for (int k = 0; k < 4; ++k, at += 0.001, ++reports)
            f.panel.update(at);
        QTest::qWait(1);
    }
    const qint64 frames = turning.elapsed() / bar->frameInterval() + 1;
    QTest::qWait(bar->frameInterval() * 2 + 20);
    ASSERT_GT(reports, frames * 2) << "the reports came faster than the frames";
    EXPECT_GE(events.paints[bar], 2);
    EXPECT_LE(events.paints[bar], frames + 1) << reports << " reports";

    // A report a frame: one paint each, of the strip that moved.
    f.panel.update(0.4);
    QTest::qWait(bar->frameInterval() * 2 + 20);
    events.clear();
    for (int i = 1; i <= 5; ++i) {
        f.panel.update(0.4 + i * 0.01);
        QTest::qWait(bar->frameInterval() * 2 + 5);
    }
    EXPECT_EQ(events.paints[bar], 5);
    EXPECT_LE(events.pixels[bar], 5 * (4 + 2 * 4 + 2) * 6);
}

TEST(ExportProgressPanel, ANewTimeLeftRepaintsTheLineAloneAndLaysOutNothing) {
    PanelFixture f;
    showAndSettle(f);
    QLabel *line = f.panel.timeLeftLabel();
    SheetEvents events(f.panel.dialog());
    int changes = 0;
    for (int i = 1; i <= 60; ++i) {
        const QString before = f.timeLeft();
        f.clock += 1;
        f.panel.update(i / 100.0);
        changes += f.timeLeft() != before;
        QTest::qWait(2);
    }
    QTest::qWait(50);
    EXPECT_GE(changes, 50) << "the percentage moves every report";
    EXPECT_EQ(events.layouts, 0);
    EXPECT_GE(events.paints[line], 1);
    EXPECT_EQ(events.paints[f.panel.dialog()], 0) << "the sheet beneath the line stays as it is";
    // The whole line still shows its longest text, beside the button.
    const QRect button(f.panel.cancelButton()->mapTo(f.panel.dialog(), QPoint()),
                       f.panel.cancelButton()->size());
    const QRect lineRect(line->mapTo(f.panel.dialog(), QPoint()), line->size());
    EXPECT_FALSE(lineRect.intersects(button));
    EXPECT_GE(lineRect.width(), QFontMetrics(line->font()).horizontalAdvance(f.timeLeft()));
    f.panel.cancelPressed();
    EXPECT_GE(lineRect.width(), QFontMetrics(line->font()).horizontalAdvance(f.timeLeft()));
}

// On the real server over a real editor window: the sheet grabbed to PNG (PICTAVO_GRAB_DIR, else
// the temporary folder), Escape typed with xdotool, and the memory given back once, a second
// after the sheet closes.
using ExportProgressX = EditorWindowTest;

TEST_F(ExportProgressX, SheetOverTheEditorCancelsWithEscapeAndClosesOnlyAtTheEnd) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs a real X server (xcb)";
    // The memory's giving back is held here: the test sees when it is asked for and after how
    // long, and runs it itself.
    int trims = 0;
    std::vector<std::pair<int, std::function<void()>>> deferred;
    AnnotationEditor::shellHooks().mallocTrim = [&] { ++trims; };
    AnnotationEditor::shellHooks().afterDelay = [&](int ms, std::function<void()> work) {
        deferred.emplace_back(ms, std::move(work));
    };
    auto *editor = new AnnotationEditor(shot(writeShot("export-progress.png", 900, 600)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor->window()));
    settle(200);

    editor->showExportProgress(QStringLiteral("GIF で書き出す"));
    ExportProgressPanel &panel = editor->exportProgress();
    QDialog *sheet = panel.dialog();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    editor->updateExportProgress(0.001);
    QTest::qWait(50);
    for (int i = 1; i <= 37; ++i)
        editor->updateExportProgress(i / 100.0);
    settle(300);
    EXPECT_EQ(sheet->size(), QSize(400, 154));
    const QRect window = editor->window()->frameGeometry();
    EXPECT_LE(std::abs(sheet->geometry().center().x() - window.center().x()), 2);
    // The button sits on the right of the bottom row.
    const QRect button(panel.cancelButton()->mapTo(sheet, QPoint(0, 0)),
                       panel.cancelButton()->size());
    EXPECT_GE(button.right(), 400 - 20 - 2);

    const QString dir =
        ::pictavo::test::lookGrabFolderOrScratch(QStringLiteral("ExportProgressPanel"));
    const QString shot1 = dir + "/export-progress-sheet.png";
    ASSERT_TRUE(sheet->grab().save(shot1));
    QScreen *screen = QGuiApplication::primaryScreen();
    screen->grabWindow(0, window.x(), window.y(), window.width(), window.height())
        .save(dir + "/export-progress-over-editor.png");

    sheet->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
    runXdotool({"key", "Escape"});
    ASSERT_TRUE(eventuallyTrue([&] { return editor->exportCancelRequested(); }, 5000));
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_FALSE(panel.cancelButton()->isEnabled());
    EXPECT_EQ(panel.timeLeftLabel()->text(), line("キャンセル中…"));
    editor->updateExportProgress(0.6);
    EXPECT_EQ(panel.bar()->value(), 600);
    EXPECT_EQ(panel.timeLeftLabel()->text(), line("キャンセル中…"));
    settle(100);
    sheet->grab().save(dir + "/export-progress-cancelling.png");

    // A second opening keeps the first title.
    editor->showExportProgress(QStringLiteral("other"));
    EXPECT_EQ(panel.titleLabel()->text(), "GIF で書き出す");

    EXPECT_TRUE(deferred.empty()) << "memory given back while the export runs";
    // Counted across calls that turn no event loop: an earlier test's window, closed on a timer
    // of its own, may give its memory back while this one waits.
    const int trimsBeforeEnd = trims;
    editor->endExportProgress();
    EXPECT_EQ(trims, trimsBeforeEnd) << "the memory went back before its second";
    // Off the screen, and kept for the next export.
    EXPECT_TRUE(eventuallyTrue([&] { return !sheet->windowHandle()->isExposed(); }, 3000));
    EXPECT_TRUE(sheet->isHidden());
    EXPECT_TRUE(editor->exportCancelRequested());
    // The memory goes back once, a second after the end, and not before its second is up.
    settle(100);
    ASSERT_EQ(deferred.size(), 1u);
    EXPECT_EQ(deferred[0].first, 1000);
    const int trimsBeforeSecond = trims;
    deferred[0].second();
    EXPECT_EQ(trims, trimsBeforeSecond + 1);
    editor->closeForReal();
}
