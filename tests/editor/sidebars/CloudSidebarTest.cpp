// The editor's cloud sidebar against the fake cloud service: the folder tree and its counts, the
// file rows, the move menu, every change followed by a listing, folder deletion, signing out
// elsewhere and a team lost.
#include "editor/sidebars/CloudSidebar.h"
#include "../window/EditorCloudFixture.h"
#include "LookGrab.h"
#include "document/library/HistoryStore.h"
#include "editor/sidebars/CloudFolders.h"
#include "editor/sidebars/CloudThumbnails.h"
#include "editor/sidebars/HistorySidebar.h"
#include "editor/sidebars/LibraryFileOps.h"
#include "editor/sidebars/SidebarFrame.h"
#include "kit/feedback/EditorWorkflowState.h"
#include "kit/pills/HoverDeleteView.h"
#include "kit/pills/SegmentedPill.h"
#include "kit/rows/CloudFileRowView.h"
#include "kit/rows/SidebarFolderRow.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace pictavo;
using namespace pictavo::test;

namespace {

class CloudSidebarTest : public EditorCloudTest {
protected:
    void SetUp() override {
        EditorCloudTest::SetUp();
        HistoryStore::setCloudSubfolder(std::nullopt);
        HistoryStore::setTeamSubfolder(std::nullopt);
        CloudSidebar::install();
        HistorySidebar::hooks().accountHasTeam = [this] { return team; };
        LibraryFileOps::hooks().toast = [this](const QString &t, double) { toasts.push_back(t); };
        LibraryFileOps::hooks().dialogShown = [this](QDialog &d) { answer(d); };
        const auto f = writeShot("cloudside.png", 24, 16);
        editor = AnnotationEditor::makeEditorRestoring(shot(f), f);
        ASSERT_NE(editor, nullptr);
    }
    void TearDown() override {
        HistorySidebar::hooks() = {};
        CloudSidebar::hooks() = {};
        LibraryFileOps::hooks() = {};
        HistoryStore::setCloudBrowseActive(false);
        HistoryStore::setCloudBrowseSpace(CloudFilesSpace::personal);
        HistoryStore::setCloudSubfolder(std::nullopt);
        HistoryStore::setTeamSubfolder(std::nullopt);
        EditorCloudTest::TearDown();
    }

    // Answers a question or sheet: the new-folder sheet gets `folderName` typed, then the
    // choice `accept` is made.
    void answer(QDialog &d) {
        if (auto *field = d.findChild<QLineEdit *>())
            field->setText(folderName);
        if (auto *box = dynamic_cast<QMessageBox *>(&d)) {
            for (QAbstractButton *b : box->buttons())
                if ((box->buttonRole(b) == QMessageBox::AcceptRole) == accept) {
                    b->click();
                    return;
                }
        }
        accept ? d.accept() : d.reject();
    }

    void upload(const std::string &name, std::optional<std::string> folder,
                CloudFilesSpace space = CloudFilesSpace::personal) {
        bool done = false;
        CloudFiles::send<CloudFile>(
            CloudFiles::upload("png-bytes", name, "image/png", "tok", folder, space),
            [&](CloudFiles::Result<CloudFile> r) {
                EXPECT_TRUE(std::holds_alternative<CloudFile>(r));
                done = true;
            });
        ASSERT_TRUE(spinUntil([&] { return done; }));
    }

