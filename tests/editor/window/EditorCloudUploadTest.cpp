// The editor's and the library's uploads against the fake cloud service: sign-in first, edits
// saved into the library before they leave, the share link on the clipboard, and a failure that
// loses nothing.
#include "EditorCloudFixture.h"
#include "ReadOnlyFolder.h"
#include "cloud/CloudAccount.h"
#include "cloud/history/CloudHistoryController.h"
#include "editor/sidebars/CloudLibraryUploader.h"
#include "editor/sidebars/CloudSignInPrompt.h"
#include "editor/window/EditorSharing.h"
#include "foundation/ReportEndpoints.h"
#include "foundation/Toast.h"
#include "foundation/ToastPanel.h"
#include "platform/Keychain.h"

#include <QClipboard>
#include <QCryptographicHash>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <fstream>

using namespace pictavo;
using namespace pictavo::test;
namespace fs = std::filesystem;

namespace {

// Gives the digest in lower-case hex, so it can be compared directly with the fake service's
// bodySha256. A file that cannot be opened gives an empty string.
std::string sha256File(const fs::path &file) {
    QFile f(QString::fromStdString(file.string()));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex().toStdString();
}

using EditorCloudUploadTest = EditorCloudTest;

// SetUp has stored a token, so removing it here is what makes the editor signed out.
TEST_F(EditorCloudUploadTest, SignedOutTheEditorAsksFirstAndSendsNothing) {
    Keychain::remove(CloudAccount::tokenItem);
    int asked = 0;
    // The hook refers to a local counter, so it must not outlive the test; the fixture's TearDown
    // clears it.
    CloudSignInPrompt::hooks().shown = [&](QMessageBox &box) {
        ++asked;
        box.reject();
    };
    AnnotationEditor::present(shot(writeShot("cloud-signed-out.png", 120, 80)));
    AnnotationEditor *e = AnnotationEditor::debugCurrent();
    ASSERT_NE(e, nullptr);
    // The save menu's upload item is the way in.
    std::unique_ptr<QMenu> menu(e->buildSaveMenu(nullptr));
    QAction *upload = nullptr;
    QAction *history = nullptr;
    // The items are found by their visible text. A reworded label leaves its pointer null, and the
    // asserts below stop the test before anything is triggered through it.
    for (QAction *a : menu->actions()) {
        if (a->text() == LE(QStringLiteral("クラウドへアップロード (リンクをコピー)")))
            upload = a;
        if (a->text() == LE(QStringLiteral("クラウド履歴…")))
            history = a;
    }
    ASSERT_NE(upload, nullptr);
    ASSERT_NE(history, nullptr);
    EXPECT_TRUE(upload->isEnabled());
    EXPECT_TRUE(history->isEnabled());
    upload->trigger();
    // Checked with no wait in between, so the prompt has to be shown and answered within
    // trigger().
    EXPECT_EQ(asked, 1);
    // A request sent by mistake would take time to arrive. Without the wait, the empty log could
    // merely mean that it was still on its way.
    settle(300);
    EXPECT_TRUE(cloud.requests().empty());

    // The history opens even though no token is stored. Its controller is shared, so the window is
    // closed again at the end and not left for later tests.
    history->trigger();
    ASSERT_NE(CloudHistoryController::shared().window(), nullptr);
    EXPECT_TRUE(CloudHistoryController::shared().window()->isVisible());
    CloudHistoryController::shared().window()->close();
}

TEST_F(EditorCloudUploadTest, UnsavedEditsAreSavedIntoTheLibraryFirstAndTheLinkIsCopied) {
    const fs::path file = writeShot("cloud-edited.png", 240, 160);
    const std::string original = sha256File(file);
    AnnotationEditor::present(shot(file));
    AnnotationEditor *e = AnnotationEditor::debugCurrent();
    ASSERT_NE(e, nullptr);
    addRectangle(*e);
    ASSERT_TRUE(e->hasUnsavedEdits());
    // The save has to be finished when this call returns, because the next checks read its result
    // without waiting. Only the upload itself is waited for.
    EditorSharing::uploadToCloud(*e);
    EXPECT_FALSE(e->hasUnsavedEdits());
    ASSERT_TRUE(e->document().currentHistoryURL);
    const fs::path saved = *e->document().currentHistoryURL;
    EXPECT_NE(sha256File(saved), original);
    // SetUp emptied the clipboard, so any text on it marks the end of the upload.
    ASSERT_TRUE(spinUntil([&] { return !QGuiApplication::clipboard()->text().isEmpty(); }, 30));
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), cloud.origin() + "/s/f1");
    EXPECT_TRUE(toastShows(QStringLiteral("クラウドへアップロードしました — リンクをコピー")));
    const auto sent = cloud.requests("/api/cloud/upload");
    ASSERT_EQ(sent.size(), 1u);
    // What left is the library file as saved, under its own name, in the personal space's top.
    EXPECT_EQ(sent[0].value("bodySha256", ""), sha256File(saved));
    EXPECT_EQ(sent[0]["headers"].value("X-File-Name", ""), saved.filename().string());
    EXPECT_FALSE(sent[0]["headers"].contains("X-Folder"));
    EXPECT_FALSE(sent[0]["headers"].contains("X-Team"));
}

