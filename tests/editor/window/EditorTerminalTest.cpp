// The terminal sessions of editors: keys that follow their documents, mounting and routing,
// the session menu, the pending session's lapse, the probe and the busy badge.
#include "editor/terminal/EditorTerminal.h"
#include "../../support/EventuallyTrue.h"
#include "EditorWindowFixture.h"
#include "FakeEditor.h"
#include "SessionTestSupport.h"
#include "editor/terminal/TerminalPane.h"
#include "editor/window/EditorToolPills.h"
#include "kit/pills/HoverPill.h"
#include "kit/shell/EditorRailButton.h"
#include "kit/shell/EditorShellView.h"

#include <QMenu>
#include <map>
#include <nlohmann/json.hpp>
#include <unistd.h>

using namespace pictavo;
using namespace pictavo::test;
namespace fs = std::filesystem;

namespace {

class EditorTerminalTest : public EditorWindowTest {
protected:
    void SetUp() override {
        EditorWindowTest::SetUp();
        // The terminal panel refuses to open while the control server is off, so the tests need it
        // on before they open one.
        Settings::shared().setControlServerEnabled(true);
    }
    void TearDown() override {
        EditorWindowTest::TearDown();
        // The pending session is static, shared by all editors. Dropping it here keeps one test's
        // request from being mounted by an editor of the next test.
        EditorTerminal::request(nullptr);
    }
    static AnnotationEditor *openShot(const std::string &name) {
        // Presenting makes the new shot's editor the current one, so debugCurrent() must be read
        // straight afterwards, before anything else is presented.
        AnnotationEditor::present(shot(writeShot(name)));
        return AnnotationEditor::debugCurrent();
    }
    ViewSessionFactory factory;
    FakeEditorClock clock;
};

TEST_F(EditorTerminalTest, AnUntitledSessionFollowsItsDocumentIntoTheLibrary) {
    AnnotationEditor *e = AnnotationEditor::makeBlankBaseEditor();
    ASSERT_TRUE(e);
    // A document without a file has no path to be known by, so its key is made from the window's
    // serial number.
    EXPECT_EQ(e->terminalContentKey(), "window:" + std::to_string(e->serial()));
    e->setTerminalOpen(true);
    const nlohmann::json before = e->debugTerminalInfo();
    // The id must not be empty, or the comparison after the save could pass on two empty strings.
    ASSERT_FALSE(before["sessionID"].get<std::string>().empty());
    EXPECT_TRUE(before["mounted"].get<bool>());
    EXPECT_TRUE(before["paneOpen"].get<bool>());

    addRectangle(*e);
    // Saving gives the document a path, and the key changes from the window form to that path. The
    // session has to move with it: same id, still one registry entry, and not counted as borrowed
    // from another document.
    ASSERT_TRUE(e->quickSave());
    const nlohmann::json after = e->debugTerminalInfo();
    EXPECT_EQ(after["key"], standardizedPath(*e->documentURL()));
    EXPECT_EQ(after["sessionID"], before["sessionID"]);
    EXPECT_EQ(after["registryCount"], 1);
    EXPECT_FALSE(after["borrowed"].get<bool>());
    // The header names the file now.
    EXPECT_EQ(factory.made.at(0)->label,
              QString::fromStdString(e->documentURL()->filename().string()));
}

TEST_F(EditorTerminalTest, AFileKeyIsTheStandardisedPath) {
    const auto file = writeShot("c.png");
    // The folder has to exist for the path through "b/.." to lead to the file on disk. The
    // roundabout spelling and the plain one must then give the same key, or one file could end up
    // with two sessions.
    fs::create_directories(library() / "b");
    const auto roundabout = library() / "." / "b" / ".." / "c.png";
    AnnotationEditor *e = AnnotationEditor::makeEditorRestoring(shot(file), roundabout);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->terminalContentKey(), standardizedPath(file));
}