    HistorySidebar &sidebar() { return editor->historySidebar(); }
    CloudSidebar &cloudSide() { return CloudSidebar::of(sidebar()); }
    // Switches the mode and waits for the listing to land.
    void showMode(SidebarMode mode) {
        sidebar().frame().setMode(mode);
        ASSERT_TRUE(spinUntil([&] { return !sidebar().cloudLoading(); }));
    }
    void relist() {
        sidebar().refreshCloudFiles();
        ASSERT_TRUE(spinUntil([&] { return !sidebar().cloudLoading(); }));
    }
    // The folder rows of the last rendering (what its stack holds now), in order.
    std::vector<SidebarFolderRow *> shownFolderRows() {
        std::vector<SidebarFolderRow *> out;
        QVBoxLayout *stack = sidebar().stack();
        for (int i = 0; i < stack->count(); ++i) {
            QWidget *w = stack->itemAt(i)->widget();
            if (!w)
                continue;
            if (auto *row = dynamic_cast<SidebarFolderRow *>(w))
                out.push_back(row);
            // The row type has no meta-object of its own: find buttons, then check the type.
            for (QAbstractButton *b : w->findChildren<QAbstractButton *>())
                if (auto *row = dynamic_cast<SidebarFolderRow *>(b))
                    out.push_back(row);
        }
        return out;
    }
    std::vector<QString> folderTitles() {
        std::vector<QString> out;
        for (SidebarFolderRow *row : shownFolderRows())
            if (row->kind() == SidebarFolderRow::Kind::folder)
                out.push_back(row->text());
        return out;
    }
    SidebarFolderRow *folderRow(const QString &title) {
        for (SidebarFolderRow *row : shownFolderRows())
            if (row->text() == title)
                return row;
        return nullptr;
    }
    std::vector<std::string> rowIDs() {
        std::vector<std::string> out;
        for (const auto &[id, row] : cloudSide().rows())
            if (row)
                out.push_back(id);
        return out;
    }
    std::vector<std::string> methodsSince(std::size_t from) {
        std::vector<std::string> out;
        const auto log = cloud.requests();
        for (std::size_t i = from; i < log.size(); ++i)
            if (log[i].value("path", "").rfind("/api/cloud/", 0) == 0)
                out.push_back(log[i].value("method", "") + " " + log[i].value("path", ""));
        return out;
    }

    AnnotationEditor *editor = nullptr;
    bool team = false;
    bool accept = true;
    QString folderName;
    std::vector<QString> toasts;
};

QStringList menuTitles(QMenu *menu) {
    QStringList out;
    for (QAction *a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("—")
                                 : a->text() + (a->menu() ? QStringLiteral(" ▸") : QString()));
    return out;
}

} // namespace

TEST_F(CloudSidebarTest, FoldersFromFilesCountsRowsAndUsage) {
    upload("deep.png", "a//b/c");
    upload("in-a.png", "a");
    upload("top.png", std::nullopt);
    showMode(SidebarMode::cloud);
    ASSERT_TRUE(sidebar().cloudListing);
    // No folder entries: a appears at the root from the files alone, counting its own file.
    EXPECT_EQ(folderTitles(), std::vector<QString>{QStringLiteral("a")});
    EXPECT_EQ(rowIDs(), std::vector<std::string>{"f3"});
    EXPECT_EQ(CloudFolders::directCount(sidebar().cloudListing->files, "a"), 1);
    auto *usage = sidebar().scroll()->widget()->findChild<QLabel *>(QStringLiteral("cloudUsage"));
    ASSERT_NE(usage, nullptr);
    EXPECT_TRUE(usage->text().endsWith(QStringLiteral(" / 5.00 GB")))
        << usage->text().toStdString();

    // Into a, then b, then c: one folder each, and the deep file in c.
    folderRow(QStringLiteral("a"))->click();
    EXPECT_EQ(folderTitles(), std::vector<QString>{QStringLiteral("b")});
    EXPECT_EQ(rowIDs(), std::vector<std::string>{"f2"});
    folderRow(QStringLiteral("b"))->click();
    folderRow(QStringLiteral("c"))->click();
    EXPECT_EQ(cloudSide().currentFolder(), std::optional<std::string>("a/b/c"));
    EXPECT_EQ(rowIDs(), std::vector<std::string>{"f1"});
    // The back row climbs one level.
    folderRow(QStringLiteral("c"))->click();
    EXPECT_EQ(cloudSide().currentFolder(), std::optional<std::string>("a/b"));

    // The search is case- and diacritic-insensitive over the current folder's rows.
    cloudSide().setCurrentFolder(std::nullopt);
    sidebar().search()->setText(QStringLiteral("TÓP"));
    EXPECT_EQ(rowIDs(), std::vector<std::string>{"f3"});
    sidebar().search()->setText(QStringLiteral("nothing"));
    EXPECT_TRUE(rowIDs().empty());
    ASSERT_NE(cloudSide().card(), nullptr);
}

