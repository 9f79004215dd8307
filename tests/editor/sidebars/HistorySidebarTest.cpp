// The history sidebar: stale-proof reloads with a listing the test holds back, what a reload
// keeps for the same target and resets for a new one, the queued cloud refresh, and the rows'
// badges.
#include "editor/sidebars/HistorySidebar.h"
#include "../../support/EventuallyTrue.h"
#include "../window/EditorWindowFixture.h"
#include "../window/SessionTestSupport.h"
#include "document/payload/DraftMark.h"
#include "kit/rows/HistoryThumbButton.h"
#include "kit/shell/EditorShellView.h"

#include "platform/NotificationCenter.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QThreadPool>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <stop_token>
#include <vector>

using namespace pictavo;
using namespace pictavo::test;
namespace fs = std::filesystem;

namespace {

// A listing whose calls wait until the test releases them; call N lists `rows` files named
// "callN-i.png" ("row-i.png" with `sameFiles`, as a folder that did not change lists).
class HeldListing {
public:
    int rows = 3;
    bool sameFiles = false;

    HistoryStore::Listing operator()(const fs::path &folder, const std::string &, int,
                                     std::stop_token stop) {
        int mine;
        {
            std::unique_lock lock(mutex_);
            mine = calls_++;
            tokens_.push_back(stop);
            cv_.wait(lock, [&] { return released_.count(mine) > 0 || all_; });
        }
        HistoryStore::Listing out;
        for (int i = 0; i < rows; ++i)
            out.files.push_back(
                {folder / ((sameFiles ? std::string("row") : "call" + std::to_string(mine)) + "-" +
                           std::to_string(i) + ".png"),
                 HistoryStore::Clock::now()});
        ++finished;
        return out;
    }
    void release(int call) {
        std::lock_guard lock(mutex_);
        released_.insert(call);
        cv_.notify_all();
    }
    // Lets every call made so far finish; later ones still wait.
    void releaseMade() {
        std::lock_guard lock(mutex_);
        for (int i = 0; i < calls_; ++i)
            released_.insert(i);
        cv_.notify_all();
    }
    void releaseAll() {
        std::lock_guard lock(mutex_);
        all_ = true;
        cv_.notify_all();
    }
    int calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    // The call of the newest load: the only one whose load was not stopped by a later reload
    // (-1 while it has not started). Calls start in whatever order the pool's threads reach
    // them, so the newest load is not always the last call.
    int liveCall() {
        std::lock_guard lock(mutex_);
        for (int i = calls_ - 1; i >= 0; --i)
            if (!tokens_[i].stop_requested())
                return i;
        return -1;
    }
    std::atomic<int> finished{0};

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::set<int> released_;
    std::vector<std::stop_token> tokens_;
    bool all_ = false;
    int calls_ = 0;
};

class HistorySidebarTest : public EditorWindowTest {
protected:
    void SetUp() override {
        EditorWindowTest::SetUp();
        auto held = listing;
        HistorySidebar::hooks().listing = [held](const fs::path &f, const std::string &q, int l,
                                                 std::stop_token s) { return (*held)(f, q, l, s); };
        HistorySidebar::hooks().thumbnail = [](const fs::path &) { return QImage(); };
    }
    void TearDown() override {
        listing->releaseAll();
        EditorWindowTest::TearDown();
        QThreadPool::globalInstance()->waitForDone();
        HistorySidebar::hooks() = {};
    }
    // The editor's own first reload, drawn.
    AnnotationEditor *openDrawn(const std::string &name) {
        AnnotationEditor::present(shot(writeShot(name)));
        AnnotationEditor *e = AnnotationEditor::debugCurrent();
        EXPECT_TRUE(eventuallyTrue([&] {
            listing->releaseMade();
            return e->historySidebar().listingsDrawn() >= 1 && !e->historySidebar().loading();
        }));
        // Opening also announces a library change, whose reload runs on a later turn: let it
        // run and finish too, so the test's own reloads are the only ones in flight.
        settle(100);
        EXPECT_TRUE(eventuallyTrue([&] {
            listing->releaseMade();
            return listing->finished == listing->calls() && !e->historySidebar().loading();
        }));
        settle(50);
        return e;
    }
    std::shared_ptr<HeldListing> listing = std::make_shared<HeldListing>();
};

std::string firstRowName(HistorySidebar &s) {
    return s.urls().empty() ? std::string() : s.urls().front().filename().string();
}

TEST_F(HistorySidebarTest, OfTwoQuickReloadsOnlyTheNewestIsDrawn) {
    AnnotationEditor *e = openDrawn("quick.png");
    HistorySidebar &sidebar = e->historySidebar();
    const int base = listing->calls();
    sidebar.reload();
    sidebar.reload();
    ASSERT_EVENTUALLY(listing->calls() >= base + 2 && listing->liveCall() >= base, 5000);
    const int newest = listing->liveCall();
    const std::string newestRow = "call" + std::to_string(newest) + "-0.png";
    listing->release(newest);
    ASSERT_EVENTUALLY(firstRowName(sidebar) == newestRow, 5000);
    const int drawn = sidebar.listingsDrawn();
    // The older listings still finish, and are dropped.
    listing->releaseAll();
    ASSERT_EVENTUALLY(listing->finished == listing->calls(), 5000);
    settle(50);
    EXPECT_EQ(sidebar.listingsDrawn(), drawn);
    EXPECT_EQ(firstRowName(sidebar), newestRow);
    EXPECT_FALSE(sidebar.loading());
}

TEST_F(HistorySidebarTest, TheSameTargetKeepsItsStateAndANewSearchResetsIt) {
    listing->rows = 40;
    listing->sameFiles = true;
    AnnotationEditor *e = openDrawn("keep.png");
    e->state().window.panelState.select(EditorPanel::history);
    e->applyPanelState(false);
    e->window()->resize(1200, 700);
    settle();
    HistorySidebar &sidebar = e->historySidebar();
    QScrollBar *bar = sidebar.scroll()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 200);
    bar->setValue(200);
    sidebar.multiSelection.insert(sidebar.urls().at(3));
    e->state().history.historyDisplayLimit = 150;

