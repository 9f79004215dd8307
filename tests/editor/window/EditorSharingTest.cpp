/*
 * Exercises the ways an image leaves the editor: the clipboard, a pin, a shared file and a drag.
 * The editor tests present a freshly written shot, add a rectangle as the edit, and then look at
 * both the result and the unsaved state. Copying, pinning and sharing leave the edit unsaved,
 * while masterForSharing writes it to the library file. The folder test needs no editor and calls
 * writeShareFile with a time of its own choosing.
 */
#include "editor/window/EditorSharing.h"
#include "EditorWindowFixture.h"
#include "TestEnvironment.h"
#include "document/payload/PNGSidecar.h"
#include "kit/controls/EditorButtons.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <sys/stat.h>

using namespace pictavo;
using namespace pictavo::test;
namespace fs = std::filesystem;

namespace {

fs::path sharingTempDir(const std::string &name) {
    const auto dir = test::tempHome() / ("sharing-" + name);
    // Leftovers of an earlier run go first, since the tests below count on an empty folder.
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

unsigned sharingMode(const fs::path &p) {
    struct stat st {};
    // lstat reports on a link itself and not on its target. A missing path gives 0, which matches
    // none of the expected modes, and the mask 07777 keeps the set-id and sticky bits, so a match
    // with 0700 also shows that none of them is set.
    return lstat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

} // namespace

using EditorSharingTest = EditorWindowTest;

TEST_F(EditorSharingTest, CopyOffersPngAndTiffAndLeavesEditsUnsaved) {
    AnnotationEditor::present(shot(writeShot("share-copy.png", 240, 160)));
    AnnotationEditor *e = AnnotationEditor::debugCurrent();
    ASSERT_NE(e, nullptr);
    addRectangle(*e);
    auto *copy = e->window()->findChild<EditorIconButton *>(QStringLiteral("doc.on.doc"));
    ASSERT_NE(copy, nullptr);
    // Clicking the real button, found by its object name, tests its wiring along with the copy.
    copy->click();
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    EXPECT_TRUE(mime->formats().contains(QStringLiteral("image/png")));
    EXPECT_TRUE(mime->formats().contains(QStringLiteral("image/tiff")));
    QImage png;
    // A listed format proves little by itself, so both are decoded and must come out at the shot's
    // full size.
    ASSERT_TRUE(png.loadFromData(mime->data(QStringLiteral("image/png")), "PNG"));
    EXPECT_EQ(png.size(), QSize(240, 160));
    QImage tiff;
    ASSERT_TRUE(tiff.loadFromData(mime->data(QStringLiteral("image/tiff")), "TIFF"));
    EXPECT_EQ(tiff.size(), QSize(240, 160));
    EXPECT_TRUE(e->hasUnsavedEdits());
}

TEST_F(EditorSharingTest, PinHandsTheImageToTheShellOnlyWhenItPins) {
    AnnotationEditor::present(shot(writeShot("share-pin.png", 200, 100)));
    AnnotationEditor *e = AnnotationEditor::debugCurrent();
    ASSERT_NE(e, nullptr);
    // Before the edit, and before this test sets its hook, pinImage reports false and the button
    // is disabled.
    EXPECT_FALSE(EditorSharing::pinImage(*e));
    auto *pin = e->window()->findChild<EditorIconButton *>(QStringLiteral("pin"));
    ASSERT_NE(pin, nullptr);
    EXPECT_FALSE(pin->isEnabled());

    std::vector<QSize> pinned;
    AnnotationEditor::shellHooks().pinCapture = [&](const CapturedImage &c) {
        pinned.push_back(c.cgImage.size());
    };
    addRectangle(*e);
    EXPECT_TRUE(EditorSharing::pinImage(*e));
    EXPECT_TRUE(EditorSharing::pinImage(*e));
    // The hook ran once for each successful call: a second pin of the same image is handed over
    // again, not merged with the first.
    EXPECT_EQ(pinned, (std::vector<QSize>{{200, 100}, {200, 100}}));
    EXPECT_TRUE(e->hasUnsavedEdits());
}

// The share folder is private, its file too, and yesterday's files go.
TEST(ShareFolder, WritesPrivatelyAndPrunesOldFiles) {
    const auto root = sharingTempDir("folder");
    const auto folder = root / "pictavo";
    const QByteArray png("\x89PNG fake", 9);
    // Every write gets this same instant, so the ages set below are exact however long the test
    // takes.
    const auto now = fs::file_time_type::clock::now();

    const auto first = EditorSharing::writeShareFile(folder, "a.png", png, now);
    ASSERT_TRUE(first);
    EXPECT_EQ(sharingMode(folder), 0700u);
    EXPECT_EQ(sharingMode(*first), 0600u);
    fs::last_write_time(*first, now - std::chrono::hours(25));
    const auto young = EditorSharing::writeShareFile(folder, "b.png", png, now);
    ASSERT_TRUE(young);
    fs::last_write_time(*young, now - std::chrono::hours(23));
    // Old files are pruned as part of a write. At this third one a.png is 25 hours old and b.png
    // 23, either side of one day, so the first goes and the second stays.
    ASSERT_TRUE(EditorSharing::writeShareFile(folder, "c.png", png, now));
    EXPECT_FALSE(fs::exists(*first));
    EXPECT_TRUE(fs::exists(*young));

    // Only a plain file name is accepted: an empty one, one with a separator, or a dot entry gives
    // no file.
    for (const char *bad : {"", "../x.png", "sub/x.png", "..", "."}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(EditorSharing::writeShareFile(folder, bad, png, now));
    }
    // A folder that is a link (to anywhere) is not written into.
    fs::create_directories(root / "elsewhere");
    // Looking into the link's target afterwards shows that the refusal left nothing behind there.
    fs::create_directory_symlink(root / "elsewhere", root / "link");
    EXPECT_FALSE(EditorSharing::writeShareFile(root / "link", "a.png", png, now));
    EXPECT_TRUE(fs::is_empty(root / "elsewhere"));
}

TEST_F(EditorSharingTest, ShareWritesIntoTheRuntimeFolder) {
    const auto runtime = sharingTempDir("runtime");
    // The XDG rules want a runtime folder that its user alone can enter, hence mode 0700.
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime.string()));
    AnnotationEditor::present(shot(writeShot("share-file.png", 120, 80)));
    AnnotationEditor *e = AnnotationEditor::debugCurrent();
    ASSERT_NE(e, nullptr);
    addRectangle(*e);
    const auto file = EditorSharing::shareImage(*e);
    qputenv("XDG_RUNTIME_DIR", saved);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->parent_path(), runtime / "pictavo");
    EXPECT_EQ(QImage(QString::fromStdString(file->string())).size(), QSize(120, 80));
    EXPECT_TRUE(e->hasUnsavedEdits());
}

