// Editing a cloud file in place against the fake cloud service: opened behind the loading cover,
// saved back as an editable PNG, marked saved only once the service took it, copies kept in a
// private folder, the leave question honoured.
#include "editor/window/CloudEditSession.h"
#include "EditorCloudFixture.h"
#include "editor/sidebars/CloudSidebar.h"
#include "editor/sidebars/HistorySidebar.h"
#include "editor/sidebars/SidebarFrame.h"
#include "kit/feedback/CanvasLoadingCover.h"
#include "kit/hosting/CanvasScrollView.h"
#include "kit/rows/CloudFileRowView.h"

#include <QCryptographicHash>
#include <QFile>
#include <sys/stat.h>

using namespace pictavo;
using namespace pictavo::test;
namespace fs = std::filesystem;

namespace {

// Gives each test an editor showing a local picture, with no cloud session yet, and a folder of
// its own for the downloaded copies. The hooks are shared by the whole process, so whatever a test
// sets there must be undone in TearDown.
class CloudEditSessionTest : public EditorCloudTest {
protected:
    void SetUp() override {
        EditorCloudTest::SetUp();
        // The process id keeps test processes that run side by side apart; the removal below
        // clears what an earlier run with the same id left behind.
        tempRoot = fs::temp_directory_path() / ("cloudedit-" + std::to_string(::getpid()));
        fs::remove_all(tempRoot);
        fs::create_directories(tempRoot);
        // Captures the fixture, so it must not outlive it; TearDown resets the hooks.
        CloudEditSession::hooks().tempRoot = [this] { return tempRoot; };
        CloudSidebar::install();
        CloudEditSession::install();
        const auto f = writeShot("cloud-edit-here.png", 40, 30);
        editor = AnnotationEditor::makeEditorRestoring(shot(f), f);
        ASSERT_NE(editor, nullptr);
    }
    void TearDown() override {
        // The hooks go first, while the fixture they captured still exists. The folder is deleted
        // last, after the base class has finished its own clean-up.
        CloudEditSession::hooks() = {};
        CloudSidebar::hooks() = {};
        HistorySidebar::hooks() = {};
        HistoryStore::setCloudBrowseActive(false);
        EditorCloudTest::TearDown();
        fs::remove_all(tempRoot);
    }

    // Uploads a real PNG under `name`; the record the service lists.
    CloudFile uploadShot(const std::string &name) {
        const auto path = writeShot("upload-src.png", 64, 48, QColor(200, 40, 40));
        QFile f(QString::fromStdString(path.string()));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        std::optional<CloudFile> made;
        // The callback writes to a local by reference, so the wait below has to see it run before
        // this function returns. A failure stores an empty record, which ends the wait at once
        // instead of letting it time out.
        CloudFiles::send<CloudFile>(CloudFiles::upload(bytes.toStdString(), name, "image/png",
                                                       "tok", std::nullopt,
                                                       CloudFilesSpace::personal),
                                    [&](CloudFiles::Result<CloudFile> r) {
                                        if (auto *file = std::get_if<CloudFile>(&r))
                                            made = *file;
                                        else
                                            made = CloudFile{};
                                    });
        EXPECT_TRUE(spinUntil([&] { return made.has_value(); }));
        // The listing's record (name, type, size) is the one rows open.
        CloudFile listed = *made;
        // Fills in the fields that the tests read later; the size, for one, appears in the loading
        // cover's text.
        listed.name = name;
        listed.contentType = "image/png";
        listed.size = bytes.size();
        return listed;
    }

    // The pointer is tested first because it turns null when the editor is destroyed.
    bool opened() { return editor && editor->document().cloudEditSession.has_value(); }
    // Null when no cover lies over the canvas, which the tests use as the sign that loading is
    // over or never began.
    CanvasLoadingCover *cover() { return CanvasLoadingCover::of(editor->scrollView()->viewport()); }

