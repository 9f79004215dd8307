#pragma once

#include "canvas/CanvasView.h"
#include "editor/inspector/AnnotationInspector.h"
#include "editor/terminal/TerminalSessions.h"
#include "editor/window/AnnotationEditor.h"
#include "editor/window/EditorRegistry.h"
#include "foundation/Localization.h"
#include "foundation/Settings.h"
#include "kit/hosting/EditorKeyWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <QThreadPool>
#include <filesystem>
#include <gtest/gtest.h>

namespace pictavo::test {

// Every test starts and ends with no editor, no terminal session and no dialog answers.
class EditorWindowTest : public ::testing::Test {
protected:
    void SetUp() override { clearEditors(); }
    void TearDown() override {
        AnnotationEditor::shellHooks() = {};
        clearEditors();
    }

    static void settle(int ms = 30) {
        QTest::qWait(ms);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static void clearEditors() {
        TerminalSessionRegistry::shared().clear();
        for (RegisteredEditor *e : EditorRegistry::shared().candidates())
            if (AnnotationEditor *ed = AnnotationEditor::from(e))
                ed->closeForReal();
        // Listings and thumbnails an earlier test started in the background must not run into
        // this one: a listing reads the hooks the next test installs, and its result arrives as
        // a queued call. Let them finish, then deliver (and so drop) what they queued.
        QThreadPool::globalInstance()->waitForDone(10000);
        QCoreApplication::sendPostedEvents();
        settle();
        EditorRegistry::shared().reset();
    }

    // The annotation rows of an editor's inspector come once its window's first frame is drawn,
    // which takes its time on a busy machine.
    static void waitForInspectorRows(AnnotationEditor &e) {
        for (int i = 0; i < 250 && !e.inspector()->isBuilt(); ++i)
            settle(20);
        EXPECT_TRUE(e.inspector()->isBuilt());
    }

    static int visibleEditorWindows() {
        int n = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (dynamic_cast<EditorKeyWindow *>(w) && w->isVisible())
                ++n;
        return n;
    }

    static std::filesystem::path library() {
        const auto dir = Settings::shared().exportDirectory();
        std::filesystem::create_directories(dir);
        return dir;
    }

    // A PNG of `w` x `h` in the library, in a colour of its own.
    static std::filesystem::path writeShot(const std::string &name, int w = 400, int h = 300,
                                           QColor colour = QColor(40, 120, 200)) {
        QImage img(w, h, QImage::Format_RGBA8888);
        img.fill(colour);
        // 72 dpi: one pixel per point when loaded.
        img.setDotsPerMeterX(2835);
        img.setDotsPerMeterY(2835);
        const auto path = library() / name;
        EXPECT_TRUE(img.save(QString::fromStdString(path.string()), "PNG"));
        return path;
    }

    static CapturedImage shot(const std::filesystem::path &path) {
        auto c = CapturedImage::load(path);
        EXPECT_TRUE(c.has_value()) << path;
        return *c;
    }

    static void addRectangle(AnnotationEditor &e) {
        auto list = e.canvas()->document().annotations();
        list.push_back(Annotation(Tool::rect, {20, 20}, {120, 90}, Color::rgba(1, 0, 0)));
        e.canvas()->document().setAnnotations(list);
        e.document().refreshUnsavedState();
    }

    // Answers the next question boxes by clicking the button titled `text` (a source text, shown
    // localised), or with Escape when `text` is empty.
    static void answerQuestions(const QString &text) {
        AnnotationEditor::shellHooks().questionShown = [text](QMessageBox &box) {
            if (text.isEmpty()) {
                QTest::keyClick(&box, Qt::Key_Escape);
                return;
            }
            for (QAbstractButton *b : box.buttons())
                if (b->text() == LE(text)) {
                    b->click();
                    return;
                }
            ADD_FAILURE() << "no button " << text.toStdString();
            box.reject();
        };
    }

    static QString run(const QString &program, const QStringList &args) {
        QProcess p;
        p.start(program, args);
        p.waitForFinished(20000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
};

// The same on the real X server with a window manager: openbox when none runs yet.
class EditorWindowManagerTest : public EditorWindowTest {
protected:
    void SetUp() override {
        EditorWindowTest::SetUp();
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs a real X server (xcb)";
        // A window manager that announces itself may still be leaving (an earlier test's openbox
        // ending on a busy machine, or a stale announcement): only one that takes a window counts.
        if (wmRuns() && managesAWindow(3))
            return;
        wm_.start(QStringLiteral("openbox"), {QStringLiteral("--replace")});
        if (!wm_.waitForStarted(5000))
            GTEST_SKIP() << "no window manager and openbox is not installed";
        for (int i = 0; i < 200 && !wmRuns(); ++i)
            QTest::qWait(50);
        ASSERT_TRUE(wmRuns()) << "openbox did not take the screen";
        // Openbox announces itself before it manages windows, and drops a map request that comes
        // meanwhile (on a busy machine the test's first window stayed unmapped).
        ASSERT_TRUE(managesAWindow(60)) << "openbox manages no window";
    }
    // Shows a probe window again until the window manager has taken it (WM_STATE Normal).
    static bool managesAWindow(int rounds) {
        QWidget probe;
        probe.resize(40, 30);
        for (int round = 0; round < rounds; ++round) {
            probe.hide();
            probe.show();
            for (int i = 0; i < 10; ++i) {
                QTest::qWait(30);
                if (run(QStringLiteral("xprop"), {QStringLiteral("-id"),
                                                  QString::number(probe.winId()),
                                                  QStringLiteral("WM_STATE")})
                        .contains(QStringLiteral("Normal")))
                    return true;
            }
        }
        return false;
    }
    void TearDown() override {
        EditorWindowTest::TearDown();
        if (wm_.state() != QProcess::NotRunning) {
            // The next test must not meet this one still leaving.
            wm_.terminate();
            if (!wm_.waitForFinished(10000)) {
                wm_.kill();
                wm_.waitForFinished(5000);
            }
        }
    }
    static bool wmRuns() {
        return run(QStringLiteral("xprop"),
                   {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
            .contains(QStringLiteral("window id"));
    }
    QProcess wm_;
};

} // namespace pictavo::test
