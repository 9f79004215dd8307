// The side panels a new editor window opens with: which saved panel comes back, whether the
// side panel is open, the terminal's width and whether the terminal is offered.
#include "../../support/EventuallyTrue.h"
#include "EditorWindowFixture.h"
#include "LookGrab.h"
#include "SessionTestSupport.h"
#include "canvas/chrome/HandleChromeView.h"
#include "editor/framing/FramingInspector.h"
#include "editor/sidebars/DocumentSwitch.h"
#include "editor/sidebars/HistorySidebar.h"
#include "editor/wiring/PanelRules.h"
#include "kit/hosting/CanvasScrollView.h"
#include "kit/pills/PulldownPill.h"
#include "kit/shell/EditorRailButton.h"
#include "kit/shell/EditorShellView.h"
#include "platform/Defaults.h"

#include <QBoxLayout>
#include <QDir>
#include <QLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace pictavo;
using namespace pictavo::test;

namespace {

class EditorAssembly : public EditorWindowTest {
protected:
    void SetUp() override {
        EditorWindowTest::SetUp();
        // Defaults outlive a test, and these keys steer how a window opens. Without them each test
        // starts from the built-in state and sets just what it needs.
        for (const char *key : {PanelRules::shellPanelKey, PanelRules::terminalWidthKey,
                                "editorInspectorOpen", PanelRules::sidebarOpenKey})
            Defaults::standard().remove(key);
        Settings::shared().setControlServerEnabled(true);
    }
    void TearDown() override {
        EditorWindowTest::TearDown();
        // One test switches the server off; switching it on here keeps that from reaching later
        // tests, even when that test stops early.
        Settings::shared().setControlServerEnabled(true);
    }
    // Returns the editor that is current after presenting. The caller doesn't own it, and
    // clearEditors ends its use.
    AnnotationEditor *open(const std::string &name) {
        AnnotationEditor::present(shot(writeShot(name)));
        return AnnotationEditor::debugCurrent();
    }
};

// The saved panel and the open state are independent: "history" with the inspector closed still
// selects history, but at width 0. Other saved names fall back to the canvas panel.
TEST_F(EditorAssembly, OnlyTheHistoryPanelIsRestored) {
    struct Case {
        const char *stored; // none: absent
        std::optional<bool> inspectorOpen;
        EditorPanel selected;
        bool expanded;
    } cases[] = {
        {"history", std::nullopt, EditorPanel::history, true},
        {"terminal", std::nullopt, EditorPanel::canvas, true},
        {"annotation", std::nullopt, EditorPanel::canvas, true},
        {nullptr, std::nullopt, EditorPanel::canvas, true},
        {"history", false, EditorPanel::history, false},
        {nullptr, false, EditorPanel::canvas, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        // The panel state is read when an editor is built, so the editor of the row before has to
        // go, or it could be shown again with its old state.
        clearEditors();
        Defaults &d = Defaults::standard();
        // Each row either writes or removes both keys, so a value from the row before can't decide
        // this one.
        if (c.stored)
            d.setString(PanelRules::shellPanelKey, c.stored);
        else
            d.remove(PanelRules::shellPanelKey);
        if (c.inspectorOpen)
            d.setBool("editorInspectorOpen", *c.inspectorOpen);
        else
            d.remove("editorInspectorOpen");
        AnnotationEditor *e = open("panels.png");
        const EditorPanelState &s = e->state().window.panelState;
        EXPECT_EQ(s.selected, c.selected);
        // The panel to go back to is the canvas one even while history is selected; a second click
        // on history relies on it.
        EXPECT_EQ(s.editing, EditorPanel::canvas);
        EXPECT_EQ(s.expanded, c.expanded);
        // The shell has its own copy of the state, which must agree with the window's from the
        // start.
        EXPECT_EQ(e->shell()->state, s);
        EXPECT_EQ(e->shell()->panelWidth(), c.expanded ? 296 : 0);
        // Construction writes nothing back.
        EXPECT_EQ(d.string(PanelRules::shellPanelKey),
                  c.stored ? std::optional<std::string>(c.stored) : std::nullopt);
        EXPECT_FALSE(d.has(PanelRules::sidebarOpenKey));
    }
}

TEST_F(EditorAssembly, TheTerminalWidthIsAtLeast296AndShowsAtMost900) {
    ViewSessionFactory factory;
    struct Case {
        // No value, 0 and 200 are all raised to 296. A stored 1200 stays the preferred width, but
        // the panel shows 900, so the limit applies to the display and not to the user's choice.
        std::optional<double> stored;
        double preferred;
        double shown;
    } cases[] = {{std::nullopt, 296, 296},
                 {0, 296, 296},
                 {200, 296, 296},
                 {640, 640, 640},
                 {1200, 1200, 900}};
    for (const Case &c : cases) {
        // -1 in the trace stands for a row without a stored width.
        SCOPED_TRACE(c.stored.value_or(-1));
        clearEditors();
        if (c.stored)
            Defaults::standard().setDouble(PanelRules::terminalWidthKey, *c.stored);
        else
            Defaults::standard().remove(PanelRules::terminalWidthKey);
        AnnotationEditor *e = open("width.png");
        // One fixed size for all rows, wide enough for the panel at 900, so the shown width
        // doesn't depend on the size the window happened to open with.
        e->window()->resize(1440, 860);
        settle();
        // Checked before the terminal opens: the stored width is already known then, and opening
        // is not what corrects it.
        EXPECT_EQ(e->shell()->preferredTerminalWidth(), c.preferred);
        e->setTerminalOpen(true);
        settle();
        EXPECT_EQ(e->shell()->panelWidth(), c.shown);
    }
}

TEST_F(EditorAssembly, WithTheControlServerOffAtStartTheTerminalButtonIsHidden) {
    // Has to come before the editor is made, since the test is about the state the window starts
    // with.
    Settings::shared().setControlServerEnabled(false);
    AnnotationEditor *e = open("server.png");
    QWidget *terminal = e->shell()->buttons().at(EditorPanel::terminal);
    // isHidden tells whether the button itself was hidden, whatever the state of its parents;
    // isVisible would also be false in a window not yet shown.
    EXPECT_TRUE(terminal->isHidden());
    Settings::shared().setControlServerEnabled(true);
    // The open window follows the setting without being made again.
    EXPECT_FALSE(terminal->isHidden());
}

TEST_F(EditorAssembly, RailClicksSelectAndTogglePanelsAndRememberThem) {
    ViewSessionFactory factory;
    AnnotationEditor *e = open("rail.png");
    e->choosePanel(EditorPanel::history);
    EXPECT_EQ(e->state().window.panelState.selected, EditorPanel::history);
    // The click writes the same key that a new window reads for its starting panel, so history
    // comes back next time.
    EXPECT_EQ(Defaults::standard().string(PanelRules::shellPanelKey),
              std::optional<std::string>("history"));
    // Building a window leaves this key absent; it appears with the user's first choice.
    EXPECT_EQ(Defaults::standard().boolValue(PanelRules::sidebarOpenKey), true);
    // A second click goes back to the editing panel.
    e->choosePanel(EditorPanel::history);
    EXPECT_EQ(e->state().window.panelState.selected, EditorPanel::canvas);
    e->choosePanel(EditorPanel::terminal);
    EXPECT_TRUE(e->state().window.terminalOpen);
    // Opening the terminal panel made exactly one session.
    EXPECT_EQ(factory.made.size(), 1u);
    e->choosePanel(EditorPanel::terminal);
    EXPECT_FALSE(e->state().window.terminalOpen);
    // The terminal has its own open flag, so closing it lands on the editing panel and not on the
    // history panel chosen earlier.
    EXPECT_EQ(e->state().window.panelState.selected, EditorPanel::canvas);
}

} // namespace

namespace {

// Video mode's keyframe bar shows only for a selection in video mode: the window's first frame
// never has it, so it is made with the annotation rows, after that frame, hidden, below the
// header's hair.
TEST_F(EditorAssembly, TheKeyframeBarIsMadeWithTheRowsHiddenBelowTheHair) {
    AnnotationEditor *e = open("keys.png");
    ASSERT_NE(e, nullptr);
    // Must be looked up right after opening: once the event loop has run for a while the rows are
    // built, and the bar with them.
    EXPECT_EQ(e->window()->findChild<QWidget *>(QStringLiteral("keyframeBar")), nullptr)
        << "the keyframe bar is made with the window, before its first frame";
    waitForInspectorRows(*e);
    auto *bar = e->window()->findChild<QWidget *>(QStringLiteral("keyframeBar"));
    ASSERT_NE(bar, nullptr) << "the rows are built but the keyframe bar is not";
    EXPECT_TRUE(bar->isHidden()) << "an image's inspector shows the keyframe bar";
    auto *doc = e->window()->findChild<QWidget *>(QStringLiteral("inspectorStack"));
    auto *hair = e->window()->findChild<QWidget *>(QStringLiteral("inspectorHeaderHair"));
    ASSERT_TRUE(doc && doc->layout() && hair);
    auto *stack = qobject_cast<QBoxLayout *>(doc->layout());
    ASSERT_NE(stack, nullptr);
    // Position in the layout, not on the screen, because a hidden widget has no useful geometry.
    // With the header's hair at index 3 the bar sits at 4.
    EXPECT_EQ(stack->indexOf(bar), stack->indexOf(hair) + 1);
}

TEST_F(EditorAssembly, TheInspectorStackHoldsItsNineViewsInOrder) {
    AnnotationEditor *e = open("stack.png");
    waitForInspectorRows(*e);
    auto *doc = e->window()->findChild<QWidget *>(QStringLiteral("inspectorStack"));
    ASSERT_TRUE(doc && doc->layout());
    std::vector<QWidget *> views;
    // Layout items without a widget, such as spacers, are skipped, so the indexes below count
    // views only.
    for (int i = 0; i < doc->layout()->count(); ++i)
        if (QWidget *w = doc->layout()->itemAt(i)->widget())
            views.push_back(w);
    ASSERT_EQ(views.size(), 9u);
    // The null entry at index 6 is the framing section, which is compared by pointer below instead
    // of by object name.
    const char *names[] = {"inspectorHeaderRow",
                           "selectionNotice",
                           "videoTrackSummary",
                           "inspectorHeaderHair",
                           "keyframeBar",
                           "inspectorTabBar",
                           nullptr,
                           "objectSection",
                           "objectPickerSection"};
    for (std::size_t i = 0; i < 9; ++i) {
        if (names[i]) {
            EXPECT_EQ(views[i]->objectName(), QString::fromLatin1(names[i])) << i;
        }
    }
    EXPECT_EQ(views[6], e->framingInspector()->section());
    EXPECT_EQ(doc->layout()->spacing(), 14);
    // These insets explain the row width measured in the layout test: 296 - 14 - 14 = 268.
    EXPECT_EQ(doc->layout()->contentsMargins(), QMargins(14, 14, 14, 14));
}

// Every placement the assembled window promises, measured on its widgets at a small and a large
// window, with the history sidebar and then the inspector showing; a grab of each is saved to
// look at (PICTAVO_GRAB_DIR, else a folder of the test process's own). The left header group keeps
// 16 points from the edge: the window manager draws the window buttons in its own title bar.
TEST_F(EditorAssembly, TheLayoutConstraintsHoldAtBothWindowSizes) {
    ViewSessionFactory factory;
    // The sidebar lists the library folder, so it is emptied first to make the count exact: the
    // two shots written here and the one opened make three.
    emptyFolder(library());
    for (const char *name : {"layout-1.png", "layout-2.png"})
        writeShot(name, 640, 400, QColor(70, 140, 90));
    Defaults::standard().setString(PanelRules::shellPanelKey, "history");
    AnnotationEditor *e = open("layout-3.png");
    // The list is filled some time after the window opens, and the row positions can't be measured
    // before.
    ASSERT_TRUE(eventuallyTrue([&] { return e->historySidebar().urls().size() == 3; }));
    QWidget *window = e->window();
    // A missing widget is reported by name and returned as null. The lambda below turns null into
    // an empty rectangle, so the remaining checks still run instead of crashing.
    const auto find = [&](const char *name) {
        auto *w = window->findChild<QWidget *>(QString::fromLatin1(name));
        EXPECT_TRUE(w) << name;
        return w;
    };
    // A widget's rectangle in window coordinates.
    const auto at = [&](const QWidget *w) {
        return w ? QRect(w->mapTo(window, QPoint(0, 0)), w->size()) : QRect();
    };
    // Halves are kept by dividing by 2.0. QRect::center() would round them away, and the
    // tolerances of 0.5 below would lose their meaning.
    const auto centreY = [](QRect r) { return r.top() + r.height() / 2.0; };
    const auto centreX = [](QRect r) { return r.left() + r.width() / 2.0; };
    const QString dir = test::lookGrabFolderOrScratch(QStringLiteral("EditorAssembly"));
    for (const QSize size : {QSize(1280, 720), QSize(2560, 1440)}) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()).toStdString());
        // The history button toggles its panel: pressed only when it is not showing.
        if (e->state().window.panelState.selected != EditorPanel::history ||
            !e->state().window.panelState.expanded)
            e->choosePanel(EditorPanel::history);
        ASSERT_EQ(e->state().window.panelState.selected, EditorPanel::history);
        window->resize(size);
        settle(100);
        // All later checks assume this size, so a resize that was refused or limited stops the
        // test here.
        ASSERT_EQ(window->size(), size);