    fs::path tempRoot;
    QPointer<AnnotationEditor> editor;
};

} // namespace

TEST_F(CloudEditSessionTest, AnImageOpensHereAndSavesBackAsAnEditablePNG) {
    const CloudFile file = uploadShot("shot.png");
    editor->historySidebar().frame().setMode(SidebarMode::cloud);
    // The rows exist only once the listing has arrived, and at() throws for an id that is not
    // there.
    ASSERT_TRUE(spinUntil([&] { return !editor->historySidebar().cloudLoading(); }));
    CloudFileRowView *row = CloudSidebar::of(editor->historySidebar()).rows().at(file.id);
    ASSERT_NE(row, nullptr);
    // Calls the row's edit action directly. The checks that follow come before the test spins the
    // event loop again, so they see the state during the download.
    row->onEdit();
    // The download is under way behind the cover, with the row busy.
    ASSERT_NE(cover(), nullptr);
    EXPECT_EQ(cover()->text(),
              LE(QStringLiteral("ダウンロード中… (%@)"), CloudFiles::fmtBytes(file.size)));
    EXPECT_TRUE(row->spinnerShown());
    // Waits for both signs: the session is set and the cover is gone.
    ASSERT_TRUE(spinUntil([&] { return opened() && !cover(); }));
    // A copy, not a reference, so its file id and local path stay usable whatever saving does to
    // the document's session.
    const auto session = *editor->document().cloudEditSession;
    EXPECT_EQ(session.file.id, file.id);
    EXPECT_EQ(session.tempURL.parent_path(), *CloudEditSession::privateFolder());
    EXPECT_EQ(editor->terminalContentKey(), "cloud:" + file.id);
    EXPECT_FALSE(editor->document().hasUnsavedEdits());
    EXPECT_TRUE(CloudSidebar::of(editor->historySidebar()).rows().at(file.id)->selected());

    addRectangle(*editor);
    ASSERT_TRUE(editor->document().hasUnsavedEdits());
    // Counted before saving, so only a fetch made after this point can satisfy the wait for the
    // thumbnail. Opening the file has already requested the same address.
    const std::size_t rawBefore = cloud.requests("/s/" + file.id + "/raw").size();
    editor->donePressed();
    ASSERT_TRUE(spinUntil([&] { return !editor->document().hasUnsavedEdits(); }));
    const auto puts = cloud.requests("/api/cloud/files/" + file.id);
    ASSERT_FALSE(puts.empty());
    // The last request to the file's address is the save, so back() is the one to look at.
    EXPECT_EQ(puts.back().value("method", ""), "PUT");
    EXPECT_EQ(puts.back()["headers"].value("Content-Type", ""), "image/png");
    // The row's thumbnail is fetched again from the new content.
    ASSERT_TRUE(
        spinUntil([&] { return cloud.requests("/s/" + file.id + "/raw").size() > rawBefore; }));
    // The uploaded bytes are the local copy, an editable PNG whose document exiftool finds.
    QFile copy(QString::fromStdString(session.tempURL.string()));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    // Compares hashes because the fake service records the body's SHA-256: equal values mean that
    // the local copy is byte for byte what was uploaded.
    EXPECT_EQ(
        QCryptographicHash::hash(copy.readAll(), QCryptographicHash::Sha256).toHex().toStdString(),
        puts.back().value("bodySha256", ""));
    const QString tags =
        run(QStringLiteral("exiftool"),
            {QStringLiteral("-s"), QString::fromStdString(session.tempURL.string())});
    // With -s exiftool prints tag names, so this looks for the tag itself and not for its content.
    EXPECT_TRUE(tags.contains(QStringLiteral("Description"))) << tags.toStdString();
}

