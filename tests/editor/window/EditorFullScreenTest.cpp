/*
 * Checks how an editor window enters, reports and leaves full screen, mostly through the JSON that
 * debugFullScreenInfo returns and the running count from layoutPasses. Some tests drive a whole
 * AnnotationEditor; two build a bare EditorFullScreen over plain widgets, to reach cases such as a
 * null shell or an exit event that is held back. Those two pass in a hide flag that the object
 * writes to, so the flag has to outlive it. The last test runs under a window manager and asks the
 * X server and the screen's pixels, since Qt's own state can't show what was really mapped or
 * drawn.
 */
#include "editor/window/EditorFullScreen.h"
#include "LookGrab.h"
#include "EditorWindowFixture.h"
#include "kit/hosting/FillView.h"
#include "kit/theme/EditorTheme.h"
#include "platform/DebugLog.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryFile>

using namespace pictavo;
using namespace pictavo::test;
using nlohmann::json;

namespace {

// Validates `reply` against the reply's JSON Schema with python3-jsonschema; empty when valid.
QString fullScreenSchemaErrors(const json &reply) {
    QTemporaryFile file;
    // The file has no name until it is opened, and the Python process below needs that name to
    // read the reply.
    if (!file.open())
        return QStringLiteral("no temporary file");
    file.write(QByteArray::fromStdString(reply.dump()));
    // Python reads the file by name while it is still open here, so the buffered bytes have to
    // reach the disk first.
    file.flush();
    QProcess p;
    p.start(QStringLiteral("python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import json,sys,jsonschema\n"
                            "schema=json.load(open(sys.argv[1]));doc=json.load(open(sys.argv[2]))\n"
                            "jsonschema.validate(doc,schema)\n"),
             QStringLiteral(PICTAVO_EDITOR_TESTS_DIR "/window/fullscreen-info.schema.json"),
             file.fileName()});
    // A reply that breaks the schema raises in Python, which makes the exit code non-zero. The
    // traceback ends with the reason, so its last 800 characters are kept.
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return QString::fromUtf8(p.readAllStandardError()).right(800);
    return {};
}

using FullScreenEditor = EditorWindowTest;

TEST_F(FullScreenEditor, WindowedReportConfigAndProbes) {
    auto *e = new AnnotationEditor(shot(writeShot("fs.png")));
    settle(50);
    const json info = e->debugFullScreenInfo();
    EXPECT_EQ(fullScreenSchemaErrors(info), QString());
    EXPECT_EQ(info["fullScreen"], false);
    EXPECT_EQ(info["headerHost"], "slot");
    EXPECT_EQ(info["accessoryAttached"], false);
    EXPECT_EQ(info["titlebarPadAttached"], true);
    EXPECT_EQ(info["headerSlotHeight"], 56.0);
    // Which probe keys are present is part of the report: a windowed editor gives hitProbeNormal
    // and leaves out hitProbe and bandTree.
    EXPECT_FALSE(info.contains("hitProbe"));
    ASSERT_TRUE(info.contains("hitProbeNormal"));
    EXPECT_FALSE(info.contains("bandTree"));
    EXPECT_EQ(info["headerClippingAncestors"], json::array());
    // Every windowed probe lands inside the header.
    for (const auto &[name, value] : info["hitProbeNormal"].items())
        EXPECT_TRUE(value.get<std::string>().ends_with(" (in header)")) << name << ": " << value;

    const int passes = e->fullScreen().layoutPasses();
    // One good and one bad setting in a single call: the number is taken, while the string given
    // for unclip leaves it at true. The reply lists the whole configuration, not just what was
    // sent, and JSON numbers compare by value, so 24 matches 24.0.
    const json reply = e->debugFullScreenConfig({{"spacerHeight", 24}, {"unclip", "no"}});
    EXPECT_EQ(reply, json({{"ok", true},
                           {"config",
                            {{"spacerHeight", 24.0},
                             {"unclip", true},
                             {"edgeEffect", 1},
                             {"hideTailShadow", true},
                             {"dropFullSize", false}}}}));
    EXPECT_EQ(e->fullScreen().layoutPasses(), passes) << "windowed: stored only";
    e->closeForReal();
}

TEST_F(FullScreenEditor, WithoutAShellNoSlotHeightAndNoToolStrip) {
    QWidget window;
    window.resize(600, 400);
    // The slot is on the stack and also a child of the window. Declared after the window, it is
    // destroyed first and detaches itself, so the window never tries to delete it. The header is
    // on the heap and belongs to the slot.
    QWidget slot(&window);
    auto *header = new FillView(&slot);
    header->setGeometry(0, 0, 600, 56);
    auto *button = new QPushButton(QStringLiteral("Save"), header);
    button->setGeometry(100, 10, 60, 30);
    bool hide = false;
    EditorFullScreen fs(&window, header, &slot, nullptr, hide);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const json info = fs.debugFullScreenInfo();
    EXPECT_EQ(fullScreenSchemaErrors(info), QString());
    EXPECT_EQ(info["headerSlotHeight"], -1);
    EXPECT_EQ(info["toolStrip"], json::object());
    EXPECT_FALSE(info.contains("contentTopOnScreen"));
    EXPECT_EQ(info["hitProbeNormal"]["inspectorToggle y20"], "QPushButton (in header)");
    // A header wider than its slot is cut off: the slot is named.
    slot.setGeometry(0, 0, 300, 56);
    // Nothing resizes the header along with its slot, so 600 points of header stand in 300 points
    // of slot. The window is 600 by 400 and still holds the header whole, which is why the list
    // has one entry.
    const json cut = fs.debugFullScreenInfo()["headerClippingAncestors"];
    ASSERT_EQ(cut.size(), 1u) << cut.dump();
    EXPECT_EQ(cut[0], "QWidget: {{0, 0}, {600, 56}} outside {{0, 0}, {300, 56}}");
}