TEST_F(CloudSidebarTest, TeamRowsNameTheUploader) {
    CloudFile mine;
    mine.id = "t1";
    mine.url = "https://c.test/s/t1";
    mine.name = "team.png";
    mine.size = 1024;
    mine.uploader = "alice";
    HistorySidebar::hooks().listCloud = [&](bool, const std::string &, auto done) {
        CloudFiles::Listing l;
        l.files = {mine};
        done(l);
    };
    team = true;
    for (SidebarMode mode : {SidebarMode::team, SidebarMode::cloud}) {
        showMode(mode);
        ASSERT_EQ(rowIDs().size(), 1u);
        const auto labels = cloudSide().rows().at("t1")->findChildren<QLabel *>();
        bool starts = false;
        for (QLabel *l : labels)
            starts = starts || l->text().startsWith(QStringLiteral("alice · "));
        EXPECT_EQ(starts, mode == SidebarMode::team);
    }
}

TEST_F(CloudSidebarTest, TheMoveMenuReachesTheFourthLevel) {
    upload("deep.png", "a/b/c/d/e");
    showMode(SidebarMode::cloud);
    ASSERT_TRUE(sidebar().cloudListing);
    std::unique_ptr<QMenu> top(cloudSide().moveMenu(sidebar().cloudListing->files.at(0)));
    const QString here = LE(QStringLiteral("このフォルダへ"));
    EXPECT_EQ(menuTitles(top.get()), (QStringList{LE(QStringLiteral("ルートへ")),
                                                  QStringLiteral("—"), QStringLiteral("a ▸")}));
    QMenu *a = top->actions().at(2)->menu();
    EXPECT_EQ(menuTitles(a), (QStringList{here, QStringLiteral("—"), QStringLiteral("b ▸")}));
    QMenu *b = a->actions().at(2)->menu();
    EXPECT_EQ(menuTitles(b), (QStringList{here, QStringLiteral("—"), QStringLiteral("c ▸")}));
    QMenu *c = b->actions().at(2)->menu();
    // d has a child, yet at this depth it is a plain move item; e is not offered.
    EXPECT_EQ(menuTitles(c), (QStringList{here, QStringLiteral("—"), QStringLiteral("d")}));
    const std::size_t before = cloud.requests().size();
    c->actions().at(2)->trigger();
    ASSERT_TRUE(
        spinUntil([&] { return methodsSince(before).size() >= 2 && !sidebar().cloudLoading(); }));
    const auto patches = cloud.requests("/api/cloud/files/f1");
    ASSERT_FALSE(patches.empty());
    EXPECT_NE(patches.back().value("body", "").find("a/b/c/d"), std::string::npos);
}

TEST_F(CloudSidebarTest, EveryChangeIsFollowedByAListing) {
    upload("one.png", std::nullopt);
    upload("two.png", "box");
    showMode(SidebarMode::cloud);
    const std::string list = "GET /api/cloud/files";
    auto expectRelisted = [&](std::size_t from, const std::string &change) {
        ASSERT_TRUE(spinUntil([&] {
            const auto m = methodsSince(from);
            return m.size() >= 2 && m.back() == list && !sidebar().cloudLoading();
        })) << change;
        const auto m = methodsSince(from);
        EXPECT_EQ(m.front(), change);
        EXPECT_EQ(m.back(), list);
    };

    // A row dropped on a folder row moves (the same id twice moves once).
    std::size_t from = cloud.requests().size();
    folderRow(QStringLiteral("box"))->onDropCloudIDs({QStringLiteral("f1"), QStringLiteral("f1")});
    expectRelisted(from, "PATCH /api/cloud/files/f1");
    EXPECT_EQ(methodsSince(from).size(), 2u);

    // The public-link toggle.
    folderRow(QStringLiteral("box"))->click();
    ASSERT_EQ(rowIDs().size(), 2u);
    from = cloud.requests().size();
    cloudSide().rows().at("f2")->onToggleVisibility(QStringLiteral("private"));
    expectRelisted(from, "PATCH /api/cloud/files/f2");
    EXPECT_NE(
        std::find(toasts.begin(), toasts.end(), LE(QStringLiteral("公開リンクを無効にしました"))),
        toasts.end());

    // A new folder named with a slash is made with a hyphen; spaces only make nothing.
    from = cloud.requests().size();
    folderName = QStringLiteral(" a/b ");
    cloudSide().promptNewFolder();
    expectRelisted(from, "POST /api/cloud/folders");
    EXPECT_NE(cloud.requests("/api/cloud/folders").back().value("body", "").find("box/a-b"),
              std::string::npos);
    from = cloud.requests().size();
    folderName = QStringLiteral("   ");
    cloudSide().promptNewFolder();
    QTest::qWait(100);
    EXPECT_TRUE(methodsSince(from).empty());

    // Deleting a file asks first; キャンセル sends nothing.
    from = cloud.requests().size();
    accept = false;
    cloudSide().rows().at("f2")->onDelete(QStringLiteral("f2"));
    QTest::qWait(100);
    EXPECT_TRUE(methodsSince(from).empty());
    accept = true;
    cloudSide().rows().at("f2")->onDelete(QStringLiteral("f2"));
    expectRelisted(from, "DELETE /api/cloud/files/f2");
}