    // The same folder and query: no placeholder, and the state stays.
    sidebar.reload();
    EXPECT_FALSE(sidebar.placeholderShown());
    const int drawn = sidebar.listingsDrawn();
    listing->releaseAll();
    ASSERT_EVENTUALLY(sidebar.listingsDrawn() == drawn + 1, 5000);
    settle();
    EXPECT_EQ(sidebar.multiSelection.size(), 1u);
    EXPECT_EQ(e->state().history.historyDisplayLimit, 150);
    EXPECT_EQ(bar->value(), 200);

    // A new search: selection and limit reset, the placeholder shows at the top.
    sidebar.search()->setText(QStringLiteral("other"));
    EXPECT_TRUE(sidebar.placeholderShown());
    EXPECT_TRUE(sidebar.multiSelection.empty());
    EXPECT_EQ(e->state().history.historyDisplayLimit, 50);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(e->state().history.historyQuery, QStringLiteral("other"));
}

TEST_F(HistorySidebarTest, RefreshesDuringOneCloudLoadQueueExactlyOneMore) {
    AnnotationEditor *e = openDrawn("cloud.png");
    using Done = std::function<void(CloudFiles::Result<CloudFiles::Listing>)>;
    std::vector<Done> pending;
    HistorySidebar::hooks().cloudToken = [] { return std::optional<std::string>("token"); };
    HistorySidebar::hooks().accountHasTeam = [] { return false; };
    HistorySidebar::hooks().listCloud = [&](bool, const std::string &, Done done) {
        pending.push_back(std::move(done));
    };
    e->state().history.sidebarMode = SidebarMode::cloud;
    HistorySidebar &sidebar = e->historySidebar();
    sidebar.refreshCloudFiles();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_TRUE(sidebar.cloudLoading());
    for (int i = 0; i < 3; ++i)
        sidebar.refreshCloudFiles();
    EXPECT_EQ(pending.size(), 1u);
    pending[0](CloudFiles::Listing{});
    EXPECT_EQ(pending.size(), 2u);
    pending[1](CloudFiles::UploadError::server(QStringLiteral("offline")));
    EXPECT_EQ(pending.size(), 2u);
    EXPECT_EQ(sidebar.cloudLoadError, QStringLiteral("offline"));
    EXPECT_FALSE(sidebar.cloudLoading());

    // Without a token nothing starts.
    HistorySidebar::hooks().cloudToken = [] { return std::optional<std::string>(); };
    sidebar.refreshCloudFiles();
    EXPECT_EQ(pending.size(), 2u);
}

