/*
 * Runs ExportPlacement on real temporary folders: naming, moving files, swapping a folder, placing
 * a rendered movie and writing bytes. Most tests put different texts at source and target, run one
 * operation and read back which text lies where, which shows whether a failure spared both the
 * user's file and the export. Cases that need ffmpeg, a second file system or a folder that can be
 * locked skip themselves where the machine has none.
 */
#include "../../support/ReadOnlyFolder.h"

#include "editor/video/ExportPlacement.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace pictavo::test {
namespace {

namespace fs = std::filesystem;

// The stream is a temporary, closed at the end of the statement, so the text is on disk before the
// next step reads it.
void writeText(const fs::path &p, const std::string &text) {
    std::ofstream(p, std::ios::binary) << text;
}

// A missing file reads as an empty string, so a match with a non-empty text also proves that the
// file exists.
std::string readText(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Returns only standard output. A program that cannot start gives an empty string, which callers
// must tell apart from a real answer.
QString run(const QString &program, const QStringList &args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(120000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A 1 s test movie with sound; empty when ffmpeg is missing.
fs::path makeMovie(const QTemporaryDir &dir, const QString &name) {
    const QString path = dir.filePath(name);
    QProcess p;
    p.start("ffmpeg", {"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                       "testsrc2=size=64x36:rate=30:duration=1", "-f", "lavfi", "-i",
                       "sine=frequency=440:duration=1", "-c:v", "libx264", "-pix_fmt", "yuv420p",
                       "-c:a", "aac", "-shortest", path});
    // Covers a program that does not start or takes over a minute, and one that fails, for
    // instance for want of an encoder.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return path.toStdString();
}

// Points HOME at another folder for the lifetime of the object; the destructor puts the old value
// back even when an ASSERT leaves the test early. The variable belongs to the whole process, so
// this does not suit tests running in parallel threads.
class HomeIn {
public:
    explicit HomeIn(const QString &home) : saved_(qgetenv("HOME")) {
        qputenv("HOME", home.toUtf8());
    }
    ~HomeIn() { qputenv("HOME", saved_); }

private:
    QByteArray saved_;
};

TEST(ExportPlacementNames, ExtensionsAreForcedButAMatchingOneInAnyCaseStays) {
    // Only the last suffix is replaced: a.b.c becomes a.b.gif. A matching suffix keeps its own
    // case, as clip.MOV does.
    const struct {
        const char *path, *ext, *expected;
    } cases[] = {
        {"/o/clip.avi", "mov", "/o/clip.mov"}, {"/o/clip", "mov", "/o/clip.mov"},
        {"/o/clip.MOV", "mov", "/o/clip.MOV"}, {"/o/anim.png", "gif", "/o/anim.gif"},
        {"/o/anim", "gif", "/o/anim.gif"},     {"/o/A.GIF", "gif", "/o/A.GIF"},
        {"/o/a.b.c", "gif", "/o/a.b.gif"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ExportPlacement::withExtension(c.path, c.ext).string(), c.expected) << c.path;
}

TEST(ExportPlacementNames, ALeadingTildeIsTheHomeFolder) {
    QTemporaryDir home;
    HomeIn in(home.path());
    const fs::path h = home.path().toStdString();
    EXPECT_EQ(ExportPlacement::expandTilde("~/out/clip.MP4"), h / "out/clip.MP4");
    EXPECT_EQ(ExportPlacement::expandTilde("~"), h);
    // A tilde counts only as the whole first component: neither one deeper in the path nor another
    // user's ~other is expanded.
    EXPECT_EQ(ExportPlacement::expandTilde("/tmp/~x"), fs::path("/tmp/~x"));
    EXPECT_EQ(ExportPlacement::expandTilde("~other/x"), fs::path("~other/x"));
}

TEST(ExportPlacementMove, AFailedMoveKeepsTheFileAlreadyThereAndTheExport) {
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    const fs::path locked = root / "locked";
    fs::create_directories(locked);
    writeText(locked / "clip.mov", "the user's movie");
    writeText(root / "export.mov", "the new export");
    const QByteArray before = QCryptographicHash::hash(
        QByteArray::fromStdString(readText(locked / "clip.mov")), QCryptographicHash::Sha256);
    {
        // Held for this block only: the folder is writable again before the contents are compared
        // and the temporary folder is removed.
        ReadOnlyFolder readOnly(locked);
        // Permissions do not bind every user, root for one, and then the failure cannot be
        // provoked.
        if (!readOnly.holds())
            GTEST_SKIP() << "the folder cannot be made read-only here";
        std::string error;
        EXPECT_FALSE(ExportPlacement::moveFile(root / "export.mov", locked / "clip.mov", &error));
        EXPECT_FALSE(error.empty());
        // placeGIF returns where the GIF ended up, so a failure hands back the source path rather
        // than an error.
        EXPECT_EQ(fs::path(ExportPlacement::placeGIF(root / "export.mov",
                                                     (locked / "clip.gif").string())),
                  root / "export.mov")
            << "a GIF that cannot be placed stays the exporter's own file";
    }
    EXPECT_EQ(QCryptographicHash::hash(QByteArray::fromStdString(readText(locked / "clip.mov")),
                                       QCryptographicHash::Sha256),
              before);
    EXPECT_EQ(readText(root / "export.mov"), "the new export");
}

TEST(ExportPlacementMove, AnExportThatCannotBeMovedLeavesTheUsersFileAlone) {
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    writeText(root / "clip.mov", "the user's movie");
    writeText(root / "anim.gif", "the user's GIF");
    // The source does not exist. Clearing the target before the move would lose the user's file
    // here.
    EXPECT_FALSE(ExportPlacement::moveFile(root / "gone.mov", root / "clip.mov"));
    EXPECT_EQ(readText(root / "clip.mov"), "the user's movie");
    // The path returned on failure is the source as given, even though no file is there.
    EXPECT_EQ(ExportPlacement::placeGIF(root / "gone.gif", (root / "anim.gif").string()),
              root / "gone.gif");
    EXPECT_EQ(readText(root / "anim.gif"), "the user's GIF");
}

TEST(ExportPlacementMove, AMoveReplacesTheFileAndLeavesNoTemporaryBehind) {
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    writeText(root / "old.gif", "old");
    writeText(root / "new.gif", "new");
    EXPECT_TRUE(ExportPlacement::moveFile(root / "new.gif", root / "old.gif"));
    EXPECT_EQ(readText(root / "old.gif"), "new");
    EXPECT_FALSE(fs::exists(root / "new.gif"));
    // Source and target are one file: removing the target first would destroy the only copy.
    EXPECT_TRUE(ExportPlacement::moveFile(root / "old.gif", root / "old.gif"))
        << "the same file moves nothing";
    EXPECT_EQ(readText(root / "old.gif"), "new");
    // Only old.gif may remain; a leftover temporary file under whatever name would raise the
    // count.
    int entries = 0;
    for ([[maybe_unused]] const auto &e : fs::directory_iterator(root))
        ++entries;
    EXPECT_EQ(entries, 1);
}

TEST(ExportPlacementMove, AcrossFileSystemsTheCopyGoesInWhole) {
    struct stat shm {
    }, tmp{};
    QTemporaryDir dir;
    // Differing device numbers mean two file systems, between which a plain rename fails and the
    // contents have to be copied.
    if (::stat("/dev/shm", &shm) != 0 || ::stat(dir.path().toLocal8Bit().constData(), &tmp) != 0 ||
        shm.st_dev == tmp.st_dev)
        GTEST_SKIP() << "no second file system";
    QTemporaryDir source(QStringLiteral("/dev/shm/placement-XXXXXX"));
    ASSERT_TRUE(source.isValid());
    const fs::path from = fs::path(source.path().toStdString()) / "a.gif";
    const fs::path to = fs::path(dir.path().toStdString()) / "b.gif";
    writeText(from, "moving");
    writeText(to, "kept until the copy is whole");
    ASSERT_TRUE(ExportPlacement::moveFile(from, to));
    EXPECT_EQ(readText(to), "moving");
    // After a copy the source must be removed separately for this still to be a move.
    EXPECT_FALSE(fs::exists(from));
}

TEST(ExportPlacementFolder, AnExistingFolderGoesOnlyOnceTheNewOneIsIn) {
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    const fs::path target = root / "Package";
    fs::create_directories(target);
    writeText(target / "mine.txt", "the user's");
    // Never created, so the swap cannot succeed and the existing folder must end up in its place
    // with its contents.
    const fs::path missing = root / ".never-written";
    EXPECT_FALSE(ExportPlacement::replaceFolder(missing, target));
    EXPECT_EQ(readText(target / "mine.txt"), "the user's") << "a failure brings the folder back";

    // A sibling shares the target's parent, which lets the finished folder be renamed into place.
    // Only a path is returned; the caller creates the folder.
    const fs::path temp = ExportPlacement::temporarySibling(target);
    EXPECT_EQ(temp.parent_path(), root);
    fs::create_directories(temp);
    writeText(temp / "Project.fcpxml", "<fcpxml/>");
    ASSERT_TRUE(ExportPlacement::replaceFolder(temp, target));
    EXPECT_EQ(readText(target / "Project.fcpxml"), "<fcpxml/>");
    EXPECT_FALSE(fs::exists(temp));
    int entries = 0;
    for ([[maybe_unused]] const auto &e : fs::directory_iterator(root))
        ++entries;
    EXPECT_EQ(entries, 1) << "the old folder set aside is gone";
}

TEST(ExportPlacementMovie, AnMP4PathIsRewrappedLosslesslyWithTheIndexFirst) {
    QTemporaryDir dir, home;
    const fs::path movie = makeMovie(dir, "render.mov");
    if (movie.empty())
        GTEST_SKIP() << "ffmpeg is missing";
    const QString reference = dir.filePath("reference.mov");
    // The rendered movie is gone after a successful placement, so a copy is kept to compare with.
    ASSERT_TRUE(QFile::copy(QString::fromStdString(movie.string()), reference));
    HomeIn in(home.path());
    // The out folder does not exist in the fresh home; it is made on the way, and the upper-case
    // MP4 stays as typed.
    const fs::path final = ExportPlacement::relocateMovie(movie, "~/out/clip.MP4");
    EXPECT_EQ(final, fs::path(home.path().toStdString()) / "out/clip.MP4");
    ASSERT_TRUE(fs::exists(final));
    EXPECT_FALSE(fs::exists(movie)) << "the rendered movie goes once re-wrapped";
    const QString out = QString::fromStdString(final.string());
    EXPECT_TRUE(run("ffprobe", {"-v", "error", "-show_entries", "format=format_name", "-of",
                                "default=nw=1:nk=1", out})
                    .contains("mp4"));
    // Copies the streams without decoding and prints a hash for each packet. The X at index 3 is
    // replaced by the input path below.
    const QStringList md5 = {"-loglevel", "error", "-i", "X",        "-map", "0",
                             "-c",        "copy",  "-f", "framemd5", "-"};
    QStringList a = md5, b = md5;
    a[3] = reference;
    b[3] = out;
    const QString fromMov = run("ffmpeg", a), fromMp4 = run("ffmpeg", b);
    // Two failed runs would both be empty and compare equal, so one is checked for content first.
    EXPECT_FALSE(fromMov.isEmpty());
    EXPECT_EQ(fromMov, fromMp4) << "every packet is the same";
    // The index (moov) comes before the media data (mdat).
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray head = f.readAll();
    // With the index in front, playback can start before the whole file has been read.
    EXPECT_LT(head.indexOf("moov"), head.indexOf("mdat"));
}

TEST(ExportPlacementMovie, OtherExtensionsBecomeMovAndAFailedRewrapFallsBack) {
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    const struct {
        const char *requested, *expected;
    } cases[] = {{"sub/clip.avi", "sub/clip.mov"},
                 {"clip", "clip.mov"},
                 {"m.mov", "m.mov"},
                 {"a.m4v", "a.mov"}}; // not a movie: the re-wrap fails, the move to .mov does not
    for (const auto &c : cases) {
        const fs::path rendered = root / "rendered.mov";
        // Written anew for each case because the move takes it away.
        writeText(rendered, "not really a movie");
        const fs::path final =
            ExportPlacement::relocateMovie(rendered, (root / c.requested).string());
        EXPECT_EQ(final, root / c.expected) << c.requested;
        EXPECT_EQ(readText(final), "not really a movie");
        EXPECT_FALSE(fs::exists(rendered));
    }
    EXPECT_FALSE(fs::exists(root / "a.m4v")) << "a failed re-wrap leaves no partial file";
}

TEST(ExportPlacementWrite, BytesAtARequestedPathMakeTheirFolders) {
    QTemporaryDir dir;
    // Neither a nor a/b exists yet, so both levels have to be created.
    const fs::path target = fs::path(dir.path().toStdString()) / "a/b/shot.png";
    ASSERT_TRUE(ExportPlacement::writeAt(target, "png bytes"));
    EXPECT_EQ(readText(target), "png bytes");
}

} // namespace
} // namespace pictavo::test
