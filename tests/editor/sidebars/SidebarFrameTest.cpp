// The sidebar frame: the mode pill's segments, what a switch of mode forgets and keeps, the
// trimmed search, the control server's switch, the delete-badge wrapper, and the cloud side
// before signing in.
#include "editor/sidebars/SidebarFrame.h"
#include "../../support/EventuallyTrue.h"
#include "../window/EditorWindowFixture.h"
#include "../window/SessionTestSupport.h"
#include "editor/sidebars/CloudSignInPrompt.h"
#include "editor/sidebars/LibrarySidebar.h"
#include "kit/controls/EditorButton.h"
#include "kit/feedback/EditorWorkflowState.h"
#include "kit/pills/HoverDeleteView.h"
#include "kit/pills/SegmentedPill.h"

#include <QLineEdit>
#include <QThreadPool>
#include <QToolButton>
#include <QVBoxLayout>

using namespace pictavo;
using namespace pictavo::test;
namespace fs = std::filesystem;

namespace {

// Each test gets an editor on a library of one 24×16 file, its first listing already in. The hooks
// are installed before the editor is made, so the sidebar finds them from its first moment. They
// capture the fixture, which is why TearDown() has to clear them.
class SidebarFrameTest : public EditorWindowTest {
protected:
    void SetUp() override {
        EditorWindowTest::SetUp();
        emptyFolder(library());
        HistorySidebar::hooks().forgetCloudListing = [this](HistorySidebar &) { ++forgets; };
        HistorySidebar::hooks().accountHasTeam = [this] { return team; };
        const auto f = writeShot("frame.png", 24, 16);
        editor = AnnotationEditor::makeEditorRestoring(shot(f), f);
        EXPECT_TRUE(eventuallyTrue([&] { return !editor->historySidebar().loading(); }, 8000));
    }
    // The pool is drained before the hooks are replaced, so no worker can be reading them
    // meanwhile. The browse flag and space are static in HistoryStore and would outlive the test,
    // so both go back to local and personal.
    void TearDown() override {
        EditorWindowTest::TearDown();
        QThreadPool::globalInstance()->waitForDone();
        HistorySidebar::hooks() = {};
        HistoryStore::setCloudBrowseActive(false);
        HistoryStore::setCloudBrowseSpace(CloudFilesSpace::personal);
    }
    SidebarMode mode() { return editor->state().history.sidebarMode; }
    int forgets = 0;
    // The answer to accountHasTeam, read at each call: a test may change it after the editor has
    // been built.
    bool team = false;
    AnnotationEditor *editor = nullptr;
};

TEST_F(SidebarFrameTest, ThePillOffersTheTeamOnlyToTeamAccounts) {
    SidebarFrame &frame = editor->historySidebar().frame();
    struct Case {
        bool team;
        SidebarMode mode;
        std::vector<const char *> labels;
        int selected;
        int chosen;
        SidebarMode after;
    };
    // The numbers are positions in `labels`. In the third row a team account in team mode shows
    // segment 2 selected; choosing 1 must end in cloud mode, with cloud browsing on but the space
    // no longer team.
    const std::vector<Case> cases = {
        {false, SidebarMode::history, {"ローカル", "クラウド"}, 0, 1, SidebarMode::cloud},
        {false, SidebarMode::cloud, {"ローカル", "クラウド"}, 1, 0, SidebarMode::history},
        {true, SidebarMode::team, {"ローカル", "クラウド", "チーム"}, 2, 1, SidebarMode::cloud},
        {true, SidebarMode::history, {"ローカル", "クラウド", "チーム"}, 0, 2, SidebarMode::team},
    };
    for (const Case &c : cases) {
        team = c.team;
        // Written straight into the state, without setMode(), so the selected segment can only
        // come from what headerRow() reads there.
        editor->state().history.sidebarMode = c.mode;
        std::unique_ptr<DSSegmentedPill> pill(frame.headerRow());
        QStringList expected;
        for (const char *l : c.labels)
            expected << LE(QString::fromUtf8(l));
        EXPECT_EQ(pill->labels(), expected);
        EXPECT_EQ(pill->selected(), c.selected);
        EXPECT_EQ(pill->height(), 34);
        EXPECT_EQ(pill->width(), 268);
        pill->onChange(c.chosen);
        EXPECT_EQ(mode(), c.after);
        EXPECT_EQ(HistoryStore::cloudBrowseActive(), c.after != SidebarMode::history);
        // Comparing two truth values also checks the other modes: after a change to history or
        // cloud the space must not be left on team.
        EXPECT_EQ(HistoryStore::cloudBrowseSpace() == CloudFilesSpace::team,
                  c.after == SidebarMode::team);
    }
}

TEST_F(SidebarFrameTest, OnlySwitchesToOrFromTheTeamForgetTheCloudListing) {
    team = true;
    SidebarFrame &frame = editor->historySidebar().frame();
    struct Step {
        SidebarMode to;
        int forgets;
    };
    // The counts are running totals. Entering team makes 1, choosing team again adds nothing,
    // leaving it for cloud makes 2, and the moves between cloud and history leave it at 2.
    const std::vector<Step> steps = {{SidebarMode::team, 1},    {SidebarMode::team, 1},
                                     {SidebarMode::cloud, 2},   {SidebarMode::history, 2},
                                     {SidebarMode::cloud, 2},   {SidebarMode::history, 2}};
    for (const Step &s : steps) {
        frame.setMode(s.to);
        EXPECT_EQ(forgets, s.forgets) << int(s.to);
    }
    // The control server's switch.
    frame.debugSetSidebarMode(true);
    // The account still has a team here, yet the switch picks plain cloud mode.
    EXPECT_EQ(mode(), SidebarMode::cloud);
    frame.debugSetSidebarMode(false);
    EXPECT_EQ(mode(), SidebarMode::history);
    EXPECT_FALSE(HistoryStore::cloudBrowseActive());
}

TEST_F(SidebarFrameTest, SearchTextIsTrimmed) {
    HistorySidebar &s = editor->historySidebar();
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("   "), QString()},
        {QStringLiteral(" shot\n"), QStringLiteral("shot")},
        {QStringLiteral("\tA b "), QStringLiteral("A b")},
    };
    for (const auto &[typed, query] : cases) {
        // Raised anew for each text, since the pass before left it at 50. QLineEdit reports only a
        // text that differs from the present one, so neighbouring cases must not type the same.
        editor->state().history.historyDisplayLimit = 150;
        s.search()->setText(typed);
        EXPECT_EQ(editor->state().history.historyQuery, query);
        EXPECT_EQ(editor->state().history.historyDisplayLimit, 50);
    }
}