TEST_F(HistorySidebarTest, AListingForAnotherTokenOrSpaceLeavesTheCacheAlone) {
    AnnotationEditor *e = openDrawn("stale.png");
    using Done = std::function<void(CloudFiles::Result<CloudFiles::Listing>)>;
    std::vector<Done> pending;
    std::string token = "ada";
    HistorySidebar::hooks().cloudToken = [&] { return std::optional<std::string>(token); };
    HistorySidebar::hooks().accountHasTeam = [] { return true; };
    HistorySidebar::hooks().listCloud = [&](bool, const std::string &, Done done) {
        pending.push_back(std::move(done));
    };
    HistorySidebar &sidebar = e->historySidebar();
    e->state().history.sidebarMode = SidebarMode::cloud;
    CloudFiles::Listing ada;
    CloudFile a1;
    a1.id = "a1";
    a1.url = "https://c.test/s/a1";
    a1.name = "ada.png";
    ada.files.push_back(a1);
    ada.used = 10;
    ada.limit = 100;

    // Signed out and in as someone else while the listing ran: dropped, files and all.
    sidebar.refreshCloudFiles();
    token = "bob";
    pending.back()(ada);
    EXPECT_FALSE(sidebar.cloudListing);
    // The team space shown meanwhile: dropped too.
    sidebar.refreshCloudFiles();
    e->state().history.sidebarMode = SidebarMode::team;
    pending.back()(ada);
    EXPECT_FALSE(sidebar.cloudListing);
    // The same space and token: kept.
    e->state().history.sidebarMode = SidebarMode::cloud;
    sidebar.refreshCloudFiles();
    pending.back()(ada);
    ASSERT_TRUE(sidebar.cloudListing);
    EXPECT_EQ(sidebar.cloudListing->files.size(), 1u);
    EXPECT_EQ(sidebar.cloudListing->limit, 100);
    // A failure keeps the last good listing under the error.
    sidebar.refreshCloudFiles();
    pending.back()(CloudFiles::UploadError::server(QStringLiteral("offline")));
    EXPECT_TRUE(sidebar.cloudListing);
    EXPECT_EQ(sidebar.cloudLoadError, QStringLiteral("offline"));
}

TEST_F(HistorySidebarTest, ATeamWithoutATeamAccountFallsBackToThePersonalList) {
    AnnotationEditor *e = openDrawn("team.png");
    int listed = 0;
    HistorySidebar::hooks().cloudToken = [] { return std::optional<std::string>("token"); };
    HistorySidebar::hooks().accountHasTeam = [] { return false; };
    HistorySidebar::hooks().listCloud =
        [&](bool team, const std::string &,
            std::function<void(CloudFiles::Result<CloudFiles::Listing>)>) {
            EXPECT_FALSE(team);
            ++listed;
        };
    e->state().history.sidebarMode = SidebarMode::team;
    e->historySidebar().reload();
    EXPECT_EQ(e->state().history.sidebarMode, SidebarMode::cloud);
    EXPECT_EQ(listed, 1);
    EXPECT_EQ(HistoryStore::cloudBrowseSpace(), CloudFilesSpace::personal);
}

