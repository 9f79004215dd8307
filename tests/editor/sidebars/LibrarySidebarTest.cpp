// The library sidebar on real library files: pages, search, the cards of empty folders, a file
// whose thumbnail cannot be read, stale and unchanged listings, the multi-selection, drags and
// moves between folders.
#include "editor/sidebars/LibrarySidebar.h"
#include "../../support/DropReceiver.h"
#include "../../support/EventuallyTrue.h"
#include "../../support/XdotoolDrag.h"
#include "../window/EditorWindowFixture.h"
#include "../window/SessionTestSupport.h"
#include "LookGrab.h"
#include "document/library/CaptureFiles.h"
#include "editor/sidebars/DocumentSwitch.h"
#include "editor/sidebars/LibraryFileOps.h"
#include "editor/sidebars/SidebarFrame.h"
#include "kit/controls/EditorButton.h"
#include "kit/feedback/EditorWorkflowState.h"
#include "kit/pills/SegmentedPill.h"
#include "kit/rows/HistoryRubberBandView.h"
#include "kit/rows/SidebarFolderRow.h"

#include <QAbstractButton>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QThreadPool>
#include <condition_variable>
#include <fstream>
#include <mutex>

using namespace pictavo;
using namespace pictavo::test;
namespace fs = std::filesystem;

namespace {

class LibrarySidebarTest : public EditorWindowTest {
protected:
    void SetUp() override {
        EditorWindowTest::SetUp();
        emptyFolder(library());
        HistoryStore::setCurrentSubfolder(std::nullopt);
        LibraryFileOps::hooks().toast = [this](const QString &text, double) {
            toasts.push_back(text);
        };
    }
    void TearDown() override {
        EditorWindowTest::TearDown();
        QThreadPool::globalInstance()->waitForDone();
        HistorySidebar::hooks() = {};
        LibraryFileOps::hooks() = {};
        HistoryStore::setCurrentSubfolder(std::nullopt);
    }
    // `n` small pictures, "f000.png" the oldest; each a second newer than the one before.
    static std::vector<fs::path> writeShots(int n, const fs::path &sub = {}) {
        std::vector<fs::path> out;
        const auto base = fs::file_time_type::clock::now() - std::chrono::hours(1);
        for (int i = 0; i < n; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "f%03d.png", i);
            fs::create_directories(library() / sub);
            const auto p = writeShot((sub / name).string(), 24, 16);
            fs::last_write_time(p, base + std::chrono::seconds(i));
            out.push_back(p);
        }
        return out;
    }
    // An editor on `file`, its first listing drawn.
    AnnotationEditor *open(const fs::path &file) {
        AnnotationEditor *e = AnnotationEditor::makeEditorRestoring(shot(file), file);
        EXPECT_TRUE(eventuallyTrue([&] { return !e->historySidebar().loading(); }, 8000));
        return e;
    }
    static bool settled(HistorySidebar &s) { return !s.loading(); }
    std::vector<QString> toasts;
};

std::string name(const fs::path &p) {
    return p.filename().string();
}

TEST_F(LibrarySidebarTest, PagesOfFiftyNewestFirst) {
    const auto files = writeShots(120);
    AnnotationEditor *e = open(files.back());
    HistorySidebar &s = e->historySidebar();
    LibrarySidebar &lib = s.library();
    struct Step {
        std::size_t rows;
        QString button; // empty: no button
    };
    const std::vector<Step> steps = {{50, LE("続きを表示する (%d/%d)", 50, 120)},
                                     {100, LE("続きを表示する (%d/%d)", 100, 120)},
                                     {120, QString()}};
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (i > 0) {
            ASSERT_NE(lib.showMoreButton(), nullptr);
            lib.showMoreButton()->click();
            EXPECT_TRUE(s.showMoreLoading);
            lib.showMore(); // ignored while the page loads
            EXPECT_EQ(e->state().history.historyDisplayLimit, int(50 * (i + 1)));
        }
        ASSERT_EVENTUALLY(s.rowByURL().size() == steps[i].rows && settled(s), 8000);
        EXPECT_EQ(s.urls().size(), steps[i].rows);
        EXPECT_EQ(name(s.urls().front()), "f119.png");
        if (steps[i].button.isEmpty()) {
            EXPECT_EQ(lib.showMoreButton(), nullptr);
        } else {
            ASSERT_NE(lib.showMoreButton(), nullptr);
            EXPECT_EQ(lib.showMoreButton()->text(), steps[i].button);
        }
    }
}