TEST_F(EditorTerminalTest, OpeningInASecondWindowRoutesToTheWindowThatShowsTheSession) {
    const auto file = writeShot("shared.png");
    AnnotationEditor *first = AnnotationEditor::makeEditorRestoring(shot(file), file);
    first->setTerminalOpen(true);
    ASSERT_TRUE(first->debugTerminalInfo()["mounted"].get<bool>());
    AnnotationEditor *second = AnnotationEditor::makeEditorRestoring(shot(file), file);
    ASSERT_NE(first, second);

    // Both windows show the same file and so have the same key. The request goes to the window
    // that already shows the session: this one stays closed, and the factory has still made a
    // single session.
    second->setTerminalOpen(true);
    EXPECT_FALSE(second->state().window.terminalOpen);
    EXPECT_FALSE(second->debugTerminalInfo()["mounted"].get<bool>());
    EXPECT_TRUE(first->state().window.terminalOpen);
    EXPECT_TRUE(first->debugTerminalInfo()["mounted"].get<bool>());
    EXPECT_EQ(factory.made.size(), 1u);
}

TEST_F(EditorTerminalTest, MountingElsewhereTakesTheSessionAndClosesTheOldPanel) {
    const auto file = writeShot("moved.png");
    AnnotationEditor *a = AnnotationEditor::makeEditorRestoring(shot(file), file);
    a->setTerminalOpen(true);
    AnnotationEditor *b = AnnotationEditor::makeEditorRestoring(shot(file), file);
    // Calling mount() directly skips the routing that setTerminalOpen() does, so the session
    // really changes windows. A session has one widget, which can have one parent, so the first
    // window has to let go and close its panel.
    b->terminal().mount(factory.made.at(0));
    EXPECT_TRUE(b->debugTerminalInfo()["mounted"].get<bool>());
    EXPECT_FALSE(a->debugTerminalInfo()["mounted"].get<bool>());
    EXPECT_FALSE(a->state().window.terminalOpen);
    EXPECT_EQ(factory.made.at(0)->widget->parentWidget(), b->terminal().host());
}

TEST_F(EditorTerminalTest, TheMenuMarksThisFilesSessionAndOffersNewOnlyWithoutOne) {
    AnnotationEditor *e = openShot("menu.png");
    // Empty registry: the new item alone, no separator.
    std::unique_ptr<QMenu> empty(e->terminal().buildSessionMenu());
    ASSERT_EQ(empty->actions().size(), 1);
    EXPECT_EQ(empty->actions()[0]->text(), LE("このファイルの新しいターミナル"));

    // Another document's session: it is listed, then a separator and the new item.
    TerminalSessionRegistry::shared().add(session("other", "window:99999"));
    std::unique_ptr<QMenu> other(e->terminal().buildSessionMenu());
    ASSERT_EQ(other->actions().size(), 3);
    EXPECT_EQ(other->actions()[0]->text(), LE("無題"));
    EXPECT_TRUE(other->actions()[1]->isSeparator());

    // This document's own session, mounted: suffixed, checked, and no second one offered.
    e->setTerminalOpen(true);
    // Being busy adds the dot in front of the label; the suffix in the expected text marks the
    // session as this file's own.
    factory.made.at(0)->busy = true;
    std::unique_ptr<QMenu> own(e->terminal().buildSessionMenu());
    // The other document's session is still registered and comes first, so this document's is at
    // index 1. The separator and the new item are gone, since a second session for the same file
    // is not offered.
    ASSERT_EQ(own->actions().size(), 2);
    const QAction *mine = own->actions()[1];
    EXPECT_EQ(mine->text(), QStringLiteral("● menu.png") + LE(" (このファイル)"));
    EXPECT_TRUE(mine->isChecked());
    EXPECT_FALSE(own->actions()[0]->isChecked());
    EXPECT_TRUE(mine->toolTip().contains(QStringLiteral("menu.png")));
}

TEST_F(EditorTerminalTest, APendingSessionLapsesAfterFifteenSeconds) {
    auto s = std::make_shared<ViewSession>();
    EditorTerminal::request(s);
    clock.advance(14.9);
    EXPECT_EQ(EditorTerminal::pending(), s);
    // 14.9 + 0.1 reaches the 15 second limit, and the request is gone at the limit itself, not
    // just after it.
    clock.advance(0.1);
    EXPECT_EQ(EditorTerminal::pending(), nullptr);

    // A newer request is not cleared by the older one's lapse.
    auto t = std::make_shared<ViewSession>();
    EditorTerminal::request(s);
    // The first request is due to lapse at 15 seconds and the second is made at 10. After 5 more
    // seconds the first one's time is up, but the second is just 5 seconds old and must stay
    // pending until 25.
    clock.advance(10);
    EditorTerminal::request(t);
    clock.advance(5);
    EXPECT_EQ(EditorTerminal::pending(), t);
}