TEST_F(SidebarFrameTest, WrappedRowsCarryABadgeThatSendsTheirTag) {
    // Collects the tags the callback gets; the 7 given to the wrapper must come back unchanged,
    // and once per click.
    std::vector<int> pressed;
    std::unique_ptr<HoverDeleteView> wrapped(SidebarFrame::wrapDeletable(
        new QWidget, 268, 66, 7, [&](int tag) { pressed.push_back(tag); }));
    EXPECT_EQ(wrapped->size(), QSize(268, 66));
    QToolButton *badge = wrapped->deleteButton();
    EXPECT_EQ(badge->parentWidget(), wrapped.get());
    EXPECT_EQ(badge->geometry(), QRect(4, 4, 18, 18));
    EXPECT_EQ(badge->toolTip(), LE("削除"));
    // isHidden() tells the badge's own state. The wrapper is never shown, so isVisible() would be
    // false for a badge that is not hidden too.
    EXPECT_TRUE(badge->isHidden());
    // click() needs an enabled button, not a visible one, so no hover has to be played first.
    badge->click();
    EXPECT_EQ(pressed, std::vector<int>{7});
}

TEST_F(SidebarFrameTest, TheCloudSideBeforeSigningIn) {
    HistorySidebar &s = editor->historySidebar();
    s.frame().setMode(SidebarMode::cloud);
    // Fetched without waiting: the card has to stand as soon as setMode() returns.
    EditorWorkflowState *card = s.library().stateCard();
    ASSERT_NE(card, nullptr);
    // The card's action starts the sign-in.
    int signIns = 0;
    // The hook refers to a local counter, so it is cleared below, before the counter goes; this
    // fixture's TearDown() resets the HistorySidebar hooks only.
    CloudSignInPrompt::hooks().startSignIn = [&] { ++signIns; };
    ASSERT_TRUE(card->actionButton()->isEnabled());
    card->actionButton()->click();
    EXPECT_EQ(signIns, 1);
    CloudSignInPrompt::hooks().startSignIn = nullptr;
    EXPECT_FALSE(s.search()->isEnabled());
    // The pill is the first item of the sidebar's stack. Its selected segment shows that the
    // header follows a setMode() that did not come from a click.
    auto *pill = dynamic_cast<DSSegmentedPill *>(s.stack()->itemAt(0)->widget());
    ASSERT_NE(pill, nullptr);
    EXPECT_EQ(pill->selected(), 1);
    // Back to the library: the search works again and the listing returns.
    pill->onChange(0);
    EXPECT_TRUE(s.search()->isEnabled());
    // The one file is the picture written in SetUp().
    ASSERT_EVENTUALLY(!s.loading() && s.urls().size() == 1, 8000);
}

} // namespace