TEST_F(EditorCloudUploadTest, WithoutALibraryFileNothingIsSent) {
    // A capture held only in memory, never saved.
    QImage pixels(120, 80, QImage::Format_RGB32);
    pixels.fill(Qt::darkGreen);
    AnnotationEditor::present(CapturedImage(pixels, QSizeF(120, 80)));
    AnnotationEditor *e = AnnotationEditor::debugCurrent();
    ASSERT_NE(e, nullptr);
    // Guards the premise: with a library file already present there would be something to send.
    ASSERT_FALSE(e->document().currentHistoryURL);
    {
        // The library cannot be written, even by root: the document gets no file to send.
        const ReadOnlyFolder readOnly(library());
        ASSERT_TRUE(readOnly.holds());
        // The call sits inside the guard's scope because the attempt to save has to happen while
        // the folder refuses writes.
        EditorSharing::uploadToCloud(*e);
    }
    EXPECT_FALSE(e->document().currentHistoryURL);
    EXPECT_TRUE(toastShows(QStringLiteral("アップロードする画像がありません")));
    settle(300);
    EXPECT_TRUE(cloud.requests().empty());
}

TEST_F(EditorCloudUploadTest, ALibraryUploadCutHalfwayLosesNothingAndTheRetrySendsTheFileWhole) {
    const fs::path file = library() / "cloud-big.mov";
    {
        // The file is 50 MiB, or 12,800 blocks of 4096 bytes. The first byte of each block is its
        // number plus one, cut to a char, so the marks run 1, 2, up to 255, then 0, and repeat
        // after 256 blocks. Blocks swapped within such a run change the hash, which they would not
        // do in a file of zeros.
        std::string data(50 << 20, '\0');
        for (std::size_t i = 0; i < data.size(); i += 4096)
            data[i] = char(i / 4096 + 1);
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the file is hashed.
        std::ofstream(file, std::ios::binary) << data;
    }
    const std::string before = sha256File(file);
    // The limit of 25 MiB is half of the 50 MiB body, so the connection breaks in the middle of
    // the file.
    cloud.configure(
        {{"anyToken", true}, {"routes", {{"/api/cloud/upload", {{"resetAt", 25 << 20}}}}}});
    std::vector<QString> toasts, copied;
    LibraryUpload::Callbacks callbacks;
    callbacks.toast = [&](const QString &m, double) { toasts.push_back(m); };
    callbacks.copyText = [&](const QString &t) { copied.push_back(t); };
    auto uploader = std::make_shared<CloudLibraryUploader>();
    LibraryUpload::start(uploader, {file}, callbacks);
    // A toast ends the run whether it worked or failed, so it serves as the signal here and for
    // the retry.
    ASSERT_TRUE(spinUntil([&] { return !toasts.empty(); }, 60));
    EXPECT_FALSE(toasts[0].isEmpty());
    EXPECT_TRUE(copied.empty());
    EXPECT_EQ(sha256File(file), before);
    // The cut request does not count as received, which is why the log holds exactly one entry
    // after the retry.
    EXPECT_TRUE(cloud.requests("/api/cloud/upload").empty());

    cloud.configure({{"anyToken", true}});
    // The next wait ends as soon as the list has an entry, so the old toast has to go first.
    toasts.clear();
    LibraryUpload::start(uploader, {file}, callbacks);
    ASSERT_TRUE(spinUntil([&] { return !toasts.empty(); }, 60));
    ASSERT_EQ(copied.size(), 1u);
    // The link is the one a first upload gets: the failed attempt used up no id.
    EXPECT_EQ(copied[0].toStdString(), cloud.origin() + "/s/f1");
    const auto sent = cloud.requests("/api/cloud/upload");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].value("bodySha256", ""), before);
    EXPECT_EQ(sha256File(file), before);
}

