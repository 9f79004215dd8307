// The inspector's probes and the UI drivers on a real editor window: a click reaches the
// control under it, a key equivalent reaches the canvas, the probes' rectangles are where a
// grab of the window shows the controls, and window snapshots, settings and the language go
// through the application's own windows.
#include "EditorControlFixture.h"
#include "EventuallyTrue.h"
#include "LookGrab.h"
#include "app/ControlWiring.h"
#include "canvas/CanvasView.h"
#include "control/server/ControlServer.h"
#include "document/payload/CapturedImage.h"
#include "editor/framing/FramingInspector.h"
#include "editor/window/AnnotationEditor.h"
#include "foundation/AppLanguage.h"
#include "foundation/Settings.h"
#include "kit/hosting/EditorKeyWindow.h"
#include "kit/inspector/IV2Chip.h"
#include "kit/inspector/IV2ChipGrid.h"
#include "kit/inspector/IV2PanelBuilder.h"
#include "panels/HotKeyCenterActions.h"
#include "panels/RadialMenu.h"
#include "platform/Defaults.h"
#include "settings/SettingsWindow.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>
#include <sys/stat.h>

using namespace pictavo;
using nlohmann::json;

namespace {

class UiDriversEditor : public test::EditorControlFixture {
protected:
    void SetUp() override {
        EditorControlFixture::SetUp();
        QImage pixels(640, 400, QImage::Format_RGB32);
        pixels.fill(QColor(40, 90, 160));
        editor = presentPicture(pixels);
        ASSERT_TRUE(editor && editor->window());
        // Wholly on the 1440 x 900 test screen, so that a screen grab holds all of it.
        editor->window()->setGeometry(40, 30, 1280, 820);
        QTest::qWait(50);
    }
    json send(const json &request) { return sendSettled(request); }
    // The centre of a widget in its window's coordinates.
    static QPoint centreInWindow(const QWidget *w) {
        return w->mapTo(w->window(), w->rect().center());
    }