TEST_F(CloudSidebarTest, DeletingTheOpenFolderOrAnAncestorReturnsToTheRootEvenOnFailure) {
    upload("deep.png", "a/b");
    showMode(SidebarMode::cloud);
    for (bool fails : {true, false}) {
        cloud.configure({{"anyToken", true}});
        bool made = false;
        CloudFiles::send<CloudFiles::Nothing>(
            CloudFiles::createFolder("a", CloudFilesSpace::personal), [&](auto) { made = true; });
        ASSERT_TRUE(spinUntil([&] { return made; }));
        if (fails)
            cloud.configure(
                {{"anyToken", true}, {"routes", {{"/api/cloud/folders", {{"status", 500}}}}}});
        cloudSide().setCurrentFolder(std::nullopt);
        relist();
        const auto &tags = cloudSide().folderTags();
        const auto it = std::find(tags.begin(), tags.end(), "a");
        ASSERT_NE(it, tags.end());
        const int tag = int(it - tags.begin());
        // The user is inside a/b when the badge of a is pressed (another window's sidebar).
        cloudSide().setCurrentFolder("a/b");
        const std::size_t from = cloud.requests().size();
        toasts.clear();
        cloudSide().deleteFolderPressed(tag);
        ASSERT_TRUE(
            spinUntil([&] { return methodsSince(from).size() >= 2 && !sidebar().cloudLoading(); }));
        EXPECT_EQ(methodsSince(from).front(), "DELETE /api/cloud/folders");
        EXPECT_EQ(cloudSide().currentFolder(), std::nullopt) << fails;
        EXPECT_EQ(toasts.empty(), !fails);
    }
}

TEST_F(CloudSidebarTest, SigningOutElsewhereShowsTheSignedOutCard) {
    upload("one.png", std::nullopt);
    showMode(SidebarMode::cloud);
    ASSERT_EQ(rowIDs().size(), 1u);
    EXPECT_TRUE(sidebar().search()->isEnabled());
    cloudSide().subscribe();
    CloudAccount::shared().signOut();
    ASSERT_TRUE(spinUntil([&] { return !Keychain::get(CloudAccount::tokenItem); }));
    QTest::qWait(50);
    EXPECT_FALSE(sidebar().cloudListing);
    ASSERT_NE(cloudSide().card(), nullptr);
    EXPECT_EQ(cloudSide().card()->objectName(), QStringLiteral("cloudSignedOut"));
    EXPECT_FALSE(sidebar().search()->isEnabled());
    EXPECT_TRUE(rowIDs().empty());
}

TEST_F(CloudSidebarTest, ALostTeamLeavesTwoSegmentsAndThePersonalFiles) {
    team = true;
    cloud.configure({{"anyToken", true},
                     {"account", {{"email", "a@b.c"}, {"tier", "pro"}, {"team", {{"id", "t"}}}}}});
    upload("team.png", std::nullopt, CloudFilesSpace::team);
    upload("mine.png", std::nullopt);
    showMode(SidebarMode::team);
    EXPECT_EQ(rowIDs(), std::vector<std::string>{"f1"});
    auto *pill = dynamic_cast<DSSegmentedPill *>(sidebar().stack()->itemAt(0)->widget());
    ASSERT_NE(pill, nullptr);
    EXPECT_EQ(pill->labels().size(), 3);

    team = false;
    sidebar().reload();
    ASSERT_TRUE(spinUntil([&] { return !sidebar().cloudLoading(); }));
    EXPECT_EQ(editor->state().history.sidebarMode, SidebarMode::cloud);
    pill = dynamic_cast<DSSegmentedPill *>(sidebar().stack()->itemAt(0)->widget());
    ASSERT_NE(pill, nullptr);
    EXPECT_EQ(pill->labels().size(), 2);
    EXPECT_EQ(rowIDs(), std::vector<std::string>{"f2"});
}