        const QRect header = at(find("headerBar")), left = at(find("headerLeftGroup")),
                    right = at(find("headerRightGroup")), tools = at(find("toolStrip"));
        EXPECT_EQ(left.left(), header.left() + 16);
        EXPECT_NEAR(centreY(left), centreY(header), 0.5);
        // QRect::right() is the last pixel inside, left + width - 1. Comparing two such edges
        // needs no correction, while comparing an end with a start needs + 1.
        EXPECT_EQ(right.right(), header.right() - 16);
        EXPECT_NEAR(centreY(right), centreY(header), 0.5);
        EXPECT_NEAR(centreX(tools), centreX(header), 1.0);
        EXPECT_NEAR(centreY(tools), centreY(header), 0.5);
        // At least 12 points stay free between the groups. A left group from 16 with a width of
        // 100 has right() 115, so the tools may start at 128 at the earliest.
        EXPECT_GE(tools.left(), left.right() + 1 + 12);
        EXPECT_LE(tools.right() + 1, right.left() - 12);

        const QRect centre = at(e->centerContainer()), canvas = at(e->scrollView()),
                    bar = at(find("imageBottomBar"));
        EXPECT_EQ(canvas.topLeft(), centre.topLeft());
        EXPECT_EQ(canvas.right(), centre.right());
        // The bar begins on the very next pixel row: no gap and no overlap.
        EXPECT_EQ(canvas.bottom() + 1, bar.top());
        // The selection chrome covers the canvas widget (whose workspace margins keep handles
        // whole) so that the canvas may draw it within its own paint.
        ASSERT_TRUE(e->canvas()->chrome());
        EXPECT_EQ(at(e->canvas()->chrome()), at(e->canvas()));
        // The viewport fills the whole scroll view, so neither a frame nor scroll bars take room
        // from the canvas.
        EXPECT_EQ(at(e->scrollView()->viewport()), canvas);
        EXPECT_EQ(bar.left(), centre.left());
        EXPECT_EQ(bar.right(), centre.right());
        EXPECT_EQ(bar.bottom(), centre.bottom());
        EXPECT_EQ(bar.height(), 42);
        const QRect zoom = at(e->zoomButton()), copy = at(find("doc.on.doc")),
                    share = at(find("dragShareChip"));
        EXPECT_EQ(zoom.left(), bar.left() + 12);
        EXPECT_EQ(copy.right(), bar.right() - 12);
        for (const QRect &item : {zoom, copy, share})
            EXPECT_NEAR(centreY(item), centreY(bar), 0.5);
        EXPECT_NEAR(centreX(share), centreX(bar), 1.0);