TEST_F(EditorTerminalTest, APendingSessionOfThisDocumentIsMountedWhenThePanelOpens) {
    AnnotationEditor *e = openShot("pending.png");
    auto s = std::make_shared<ViewSession>();
    // The key ties the session to this document; the refresh takes up a pending session for the
    // document it shows.
    s->key = e->terminalContentKey();
    TerminalSessionRegistry::shared().add(s);
    EditorTerminal::request(s);
    // One call does three things: it opens the panel, mounts the waiting session and clears the
    // request. The factory stays empty, which shows that the registered session was used and no
    // new one was started.
    e->terminal().refreshMount();
    EXPECT_TRUE(e->state().window.terminalOpen);
    EXPECT_EQ(e->terminal().mounted(), s);
    EXPECT_EQ(EditorTerminal::pending(), nullptr);
    EXPECT_TRUE(factory.made.empty());
}

TEST_F(EditorTerminalTest, TheProbeWithoutSessionsAnswersEmpty) {
    AnnotationEditor *e = openShot("probe.png");
    const nlohmann::json info = e->debugTerminalInfo();
    EXPECT_EQ(info["ok"], true);
    EXPECT_EQ(info["sessionID"], "");
    EXPECT_EQ(info["shownKey"], "");
    EXPECT_EQ(info["busy"], false);
    EXPECT_EQ(info["mounted"], false);
    EXPECT_EQ(info["borrowed"], false);
    EXPECT_EQ(info["paneOpen"], false);
    EXPECT_EQ(info["registryCount"], 0);
    // The count makes this test fail when a field is added to the probe's answer or dropped from
    // it, even one not checked above.
    EXPECT_EQ(info.size(), 10u);
}

TEST_F(EditorTerminalTest, TheBadgeFollowsTheSessionAtEachHeaderRefresh) {
    AnnotationEditor *e = openShot("badge.png");
    e->setTerminalOpen(true);
    ViewSession &s = *factory.made.at(0);
    e->terminal().refreshHeader();
    // The badge may not exist until a session is first busy, so a missing badge and a hidden one
    // both count as not shown.
    EXPECT_TRUE(!e->terminal().activityBadge() || e->terminal().activityBadge()->isHidden());
    s.busy = true;
    e->terminal().refreshHeader();
    ASSERT_TRUE(e->terminal().activityBadge());
    EXPECT_FALSE(e->terminal().activityBadge()->isHidden());
    QWidget *button = e->shell()->buttons().at(EditorPanel::terminal);
    // The badge sits in the button's top right corner. For a button 40 wide it would start at x =
    // 30 and end at 36, leaving 4 on the right and 6 above.
    EXPECT_EQ(e->terminal().activityBadge()->geometry(), QRect(button->width() - 10, 6, 6, 6));
    s.busy = false;
    e->terminal().refreshHeader();
    EXPECT_TRUE(e->terminal().activityBadge()->isHidden());
}

TEST_F(EditorTerminalTest, ReKeyingMovesOnlyTheSessionsHomedHere) {
    AnnotationEditor *e = AnnotationEditor::makeBlankBaseEditor();
    const std::string old = e->terminalContentKey();
    auto mine = std::make_shared<ViewSession>();
    mine->key = old;
    // The home is what decides here. Both sessions carry the same key, but the second is given no
    // home, so the save must leave its key alone.
    mine->home = e;
    auto foreign = std::make_shared<ViewSession>();
    foreign->key = old;
    TerminalSessionRegistry::shared().add(mine);
    TerminalSessionRegistry::shared().add(foreign);
    addRectangle(*e);
    ASSERT_TRUE(e->quickSave());
    EXPECT_EQ(mine->key, e->terminalContentKey());
    EXPECT_EQ(foreign->key, old);
}