TEST_F(CloudEditSessionTest, AFailedUploadLeavesTheDocumentUnsaved) {
    const CloudFile file = uploadShot("fails.png");
    CloudEditSession::editCloudFile(*editor, file, nullptr);
    ASSERT_TRUE(spinUntil([&] { return opened(); }));
    // Set only after the file is open. The 500 applies to the address that takes the save, not to
    // the raw download.
    cloud.configure(
        {{"anyToken", true}, {"routes", {{"/api/cloud/files/" + file.id, {{"status", 500}}}}}});
    addRectangle(*editor);
    const std::size_t before = cloud.requests("/api/cloud/files/" + file.id).size();
    CloudEditSession::saveCloudSession(*editor);
    ASSERT_TRUE(
        spinUntil([&] { return cloud.requests("/api/cloud/files/" + file.id).size() > before; }));
    // The wait above ends when the request arrives, not when its answer has been handled. Without
    // this pause the next check could pass before the failure reached the editor.
    QTest::qWait(100);
    EXPECT_TRUE(editor->document().hasUnsavedEdits());
    // Closing asks about the edits.
    QStringList asked;
    // Notes the question and answers it with Escape, so that close() does not wait for a user.
    AnnotationEditor::shellHooks().questionShown = [&](QMessageBox &box) {
        asked << box.text();
        QTest::keyClick(&box, Qt::Key_Escape);
    };
    editor->window()->close();
    settle(60);
    EXPECT_EQ(asked.size(), 1);
}

TEST_F(CloudEditSessionTest, CopiesStayInTheirPrivateFolder) {
    struct Case {
        std::string in, out;
    };
    // Each slash turns into an underscore while the dots stay, so "../../x.png" becomes
    // ".._.._x.png", one harmless-looking name without a separator. A name of just "." or ".." is
    // replaced as a whole. The explicit length 3 keeps the zero byte inside the string; a plain
    // literal would end at "a".
    for (const Case &c : std::vector<Case>{{"../../x.png", ".._.._x.png"},
                                           {"..", "_"},
                                           {".", "_"},
                                           {std::string("a\0b", 3), "a_b"},
                                           {"plain.png", "plain.png"}})
        EXPECT_EQ(CloudEditSession::pathComponent(c.in), c.out);
    // 200 bytes at most, never cutting a character in two.
    std::string long_;
    // 100 characters of three bytes make 300 bytes. The longest cut that fits in 200 without
    // splitting a character is 66 of them, 198 bytes; a plain cut at 200 would leave a remainder
    // of 2.
    for (int i = 0; i < 100; ++i)
        long_ += "\xE3\x81\x82"; // あ
    const std::string cut = CloudEditSession::pathComponent(long_);
    EXPECT_LE(cut.size(), 200u);
    EXPECT_EQ(cut.size() % 3, 0u);

    CloudFile evil = uploadShot("../../x.png");
    evil.id = "../" + evil.id; // a hostile id as well
    // The altered id is not one the service gave out, so the download is replaced by a small local
    // PNG. What is tested is where the copy lands.
    CloudEditSession::hooks().download = [&](const CloudFile &, auto done) {
        QFile f(QString::fromStdString(writeShot("evil-src.png", 8, 8).string()));
        f.open(QIODevice::ReadOnly);
        done(f.readAll().toStdString());
    };
    CloudEditSession::editCloudFile(*editor, evil, nullptr);
    ASSERT_TRUE(spinUntil([&] { return opened(); }));
    const fs::path folder = *CloudEditSession::privateFolder();
    EXPECT_EQ(editor->document().cloudEditSession->tempURL.parent_path(), folder);
    // Where "../../x.png" would end up if it were followed from a folder directly inside tempRoot.
    EXPECT_FALSE(fs::exists(tempRoot.parent_path() / "x.png"));
    struct stat st {};
    // lstat describes the entry itself, so a link would not pass with the mode of its target.
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: everything for the owner,
    // nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // An empty name: "pictavo-cloud-<id>-cloud-<id>.png".
    CloudFile unnamed;
    unnamed.id = "z9";
    EXPECT_EQ(CloudEditSession::copyName(unnamed), "pictavo-cloud-z9-cloud-z9.png");
    // A link planted under the folder's name is refused.
    fs::remove_all(folder);
    // The link's target is a real, usable directory, so the refusal can come only from the entry
    // being a link. The old folder has to go first, or the link could not be created under its
    // name.
    fs::create_directories(tempRoot / "elsewhere");
    fs::create_directory_symlink(tempRoot / "elsewhere", folder);
    EXPECT_FALSE(CloudEditSession::privateFolder());
}

