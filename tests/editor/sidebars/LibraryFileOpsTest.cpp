// The library's file operations: the context menu's targets and titles, the move submenus, new
// and deleted folders, duplicates, deleting the open document, and the upload loop with a fake
// uploader.
#include "editor/sidebars/LibraryFileOps.h"
#include "../../support/EventuallyTrue.h"
#include "../window/EditorWindowFixture.h"
#include "../window/SessionTestSupport.h"
#include "editor/sidebars/LibrarySidebar.h"
#include "editor/sidebars/LibraryUpload.h"
#include "editor/sidebars/CloudSignInPrompt.h"
#include "editor/sidebars/HistoryMenuCommands.h"
#include "platform/Folders.h"
#include "platform/Clipboard.h"

#include <QMessageBox>
#include <QTest>
#include <QAbstractButton>
#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QThreadPool>
#include <QTimer>
#include <fstream>

using namespace pictavo;
using namespace pictavo::test;
namespace fs = std::filesystem;

namespace {

class LibraryFileOpsTest : public EditorWindowTest {
protected:
    void SetUp() override {
        EditorWindowTest::SetUp();
        emptyFolder(library());
        HistoryStore::setCurrentSubfolder(std::nullopt);
        LibraryFileOps::hooks().toast = [this](const QString &text, double seconds) {
            toasts.push_back(text);
            durations.push_back(seconds);
        };
    }
    void TearDown() override {
        EditorWindowTest::TearDown();
        QThreadPool::globalInstance()->waitForDone();
        HistorySidebar::hooks() = {};
        LibraryFileOps::hooks() = {};
        HistoryStore::setCurrentSubfolder(std::nullopt);
    }
    static std::vector<fs::path> shots(std::vector<std::string> names) {
        std::vector<fs::path> out;
        const auto base = fs::file_time_type::clock::now() - std::chrono::hours(1);
        int i = 0;
        for (const auto &n : names) {
            const auto p = writeShot(n, 24, 16);
            fs::last_write_time(p, base + std::chrono::seconds(i++));
            out.push_back(p);
        }
        return out;
    }
    AnnotationEditor *open(const fs::path &file) {
        AnnotationEditor *e = AnnotationEditor::makeEditorRestoring(shot(file), file);
        EXPECT_TRUE(eventuallyTrue([&] { return !e->historySidebar().loading(); }, 8000));
        return e;
    }
    // Answers the next dialogs: types `text` into its field (when it has one) and clicks the
    // button titled `button`.
    static void answerWith(const QString &button, const QString &text = {}) {
        LibraryFileOps::hooks().dialogShown = [button, text](QDialog &d) {
            if (auto *field = d.findChild<QLineEdit *>())
                field->setText(text);
            for (QPushButton *b : d.findChildren<QPushButton *>())
                if (b->text() == LE(button)) {
                    b->click();
                    return;
                }
            ADD_FAILURE() << "no button " << button.toStdString();
            d.reject();
        };
    }
    static QStringList titles(const QMenu &menu) {
        QStringList out;
        for (QAction *a : menu.actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    }
    std::vector<QString> toasts;
    std::vector<double> durations;
};

TEST_F(LibraryFileOpsTest, MenuTargetsTitlesAndTheVideoEntry) {
    const auto f = shots({"a.png", "b.png", "c.png", "d.png", "e.png"});
    AnnotationEditor *e = open(f[0]);
    HistorySidebar &s = e->historySidebar();
    ASSERT_EVENTUALLY(s.urls().size() == 5, 8000);
    s.multiSelection = {f[1], f[2], f[3], f[4]};
    LibraryFileOps ops(s);

    // Outside the selection: the file alone, singular titles.
    EXPECT_EQ(ops.targets(f[0]), std::vector<fs::path>{f[0]});
    std::unique_ptr<QMenu> one(ops.contextMenu(ops.targets(f[0])));
    EXPECT_EQ(titles(*one), (QStringList{LE("複製"), LE("削除…"), "-", LE("パスをコピー"),
                                          LE("フォルダを開く"), "-", LE("移動"), "-",
                                          LE("クラウドへアップロード")}));
    // On a member: all four in display order (newest first), counted titles.
    EXPECT_EQ(ops.targets(f[2]), (std::vector<fs::path>{f[4], f[3], f[2], f[1]}));
    std::unique_ptr<QMenu> four(ops.contextMenu(ops.targets(f[2])));
    EXPECT_EQ(titles(*four),
              (QStringList{LE("%d件を複製", 4), LE("%d件を削除…", 4), "-",
                           LE("%d件のパスをコピー", 4), LE("フォルダを開く"), "-", LE("%d件を移動", 4),
                           "-", LE("%d件をクラウドへアップロード", 4)}));
    // A movie among the targets adds the video-only copy, counted over all targets.
    const fs::path movie = library() / "m.MOV";
    std::ofstream(movie) << "movie";
    std::unique_ptr<QMenu> withMovie(ops.contextMenu({f[0], f[1], movie}));
    EXPECT_EQ(titles(*withMovie).at(1), LE("%d件を動画のみ複製", 3));
    // Every item carries its targets.
    EXPECT_EQ(HistoryMenuCommands::filesOf(four->actions().at(0)->data())->size(), 4u);
}

TEST_F(LibraryFileOpsTest, MoveSubmenusReachThreeLevelsDown) {
    const auto f = shots({"x.png"});
    for (const char *p : {"a/b/c/d/e", "z"})
        fs::create_directories(library() / p);
    AnnotationEditor *e = open(f[0]);
    LibraryFileOps ops(e->historySidebar());
    std::unique_ptr<QMenu> top(ops.folderMoveMenu(std::nullopt, f, 0, nullptr));
    EXPECT_EQ(titles(*top), (QStringList{LE("保存先フォルダへ"), "-", "a", "z"}));
    QMenu *menu = top.get();
    for (const char *level : {"a", "b", "c"}) {
        QAction *item = menu->actions().back();
        for (QAction *a : menu->actions())
            if (a->text() == QLatin1String(level))
                item = a;
        ASSERT_NE(item->menu(), nullptr) << level;
        menu = item->menu();
        EXPECT_EQ(menu->actions().front()->text(), LE("このフォルダへ")) << level;
    }
    // Inside a/b/c: d is a plain target and e is not offered.
    EXPECT_EQ(titles(*menu), (QStringList{LE("このフォルダへ"), "-", "d"}));
    QAction *d = menu->actions().back();
    EXPECT_EQ(d->menu(), nullptr);
    // z has no subfolders: a plain target at the top.
    EXPECT_EQ(top->actions().back()->menu(), nullptr);

    // Anything but [path, files] does nothing; the item itself moves the file into a/b/c/d.
    ops.menuMove(QVariant(QStringLiteral("a")));
    ops.menuMove(QVariantList{QStringLiteral("a")});
    EXPECT_TRUE(fs::exists(f[0]));
    d->trigger();
    EXPECT_TRUE(fs::exists(library() / "a/b/c/d/x.png"));
    EXPECT_EQ(e->document().currentHistoryURL, library() / "a/b/c/d/x.png");
}

TEST_F(LibraryFileOpsTest, NewFoldersAndDeletedFolders) {
    const auto f = shots({"x.png"});
    fs::create_directories(library() / "taken");
    AnnotationEditor *e = open(f[0]);
    LibraryFileOps ops(e->historySidebar());
    struct Case {
        QString typed;
        std::string made; // empty: none made
    };
    const std::vector<Case> cases = {
        {QStringLiteral("a/b"), "a-b"},
        {QStringLiteral("   "), ""},
        {QStringLiteral("taken"), "taken 2"},
        {QStringLiteral(" plain \n"), "plain"},
    };
    for (const Case &c : cases) {
        toasts.clear();
        answerWith(QStringLiteral("作成"), c.typed);
        ops.promptNewFolder();
        if (c.made.empty()) {
            EXPECT_EQ(toasts, std::vector<QString>{LE("フォルダを作成できませんでした")});
        } else {
            EXPECT_TRUE(fs::is_directory(library() / c.made)) << c.made;
            EXPECT_TRUE(toasts.empty()) << c.made;
        }
    }
    // Cancelled: nothing made.
    answerWith(QStringLiteral("キャンセル"), QStringLiteral("never"));
    ops.promptNewFolder();
    EXPECT_FALSE(fs::exists(library() / "never"));

    // Deleting a folder by its row index, after the question; an index out of range does nothing.
    HistorySidebar &s = e->historySidebar();
    ASSERT_EVENTUALLY(!s.loading() && s.library().displayedFolderNames().size() == 4, 8000);
    ASSERT_EQ(s.library().displayedFolderNames()[1], "plain");
    ops.deleteFolderPressed(7);
    answerWith(QStringLiteral("キャンセル"));
    ops.deleteFolderPressed(1);
    EXPECT_TRUE(fs::exists(library() / "plain"));
    answerWith(QStringLiteral("削除"));
    ops.deleteFolderPressed(1);
    EXPECT_FALSE(fs::exists(library() / "plain"));
    EXPECT_TRUE(fs::exists(Folders::dataHome() / "Trash/files/plain"));
}

TEST_F(LibraryFileOpsTest, DuplicatesCountTheCopiesMade) {
    const auto f = shots({"a.png", "b.png"});
    AnnotationEditor *e = open(f[0]);
    LibraryFileOps ops(e->historySidebar());
    ops.duplicate(f, true);
    EXPECT_TRUE(fs::exists(library() / "a のコピー.png"));
    EXPECT_EQ(toasts, std::vector<QString>{LE("%d件を複製しました", 2)});
    EXPECT_EQ(durations.back(), 2.0);
    toasts.clear();
    ops.duplicate({f[1]}, false);
    EXPECT_EQ(toasts, std::vector<QString>{LE("動画のみ複製しました")});
    // One copy fails (its source is gone): only the failure is told.
    toasts.clear();
    ops.duplicate({f[0], library() / "gone.png"}, true);
    EXPECT_EQ(toasts, std::vector<QString>{LE("%d件を複製できませんでした", 1)});
}

// The original paths `gio trash --list` gives for the Trash of this test's data folder, read on
// a session bus of its own (gvfs's trash backend starts on it).
QStringList trashListing() {
    QProcess gio;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(Folders::dataHome().string()));
    gio.setProcessEnvironment(env);
    gio.start(QStringLiteral("dbus-run-session"),
              {QStringLiteral("--"), QStringLiteral("gio"), QStringLiteral("trash"),
               QStringLiteral("--list")});
    if (!gio.waitForFinished(20000) || gio.exitCode() != 0) {
        ADD_FAILURE() << "gio trash --list: " << gio.readAllStandardError().toStdString();
        return {};
    }
    QStringList originals;
    for (const QString &line : QString::fromUtf8(gio.readAllStandardOutput()).split('\n'))
        if (const qsizetype tab = line.indexOf('\t'); tab >= 0)
            originals << line.mid(tab + 1);
    return originals;
}

TEST_F(LibraryFileOpsTest, DeletingTheOpenDocumentMovesOnOrCloses) {
    const auto f = shots({"old.png", "mid.png", "new.png"});
    AnnotationEditor *e = open(f[2]);
    HistorySidebar &s = e->historySidebar();
    ASSERT_EVENTUALLY(s.urls().size() == 3 && !s.loading(), 8000);
    LibraryFileOps ops(s);

    // Cancelled: nothing happens.
    answerWith(QStringLiteral("キャンセル"));
    ops.deleteHistoryFiles({f[2]});
    EXPECT_TRUE(fs::exists(f[2]));

    // The open, newest file: the next one opens.
    answerWith(QStringLiteral("削除"));
    ops.deleteHistoryFiles({f[2]});
    EXPECT_FALSE(fs::exists(f[2]));
    EXPECT_TRUE(fs::exists(Folders::dataHome() / "Trash/files/new.png"));
    EXPECT_EQ(e->documentURL(), f[1]);
    ASSERT_EVENTUALLY(s.urls().size() == 2 && !s.loading(), 8000);

    // Files other than the open one: the canvas stays.
    ops.deleteHistoryFiles({f[0]});
    EXPECT_EQ(e->documentURL(), f[1]);
    ASSERT_EVENTUALLY(s.urls().size() == 1 && !s.loading(), 8000);

    // Every listed file while one is open: the window closes.
    const std::vector<fs::path> all = s.urls();
    ops.deleteHistoryFiles(all);
    EXPECT_EQ(visibleEditorWindows(), 0);

    // The desktop's own Trash reader lists every file at its original path.
    const QStringList trashed = trashListing();
    for (const fs::path &file : f)
        EXPECT_TRUE(trashed.contains(QString::fromStdString(file.string())))
            << file << " not in: " << trashed.join(' ').toStdString();
}

// Uploads answered later on the main thread; the file named in `failing` fails.
class FakeUploader : public LibraryUploader {
public:
    std::string failing;
    std::vector<std::pair<std::string, CloudFilesSpace>> sent;
    void upload(const fs::path &file, const std::optional<std::string> &,
                CloudFilesSpace space, std::function<void(Outcome)> done) override {
        sent.emplace_back(file.filename().string(), space);
        const bool fail = file.filename() == failing;
        const QString name = QString::fromStdString(file.filename().string());
        QTimer::singleShot(1, qApp, [done, fail, name] {
            if (fail)
                done({std::nullopt, QStringLiteral("クラウドにサインインしていません")});
            else
                done({QStringLiteral("https://share/") + name, {}});
        });
    }
};

TEST_F(LibraryFileOpsTest, UploadsStopAtTheFirstErrorAndCopyLinksOnlyWhenAllSucceed) {
    const auto f = shots({"1.png", "2.png", "3.png"});
    AnnotationEditor *e = open(f[0]);
    LibraryFileOps ops(e->historySidebar());
    int signIns = 0;
    CloudSignInPrompt::hooks().startSignIn = [&] { ++signIns; };
    auto fake = std::make_shared<FakeUploader>();
    LibraryFileOps::hooks().uploader = fake;

    // Without a token: the sign-in question, nothing sent, no progress toast. Escape cancels;
    // the first button starts the sign-in.
    std::vector<QStringList> questions;
    for (const char *answer : {"", "サインアップ / サインイン"}) {
        CloudSignInPrompt::hooks().shown = [&, answer](QMessageBox &box) {
            questions.push_back({box.text(), box.informativeText()});
            EXPECT_EQ(box.windowModality(), Qt::ApplicationModal);
            if (!*answer) {
                QTest::keyClick(&box, Qt::Key_Escape);
                return;
            }
            for (QAbstractButton *b : box.buttons())
                if (b->text() == LE(QString::fromUtf8(answer)))
                    b->click();
        };
        ops.upload(f);
    }
    EXPECT_EQ(signIns, 1);
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[0][0], LE("Pictavo Cloud にサインインが必要です"));
    EXPECT_EQ(questions[0][1],
              LE("アップロードとリンク共有には Zantrel アカウントが必要です。無料プランでは 1GB まで利用できます。"));
    EXPECT_TRUE(fake->sent.empty());
    EXPECT_TRUE(toasts.empty());
    CloudSignInPrompt::hooks() = {};