    AnnotationEditor *editor = nullptr;
};

// A click at a chip of the framing panel opens that chip's section, as the accordion dump
// shows before and after; a point outside every view hits nothing.
TEST_F(UiDriversEditor, ClickOpensTheChipUnderThePoint) {
    IV2PanelBuilder *panel = editor->framingInspector()->panel();
    ASSERT_TRUE(panel && panel->chipGrid());
    const std::vector<IV2Chip *> &chips = panel->chipGrid()->chips();
    ASSERT_GE(chips.size(), 2u);
    const json before = send({{"cmd", "accordionDump"}});
    ASSERT_EQ(before["ok"], true) << before.dump();
    // Take a chip that is not the open one, and scroll the inspector so that it shows.
    IV2Chip *chip = chips[0]->groupID().toStdString() == before["editor"] ? chips[1] : chips[0];
    auto *scroll = editor->window()->findChild<QScrollArea *>("inspectorScroll");
    ASSERT_TRUE(scroll);
    const int chipY = chip->mapTo(scroll->widget(), QPoint(0, 0)).y();
    const json scrolled = send({{"cmd", "inspectorScroll"}, {"y", std::max(0, chipY - 40)}});
    ASSERT_EQ(scrolled["ok"], true) << scrolled.dump();
    QCoreApplication::processEvents();

    const QPoint at = centreInWindow(chip);
    const json click = send({{"cmd", "uiClick"}, {"x", at.x()}, {"y", at.y()}});
    EXPECT_EQ(click["ok"], true) << click.dump();
    EXPECT_NE(click["hit"], "nil") << click.dump();
    QTest::qWait(20); // the queued release
    const json after = send({{"cmd", "accordionDump"}});
    EXPECT_EQ(after["editor"], chip->groupID().toStdString()) << after.dump();
    EXPECT_NE(after["editor"], before["editor"]);

    EXPECT_EQ(send({{"cmd", "uiClick"}, {"x", -5}, {"y", -5}}),
              (json{{"ok", true}, {"hit", "nil"}}));
    EXPECT_EQ(send({{"cmd", "uiClick"}, {"x", 100000}, {"y", 3}}),
              (json{{"ok", true}, {"hit", "nil"}}));
}

// Ctrl+Z typed through the window's key handling undoes the canvas's last step; a key nobody
// takes is reported as not handled, and unknown modifier names are ignored.
TEST_F(UiDriversEditor, KeyEquivalentUndoesOnTheCanvas) {
    CanvasView &canvas = *editor->canvas();
    editor->window()->activateWindow();
    canvas.setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    canvas.recordUndo();
    std::vector<Annotation> list = canvas.document().annotations();
    list.emplace_back(Tool::rect, QPointF(10, 10), QPointF(60, 50), Color::rgba(1, 0, 0));
    canvas.document().setAnnotations(list);
    const std::size_t count = canvas.document().annotations().size();
    const json reply =
        send({{"cmd", "keyEquiv"}, {"chars", "z"}, {"mods", json::array({"cmd", "hyper", 3})}});
    EXPECT_EQ(reply, (json{{"ok", true}, {"handled", true}}));
    EXPECT_EQ(canvas.document().annotations().size(), count - 1);
    // Without characters a key with no code goes nowhere.
    EXPECT_EQ(send({{"cmd", "keyEquiv"}}), (json{{"ok", true}, {"handled", false}}));
}

// The probes' window rectangles are where a grab of the window draws the views.
TEST_F(UiDriversEditor, ProbedRectanglesAreWhereTheGrabShowsTheViews) {
    const json probe = send({{"cmd", "viewProbe"}, {"name", "terminalToggleBtn"}});
    ASSERT_EQ(probe["ok"], true) << probe.dump();
    EXPECT_EQ(probe["inWindow"], true);
    EXPECT_EQ(probe["hidden"], false);
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_EQ(
        std::sscanf(probe["winRect"].get<std::string>().c_str(), "%d,%d %dx%d", &x, &y, &w, &h), 4);
    ASSERT_GT(w, 0);
    // Where a grab of the window changes when the view goes is where the probe says it is.
    QWidget *button = nullptr;
    for (QWidget *child : editor->window()->findChildren<QWidget *>())
        if (child->isVisible() && child->mapTo(editor->window(), QPoint(0, 0)) == QPoint(x, y) &&
            child->size() == QSize(w, h))
            button = child;
    ASSERT_TRUE(button);
    const QImage with = editor->window()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    button->hide();
    const QImage without = editor->window()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    button->show();
    ASSERT_EQ(with.size(), without.size());
    const double dpr = with.devicePixelRatio();
    QRect changed;
    for (int py = 0; py < with.height(); ++py)
        for (int px = 0; px < with.width(); ++px)
            if (with.pixel(px, py) != without.pixel(px, py))
                changed |= QRect(px, py, 1, 1);
    ASSERT_FALSE(changed.isEmpty());
    const QRect probed(QPoint(x, y) * dpr, QSize(w, h) * dpr);
    EXPECT_TRUE(probed.contains(changed)) << probe.dump();
    // The view draws over most of its rectangle, not a corner of it.
    EXPECT_GT(changed.width() * changed.height(), probed.width() * probed.height() / 4);

    EXPECT_EQ(send({{"cmd", "viewProbe"}, {"name", "window"}}),
              (json{{"ok", false},
                    {"view", "window"},
                    {"error", "no view named window in the editor's window"}}));
    const json seg = send({{"cmd", "segProbe"}});
    EXPECT_EQ(seg["ok"], true);
    EXPECT_EQ(seg["tab"], 0);
    EXPECT_TRUE(seg["allFrames"].is_array());
    const json align = send({{"cmd", "alignProbe"}});
    EXPECT_EQ(align["h"]["view"], "alignHSeg") << align.dump();
    const json frames = send({{"cmd", "iv2Frames"}});
    EXPECT_EQ(frames["ok"], true);
    EXPECT_EQ(frames["stackFrame"].get<std::string>().front(), '(');
}

// The inspector scrolls to its end without a target and for one past it, and to the top for 0.
TEST_F(UiDriversEditor, InspectorScrollsToItsEnd) {
    auto *scroll = editor->window()->findChild<QScrollArea *>("inspectorScroll");
    ASSERT_TRUE(scroll);
    // A busy machine can leave the window's new size, or the rows built after the first frame,
    // still to be laid out: the inspector is measured once its height holds between two asks.
    json bottom;
    double lastHeight = -1;
    ASSERT_EVENTUALLY(([&] {
                          bottom = send({{"cmd", "inspectorScroll"}});
                          const double height = bottom.value("docHeight", -1.0);
                          const bool held = height == lastHeight;
                          lastHeight = height;
                          return held;
                      }()),
                      3000);
    ASSERT_EQ(bottom["ok"], true) << bottom.dump();
    const double furthest =
        std::max(0.0, bottom["docHeight"].get<double>() - scroll->viewport()->height());
    EXPECT_EQ(bottom["y"], furthest);
    EXPECT_GT(furthest, 0) << "the inspector is expected to be taller than the window";
    EXPECT_EQ(scroll->verticalScrollBar()->value(), int(furthest));
    EXPECT_EQ(send({{"cmd", "inspectorScroll"}, {"y", furthest + 500}})["y"], furthest);
    EXPECT_EQ(send({{"cmd", "inspectorScroll"}, {"y", 0}})["y"], 0);
    EXPECT_EQ(scroll->verticalScrollBar()->value(), 0);
    const json fit = send({{"cmd", "fitState"}});
    EXPECT_EQ(fit["ok"], true) << fit.dump();
    EXPECT_GT(fit["magnification"].get<double>(), 0) << fit.dump();
    EXPECT_EQ(fit["docBounds"]["w"], fit["docFrame"]["w"]);
}

// A window snapshot is the window's size times its scale, read back from the file; a missing
// window, a missing path and a folder that cannot be written are reported.
TEST_F(UiDriversEditor, WindowShotWritesTheWindowOrSaysWhy) {
    QWidget *window = editor->window();
    window->setWindowTitle(QStringLiteral("drivers-shot[*]"));
    QCoreApplication::processEvents();
    const QString out = dir.filePath("window.png");
    const json reply =
        send({{"cmd", "windowShot"}, {"path", out.toStdString()}, {"title", "drivers-shot"}});
    ASSERT_EQ(reply["ok"], true) << reply.dump();
    EXPECT_EQ(reply["title"], "drivers-shot");
    const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
    EXPECT_EQ(reply["mode"], x11 ? "screen" : "layer");
    const QImage written(out);
    ASSERT_FALSE(written.isNull());
    // For a look at what the snapshot holds (PICTAVO_GRAB_DIR names the folder).
    if (const QString grabs = test::lookGrabFolder(QStringLiteral("UiDriversEditor"));
        !grabs.isEmpty())
        written.save(grabs + "/windowShot-" + reply["mode"].get<std::string>().c_str() + ".png");
    EXPECT_EQ(written.size(), window->size() * window->devicePixelRatioF());

    EXPECT_EQ(
        send({{"cmd", "windowShot"}, {"path", out.toStdString()}, {"title", "no such window"}}),
        (json{{"ok", false}, {"error", "window not found"}}));
    EXPECT_EQ(send({{"cmd", "windowShot"}, {"title", "drivers"}}),
              (json{{"ok", false}, {"error", "no path"}}));
    const QString locked = dir.filePath("locked");
    ASSERT_TRUE(QDir().mkpath(locked));
    ::chmod(locked.toLocal8Bit().constData(), 0555);
    const std::string target = (locked + "/w.png").toStdString();
    const json refused = send({{"cmd", "windowShot"}, {"path", target}, {"title", "drivers"}});
    ::chmod(locked.toLocal8Bit().constData(), 0755);
    if (::geteuid() != 0) { // root writes into read-only folders
        EXPECT_EQ(refused["ok"], false) << refused.dump();
        EXPECT_NE(refused["error"].get<std::string>().find(target), std::string::npos);
    }
    // A path through a plain file fails the same way, even for root.
    QFile plain(dir.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const std::string missing = dir.filePath("plain/w.png").toStdString();
    const json absent = send({{"cmd", "windowShot"}, {"path", missing}, {"title", "drivers"}});
    EXPECT_EQ(absent["ok"], false) << absent.dump();
    EXPECT_NE(absent["error"].get<std::string>().find(missing), std::string::npos);
}

// The halftone dump replaces a link planted at its path instead of writing through it.
TEST_F(UiDriversEditor, HalftoneDumpReplacesAPlantedLink) {
    const QString victim = dir.filePath("victim.txt");
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    const QString link = dir.filePath("ht.png");
    ASSERT_TRUE(QFile::link(victim, link));
    const json reply = send({{"cmd", "htDump"}, {"path", link.toStdString()}, {"stage", 0}});
    EXPECT_EQ(reply, (json{{"ok", true}, {"path", link.toStdString()}}));
    QFile f(victim);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("keep me"));
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_FALSE(QImage(link).isNull());
    // A path that names no file is refused with its reason, never replaced by a fixed file.
    EXPECT_EQ(send({{"cmd", "htDump"}, {"path", ""}}),
              (json{{"ok", false}, {"error", "path is empty"}}));
    EXPECT_EQ(send({{"cmd", "htDump"}, {"path", 7}}),
              (json{{"ok", false}, {"error", "path must be a string: the PNG file to write"}}));
}

// The settings window opens on the tab asked for, clamped to its tabs; the language command
// stores the choice, and the empty code goes back to the automatic one.
TEST_F(UiDriversEditor, SettingsTabAndLanguage) {
    const json last = send({{"cmd", "openSettings"}, {"tab", 1000}});
    ASSERT_EQ(last["ok"], true) << last.dump();
    EXPECT_TRUE(SettingsWindow::shared().window() &&
                SettingsWindow::shared().window()->isVisible());
    const json first = send({{"cmd", "openSettings"}, {"tab", "-4"}});
    EXPECT_NE(first["tab"], last["tab"]);
    const json two = send({{"cmd", "openSettings"}, {"tab", "+2"}});
    EXPECT_EQ(send({{"cmd", "openSettings"}, {"tab", 2.9}})["tab"], two["tab"]);
    EXPECT_EQ(send({{"cmd", "openSettings"}, {"tab", "2a"}})["tab"], two["tab"]);
    EXPECT_EQ(send({{"cmd", "openSettings"}, {"tab", 0}})["tab"], first["tab"]);

    Defaults &defaults = Settings::shared().defaults();
    EXPECT_EQ(send({{"cmd", "setLanguage"}, {"code", "de"}}),
              (json{{"ok", true}, {"language", "de"}}));
    EXPECT_EQ(defaults.string("languageCode"), std::optional<std::string>("de"));
    const json automatic = send({{"cmd", "setLanguage"}, {"code", ""}});
    EXPECT_EQ(automatic["language"],
              std::string(AppLanguages::rawValue(AppLanguages::systemDefault())));
    EXPECT_FALSE(defaults.string("languageCode"));
    SettingsWindow::shared().window()->hide();
}

// A global shortcut set over the control server is stored and shows in the dump; on an X
// display its grab is registered, and removing it takes the registration away again.
TEST_F(UiDriversEditor, ShortcutIsStoredAndRegistered) {
    const json before = send({{"cmd", "shortcutDump"}});
    ASSERT_EQ(before["ok"], true) << before.dump();
    const int registered = before["registered"];
    // F19 (key code 80) without modifiers.
    ASSERT_EQ(send({{"cmd", "setShortcut"}, {"action", "toggleDesktopIcons"}, {"keyCode", 80}}),
              (json{{"ok", true}}));
    const json set = send({{"cmd", "shortcutDump"}});
    EXPECT_EQ(set["assigned"]["toggleDesktopIcons"], "F19") << set.dump();
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        EXPECT_EQ(set["registered"], registered + 1) << set.dump();
    }
    ASSERT_EQ(send({{"cmd", "setShortcut"}, {"action", "toggleDesktopIcons"}}),
              (json{{"ok", true}}));
    const json cleared = send({{"cmd", "shortcutDump"}});
    EXPECT_FALSE(cleared["assigned"].contains("toggleDesktopIcons"));
    EXPECT_EQ(cleared["registered"], registered);
    EXPECT_EQ(send({{"cmd", "setShortcut"}, {"action", "nope"}}),
              (json{{"ok", false}, {"error", "bad action"}}));
}