TEST_F(CloudEditSessionTest, CancelAtTheLeaveQuestionChangesNothing) {
    const CloudFile file = uploadShot("cancel.png");
    // The question about leaving is asked only over unsaved edits, so there must be one.
    addRectangle(*editor);
    const auto before = editor->canvas()->document().annotations();
    // The window is the parent and deletes the row.
    auto *row = new CloudFileRowView(QString::fromStdString(file.id), {}, QStringLiteral("c"), {},
                                     QStringLiteral("photo"), false, editor->window());
    answerQuestions(QString()); // Escape: キャンセル
    const std::size_t downloads = cloud.requests("/s/" + file.id + "/raw").size();
    CloudEditSession::editCloudFile(*editor, file, row);
    // Leaves time for a download started by mistake to show in the request count or as a cover.
    settle(100);
    EXPECT_FALSE(row->spinnerShown());
    EXPECT_FALSE(opened());
    EXPECT_EQ(editor->canvas()->document().annotations(), before);
    EXPECT_EQ(cloud.requests("/s/" + file.id + "/raw").size(), downloads);
    EXPECT_EQ(cover(), nullptr);
}

TEST_F(CloudEditSessionTest, KeepingTheEditsOpensANewWindowAtTheSameFrame) {
    const CloudFile file = uploadShot("held.png");
    addRectangle(*editor);
    const QRect frame = editor->window()->geometry();
    answerQuestions(QStringLiteral("編集を保持"));
    // Held on its own to tell the first window from the new one in the search below.
    AnnotationEditor *old = editor;
    CloudEditSession::editCloudFile(*editor, file, nullptr);
    // Hides the fixture's opened() for the rest of this test. That method looks at the first
    // editor, which must not get a session here.
    AnnotationEditor *opened = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        // The new editor is not handed back, so it is searched for in the registry: an entry that
        // is an annotation editor, is not the old one and has a session.
        for (RegisteredEditor *r : EditorRegistry::shared().editors())
            if (AnnotationEditor *e = AnnotationEditor::from(r);
                e && e != old && e->document().cloudEditSession)
                opened = e;
        return opened != nullptr;
    }));
    EXPECT_EQ(opened->window()->geometry(), frame);
    EXPECT_EQ(opened->terminalContentKey(), "cloud:" + file.id);
    // The edits stay where they were: the first window gets no session and still counts as
    // unsaved.
    EXPECT_FALSE(old->document().cloudEditSession);
    EXPECT_TRUE(old->document().hasUnsavedEdits());
    EXPECT_TRUE(
        toastShows(QStringLiteral("クラウドのファイルを開きました — 保存でクラウドへ反映")));
}

TEST_F(CloudEditSessionTest, LoadingAnotherCaptureEndsTheSession) {
    const CloudFile file = uploadShot("ends.png");
    CloudEditSession::editCloudFile(*editor, file, nullptr);
    // Makes sure that there is a session to end; otherwise the checks below would hold from the
    // start.
    ASSERT_TRUE(spinUntil([&] { return opened(); }));
    const auto other = writeShot("other.png", 20, 20);
    editor->loadCapture(shot(other), other, true);
    EXPECT_FALSE(editor->document().cloudEditSession);
    // The result differs from 0 when the key does not start with "cloud:", so the content is no
    // longer keyed to the cloud file.
    EXPECT_NE(editor->terminalContentKey().rfind("cloud:", 0), 0u);
}