    HistorySidebar::hooks().cloudToken = [] { return std::optional<std::string>("token"); };
    fake->failing = "2.png";
    const auto copies = Clipboard::changeCount();
    ops.upload(f);
    ASSERT_EVENTUALLY(toasts.size() == 2, 5000);
    settle(30);
    EXPECT_EQ(toasts[0], LE("アップロード中…"));
    EXPECT_EQ(durations[0], 15.0);
    EXPECT_EQ(toasts[1], QStringLiteral("クラウドにサインインしていません"));
    ASSERT_EQ(fake->sent.size(), 2u);
    EXPECT_EQ(fake->sent[0].first, "1.png");
    EXPECT_EQ(Clipboard::changeCount(), copies);

    // All succeed: the links, one a line, on the clipboard. The space is read at each turn.
    fake->failing.clear();
    fake->sent.clear();
    toasts.clear();
    e->state().history.sidebarMode = SidebarMode::team;
    ops.upload(f);
    ASSERT_EVENTUALLY(toasts.size() == 2, 5000);
    EXPECT_EQ(toasts[1], LE("%d件をアップロード — リンクをコピー", 3));
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("https://share/1.png\nhttps://share/2.png\nhttps://share/3.png"));
    ASSERT_EQ(fake->sent.size(), 3u);
    EXPECT_EQ(fake->sent[2].second, CloudFilesSpace::team);
    e->state().history.sidebarMode = SidebarMode::history;
}

} // namespace