        // The history column.
        QScrollArea *sidebar = e->historySidebar().scroll();
        ASSERT_TRUE(sidebar && sidebar->widget());
        const QRect historyDoc = at(sidebar->widget()), sidebarView = at(sidebar->viewport());
        // Also shows that the column is scrolled to its top, on which the offsets measured below
        // depend.
        EXPECT_EQ(historyDoc.topLeft(), sidebarView.topLeft());
        EXPECT_EQ(historyDoc.width(), at(sidebar).width());
        const auto *search = sidebar->widget()->findChild<QLineEdit *>();
        ASSERT_TRUE(search);
        const QRect searchRect = at(search);
        EXPECT_EQ(searchRect.top(), historyDoc.top() + 12);
        EXPECT_EQ(searchRect.left(), historyDoc.left() + 14);
        EXPECT_EQ(searchRect.size(), QSize(268, 28));
        // The rows' stack starts 4 below the search field and keeps its insets of 10 and 14.
        QVBoxLayout *stack = e->historySidebar().stack();
        QWidget *firstRow = nullptr;
        // Hidden rows and items without a widget are passed over, so the row measured is the first
        // one on screen.
        for (int i = 0; i < stack->count() && !firstRow; ++i)
            if (QWidget *w = stack->itemAt(i)->widget(); w && w->isVisible())
                firstRow = w;
        ASSERT_TRUE(firstRow);
        const QRect row = at(firstRow);
        // The + 1 steps past the field's last pixel; 4 is the gap and 10 the stack's upper inset.
        // Counted from the top of the column, the field covers 12 to 39 and the row starts at 54.
        EXPECT_EQ(row.top(), searchRect.bottom() + 1 + 4 + 10);
        EXPECT_EQ(row.left(), historyDoc.left() + 14);
        EXPECT_TRUE(
            QImage(window->grab().toImage())
                .save(dir + QStringLiteral("/editor-layout-history-%1.png").arg(size.width())));