TEST_F(FullScreenEditor, EntryRunsTenDelayedPassesAndExitStopsThem) {
    auto *e = new AnnotationEditor(shot(writeShot("fs.png")));
    settle(50);
    EditorFullScreen &fs = e->fullScreen();
    const int before = fs.layoutPasses();
    e->debugToggleFullScreen();
    ASSERT_TRUE(e->window()->isFullScreen());
    // No settling comes between the toggle and this check, so the first pass has to run within the
    // toggle itself; the delayed ones come later.
    EXPECT_EQ(fs.layoutPasses(), before + 1) << "the did-enter pass";
    json info = e->debugFullScreenInfo();
    EXPECT_EQ(fullScreenSchemaErrors(info), QString());
    EXPECT_EQ(info["fullScreen"], true);
    EXPECT_EQ(info["headerHost"], "slot");
    EXPECT_EQ(info["accessoryAttached"], true);
    EXPECT_EQ(info["accessoryHidden"], true);
    EXPECT_EQ(info["titlebarPadAttached"], false);
    EXPECT_EQ(info["toolbarAttached"], true);
    EXPECT_EQ(info["autoHideMenuBarInEffect"], true);
    EXPECT_EQ(info["appPresentationOptions"], 1029);
    settle(3300);
    // Counted from before the toggle: 1 immediate pass plus 2 steps of 5 delayed ones makes 11.
    // The wait above has to outlast the latest of them.
    EXPECT_EQ(fs.layoutPasses(), before + 11) << "five delayed passes from each step";

    // In full screen a new setting relayouts at once.
    e->debugFullScreenConfig({{"spacerHeight", 24}});
    EXPECT_EQ(fs.layoutPasses(), before + 12);

    e->debugToggleFullScreen();
    EXPECT_FALSE(e->window()->isFullScreen());
    EXPECT_EQ(fs.layoutPasses(), before + 13) << "the did-exit pass";
    // In and soon out again: the delayed passes of that entry find the window windowed.
    settle(100);
    e->debugToggleFullScreen();
    settle(150);
    ASSERT_TRUE(e->window()->isFullScreen());
    e->debugToggleFullScreen();
    settle(100);
    ASSERT_FALSE(e->window()->isFullScreen());
    // The count is taken 100 ms after the exit, with the entry barely a quarter of a second old.
    // Passes still due from that entry fall into the long wait below, and one that laid out a
    // windowed editor would raise the count.
    const int afterExit = fs.layoutPasses();
    settle(3300);
    EXPECT_EQ(fs.layoutPasses(), afterExit);
    info = e->debugFullScreenInfo();
    EXPECT_EQ(info["accessoryAttached"], false);
    EXPECT_EQ(info["toolbarAttached"], false);
    EXPECT_EQ(info["titlebarPadAttached"], true);
    EXPECT_EQ(info["headerSlotHeight"], 56.0);
    e->closeForReal();
}

TEST_F(FullScreenEditor, ParkingAFullScreenEditorLeavesFullScreenThenHides) {
    auto *e = new AnnotationEditor(shot(writeShot("fs.png")));
    settle(50);
    e->debugToggleFullScreen();
    ASSERT_TRUE(e->window()->isFullScreen());
    e->park();
    settle();
    EXPECT_FALSE(e->window()->isFullScreen());
    EXPECT_FALSE(e->window()->isVisible());
    // A parked window has to be left fully opaque, or bringing it back could show it see-through.
    EXPECT_EQ(e->window()->windowOpacity(), 1.0);
    EXPECT_FALSE(e->state().window.hideAfterFullScreenExit);
    EXPECT_EQ(e->debugFullScreenInfo()["titlebarPadAttached"], true);
    // Brought back, it is an ordinary window.
    e->reveal();
    settle();
    EXPECT_TRUE(e->window()->isVisible());
    EXPECT_FALSE(e->window()->isFullScreen());
    e->closeForReal();
}

// Swallows the window's state changes: the exit never reaches the editor.
class StateChangeSwallower : public QObject {
protected:
    bool eventFilter(QObject *, QEvent *e) override {
        // Returning true ends the event's delivery, so neither the window nor a filter installed
        // earlier sees the change.
        return e->type() == QEvent::WindowStateChange;
    }
};