// The drag takes the library file: written first when edited, untouched when saved.
TEST_F(EditorSharingTest, DragOutSavesAnEditedDocumentFirst) {
    const auto file = writeShot("share-drag.png", 160, 120);
    AnnotationEditor::present(shot(file));
    AnnotationEditor *e = AnnotationEditor::debugCurrent();
    ASSERT_NE(e, nullptr);

    // An hour-old time makes a rewrite show up even where the file system keeps coarse timestamps.
    fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(1));
    // Read back instead of reusing the value just set, because the file system may round it.
    const auto before = fs::last_write_time(file);
    auto clean = EditorSharing::masterForSharing(*e);
    ASSERT_TRUE(clean);
    EXPECT_EQ(clean->url.toLocalFile().toStdString(), file.string());
    EXPECT_EQ(fs::last_write_time(file), before);

    addRectangle(*e);
    ASSERT_TRUE(e->hasUnsavedEdits());
    // The window's modified mark must follow the unsaved state, set by the edit and cleared by the
    // save.
    ASSERT_TRUE(e->window()->isWindowModified());
    auto edited = EditorSharing::masterForSharing(*e);
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->url.toLocalFile().toStdString(), file.string());
    EXPECT_EQ(edited->image.size(), QSize(160, 120));
    EXPECT_FALSE(e->hasUnsavedEdits());
    EXPECT_FALSE(e->window()->isWindowModified());
    QFile f(QString::fromStdString(file.string()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The saved PNG carries its annotations as data, so finding one entry shows that the rectangle
    // reached the disk as an object and not just as pixels.
    const auto payload = PNGSidecar::extract(f.readAll());
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->annotations.size(), 1u);
}