TEST_F(EditorTerminalTest, WithTheControlServerOffThePanelStaysClosed) {
    AnnotationEditor *e = openShot("off.png");
    Settings::shared().setControlServerEnabled(false);
    EXPECT_TRUE(e->shell()->buttons().at(EditorPanel::terminal)->isHidden());
    // The setting is checked when opening too, not just by hiding the button: the request leaves
    // the panel closed and starts no session.
    e->setTerminalOpen(true);
    EXPECT_FALSE(e->state().window.terminalOpen);
    EXPECT_TRUE(factory.made.empty());
    // Switching it on shows the rail button again, in the same window.
    Settings::shared().setControlServerEnabled(true);
    EXPECT_FALSE(e->shell()->buttons().at(EditorPanel::terminal)->isHidden());
}

TEST_F(EditorTerminalTest, SwitchingTheServerOffClosesAnOpenPanel) {
    AnnotationEditor *e = openShot("close.png");
    e->setTerminalOpen(true);
    ASSERT_TRUE(e->state().window.terminalOpen);
    Settings::shared().setControlServerEnabled(false);
    EXPECT_FALSE(e->state().window.terminalOpen);
    // The panel selection has to move off the terminal as well, because the open flag and the
    // selection must agree.
    EXPECT_NE(e->state().window.panelState.selected, EditorPanel::terminal);
}

// Choosing a tool means going back to the picture: the pane closes whichever way the tool came.
// Opening the pane had returned the canvas to the select tool without forgetting the kinds.
TEST_F(EditorTerminalTest, ChoosingAToolClosesThePane) {
    struct Way {
        const char *name;
        std::function<void(AnnotationEditor &)> choose;
    };
    // Both routes must end in the same state. The first passes the tool's raw value, as a request
    // from outside would, and the second the tool itself.
    const Way ways[] = {
        {"the control server's selectTool",
         [](AnnotationEditor &e) { e.debugSelectTool(ToolInfo::rawValue(Tool::ellipse)); }},
        {"the inspector's shape picker", [](AnnotationEditor &e) { e.selectTool(Tool::ellipse); }},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        AnnotationEditor *e =
            openShot(std::string("choose-") + std::to_string(&way - ways) + ".png");
        e->selectTool(Tool::star);
        e->setTerminalOpen(true);
        ASSERT_TRUE(e->state().window.terminalOpen);
        EXPECT_EQ(e->canvas()->pointer().tool, Tool::select);
        // The canvas goes back to select while the shape kind stays star, so the shape pill still
        // has a kind to return to.
        EXPECT_EQ(e->state().tools.shapeKind, Tool::star);

        way.choose(*e);
        EXPECT_FALSE(e->state().window.terminalOpen);
        EXPECT_NE(e->state().window.panelState.selected, EditorPanel::terminal);
        EXPECT_EQ(e->canvas()->pointer().tool, Tool::ellipse);
        EXPECT_EQ(e->state().tools.currentTool, Tool::ellipse);
        // Ellipse is a shape, and the shapes share one pill, which is stored under the rect tool.
        EXPECT_TRUE(e->toolPills().pills().at(Tool::rect)->isActive());
    }
}

// A capture of the file whose window has a shell brings that window forward with its pane
// brought up to date: a session asked for meanwhile (by the control server) is mounted there.
TEST_F(EditorTerminalTest, PresentingTheFileOfAWindowWithAShellRefreshesItsPane) {
    const auto file = writeShot("bound.png");
    AnnotationEditor *e = AnnotationEditor::makeEditorRestoring(shot(file), file);
    auto s = std::make_shared<ViewSession>();
    s->key = e->terminalContentKey();
    TerminalSessionRegistry::shared().add(s);
    EditorTerminal::request(s);
    // A request alone opens nothing; the pane changes once the file is presented below.
    ASSERT_FALSE(e->state().window.terminalOpen);

    // The file already has a window, so presenting it must reuse that editor. A second one would
    // raise the registry count to 2 and leave the session waiting in the wrong window.
    AnnotationEditor::present(shot(file));
    EXPECT_EQ(AnnotationEditor::debugCurrent(), e);
    EXPECT_EQ(EditorRegistry::shared().editors().size(), 1u);
    EXPECT_TRUE(e->state().window.terminalOpen);
    EXPECT_EQ(e->terminal().mounted(), s);
    EXPECT_EQ(EditorTerminal::pending(), nullptr);
    EXPECT_TRUE(factory.made.empty());
}