TEST_F(LibrarySidebarTest, SearchResetsThePageAndTheSelectionAndEmptyCardsNameTheFolder) {
    const auto files = writeShots(60);
    AnnotationEditor *e = open(files.back());
    HistorySidebar &s = e->historySidebar();
    s.library().showMoreButton()->click();
    ASSERT_EVENTUALLY(s.rowByURL().size() == 60 && settled(s), 8000);
    s.multiSelection = {files[3], files[4]};

    s.search()->setText(QStringLiteral("  f05  "));
    EXPECT_EQ(e->state().history.historyQuery, QStringLiteral("f05"));
    EXPECT_EQ(e->state().history.historyDisplayLimit, 50);
    EXPECT_TRUE(s.multiSelection.empty());
    ASSERT_EVENTUALLY(s.urls().size() == 10 && settled(s), 8000);

    struct Case {
        QString query;
        QString title;
    };
    const std::vector<Case> cards = {
        {QStringLiteral("nothing-like-it"), LE("一致するファイルがありません")}};
    for (const Case &c : cards) {
        s.search()->setText(c.query);
        ASSERT_EVENTUALLY(settled(s) && s.library().stateCard(), 8000);
        EditorWorkflowState *card = s.library().stateCard();
        EXPECT_FALSE(card->isBusy());
        EXPECT_EQ(card->detailLabel()->text(), QString::fromStdString(library().string()));
        ASSERT_NE(card->actionButton(), nullptr);
        EXPECT_EQ(card->actionButton()->text(), LE("フォルダを開く"));
        const auto labels = card->findChildren<QLabel *>();
        EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                                [&](QLabel *l) { return l->text() == c.title; }));
    }
    // An empty folder: "no files yet" with its path.
    fs::create_directories(library() / "empty");
    s.search()->setText(QString());
    ASSERT_EVENTUALLY(settled(s), 8000);
    s.library().openFolder("empty");
    ASSERT_EVENTUALLY(settled(s) && s.library().stateCard() && !s.library().stateCard()->isBusy(),
                      8000);
    EditorWorkflowState *card = s.library().stateCard();
    EXPECT_EQ(card->detailLabel()->text(), QString::fromStdString((library() / "empty").string()));
    const auto labels = card->findChildren<QLabel *>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                            [](QLabel *l) { return l->text() == LE("ファイルはありません"); }));
}

TEST_F(LibrarySidebarTest, AnUnreadableFileStillGetsARowAtItsIndex) {
    const auto files = writeShots(3);
    // Newest of all, but not a picture.
    const fs::path broken = library() / "broken.png";
    std::ofstream(broken) << "not a png";
    AnnotationEditor *e = open(files.back());
    HistorySidebar &s = e->historySidebar();
    ASSERT_EVENTUALLY(s.urls().size() == 4 && settled(s), 8000);
    ASSERT_EQ(s.urls().front(), broken);
    EXPECT_EQ(s.rowByURL().size(), 4u);
    HistoryThumbButton *row = s.rowByURL().at(broken);
    ASSERT_NE(row, nullptr);
    // The meta line of a readable file tells its size; of the broken one only its date.
    EXPECT_EQ(LibrarySidebar::rowMeta(std::chrono::system_clock::time_point{}, QSize())
                  .count(QChar(0x00D7)),
              0);
    EXPECT_EQ(
        LibrarySidebar::rowMeta(std::chrono::system_clock::time_point{}, QSize(24, 16)).right(8),
        QStringLiteral(" · 24×16"));
    // Its delete badge is index 0; the next row's is index 1.
    std::vector<fs::path> deleted;
    HistorySidebar::hooks().deleteFiles = [&](const std::vector<fs::path> &f) { deleted = f; };
    s.deletePressed(1);
    EXPECT_EQ(deleted, std::vector<fs::path>{files[2]});
}