TEST_F(CloudSidebarTest, TeamToCloudWithASlowReplyDropsTheStaleOne) {
    team = true;
    cloud.configure({{"anyToken", true},
                     {"account", {{"email", "a@b.c"}, {"tier", "pro"}, {"team", {{"id", "t"}}}}}});
    upload("team.png", std::nullopt, CloudFilesSpace::team);
    upload("mine.png", std::nullopt);
    cloud.configure({{"anyToken", true},
                     {"account", {{"email", "a@b.c"}, {"tier", "pro"}, {"team", {{"id", "t"}}}}},
                     {"routes", {{"/api/cloud/files", {{"stall", 0.8}}}}}});
    sidebar().frame().setMode(SidebarMode::team);
    ASSERT_TRUE(sidebar().cloudLoading());
    sidebar().frame().setMode(SidebarMode::cloud);
    // The team's reply lands first and is dropped; the queued personal listing follows.
    ASSERT_TRUE(spinUntil([&] { return cloud.requests("/api/cloud/files").size() >= 2; }));
    ASSERT_TRUE(spinUntil([&] { return !sidebar().cloudLoading(); }));
    ASSERT_TRUE(sidebar().cloudListing);
    ASSERT_EQ(sidebar().cloudListing->files.size(), 1u);
    EXPECT_EQ(sidebar().cloudListing->files[0].id, "f2");
}

// The sidebar drawn: folders, a selected private row, a movie row and the usage line, grabbed to
// $PICTAVO_GRAB_DIR (when set) for a look.
TEST_F(CloudSidebarTest, GrabsTheSidebar) {
    upload("holiday.png", "Trips");
    upload("notes.png", "Work");
    upload("screenshot-with-a-rather-long-name-2026-12-16.png", std::nullopt);
    showMode(SidebarMode::cloud);
    editor->window()->resize(1100, 700);
    editor->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor->window()));
    ASSERT_FALSE(rowIDs().empty());
    CloudFileRowView *row = cloudSide().rows().at(rowIDs().front());
    row->setSelected(true);
    row->setVisibility(QStringLiteral("private"));
    QTest::qWait(300);
    const QImage shot = sidebar().scroll()->grab().toImage();
    EXPECT_GT(shot.width(), 200);
    test::saveLookGrab(shot, QStringLiteral("CloudSidebar"), QStringLiteral("cloud-sidebar"));
    test::saveLookGrab(editor->window()->grab(), QStringLiteral("CloudSidebar"),
                       QStringLiteral("cloud-window"));
}

TEST_F(CloudSidebarTest, OnlyHttpsLinksReachTheBrowser) {
    upload("one.png", std::nullopt);
    showMode(SidebarMode::cloud);
    std::vector<std::string> opened;
    CloudSidebar::hooks().openURL = [&](const std::string &url) {
        opened.push_back(url);
        return true;
    };
    CloudFileRowView *row = cloudSide().rows().at("f1");
    for (const char *link : {"file:///etc/passwd", "http://c.test/s/f1", "javascript:alert(1)",
                             "https:///nohost", "pictavo://auth?code=x"})
        row->onOpen(QString::fromUtf8(link));
    EXPECT_TRUE(opened.empty());
    EXPECT_NE(
        std::find(toasts.begin(), toasts.end(), LE(QStringLiteral("リンクを開けませんでした"))),
        toasts.end());
    row->onOpen(QStringLiteral("https://c.test/s/f1"));
    EXPECT_EQ(opened, std::vector<std::string>{"https://c.test/s/f1"});
}

