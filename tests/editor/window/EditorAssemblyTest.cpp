// The side panels a new editor window opens with: which saved panel comes back, whether the
// side panel is open, the terminal's width and whether the terminal is offered.
#include "../../support/EventuallyTrue.h"
#include "EditorWindowFixture.h"
#include "SessionTestSupport.h"
#include "editor/framing/FramingInspector.h"
#include "editor/sidebars/DocumentSwitch.h"
#include "editor/sidebars/HistorySidebar.h"
#include "editor/wiring/PanelRules.h"
#include "kit/shell/EditorRailButton.h"
#include "kit/shell/EditorShellView.h"
#include "platform/Defaults.h"

#include <QDir>
#include <QLayout>

using namespace pictavo;
using namespace pictavo::test;

namespace {

class EditorAssembly : public EditorWindowTest {
protected:
    void SetUp() override {
        EditorWindowTest::SetUp();
        for (const char *key : {PanelRules::shellPanelKey, PanelRules::terminalWidthKey,
                                "editorInspectorOpen", PanelRules::sidebarOpenKey})
            Defaults::standard().remove(key);
        Settings::shared().setControlServerEnabled(true);
    }
    void TearDown() override {
        EditorWindowTest::TearDown();
        Settings::shared().setControlServerEnabled(true);
    }
    AnnotationEditor *open(const std::string &name) {
        AnnotationEditor::present(shot(writeShot(name)));
        return AnnotationEditor::debugCurrent();
    }
};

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
        clearEditors();
        Defaults &d = Defaults::standard();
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
        EXPECT_EQ(s.editing, EditorPanel::canvas);
        EXPECT_EQ(s.expanded, c.expanded);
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
        std::optional<double> stored;
        double preferred;
        double shown;
    } cases[] = {{std::nullopt, 296, 296},
                 {0, 296, 296},
                 {200, 296, 296},
                 {640, 640, 640},
                 {1200, 1200, 900}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.value_or(-1));
        clearEditors();
        if (c.stored)
            Defaults::standard().setDouble(PanelRules::terminalWidthKey, *c.stored);
        else
            Defaults::standard().remove(PanelRules::terminalWidthKey);
        AnnotationEditor *e = open("width.png");
        e->window()->resize(1440, 860);
        settle();
        EXPECT_EQ(e->shell()->preferredTerminalWidth(), c.preferred);
        e->setTerminalOpen(true);
        settle();
        EXPECT_EQ(e->shell()->panelWidth(), c.shown);
    }
}

TEST_F(EditorAssembly, WithTheControlServerOffAtStartTheTerminalButtonIsHidden) {
    Settings::shared().setControlServerEnabled(false);
    AnnotationEditor *e = open("server.png");
    QWidget *terminal = e->shell()->buttons().at(EditorPanel::terminal);
    EXPECT_TRUE(terminal->isHidden());
    Settings::shared().setControlServerEnabled(true);
    EXPECT_FALSE(terminal->isHidden());
}

TEST_F(EditorAssembly, RailClicksSelectAndTogglePanelsAndRememberThem) {
    ViewSessionFactory factory;
    AnnotationEditor *e = open("rail.png");
    e->choosePanel(EditorPanel::history);
    EXPECT_EQ(e->state().window.panelState.selected, EditorPanel::history);
    EXPECT_EQ(Defaults::standard().string(PanelRules::shellPanelKey),
              std::optional<std::string>("history"));
    EXPECT_EQ(Defaults::standard().boolValue(PanelRules::sidebarOpenKey), true);
    // A second click goes back to the editing panel.
    e->choosePanel(EditorPanel::history);
    EXPECT_EQ(e->state().window.panelState.selected, EditorPanel::canvas);
    e->choosePanel(EditorPanel::terminal);
    EXPECT_TRUE(e->state().window.terminalOpen);
    EXPECT_EQ(factory.made.size(), 1u);
    e->choosePanel(EditorPanel::terminal);
    EXPECT_FALSE(e->state().window.terminalOpen);
    EXPECT_EQ(e->state().window.panelState.selected, EditorPanel::canvas);
}

} // namespace

namespace {

TEST_F(EditorAssembly, TheInspectorStackHoldsItsNineViewsInOrder) {
    AnnotationEditor *e = open("stack.png");
    auto *doc = e->window()->findChild<QWidget *>(QStringLiteral("inspectorStack"));
    ASSERT_TRUE(doc && doc->layout());
    std::vector<QWidget *> views;
    for (int i = 0; i < doc->layout()->count(); ++i)
        if (QWidget *w = doc->layout()->itemAt(i)->widget())
            views.push_back(w);
    ASSERT_EQ(views.size(), 9u);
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
    EXPECT_EQ(doc->layout()->contentsMargins(), QMargins(14, 14, 14, 14));
}

} // namespace

namespace {

// The whole window with the history sidebar, then with the terminal panel, as PNG files to look
// at (PICTAVO_GALLERY_DIR, else the temporary folder).
TEST_F(EditorAssembly, GrabsOfTheAssembledWindow) {
    ViewSessionFactory factory;
    emptyFolder(library());
    for (const char *name : {"grab-1.png", "grab-2.png", "grab-3.png"})
        writeShot(name, 640, 400, QColor(70, 140, 90));
    Defaults::standard().setString(PanelRules::shellPanelKey, "history");
    AnnotationEditor *e = open("grab-4.png");
    e->window()->resize(1280, 800);
    ASSERT_TRUE(eventuallyTrue([&] { return e->historySidebar().urls().size() == 4; }));
    settle(100);
    const QString dir = qEnvironmentVariableIsSet("PICTAVO_GALLERY_DIR")
                            ? qEnvironmentVariable("PICTAVO_GALLERY_DIR")
                            : QDir::tempPath();
    const QImage history = e->window()->grab().toImage();
    EXPECT_EQ(history.size(), QSize(1280, 800));
    EXPECT_TRUE(history.save(dir + "/editor-history.png"));
    ASSERT_TRUE(e->historySidebar().currentRow());
    EXPECT_TRUE(e->historySidebar().currentRow()->selected());

    e->choosePanel(EditorPanel::canvas);
    settle(50);
    EXPECT_TRUE(e->window()->grab().save(dir + "/editor-inspector.png"));
    e->documentSwitch().showLoading(LE("開いています…"));
    settle(50);
    EXPECT_TRUE(e->window()->grab().save(dir + "/editor-loading.png"));
    e->documentSwitch().hideLoading();
}

} // namespace