// Answers only when told to, so an upload stays under way.
class HeldUploader : public LibraryUploader {
public:
    std::vector<std::string> sent;
    std::vector<std::function<void(Outcome)>> waiting;
    // Keeps the callback without calling it, so the run is still open when this returns.
    void upload(const fs::path &file, const std::optional<std::string> &, CloudFilesSpace,
                std::function<void(Outcome)> done) override {
        sent.push_back(file.filename().string());
        waiting.push_back(std::move(done));
    }
    void answerAll() {
        // The list is moved out before the callbacks run, since one that starts another upload
        // would append to the vector being walked. clear() then puts the moved-from vector into a
        // known empty state.
        auto answers = std::move(waiting);
        waiting.clear();
        for (auto &done : answers)
            done({QStringLiteral("https://share/x"), {}});
    }
};

// The paths need not exist, because HeldUploader uses only their names. The record of running
// files is shared between calls of start(), so the test must end each run it begins.
TEST(LibraryUploadRuns, AFileWhoseUploadRunsIsNotSentASecondTime) {
    const fs::path a = "/library/a.png", b = "/library/b.png";
    auto uploader = std::make_shared<HeldUploader>();
    std::vector<QString> toasts;
    LibraryUpload::Callbacks callbacks;
    callbacks.toast = [&](const QString &m, double) { toasts.push_back(m); };
    callbacks.copyText = [](const QString &) {};
    ASSERT_TRUE(LibraryUpload::start(uploader, {a}, callbacks));
    // a runs: a second run of a alone starts nothing, one of a and b sends only b.
    EXPECT_EQ(LibraryUpload::notRunning({a, b}), (std::vector<fs::path>{b}));
    EXPECT_FALSE(LibraryUpload::start(uploader, {a, a}, callbacks));
    // Of a, b and b, a is dropped because it is running and the repeated b is sent once, so the
    // uploader sees a.png and then b.png.
    ASSERT_TRUE(LibraryUpload::start(uploader, {a, b, b}, callbacks));
    EXPECT_EQ(uploader->sent, (std::vector<std::string>{"a.png", "b.png"}));
    uploader->answerAll();
    // One toast for each of the two runs that started; the refused start showed none.
    EXPECT_EQ(toasts.size(), 2u);
    // Both runs ended: a may be sent again.
    ASSERT_TRUE(LibraryUpload::start(uploader, {a}, callbacks));
    EXPECT_EQ(uploader->sent.back(), "a.png");
    // Ends the last run, so a is not left marked as running for later tests.
    uploader->answerAll();
}

} // namespace