        // The inspector column.
        e->choosePanel(EditorPanel::canvas);
        settle(50);
        auto *inspector = qobject_cast<QScrollArea *>(find("inspectorScroll"));
        ASSERT_TRUE(inspector && inspector->widget());
        const QRect inspectorDoc = at(inspector->widget());
        EXPECT_EQ(inspectorDoc.topLeft(), at(inspector->viewport()).topLeft());
        EXPECT_EQ(inspectorDoc.width(), at(inspector).width());
        // The scroll area's document is the very stack whose order and insets the test above
        // checks.
        EXPECT_EQ(inspector->widget(), find("inspectorStack"));
        const QRect headerRow = at(find("inspectorHeaderRow"));
        EXPECT_EQ(headerRow.topLeft(), inspectorDoc.topLeft() + QPoint(14, 14));
        EXPECT_EQ(headerRow.width(), 268);
        EXPECT_TRUE(
            QImage(window->grab().toImage())
                .save(dir + QStringLiteral("/editor-layout-inspector-%1.png").arg(size.width())));
    }
}

} // namespace

namespace {

// The whole window with the history sidebar, then with the terminal panel, as PNG files to look
// at (PICTAVO_GRAB_DIR, else a folder of the test process's own).
TEST_F(EditorAssembly, GrabsOfTheAssembledWindow) {
    ViewSessionFactory factory;
    // With the folder emptied, the three shots below and the opened one give exactly the four rows
    // waited for.
    emptyFolder(library());
    for (const char *name : {"grab-1.png", "grab-2.png", "grab-3.png"})
        writeShot(name, 640, 400, QColor(70, 140, 90));
    Defaults::standard().setString(PanelRules::shellPanelKey, "history");
    AnnotationEditor *e = open("grab-4.png");
    e->window()->resize(1280, 800);
    ASSERT_TRUE(eventuallyTrue([&] { return e->historySidebar().urls().size() == 4; }));
    settle(100);
    const QString dir = test::lookGrabFolderOrScratch(QStringLiteral("EditorAssembly"));
    const QImage history = e->window()->grab().toImage();
    // Holds at a device pixel ratio of 1; a grab on a scaled screen has more pixels than the
    // window has points.
    EXPECT_EQ(history.size(), QSize(1280, 800));
    EXPECT_TRUE(history.save(dir + "/editor-history.png"));
    // The row of the open document must be found and marked, or the saved picture would show a
    // list without a selection.
    ASSERT_TRUE(e->historySidebar().currentRow());
    EXPECT_TRUE(e->historySidebar().currentRow()->selected());

    e->choosePanel(EditorPanel::canvas);
    settle(50);
    EXPECT_TRUE(e->window()->grab().save(dir + "/editor-inspector.png"));
    e->documentSwitch().showLoading(LE("開いています…"));
    // Gives the loading notice time to appear before the window is grabbed.
    settle(50);
    EXPECT_TRUE(e->window()->grab().save(dir + "/editor-loading.png"));
    // Taken down again so that the editor isn't left in its loading state when the test ends.
    e->documentSwitch().hideLoading();
}

} // namespace