// Rows of real library files, listed by the library itself.
class HistoryRowsTest : public EditorWindowTest {
protected:
    void SetUp() override {
        EditorWindowTest::SetUp();
        emptyFolder(library());
    }
};

TEST_F(HistoryRowsTest, CurrentUnsavedAndWorkingBadges) {
    FakeEditorClock clock;
    const auto a = writeShot("a.png"), b = writeShot("b.png"), c = writeShot("c.png");
    DraftMark::set(b, true);
    DraftMark::set(a, true);
    // The editor of c is held in the background with a session.
    AnnotationEditor *held = AnnotationEditor::makeEditorRestoring(shot(c), c);
    auto s = std::make_shared<ViewSession>();
    s->key = held->terminalContentKey();
    TerminalSessionRegistry::shared().add(s);
    held->holdInBackground();

    AnnotationEditor *e = AnnotationEditor::makeEditorRestoring(shot(a), a);
    HistorySidebar &sidebar = e->historySidebar();
    ASSERT_EVENTUALLY(sidebar.rowByURL().size() == 3, 5000);
    auto row = [&](const fs::path &p) { return sidebar.rowByURL().at(p).data(); };

    // The current row: the ring, and the unsaved badge from the editor, not the draft mark.
    EXPECT_TRUE(row(a)->selected());
    EXPECT_EQ(sidebar.currentRow(), row(a));
    EXPECT_TRUE(row(a)->unsavedBadge()->isHidden());
    addRectangle(*e);
    sidebar.updateRowStates();
    EXPECT_FALSE(row(a)->unsavedBadge()->isHidden());
    // Other rows: the draft mark.
    EXPECT_FALSE(row(b)->selected());
    EXPECT_FALSE(row(b)->unsavedBadge()->isHidden());
    EXPECT_TRUE(row(c)->unsavedBadge()->isHidden());

    // Working only while the held editor's session is busy; the 8-second timer notices.
    EXPECT_TRUE(row(c)->workingBadge()->isHidden());
    s->busy = true;
    clock.advance(HistorySidebar::badgeTimerSeconds);
    EXPECT_FALSE(row(c)->workingBadge()->isHidden());
    EXPECT_TRUE(row(b)->workingBadge()->isHidden());
    s->busy = false;
    clock.advance(HistorySidebar::badgeTimerSeconds);
    EXPECT_TRUE(row(c)->workingBadge()->isHidden());
}

TEST_F(HistoryRowsTest, RowDatesAndDeleteButtons) {
    EXPECT_EQ(HistorySidebar::rowDate(QDateTime(QDate(2026, 3, 5), QTime(7, 8))),
              QStringLiteral("3/5 07:08"));
    EXPECT_EQ(HistorySidebar::rowDate(QDateTime(QDate(2026, 12, 31), QTime(23, 59))),
              QStringLiteral("12/31 23:59"));

    const auto a = writeShot("del.png");
    AnnotationEditor *e = AnnotationEditor::makeEditorRestoring(shot(a), a);
    ASSERT_EVENTUALLY(e->historySidebar().urls().size() == 1, 5000);
    std::vector<fs::path> deleted;
    HistorySidebar::hooks().deleteFiles = [&](const std::vector<fs::path> &files) {
        deleted = files;
    };
    e->historySidebar().deletePressed(-1);
    e->historySidebar().deletePressed(1);
    EXPECT_TRUE(deleted.empty());
    e->historySidebar().deletePressed(0);
    EXPECT_EQ(deleted, std::vector<fs::path>{a});
    HistorySidebar::hooks() = {};
}

TEST_F(HistoryRowsTest, ALibraryChangeReloadsOnTheNextTurn) {
    const auto a = writeShot("first.png");
    AnnotationEditor *e = AnnotationEditor::makeEditorRestoring(shot(a), a);
    ASSERT_EVENTUALLY(e->historySidebar().urls().size() == 1, 5000);
    writeShot("second.png");
    NotificationCenter::shared().post(HistoryStore::didChange);
    EXPECT_EQ(e->historySidebar().urls().size(), 1u);
    ASSERT_EVENTUALLY(e->historySidebar().urls().size() == 2, 5000);
}

} // namespace

