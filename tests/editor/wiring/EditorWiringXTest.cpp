/*
 * Drives one editor window with key presses sent by xdotool and checks the shell state, the
 * magnification and the stored defaults that result. It is a single long sequence: a step starts
 * from the panel, focus and zoom left by the step before, so moving one changes what the later
 * ones see. Grabs of the window go to the gallery folder on the way, and the check of the defaults
 * near the end rests on the panel choices made at the start.
 */
#include "../window/EditorWindowFixture.h"
#include "LookGrab.h"

#include "editor/wiring/PanelRules.h"
#include "editor/wiring/SidePanels.h"
#include "kit/pills/PanelResizeGrip.h"
#include "kit/pills/PulldownPill.h"
#include "kit/shell/EditorShellView.h"
#include "kit/shell/EditorToolStrip.h"
#include "platform/Defaults.h"

#include <QDir>
#include <QGuiApplication>

namespace pictavo::test {
namespace {

class EditorWiringX : public EditorWindowTest {
protected:
    static QString galleryDir() {
        return test::lookGrabFolderOrScratch(QStringLiteral("EditorWiringX"));
    }
    // The key goes to whichever window holds the X focus, not to a widget picked here. A failed
    // ASSERT_TRUE only returns from this helper, so the calling test carries on. The wait runs the
    // event loop, which lets the editor handle the key before the caller checks.
    static void xdotoolKey(const QString &keys) {
        QProcess p;
        p.start("xdotool", {"key", "--clearmodifiers", keys});
        ASSERT_TRUE(p.waitForFinished(5000));
        QTest::qWait(250);
    }
};

// On the real X server, typed keys switch the side panel and zoom; every panel state is
// grabbed, and the saved keys are read back with jq.
TEST_F(EditorWiringX, KeysSwitchPanelsAndZoomOnTheRealServer) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs the xcb platform";
    AnnotationEditor::present(shot(writeShot("keys.png", 900, 560)));
    AnnotationEditor *e = AnnotationEditor::debugCurrent();
    ASSERT_NE(e, nullptr);
    e->window()->resize(1280, 800);
    e->window()->move(40, 40);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(e->window()));
    // The typed keys reach this window only once it is active, so activation and the wait come
    // before the first xdotoolKey call.
    e->window()->activateWindow();
    QTest::qWait(400);
    e->canvas()->setFocus();
    const QString dir = galleryDir();
    EXPECT_TRUE(e->window()->grab().save(dir + "/wiring-framing-panel.png"));

    e->panels().choose(EditorPanel::annotation);
    QTest::qWait(100);
    EXPECT_TRUE(e->window()->grab().save(dir + "/wiring-annotation-panel.png"));

    xdotoolKey("ctrl+b");
    EXPECT_EQ(e->shell()->state.selected, EditorPanel::history);
    EXPECT_TRUE(e->shell()->state.expanded);
    EXPECT_TRUE(e->window()->grab().save(dir + "/wiring-history-panel.png"));
    xdotoolKey("ctrl+b");
    // The second press goes back to annotation, the panel chosen before the first press, not to a
    // fixed default.
    EXPECT_EQ(e->shell()->state.selected, EditorPanel::annotation);

    xdotoolKey("ctrl+alt+b");
    EXPECT_FALSE(e->shell()->state.expanded);
    EXPECT_TRUE(e->window()->grab().save(dir + "/wiring-collapsed.png"));
    xdotoolKey("ctrl+alt+b");
    EXPECT_TRUE(e->shell()->state.expanded);

    e->panels().setTerminalOpen(true);
    QTest::qWait(400);
    ASSERT_TRUE(e->panels().terminalOpen());
    e->panels().grip()->onDrag(200);
    QTest::qWait(200);
    EXPECT_TRUE(e->window()->grab().save(dir + "/wiring-terminal-panel.png"));
    e->panels().setTerminalOpen(false);
    // The zoom keys below are typed with the focus back on the canvas, after the terminal has
    // closed.
    e->canvas()->setFocus();
    QTest::qWait(100);

    // The zoom keys, typed.
    xdotoolKey("ctrl+0");
    EXPECT_DOUBLE_EQ(e->magnification(), 1);
    xdotoolKey("ctrl+equal");
    // One step up from 1 is 1.25, and one step down returns to exactly 1.
    EXPECT_DOUBLE_EQ(e->magnification(), 1.25);
    xdotoolKey("ctrl+minus");
    EXPECT_DOUBLE_EQ(e->magnification(), 1);
    xdotoolKey("ctrl+9");
    EXPECT_TRUE(e->isFitMode());
    EXPECT_EQ(e->zoomButton()->accessibleName().endsWith('%'), true);

    // The three panel keys are in the defaults file.
    const QString keys = run("jq", {"-c",
                                    "[.editorInspectorOpen, .editorSidebarOpen, "
                                    ".\"editor.shell.panel\"]",
                                    QString::fromStdString(Defaults::standard().file().string())});
    // The values come in the order of the filter above, and -c puts them on one line so they
    // compare as one string. The annotation entry is the panel that the second Ctrl+B restored.
    EXPECT_EQ(keys, QStringLiteral("[true,false,\"annotation\"]"));

    // The header at three widths: the strip centred, then pushed by the groups.
    for (int width : {1400, 1040, 900}) {
        e->window()->resize(width, 700);
        QTest::qWait(200);
        QWidget *strip = e->shell()->toolStrip();
        const QRect r = strip->geometry();
        const int bar = strip->parentWidget()->width();
        // Only the widest window has its strip checked for centring, within a pixel because both
        // the halved width and the rectangle's centre are whole numbers. The narrower widths are
        // just grabbed.
        if (width == 1400) {
            EXPECT_NEAR(r.center().x(), bar / 2, 1);
        }
        EXPECT_TRUE(e->window()->grab().save(dir + QString("/wiring-header-%1.png").arg(width)));
    }
}

} // namespace
} // namespace pictavo::test