// The radial menu's snapshot: shown with "shot", the reply comes first and the file follows, a
// picture of the menu's panel grown by 40 points on every side, holding the menu's drawing
// (not one flat colour); hidden, no snapshot starts.
TEST_F(UiDriversEditor, ShakeMenuSnapshotIsWrittenAfterTheReply) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "the snapshot reads the X screen";
    const QString grabs = test::lookGrabFolder(QStringLiteral("UiDriversEditor"));
    const QString path = grabs.isEmpty() ? dir.filePath("menu.png") : grabs + "/shakeMenu.png";
    QFile::remove(path);
    QCursor::setPos(700, 450);
    const json shown = send({{"cmd", "shakeMenu"}, {"mode", "show"}, {"shot", path.toStdString()}});
    EXPECT_EQ(shown, (json{{"ok", true}, {"visible", true}, {"shot", path.toStdString()}}));
    ASSERT_TRUE(test::eventuallyTrue([&] { return QFile::exists(path); }, 5000));
    const QImage shot(path);
    ASSERT_FALSE(shot.isNull());
    const std::optional<QRectF> frame = RadialMenu::shared().debugPanelFrame();
    ASSERT_TRUE(frame);
    const double ratio = double(shot.width()) / (frame->width() + 80);
    EXPECT_GE(ratio, 0.99);
    EXPECT_NEAR(shot.height(), (frame->height() + 80) * ratio, 2);
    std::set<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 3)
        for (int x = 0; x < shot.width(); x += 3)
            colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 10u);

    const QString hiddenPath = dir.filePath("hidden.png");
    EXPECT_EQ(send({{"cmd", "shakeMenu"}, {"mode", "hide"}, {"shot", hiddenPath.toStdString()}}),
              (json{{"ok", true}, {"visible", false}}));
    QTest::qWait(300);
    EXPECT_FALSE(QFile::exists(hiddenPath));
}

