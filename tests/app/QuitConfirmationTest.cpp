// Quitting with unsaved work: SIGTERM goes through the same quit as the status menu's Quit, and
// the editors' question decides whether the program ends.
#include "app/shell/QuitConfirmation.h"

#include "CloseEditors.h"
#include "app/shell/QuitOnSignals.h"
#include "canvas/CanvasView.h"
#include "editor/window/AnnotationEditor.h"
#include "editor/window/EditorRegistry.h"
#include "editor/window/QuitQuestion.h"
#include "foundation/Localization.h"
#include "foundation/Settings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>

using namespace pictavo;

namespace {

AnnotationEditor *editorWithUnsavedEdits() {
    AnnotationEditor *e = AnnotationEditor::makeBlankBaseEditor();
    if (!e)
        return nullptr;
    auto list = e->canvas()->document().annotations();
    list.push_back(Annotation(Tool::rect, {20, 20}, {120, 90}, Color::rgba(1, 0, 0)));
    e->canvas()->document().setAnnotations(list);
    e->document().refreshUnsavedState();
    return e;
}

// Runs the event loop until it ends or `ms` pass; answers the status it ended with (1: it did
// not end).
int loopStatus(int ms) {
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(ms);
    return QCoreApplication::exec();
}

} // namespace

// An editor with unsaved edits and another visible window of the program (the tray icon's has
// one): SIGTERM brings the question. Don't Save ends the program with its changes given up and
// nothing written, Save writes the document to the library and ends it, Cancel keeps it running
// with the edits.
TEST(QuitConfirmation, SigtermAsksAboutUnsavedEditsAndQuitsUnlessCancelled) {
    quitOnSignals();
    QuitConfirmation confirmation([] { return QuitQuestion::confirm(); });
    QWidget other;
    other.resize(40, 40);
    other.show();
    struct Case {
        const char *answer;
        bool quits;
        int savedFiles;
    };
    const Case cases[] = {
        {"保存しない", true, 0},
        {"保存", true, 1},
        {"キャンセル", false, 0},
    };
    const auto libraryFiles = [] {
        int n = 0;
        std::error_code ec;
        for (const auto &entry :
             std::filesystem::directory_iterator(Settings::shared().exportDirectory(), ec))
            n += entry.is_regular_file() && entry.path().filename().string().front() != '.';
        return n;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        test::closeEveryEditor();
        AnnotationEditor *e = editorWithUnsavedEdits();
        ASSERT_NE(e, nullptr);
        ASSERT_TRUE(e->document().hasUnsavedEdits());
        const int filesBefore = libraryFiles();
        int asked = 0;
        AnnotationEditor::shellHooks().questionShown = [&](QMessageBox &box) {
            ++asked;
            for (QAbstractButton *b : box.buttons())
                if (b->text() == LE(QString::fromUtf8(c.answer))) {
                    b->click();
                    return;
                }
            ADD_FAILURE() << "no button " << c.answer;
            box.reject();
        };
        ASSERT_EQ(std::raise(SIGTERM), 0);
        EXPECT_EQ(loopStatus(c.quits ? 10000 : 1500), c.quits ? 0 : 1);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(libraryFiles() - filesBefore, c.savedFiles);
        EXPECT_EQ(e->document().hasUnsavedEdits(), !c.quits) << "kept only when cancelled";
        EXPECT_TRUE(other.isVisible());
        AnnotationEditor::shellHooks() = {};
    }
    test::closeEveryEditor();
}

// Without unsaved work nothing is asked, and a held editor's unsaved edits are asked about too.
TEST(QuitConfirmation, OnlyEditorsWithUnsavedEditsAreAskedHeldOnesIncluded) {
    test::closeEveryEditor();
    int asked = 0;
    AnnotationEditor::shellHooks().questionShown = [&](QMessageBox &box) {
        ++asked;
        for (QAbstractButton *b : box.buttons())
            if (b->text() == LE(QStringLiteral("保存しない")))
                b->click();
    };
    AnnotationEditor *clean = AnnotationEditor::makeBlankBaseEditor();
    ASSERT_NE(clean, nullptr);
    EXPECT_TRUE(QuitQuestion::confirm());
    EXPECT_EQ(asked, 0);

    AnnotationEditor *held = editorWithUnsavedEdits();
    ASSERT_NE(held, nullptr);
    held->holdInBackground();
    ASSERT_TRUE(EditorRegistry::shared().isHeld(held));
    EXPECT_TRUE(QuitQuestion::confirm());
    EXPECT_EQ(asked, 1);
    // It was brought back to be asked.
    EXPECT_FALSE(EditorRegistry::shared().isHeld(held));
    AnnotationEditor::shellHooks() = {};
    test::closeEveryEditor();
}