// A listing whose first call waits for the test.
struct HeldFirst {
    std::mutex m;
    std::condition_variable cv;
    bool released = false;
    int calls = 0;
    HistoryStore::Listing operator()(const fs::path &f, const std::string &q, int l,
                                     std::stop_token st) {
        std::unique_lock lock(m);
        if (calls++ == 0)
            cv.wait(lock, [&] { return released; });
        lock.unlock();
        return HistoryStore::listing(f, q, l, st);
    }
    void release() {
        std::lock_guard lock(m);
        released = true;
        cv.notify_all();
    }
};

TEST_F(LibrarySidebarTest, AStaleListingIsDroppedAndAnUnchangedOneRebuildsNothing) {
    const auto files = writeShots(40);
    writeShots(2, "sub");
    AnnotationEditor *e = open(files.back());
    HistorySidebar &s = e->historySidebar();
    e->state().window.panelState.select(EditorPanel::history);
    e->applyPanelState(false);
    e->window()->resize(1200, 700);
    settle();

    // A folder changed while the listing ran (no reload yet): its result is dropped.
    auto held = std::make_shared<HeldFirst>();
    HistorySidebar::hooks().listing = [held](const fs::path &f, const std::string &q, int l,
                                             std::stop_token st) { return (*held)(f, q, l, st); };
    const int drawn = s.listingsDrawn();
    s.reload();
    HistoryStore::setCurrentSubfolder("sub");
    held->release();
    QThreadPool::globalInstance()->waitForDone();
    settle(50);
    EXPECT_EQ(s.listingsDrawn(), drawn);
    EXPECT_TRUE(s.loading());
    HistoryStore::setCurrentSubfolder(std::nullopt);
    s.reload();
    ASSERT_EVENTUALLY(settled(s), 8000);

    // The same files again: no row is rebuilt, and the scroll position stays.
    QScrollBar *bar = s.scroll()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 300);
    bar->setValue(300);
    const int rebuilds = s.library().rebuilds();
    const HistoryThumbButton *first = s.rowByURL().at(files.back());
    const int before = s.listingsDrawn();
    s.reload();
    ASSERT_EVENTUALLY(s.listingsDrawn() == before + 1, 8000);
    settle();
    EXPECT_EQ(s.library().rebuilds(), rebuilds);
    EXPECT_EQ(s.rowByURL().at(files.back()).data(), first);
    EXPECT_EQ(bar->value(), 300);
    // A changed file rebuilds.
    fs::last_write_time(files[0], fs::file_time_type::clock::now());
    s.reload();
    ASSERT_EVENTUALLY(s.listingsDrawn() == before + 2, 8000);
    EXPECT_EQ(s.library().rebuilds(), rebuilds + 1);
    EXPECT_EQ(s.urls().front(), files[0]);
}