TEST_F(FullScreenEditor, AnExitThatNeverArrivesStillHidesTheWindow) {
    QWidget window;
    window.resize(600, 400);
    QWidget slot(&window);
    auto *header = new FillView(&slot);
    bool hide = false;
    EditorFullScreen fs(&window, header, &slot, nullptr, hide);
    window.showFullScreen();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(fs.chrome().isAttached());
    StateChangeSwallower swallow;
    // Installed only once the chrome is attached, so the entry is seen as usual and just the exit
    // is lost. Qt runs the filter installed last first, which puts this one ahead of those already
    // on the window.
    window.installEventFilter(&swallow);
    fs.leaveThenHide();
    EXPECT_TRUE(hide);
    settle(1000);
    EXPECT_TRUE(window.isVisible()) << "still waiting for the exit";
    // Together with the wait above this makes about 2.2 s. The window must still show after 1 s
    // and be hidden by now, so the fallback has to fire between the two; changing its delay means
    // changing these waits.
    settle(1200);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(hide);
    EXPECT_EQ(window.windowOpacity(), 1.0);
}

// The real thing: openbox sets _NET_WM_STATE_FULLSCREEN on request and clears it again.
class FullScreenEditorX : public EditorWindowManagerTest {
protected:
    // Asks the X server for the property, so the answer is what the window manager has set and not
    // what Qt believes.
    static QString wmState(QWidget *w) {
        return run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(w->winId()),
                                             QStringLiteral("_NET_WM_STATE")});
    }
};

TEST_F(FullScreenEditorX, ToggleThroughTheWindowManagerAndPark) {
    auto *e = new AnnotationEditor(shot(writeShot("fsx.png", 600, 400)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(e->window()));
    settle(300);
    e->debugToggleFullScreen();
    QScreen *screen = QGuiApplication::primaryScreen();
    // The window manager takes the window to full screen in its own time (longer on a loaded
    // machine): wait for the state and the frame, then for the header's pass to be drawn.
    for (int waited = 0; waited < 10000; waited += 50) {
        // The property and the new size can arrive separately, so both are awaited. Running out of
        // turns fails nothing here: the checks after the loop report it, with the state found.
        if (wmState(e->window()).contains(QStringLiteral("_NET_WM_STATE_FULLSCREEN")) &&
            e->window()->geometry() == screen->geometry())
            break;
        settle(50);
    }
    settle(300);
    EXPECT_TRUE(wmState(e->window()).contains(QStringLiteral("_NET_WM_STATE_FULLSCREEN")))
        << wmState(e->window()).toStdString();
    EXPECT_EQ(e->window()->geometry(), screen->geometry());
    // The top 56 rows of the screen are the header: the title colour between its controls.
    const QImage top = screen->grabWindow(0, 0, 0, screen->geometry().width(), 56).toImage();
    test::saveLookGrab(top, "fullscreen", "header");
    // This taller grab is only kept to be looked at; the pixel checks use the 56 rows above.
    const QImage below = screen->grabWindow(0, 0, 0, screen->geometry().width(), 120).toImage();
    test::saveLookGrab(below, "fullscreen", "top");
    const QColor title = EditorTheme::titleBg();
    // On a screen 1920 wide the points are (60, 4), (480, 50) and (1620, 4), near the top and
    // bottom edges of the header. A control moved onto one of them would fail this check.
    for (QPoint p : {QPoint(60, 4), QPoint(top.width() / 4, 50), QPoint(top.width() - 300, 4)})
        EXPECT_EQ(QColor(top.pixel(p)).rgb(), title.rgb()) << p.x() << "," << p.y();
    // The pixels are compared with the theme's own colour and would follow it if it changed; this
    // pins the colour itself.
    EXPECT_EQ(title, QColor(37, 37, 39));
    // The text searched for stops at "strip=", so the value logged after it may vary.
    EXPECT_NE(DebugLog::tail().find("fullscreen: layout fs=true bandPermanent=false header=slot "
                                    "strip="),
              std::string::npos);

    e->debugToggleFullScreen();
    settle(800);
    EXPECT_FALSE(wmState(e->window()).contains(QStringLiteral("_NET_WM_STATE_FULLSCREEN")));

    e->debugToggleFullScreen();
    settle(800);
    // Parking has to start from real full screen, otherwise the checks below would pass without an
    // exit having taken place.
    ASSERT_TRUE(wmState(e->window()).contains(QStringLiteral("_NET_WM_STATE_FULLSCREEN")));
    e->park();
    settle(800);
    const QString info = run(QStringLiteral("xwininfo"),
                             {QStringLiteral("-id"), QString::number(e->window()->winId())});
    // The server's word that the window is unmapped; the id still answers because parking hides
    // the window without destroying it.
    EXPECT_TRUE(info.contains(QStringLiteral("IsUnMapped"))) << info.toStdString();
    EXPECT_EQ(e->window()->windowOpacity(), 1.0);
    EXPECT_EQ(e->debugFullScreenInfo()["titlebarPadAttached"], true);
}

} // namespace