// The real pane: its shell runs as this process's child, and closing the window with the panel
// open holds the editor, so the shell lives on.
using EditorTerminalShell = EditorWindowTest;

TEST_F(EditorTerminalShell, ClosingWithThePanelOpenHoldsTheEditorAndItsShell) {
    Settings::shared().setControlServerEnabled(true);
    AnnotationEditor::present(shot(writeShot("shell.png")));
    AnnotationEditor *e = AnnotationEditor::debugCurrent();
    e->setTerminalOpen(true);
    ASSERT_TRUE(e->debugTerminalInfo()["mounted"].get<bool>());
    // Lists the children of this process, so empty output means that no shell is running. pgrep
    // does not report itself, so its own run cannot be mistaken for the shell.
    const QString pgrep = QStringLiteral("pgrep");
    const QStringList args{QStringLiteral("-P"), QString::number(getpid())};
    // The shell starts as a separate process and may take a moment to show up, so this check is
    // repeated for a while. Without it, the last check could not tell a shell that survived from
    // one that never started.
    ASSERT_EVENTUALLY(!run(pgrep, args).isEmpty(), 5000);
    e->window()->close();
    settle();
    EXPECT_TRUE(EditorRegistry::shared().isHeld(e));
    EXPECT_FALSE(run(pgrep, args).isEmpty());
}

} // namespace

// The terminal of an editor on its window's hooks alone, no editor: routing a session to the
// window that shows its document, taking a session over from the window that shows it, and
// opening the pane.
namespace {

// One window as its terminal sees it: its own records and content key; each hook the terminal
// calls is written down in `calls`.
struct TerminalWindowFake {
    FakeEditor editor;
    EditorState state;
    std::string calls;
    std::unique_ptr<EditorTerminal> terminal;

    // The hooks capture `this` and references to the caller's map and owner. The object must
    // therefore stay at one address, which is why the fixture holds it by pointer, and both
    // references must outlive it.
    TerminalWindowFake(std::string key, std::map<RegisteredEditor *, EditorTerminal *> &terminals,
                       RegisteredEditor *&owner)
        : editor(std::move(key)) {
        EditorTerminal::Window w;
        w.editor = &editor;
        w.state = [this]() -> EditorState & { return state; };
        w.contentKey = [this] { return editor.key; };
        // Does the part of the editor's work that the terminal relies on: the open flag is derived
        // from the selected panel, so the two cannot disagree after the call.
        w.applyPanelState = [this] {
            state.window.terminalOpen = state.window.panelState.selected == EditorPanel::terminal;
            calls += "panel ";
        };
        w.focusCanvas = [this] { calls += "canvas "; };
        w.yieldTools = [this] { calls += "tools "; };
        w.visible = [] { return true; };
        w.shell = [] { return nullptr; };
        w.requestSwitch = [this](const std::filesystem::path &) { calls += "switch "; };
        // The map is searched at the time of the call, so a window can find one that was created
        // after it. An editor that is not in the map gives null.
        w.terminalOf = [&terminals](RegisteredEditor *e) -> EditorTerminal * {
            const auto it = terminals.find(e);
            return it == terminals.end() ? nullptr : it->second;
        };
        // Reads the fixture's `owner` at call time, which lets a test name the owning window after
        // both windows exist. Null means that no window owns the session.
        w.ownerOf = [&owner](const TerminalSession &) { return owner; };
        w.bringForward = [this](RegisteredEditor *e) {
            calls += "forward:" + e->terminalContentKey() + " ";
        };
        terminal = std::make_unique<EditorTerminal>(std::move(w));
        terminals[&editor] = terminal.get();
    }
    // The host goes with the window that would hold it, after the terminal let go of its pane.
    ~TerminalWindowFake() {
        // The host is asked for first because the terminal is gone after the reset.
        QWidget *host = terminal->host();
        terminal.reset();
        delete host;
    }
};

// Two windows that know each other through `terminals` and nothing else. gtest builds the members
// before SetUp(), so both terminals already exist when the setting is switched on.
class EditorTerminalWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        wasEnabled_ = Settings::shared().controlServerEnabled();
        Settings::shared().setControlServerEnabled(true);
    }
    void TearDown() override {
        // The windows go before the registry is cleared and the setting restored. Left to the
        // fixture's destructor, they would still be alive during both steps.
        a.reset();
        b.reset();
        TerminalSessionRegistry::shared().clear();
        Settings::shared().setControlServerEnabled(wasEnabled_);
    }
    // Registers a session that is known by its key alone; home and host stay unset until a
    // terminal takes it.
    std::shared_ptr<ViewSession> sessionOf(const std::string &key) {
        auto s = std::make_shared<ViewSession>();
        s->key = key;
        TerminalSessionRegistry::shared().add(s);
        return s;
    }

    ViewSessionFactory factory;
    FakeEditorClock clock;
    // Has to be declared, like `owner`, before the two windows: members are built in this order
    // and destroyed in reverse, and the windows keep references to both.
    std::map<RegisteredEditor *, EditorTerminal *> terminals;
    RegisteredEditor *owner = nullptr;
    std::unique_ptr<TerminalWindowFake> a =
        std::make_unique<TerminalWindowFake>("/lib/a.png", terminals, owner);
    std::unique_ptr<TerminalWindowFake> b =
        std::make_unique<TerminalWindowFake>("/lib/b.png", terminals, owner);