TEST_F(LibrarySidebarTest, SelectionByClicksAndDragsInDisplayOrder) {
    const auto files = writeShots(8);
    // Display order is newest first: index i is files[7 - i].
    const auto at = [&](int i) { return files[std::size_t(7 - i)]; };
    AnnotationEditor *e = open(files[0]);
    HistorySidebar &s = e->historySidebar();
    LibrarySidebar &lib = s.library();
    ASSERT_EVENTUALLY(s.urls().size() == 8 && settled(s), 8000);
    using Sel = std::set<fs::path>;

    // Shift from the anchor at 2 to 5 adds 2…5 and keeps an earlier member.
    lib.anchor = at(2);
    s.multiSelection = {at(7)};
    lib.modClick(at(5), Qt::ShiftModifier);
    EXPECT_EQ(s.multiSelection, (Sel{at(2), at(3), at(4), at(5), at(7)}));
    EXPECT_EQ(lib.anchor, at(2));
    EXPECT_TRUE(s.rowByURL().at(at(4))->multiSelected());
    // Shift wins over Ctrl; upward ranges work too.
    lib.modClick(at(0), Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(s.multiSelection.size(), 7u);
    // Ctrl on a member removes only it, the anchor stays; on another adds it and anchors.
    lib.modClick(at(3), Qt::ControlModifier);
    EXPECT_EQ(s.multiSelection.count(at(3)), 0u);
    EXPECT_EQ(s.multiSelection.size(), 6u);
    EXPECT_EQ(lib.anchor, at(2));
    lib.modClick(at(3), Qt::ControlModifier);
    EXPECT_EQ(lib.anchor, at(3));

    // A drag of a member carries the selection in display order, of another row that row.
    s.multiSelection = {at(6), at(1), at(4)};
    const QList<QUrl> dragged = lib.dragURLs(at(4));
    ASSERT_EQ(dragged.size(), 3);
    EXPECT_EQ(dragged[0].toLocalFile().toStdString(), at(1).string());
    EXPECT_EQ(dragged[2].toLocalFile().toStdString(), at(6).string());
    EXPECT_EQ(lib.dragURLs(at(2)).size(), 1);

    // A click on the open document's row with five selected clears them and switches nothing.
    s.multiSelection = {at(1), at(2), at(3), at(4), at(5)};
    lib.pick(files[0]);
    EXPECT_TRUE(s.multiSelection.empty());
    EXPECT_EQ(e->documentURL(), files[0]);
    EXPECT_FALSE(e->documentSwitch().loading());

    // Shift with no anchor and no open document takes the clicked file alone.
    lib.anchor.reset();
    e->document().currentHistoryURL.reset();
    lib.modClick(at(3), Qt::ShiftModifier);
    EXPECT_EQ(s.multiSelection, Sel{at(3)});
}

TEST_F(LibrarySidebarTest, DropsOnFolderRowsMoveFilesWithTheirSidecars) {
    const auto files = writeShots(3);
    fs::create_directories(library() / "dest");
    // An edited movie with its project sidecar.
    const fs::path movie = library() / "clip.mov";
    std::ofstream(movie) << "movie";
    const fs::path project = library() / CaptureFiles::sidecarName("clip.mov", "pvproj");
    std::ofstream(project) << "{}";
    ASSERT_EQ(HistoryStore::sidecarURLs(movie).size(), 1u);
    AnnotationEditor *e = open(files[1]);
    HistorySidebar &s = e->historySidebar();
    ASSERT_EVENTUALLY(s.urls().size() == 4 && settled(s), 8000);
    // The folder rows shown (the kit's rows have no meta-object of their own: cast each button).
    QList<SidebarFolderRow *> folderRows;
    for (QAbstractButton *b : s.scroll()->findChildren<QAbstractButton *>())
        if (auto *row = dynamic_cast<SidebarFolderRow *>(b); row && row->isVisibleTo(s.docView()))
            folderRows << row;
    ASSERT_EQ(folderRows.size(), 1);
    ASSERT_TRUE(folderRows[0]->onDropFiles);

    // The open document and the movie, selected together: dropping one moves both.
    s.multiSelection = {files[1], movie};
    folderRows[0]->onDropFiles({QUrl::fromLocalFile(QString::fromStdString(movie.string()))});
    EXPECT_TRUE(fs::exists(library() / "dest" / "clip.mov"));
    EXPECT_EQ(HistoryStore::sidecarURLs(library() / "dest" / "clip.mov").size(), 1u);
    EXPECT_FALSE(fs::exists(project));
    EXPECT_EQ(e->document().currentHistoryURL, library() / "dest" / "f001.png");
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0], LE("%d 件を移動しました", 2));
    EXPECT_TRUE(s.multiSelection.empty());

    // Files already there are skipped: nothing moved, no toast.
    ASSERT_EVENTUALLY(settled(s), 8000);
    s.library().moveFiles({library() / "dest" / "f001.png"}, "dest");
    EXPECT_EQ(toasts.size(), 1u);
}