// A shortcut stored over the control server is pressed on the real keyboard (xdotool on the X
// server): its action runs, once per press; cleared, the same press runs nothing.
TEST_F(UiDriversEditor, StoredShortcutFiresItsActionFromTheKeyboard) {
    if (QGuiApplication::platformName() != QLatin1String("xcb") ||
        QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "needs the xcb platform and xdotool";
    std::vector<std::string> fired;
    ShortcutEffects effects;
    effects.captureArea = [&fired] { fired.push_back("captureArea"); };
    effects.captureFullscreen = [&fired] { fired.push_back("captureFullscreen"); };
    HotKeyCenterActions::install(effects);
    const auto press = [](const char *key) {
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QLatin1String(key)});
    };
    // Shift-Command-F12 (key code 111; F12 is on the test server's keyboard map, unlike F19),
    // Ctrl+Shift+F12 on X, for an area capture (Ctrl+Alt+F12 would switch the console);
    // Ctrl+Shift+F11 stays unbound.
    ASSERT_EQ(send({{"cmd", "setShortcut"},
                    {"action", "captureArea"},
                    {"keyCode", 111},
                    {"modifiers", 0x100000 | 0x20000}}),
              (json{{"ok", true}}));
    ASSERT_EQ(send({{"cmd", "shortcutDump"}})["assigned"]["captureArea"], "Ctrl+Shift+F12");
    press("ctrl+shift+F12");
    EXPECT_TRUE(test::eventuallyTrue([&] { return fired.size() == 1; }, 5000));
    press("ctrl+shift+F11");
    press("F12");
    press("ctrl+shift+F12");
    EXPECT_TRUE(test::eventuallyTrue([&] { return fired.size() == 2; }, 5000));
    QTest::qWait(300);
    EXPECT_EQ(fired, (std::vector<std::string>{"captureArea", "captureArea"}));

    ASSERT_EQ(send({{"cmd", "setShortcut"}, {"action", "captureArea"}}), (json{{"ok", true}}));
    press("ctrl+shift+F12");
    QTest::qWait(500);
    EXPECT_EQ(fired.size(), 2u);
    HotKeyCenterActions::install({});
}

} // namespace
