/*
 * Tests the commands that probe and drive an editor's inspector: where views lie, what a click at
 * their centre meets, scrolling, clicks and keys. The fixture builds a real window of fixed
 * geometry and hands it to the fake editor as its views, with a lookup from names to widgets.
 * Expected rectangles follow from that geometry, so moving a widget changes the numbers in several
 * tests. Clicks finish only when the event loop runs, which `pump` does. The last test takes the
 * views and then the editor away and checks each refusal.
 */
#include "DispatcherFixture.h"
#include "control/commands/UiDriverCommands.h"
#include "kit/accordion/AccordionHeaderView.h"
#include "kit/inspector/IV2Seg.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace pictavo::test {
namespace {

using json = nlohmann::json;

// Lets the event loop run for `ms` milliseconds (queued events, timers).
void pump(int ms) {
    // A nested loop, so zero timers and posted events are delivered before the call returns.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// A small window standing in for an editor's: an inspector scroll view 100 points tall over a
// 500-point document, an object section of a header, a segmented control, a hidden label and a
// button, a control covered by another view, one under a hidden parent and one in no window.
class InspectorDriverCommandsTest : public DispatcherFixture {
protected:
    InspectorDriverCommandsTest() : DispatcherFixture(0) {
        window.setGeometry(0, 0, 400, 300);
        scroll = new QScrollArea(&window);
        scroll->setGeometry(0, 0, 200, 100);
        // Without a frame and scroll bars the viewport is the full 200 x 100, so the scroll range
        // is exactly 500 - 100 = 400.
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto *doc = new QWidget;
        doc->resize(200, 500);
        // The scroll area takes ownership of the document widget.
        scroll->setWidget(doc);

        section = new QWidget(&window);
        section->setGeometry(210, 0, 180, 200);
        auto *layout = new QVBoxLayout(section);
        // With no margins or spacing the rows stack without gaps: the header at y 0 to 30, the
        // segmented control to 58, the button to 88. The hidden label takes no room.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        header = new AccordionHeaderView(QStringLiteral("Fill"), 180, 12);
        header->setFixedHeight(30);
        shapeSeg = new IV2Seg;
        shapeSeg->setSegmentCount(3);
        shapeSeg->setSelectedSegment(2);
        shapeSeg->setFixedHeight(28);
        auto *hiddenLabel = new QLabel(QStringLiteral("hidden"));
        hiddenLabel->hide();
        button = new QPushButton(QStringLiteral("Go"));
        button->setFixedHeight(30);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        // The layout gives the widgets to `section` as their parent. The order here is the order
        // in which the probes list them.
        for (QWidget *w : {static_cast<QWidget *>(header), static_cast<QWidget *>(shapeSeg),
                           static_cast<QWidget *>(hiddenLabel), static_cast<QWidget *>(button)})
            layout->addWidget(w);
        // Takes up the height left over, so the rows stay at the top.
        layout->addStretch(1);

        covered = new QWidget(&window);
        covered->setGeometry(10, 200, 80, 30);
        // Created after `covered`, so it lies above it, and it spans 0 to 120 by 190 to 250. The
        // centre of `covered`, (50, 215), is inside, so a click there meets the label.
        cover = new QLabel(QStringLiteral("cover"), &window);
        cover->setGeometry(0, 190, 120, 60);
        auto *hiddenParent = new QWidget(&window);
        hiddenParent->setGeometry(100, 250, 50, 40);
        // Never hidden itself; it is out of sight only through its parent, and a probe must still
        // report it as hidden.
        underHidden = new QWidget(hiddenParent);
        underHidden->setGeometry(5, 5, 20, 20);
        hiddenParent->hide();

        field = new QLineEdit(&window);
        field->setGeometry(250, 250, 100, 24);
        window.show();
        // Lets the show and layout events through, so that the geometry is final before a test
        // reads it.
        QCoreApplication::processEvents();

        InspectorViews v;
        v.window = &window;
        v.inspectorScroll = scroll;
        v.inspectorStack = doc;
        v.objectSection = section;
        v.tab = 2;
        // Stands in for the editor's lookup of views by name. "terminalPane" and "objectSection"
        // give the same widget, so a different answer to the two must come from the command, not
        // from the view. An unknown name gives null.
        v.named = [this](std::string_view name) -> QWidget * {
            if (name == "shapeSeg")
                return shapeSeg;
            if (name == "alignHSeg")
                return covered;
            if (name == "alignVSeg")
                return underHidden;
            if (name == "underlineColorWell")
                return &loose;
            if (name == "terminalPane")
                return section;
            if (name == "objectSection")
                return section;
            return nullptr;
        };
        editor->views = v;
        editor->keyReceiver = field;
    }

    // Owns the widgets below through Qt's parent chain, so the raw pointers are not deleted here.
    // `loose` has no parent and is a member in its own right.
    QWidget window;
    QWidget loose; // never shown: in no window
    QScrollArea *scroll = nullptr;
    QWidget *section = nullptr;
    AccordionHeaderView *header = nullptr;
    IV2Seg *shapeSeg = nullptr;
    QPushButton *button = nullptr;
    QWidget *covered = nullptr;
    QLabel *cover = nullptr;
    QWidget *underHidden = nullptr;
    QLineEdit *field = nullptr;
    int clicks = 0;
};

TEST_F(InspectorDriverCommandsTest, ViewProbesReportPlaceVisibilityAndWhatACentreClickMeets) {
    // Only the fixed names are probed, and only views in a window.
    EXPECT_EQ(send({{"cmd", "viewProbe"}, {"name", "terminalPane"}}),
              (json{{"ok", true},
                    {"view", "terminalPane"},
                    {"winRect", "210,0 180x200"},
                    {"hidden", false},
                    {"inWindow", true}}));
    // Four ways to the same error: a view the lookup knows but the command does not offer, a view
    // outside the window, a name the lookup does not know, and an empty name.
    for (const std::string name : {"objectSection", "underlineColorWell", "strokeWell", ""})
        EXPECT_EQ(send({{"cmd", "viewProbe"}, {"name", name}}),
                  (json{{"ok", false},
                        {"view", name},
                        {"error", "no view named " + name + " in the editor's window"}}))
            << name;
    // Hidden by its parent alone, which is enough.
    EXPECT_EQ(send({{"cmd", "viewProbe"}, {"name", "alignVSeg"}})["hidden"], true);

    const json align = send({{"cmd", "alignProbe"}});
    EXPECT_EQ(align["h"], (json{{"view", "alignHSeg"},
                                {"inWindow", true},
                                {"hidden", false},
                                {"enabled", true},
                                {"winRect", "10,200 80x30"},
                                {"hit", "QLabel"},
                                {"hitIsSelf", false}}));
    EXPECT_EQ(align["v"]["hidden"], true);
    // For a view in no window the report stops here: it has no rectangle and no hit to give.
    EXPECT_EQ(align["underlineWell"], (json{{"view", "underlineColorWell"}, {"inWindow", false}}));

    const json seg = send({{"cmd", "segProbe"}});
    ASSERT_EQ(seg["ok"], true) << seg.dump();
    EXPECT_EQ(seg["tab"], 2);
    EXPECT_EQ(seg["shapeSegSelected"], 2);
    // The lookup returns null for this name; the probe says so in place and the rest of the reply
    // still stands.
    EXPECT_EQ(seg["strokeWell"], (json{{"exists", false}}));
    // The section starts at x 210 and the header above is 30 high.
    EXPECT_EQ(seg["shapeSeg"]["frameWin"], "210,30 180x28");
    EXPECT_EQ(seg["shapeSeg"]["hitIsSelfOrChild"], true);
    EXPECT_EQ(seg["shapeSeg"]["userInteractionBlockedBy"], "");
    EXPECT_EQ(seg["hitHeaderTitle"], "");
    // The hidden label is skipped; the header is named by its title.
    const json frames = seg["allFrames"];
    // Three of the four children, since the hidden one is left out.
    ASSERT_EQ(frames.size(), 3u) << frames.dump();
    EXPECT_EQ(frames[0], (json{{"k", "HEADER:Fill"}, {"x", 210}, {"y", 0}, {"w", 180}, {"h", 30}}));
    EXPECT_EQ(frames[1]["k"], "shapeSeg");
    EXPECT_EQ(frames[2]["k"], "QPushButton");

    // The cover now lies over the segmented control: its centre click is blocked.
    cover->setGeometry(200, 20, 200, 50);
    // The centre of the segmented control, about (300, 44), lies inside the cover's new area of
    // 200 to 400 by 20 to 70.
    cover->raise();
    const json blocked = send({{"cmd", "segProbe"}})["shapeSeg"];
    EXPECT_EQ(blocked["hitIsSelfOrChild"], false);
    EXPECT_EQ(blocked["hitClass"], "QLabel");
    EXPECT_EQ(blocked["userInteractionBlockedBy"], "QLabel");

    const json tree = send({{"cmd", "iv2Frames"}});
    EXPECT_EQ(tree["objectHidden"], false);
    EXPECT_EQ(tree["objectFrame"], "(210.0, 0.0, 180.0, 200.0)");
    // Unlike segProbe, this command lists hidden children as well, with a flag: the label is entry
    // 2 of 4.
    ASSERT_EQ(tree["object"].size(), 4u);
    EXPECT_EQ(tree["object"][2]["hidden"], true);
    EXPECT_EQ(tree["object"][0]["cls"], "AccordionHeaderView");
    // Depth 1 nodes list their children; depth 2 nodes do not.
    ASSERT_TRUE(tree["object"][0].contains("sub"));
    for (const json &child : tree["object"][0]["sub"])
        EXPECT_FALSE(child.contains("sub"));
}

TEST_F(InspectorDriverCommandsTest, ScrollClampsToTheEnd) {
    // Without `y`, with a negative one or with one that is not a number, the command scrolls to
    // the end. 0 is a real position, the top, and must not be taken for a missing value; 401 is
    // cut to 400.
    const struct {
        json request;
        double y;
    } cases[] = {
        {{{"cmd", "inspectorScroll"}}, 400},
        {{{"cmd", "inspectorScroll"}, {"y", -1}}, 400},
        {{{"cmd", "inspectorScroll"}, {"y", 150.5}}, 150.5},
        {{{"cmd", "inspectorScroll"}, {"y", 0}}, 0},
        {{{"cmd", "inspectorScroll"}, {"y", 400}}, 400},
        {{{"cmd", "inspectorScroll"}, {"y", 401}}, 400},
        {{{"cmd", "inspectorScroll"}, {"y", "12"}}, 400},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(send(c.request), (json{{"ok", true}, {"y", c.y}, {"docHeight", 500}}))
            << c.request.dump();
        // The reply keeps the fraction, but a scroll bar holds whole numbers: 150.5 is rounded to
        // 151.
        EXPECT_EQ(scroll->verticalScrollBar()->value(), int(std::lround(c.y))) << c.request.dump();
    }
}

TEST_F(InspectorDriverCommandsTest, ClickAndKeysArriveAsAPersonGivesThem) {
    // uiClick takes window coordinates, so the button's own centre is mapped up through the
    // section.
    const QPoint centre = button->mapTo(&window, button->rect().center());
    EXPECT_EQ(send({{"cmd", "uiClick"}, {"x", centre.x()}, {"y", centre.y()}}),
              (json{{"ok", true}, {"hit", "QPushButton"}}));
    EXPECT_EQ(clicks, 0); // the release is still queued
    // A button counts a click on release, so the loop has to run before `clicks` changes.
    pump(10);
    EXPECT_EQ(clicks, 1);
    // Left of the window, so no view is met; the reply is still ok.
    EXPECT_EQ(send({{"cmd", "uiClick"}, {"x", -1}, {"y", 5}}),
              (json{{"ok", true}, {"hit", "nil"}}));
    // Right of the section, which ends at 390, and above the text field.
    EXPECT_EQ(send({{"cmd", "uiClick"}, {"x", 395}, {"y", 150}}),
              (json{{"ok", true}, {"hit", "QWidget"}})); // the window itself
    pump(10);
    // Neither of the last two clicks may have reached the button, even after the loop has run.
    EXPECT_EQ(clicks, 1);

    // Characters reach the receiver; a shortcut of the window takes its key first.
    EXPECT_EQ(send({{"cmd", "keyEquiv"}, {"chars", "a"}}), (json{{"ok", true}, {"handled", true}}));
    EXPECT_EQ(field->text(), "a");
    int fired = 0;
    auto *action = new QAction(&window);
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    action->setShortcutContext(Qt::ApplicationShortcut);
    window.addAction(action);
    QObject::connect(action, &QAction::triggered, [&] { ++fired; });
    // "cmd" becomes Qt's Control modifier, which the action's shortcut uses. "super" and the
    // number 7 are skipped and do not spoil the match.
    EXPECT_EQ(
        send({{"cmd", "keyEquiv"}, {"chars", "k"}, {"mods", json::array({"cmd", "super", 7})}}),
        (json{{"ok", true}, {"handled", true}}));
    EXPECT_EQ(fired, 1);
    // The shortcut used up the key, so no k was typed although the command still reports it as
    // handled.
    EXPECT_EQ(field->text(), "a");
    // "ctrl" is the Meta key here, which the action does not take: the field types the k.
    send({{"cmd", "keyEquiv"}, {"chars", "k"}, {"mods", json::array({"ctrl"})}});
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(field->text(), "ak");
}

TEST_F(InspectorDriverCommandsTest, ModifierNames) {
    // Only exact names count: "command" is not taken for "cmd", and entries that are not strings
    // are passed over. A bare string in place of a list gives no modifiers.
    const struct {
        json mods;
        Qt::KeyboardModifiers expected;
    } cases[] = {
        {json::array(), Qt::NoModifier},
        {json::array({"cmd"}), Qt::ControlModifier},
        {json::array({"opt", "shift"}), Qt::AltModifier | Qt::ShiftModifier},
        {json::array({"ctrl", "command", 1, nullptr}), Qt::MetaModifier},
        {"cmd", Qt::NoModifier},
    };
    for (const auto &c : cases)
        EXPECT_EQ(UiDriverCommands::modifiersFrom(c.mods), c.expected) << c.mods.dump();
}

// Without views (an editor with no window) the drivers refuse and say why; without an editor
// they answer "no editor".
TEST_F(InspectorDriverCommandsTest, MissingViewsAndEditor) {
    // Drops both the views and the key receiver, so that neither clicks nor keys have a target.
    editor->views.reset();
    editor->keyReceiver = nullptr;
    const std::string noViews = "the editor has no inspector (no window)";
    const struct {
        const char *cmd;
        std::string error;
    } cases[] = {
        {"accordionToggle", noViews},
        {"accordionDump", noViews},
        {"chipPin", noViews},
        {"iv2Frames", noViews},
        {"segProbe", noViews},
        {"alignProbe", noViews},
        {"inspectorScroll", noViews},
        {"uiClick", "the editor has no window to click in"},
        {"keyEquiv", "the editor has no window to take the keys"},
        {"fitState", "the editor has no canvas fit to report"},
    };
    // The requests carry no arguments, so uiClick, for one, must report the missing window before
    // it looks for x and y.
    for (const auto &c : cases)
        EXPECT_EQ(send({{"cmd", c.cmd}}), (json{{"ok", false}, {"error", c.error}})) << c.cmd;
    // viewProbe also repeats the requested name in its refusal.
    EXPECT_EQ(send({{"cmd", "viewProbe"}, {"name", "shapeSeg"}}),
              (json{{"ok", false}, {"view", "shapeSeg"}, {"error", noViews}}));
    // The panel commands need a panel even with views.
    editor->views.emplace();
    for (const char *cmd : {"accordionToggle", "accordionDump", "chipPin"})
        EXPECT_EQ(send({{"cmd", cmd}}),
                  (json{{"ok", false},
                        {"error", "the inspector does not show what this command needs (no "
                                  "panel, window or scroll area)"}}))
            << cmd;
    // Comes last, because from here on the dispatcher finds no editor to act on.
    host.editors.clear();
    for (const char *cmd : {"accordionDump", "segProbe", "viewProbe", "uiClick", "keyEquiv",
                            "inspectorScroll", "htDump", "fitState"})
        EXPECT_EQ(send({{"cmd", cmd}}), (json{{"ok", false}, {"error", "no editor"}})) << cmd;
}

} // namespace
} // namespace pictavo::test