// The history sidebar on its window's hooks alone, no editor: the rows' marks come from what
// the window answers, and the arrows switch the window to the neighbouring file.
namespace {

class HistorySidebarWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        HistorySidebar::hooks().pointerOver = [](const HistorySidebar &) { return true; };
    }
    void TearDown() override { HistorySidebar::hooks() = {}; }

    // A sidebar whose window shows `shown` and records each switch it asks for.
    std::unique_ptr<HistorySidebar> sidebarShowing(std::optional<fs::path> shown) {
        HistorySidebar::Window w;
        w.history = [this]() -> EditorHistoryState & { return history; };
        w.documentURL = [shown] { return shown; };
        w.hasUnsavedEdits = [this] { return unsaved; };
        w.workingInBackground = [](const fs::path &url) { return url == "/lib/c.png"; };
        w.requestSwitch = [this](const fs::path &url) { switches.push_back(url); };
        auto sidebar = std::make_unique<HistorySidebar>(std::move(w));
        std::vector<std::pair<fs::path, HistoryThumbButton *>> rows;
        for (const char *file : {"/lib/a.png", "/lib/b.png", "/lib/c.png"})
            rows.emplace_back(file,
                              new HistoryThumbButton(QUrl::fromLocalFile(file), QImage(), file,
                                                     QString(), false, false, false, nullptr));
        sidebar->setRows(std::move(rows));
        return sidebar;
    }
    // The sidebar, then its column (which the window's shell would hold).
    static void dispose(std::unique_ptr<HistorySidebar> s) {
        QScrollArea *scroll = s->scroll();
        s.reset();
        delete scroll;
    }
    static HistoryThumbButton &row(HistorySidebar &s, const char *file) {
        return *s.rowByURL().at(file);
    }

    EditorHistoryState history;
    bool unsaved = true;
    std::vector<fs::path> switches;
};

TEST_F(HistorySidebarWindowTest, RowsShowTheWindowsFileItsEditsAndWorkInHeldWindows) {
    auto s = sidebarShowing(fs::path("/lib/b.png"));
    EXPECT_EQ(s->currentRow(), &row(*s, "/lib/b.png"));
    EXPECT_TRUE(row(*s, "/lib/b.png").selected());
    EXPECT_FALSE(row(*s, "/lib/b.png").unsavedBadge()->isHidden());
    EXPECT_FALSE(row(*s, "/lib/a.png").selected());
    EXPECT_TRUE(row(*s, "/lib/a.png").unsavedBadge()->isHidden());
    EXPECT_FALSE(row(*s, "/lib/c.png").workingBadge()->isHidden());
    EXPECT_TRUE(row(*s, "/lib/a.png").workingBadge()->isHidden());
    dispose(std::move(s));
}

TEST_F(HistorySidebarWindowTest, ArrowsSwitchTheWindowToTheNeighbouringFileWithinTheList) {
    struct Case {
        std::optional<fs::path> shown;
        int step;
        std::vector<fs::path> switches;
    };
    const Case cases[] = {
        {fs::path("/lib/b.png"), 1, {"/lib/c.png"}},
        {fs::path("/lib/b.png"), -1, {"/lib/a.png"}},
        // The ends stay where they are.
        {fs::path("/lib/c.png"), 1, {}},
        {fs::path("/lib/a.png"), -1, {}},
        // Nothing of the list shown: a step down opens the first row.
        {std::nullopt, 1, {"/lib/a.png"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown.value_or("none").string() + " " + std::to_string(c.step));
        switches.clear();
        auto s = sidebarShowing(c.shown);
        EXPECT_TRUE(s->historyNav(c.step, false));
        EXPECT_EQ(switches, c.switches);
        dispose(std::move(s));
    }
}

} // namespace