private:
    bool wasEnabled_ = false;
};

TEST_F(EditorTerminalWindowTest, APickedSessionOfAnotherWindowIsShownThereWhichComesForward) {
    auto s = sessionOf("/lib/a.png");
    owner = &a->editor;
    // Picking in one window a session that another one owns hands the work over: the picker's
    // single call is to bring the owner forward.
    b->terminal->select(s);
    EXPECT_EQ(b->calls, "forward:/lib/a.png ");
    // The owner opens its pane on the session; the picking window's pane stays as it was.
    EXPECT_EQ(a->calls, "panel ");
    EXPECT_EQ(a->terminal->mounted(), s);
    EXPECT_TRUE(a->terminal->isMountedHere());
    EXPECT_EQ(s->host, &a->editor);
    EXPECT_FALSE(b->terminal->mounted());
}

TEST_F(EditorTerminalWindowTest, MountingTakesTheSessionFromTheWindowThatShowedIt) {
    // Both windows now show the same document, so the session belongs to either and taking it over
    // is a plain move.
    b->editor.key = "/lib/a.png";
    auto s = sessionOf("/lib/a.png");
    a->terminal->mount(s);
    ASSERT_TRUE(a->terminal->isMountedHere());
    // Forgets the calls of the first mount, so that the last check sees just what losing the
    // session causes.
    a->calls.clear();
    b->terminal->mount(s);
    EXPECT_TRUE(b->terminal->isMountedHere());
    EXPECT_EQ(s->host, &b->editor);
    // The window that lost it closes its pane and gives the canvas the keys back.
    EXPECT_FALSE(a->terminal->mounted());
    EXPECT_EQ(a->calls, "panel canvas ");
}

TEST_F(EditorTerminalWindowTest, OpeningThePaneMountsTheDocumentsOwnSessionAndTheToolsStepBack) {
    // Opening selects the panel and makes the tools yield, in that order. The session itself is
    // mounted by panelOpened() below.
    a->terminal->setOpen(true);
    EXPECT_EQ(a->calls, "panel tools ");
    EXPECT_TRUE(a->state.window.terminalOpen);
    a->terminal->panelOpened();
    const auto mounted = a->terminal->mounted();
    ASSERT_TRUE(mounted);
    EXPECT_EQ(mounted->registryKey(), "/lib/a.png");
    // The session started here is homed in this editor, which is what lets its key follow the
    // document later.
    EXPECT_EQ(mounted->homeEditor(), &a->editor);
    // A session owned by another window is routed there instead of opening this pane.
    auto other = sessionOf("/lib/b.png");
    b->editor.key = "/lib/b.png";
    // The first window now shows the document whose session the second one owns, so its next
    // request to open must be routed there.
    a->editor.key = "/lib/b.png";
    owner = &b->editor;
    a->calls.clear();
    // The log holds the forward call and no "panel ", so this window did not touch its own panel
    // on the way.
    a->terminal->setOpen(true);
    EXPECT_EQ(a->calls, "forward:/lib/b.png ");
    EXPECT_EQ(b->terminal->mounted(), other);
}

} // namespace