// A rebuild over the same listing takes each file's row back (with what it shows: its state,
// its thumbnail) instead of building it again; a row whose file changed follows the change, a
// row filtered out is kept hidden and comes back, and the row of a file gone from the listing
// goes with it.
TEST_F(CloudSidebarTest, RebuildsReuseTheRowsOfTheSameFiles) {
    // The thumbnail cache is process-wide: earlier tests' files had the same ids.
    for (const char *id : {"f1", "f2", "f3"})
        CloudThumbnails::shared().remove(id);
    upload("one.png", std::nullopt);
    upload("two.png", std::nullopt);
    upload("three.png", std::nullopt);
    editor->state().window.panelState.select(EditorPanel::history);
    editor->applyPanelState(false);
    showMode(SidebarMode::cloud);
    editor->window()->resize(1100, 700);
    editor->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor->window()));
    ASSERT_EQ(rowIDs(), (std::vector<std::string>{"f1", "f2", "f3"}));
    std::map<std::string, QPointer<CloudFileRowView>> first;
    for (const auto &[id, row] : cloudSide().rows())
        first[id] = row.data();
    QImage picture(56, 42, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::red);
    first["f1"]->setThumbnail(picture);
    first["f1"]->setBusy(true);
    const int built = cloudSide().rowsBuilt();

    relist();
    QCoreApplication::processEvents();
    for (const auto &[id, row] : cloudSide().rows())
        EXPECT_EQ(row.data(), first[id].data()) << id;
    EXPECT_EQ(cloudSide().rowsBuilt(), built);
    EXPECT_EQ(first["f1"]->thumbnail(), picture);
    EXPECT_TRUE(first["f1"]->spinnerShown()) << "the download under way still shows";
    first["f1"]->setBusy(false);

    // The rows stand one under the other, in the listing's order, every one in view.
    int y = -1;
    for (const char *id : {"f1", "f2", "f3"}) {
        CloudFileRowView *row = first[id];
        ASSERT_TRUE(row->isVisible()) << id;
        EXPECT_EQ(row->size(), QSize(SidebarFrame::rowWidth, CloudFileRowView::rowHeight));
        const int top = row->mapTo(sidebar().scroll()->widget(), QPoint(0, 0)).y();
        if (y >= 0) {
            EXPECT_EQ(top, y + CloudFileRowView::rowHeight) << id;
        }
        y = top;
    }

    // A visibility changed on the service: the same row, its lock badge now shown.
    EXPECT_FALSE(first["f2"]->lockBadgeShown());
    first["f2"]->onToggleVisibility(QStringLiteral("private"));
    ASSERT_TRUE(spinUntil([&] { return first["f2"] && first["f2"]->lockBadgeShown(); }));
    EXPECT_EQ(cloudSide().rows().at("f2").data(), first["f2"].data());

    // The search hides the rows it leaves out and shows the same ones again once cleared.
    sidebar().frame().searchChanged(QStringLiteral("TWO"));
    QCoreApplication::processEvents();
    EXPECT_EQ(rowIDs(), std::vector<std::string>{"f2"});
    ASSERT_TRUE(first["f1"]);
    EXPECT_FALSE(first["f1"]->isVisible());
    sidebar().frame().searchChanged(QString());
    QCoreApplication::processEvents();
    EXPECT_EQ(rowIDs(), (std::vector<std::string>{"f1", "f2", "f3"}));
    EXPECT_TRUE(first["f1"]->isVisible());
    EXPECT_EQ(cloudSide().rowsBuilt(), built);

    // A file deleted: its row goes; the others stay.
    first["f3"]->onDelete(QStringLiteral("f3"));
    ASSERT_TRUE(spinUntil([&] { return !first["f3"]; }));
    EXPECT_EQ(rowIDs(), (std::vector<std::string>{"f1", "f2"}));
    EXPECT_EQ(cloudSide().rows().at("f1").data(), first["f1"].data());

    // Signed out and the listing forgotten: no row is kept.
    HistorySidebar::hooks().cloudToken = [] { return std::optional<std::string>(); };
    sidebar().forgetCloudListing();
    sidebar().reload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first["f1"]);
    EXPECT_FALSE(first["f2"]);
    EXPECT_TRUE(rowIDs().empty());
}

// A listing reads the keyring when it starts and when it lands; the renderings each asks for
// take that read instead of reading again.
TEST_F(CloudSidebarTest, EachRenderingReadsTheKeyringAtMostOnce) {
    upload("one.png", std::nullopt);
    showMode(SidebarMode::cloud);
    const auto read = HistorySidebar::hooks().cloudToken;
    int reads = 0;
    HistorySidebar::hooks().cloudToken = [&] {
        ++reads;
        return read();
    };
    const int before = cloudSide().renderings();
    relist();
    const int renderings = cloudSide().renderings() - before;
    EXPECT_EQ(renderings, 2) << "the loading card, then the listing";
    EXPECT_LE(reads, renderings);
    EXPECT_EQ(rowIDs(), std::vector<std::string>{"f1"});
    HistorySidebar::hooks().cloudToken = read;
}