// The sidebar with folders, a multi-selection and a show-more button, and inside a folder, as
// PNG files to look at (PICTAVO_GRAB_DIR, else a folder of the test process's own).
TEST_F(LibrarySidebarTest, GrabsOfTheSidebar) {
    for (const char *folder : {"Receipts", "Screens/old"})
        fs::create_directories(library() / folder);
    writeShots(3, "Receipts");
    const auto files = writeShots(55);
    AnnotationEditor *e = open(files.back());
    e->state().window.panelState.select(EditorPanel::history);
    e->applyPanelState(false);
    e->window()->resize(1100, 760);
    HistorySidebar &s = e->historySidebar();
    ASSERT_EVENTUALLY(s.rowByURL().size() == 50 && settled(s), 8000);
    s.multiSelection = {files[52], files[51]};
    s.updateRowStates();
    settle(100);
    const QString dir = test::lookGrabFolderOrScratch(QStringLiteral("LibrarySidebar"));
    const QImage top = s.scroll()->grab().toImage();
    EXPECT_GT(top.width(), 268);
    EXPECT_TRUE(top.save(dir + "/library-sidebar.png"));
    s.scroll()->verticalScrollBar()->setValue(s.scroll()->verticalScrollBar()->maximum());
    settle(50);
    EXPECT_TRUE(s.scroll()->grab().save(dir + "/library-sidebar-end.png"));
    s.library().openFolder("Screens");
    ASSERT_EVENTUALLY(settled(s) && s.library().stateCard() && !s.library().stateCard()->isBusy(),
                      8000);
    settle(50);
    EXPECT_TRUE(s.scroll()->grab().save(dir + "/library-sidebar-folder.png"));
}

// On the real X server, xdotool drags a member of a three-file selection out of the editor's
// sidebar into another program, which receives the three files in display order.
TEST_F(LibrarySidebarTest, ASelectionDraggedOutReachesAnotherProgramInDisplayOrder) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs the xcb platform";
    const auto files = writeShots(5);
    const auto at = [&](int i) { return files[std::size_t(4 - i)]; };
    AnnotationEditor *e = open(files.back());
    e->state().window.panelState.select(EditorPanel::history);
    e->applyPanelState(false);
    e->window()->setGeometry(40, 60, 900, 700);
    e->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(e->window()));
    HistorySidebar &s = e->historySidebar();
    ASSERT_EVENTUALLY(s.rowByURL().size() == 5 && settled(s), 8000);
    s.multiSelection = {at(3), at(1), at(2)};
    s.updateRowStates();
    settle(200);

    // The receiver maps after the editor, so it lies above it.
    QProcess receiver;
    const std::optional<QPoint> target =
        startDropReceiver(receiver, QStringLiteral(KIT_DROP_RECEIVER));
    ASSERT_TRUE(target) << receiver.readAllStandardError().toStdString();

    HistoryThumbButton *row = s.rowByURL().at(at(2));
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(row->isVisible());
    const QPoint from = row->mapToGlobal(row->rect().center());
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), xdotoolDragArgs(from, *target, 12, "0.4"));
    ASSERT_TRUE(xdotool.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return receiver.state() == QProcess::NotRunning; }, 12000));
    xdotool.waitForFinished(3000);
    QStringList want;
    for (int i : {1, 2, 3})
        want << QUrl::fromLocalFile(QString::fromStdString(at(i).string())).toString();
    EXPECT_EQ(droppedURLs(receiver), want);
    // Dragged out, nothing moved inside the library.
    for (const auto &f : files)
        EXPECT_TRUE(fs::exists(f)) << name(f);
}

} // namespace
