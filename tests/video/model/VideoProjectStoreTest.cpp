// The project files on disk: their names, the atomic save and what it keeps, and load's answers
// to missing, damaged and hostile files.
#include "video/model/VideoProjectStore.h"

#include "ProjectSchema.h"
#include "ReadOnlyFolder.h"
#include "foundation/DecodeError.h"
#include "platform/DebugLog.h"
#include "video/model/VideoProjectError.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>

using namespace pictavo;
namespace fs = std::filesystem;

namespace {

std::string fileText(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    // The empty braces are the end-of-stream iterator. A file that cannot be opened reads as an
    // empty text, so comparing with the expected content also shows that the file exists.
    return {std::istreambuf_iterator<char>(in), {}};
}

void putText(const fs::path &p, const std::string &text) {
    // An existing file is truncated first, and the temporary stream closes with the statement, so
    // the store sees the complete text on its next call.
    std::ofstream(p, std::ios::binary) << text;
}

QByteArray sha256(const fs::path &p) {
    QFile f(QString::fromStdString(p.string()));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Hex text of the digest, 64 characters for a readable file. One that cannot be opened gives
    // an empty array, which therefore never equals the hash taken of a saved project.
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
}

// Each call builds the same project, so a test may save one and compare the file with the text of
// another.
VideoProject editedProject() {
    VideoProject p;
    p.trimIn = 1;
    p.trimOut = 4;
    p.removedRanges = {{2, 2.5}};
    p.transitions = {{0, VideoTransitionType::slideDown, 0.4}};
    p.baseMuted = true;
    return p;
}

} // namespace

// A video's project is its full file name with a dot in front and .pvproj behind; keeping the
// extension lets clip.mov and clip.mp4 have separate projects in one folder. Only a last extension
// of .pvvproj, in either case, makes the file its own project: x.pvvproj.mov is still a video.
// Posters are hidden files for both kinds.
TEST(VideoProjectStore, FileNames) {
    const struct {
        const char *url, *sidecar, *poster;
    } cases[] = {
        {"/a/b/Film.MOV", "/a/b/.Film.MOV.pvproj", "/a/b/.Film.MOV.pvposter.png"},
        {"/a/b/clip.mov", "/a/b/.clip.mov.pvproj", "/a/b/.clip.mov.pvposter.png"},
        {"/a/b/Blank.PVVPROJ", "/a/b/Blank.PVVPROJ", "/a/b/.Blank.PVVPROJ.pvposter.png"},
        {"/a/b/Blank.pvvproj", "/a/b/Blank.pvvproj", "/a/b/.Blank.pvvproj.pvposter.png"},
        {"/a/b/x.pvvproj.mov", "/a/b/.x.pvvproj.mov.pvproj", "/a/b/.x.pvvproj.mov.pvposter.png"},
        {"/a/anim.gif", "/a/.anim.gif.pvproj", "/a/.anim.gif.pvposter.png"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(VideoProjectStore::sidecarURL(c.url), fs::path(c.sidecar)) << c.url;
        EXPECT_EQ(VideoProjectStore::posterURL(c.url), fs::path(c.poster)) << c.url;
    }
}

TEST(VideoProjectStore, SaveWritesTheHiddenSidecarAndLoadReadsTheSameEdit) {
    QTemporaryDir dir;
    const fs::path movie = fs::path(dir.path().toStdString()) / "clip.mov";
    // A missing project is an ordinary answer, an empty optional; exceptions are kept for files
    // that exist and cannot be read.
    EXPECT_FALSE(VideoProjectStore::load(movie).has_value()); // no project yet
    const VideoProject p = editedProject();
    ASSERT_TRUE(VideoProjectStore::save(p, movie));
    const fs::path sidecar = movie.parent_path() / ".clip.mov.pvproj";
    EXPECT_EQ(fileText(sidecar), p.toJsonText()); // compact, nothing else
    EXPECT_EQ(test::projectSchemaErrors(QString::fromStdString(sidecar.string())), QString());
    const auto back = VideoProjectStore::load(movie);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->toJsonText(), p.toJsonText());
    EXPECT_EQ(back->transitions, p.transitions);

    // A blank project is its own file.
    const fs::path blank = movie.parent_path() / "Blank.PVVPROJ";
    VideoProject b;
    b.blankBase = {640, 360, 3, 0, 1, 0, 1};
    ASSERT_TRUE(VideoProjectStore::save(b, blank));
    // Saving a blank project must write the named file itself; a sidecar beside it would be a
    // second copy that load does not look at.
    EXPECT_FALSE(fs::exists(movie.parent_path() / ".Blank.PVVPROJ.pvproj"));
    EXPECT_EQ(test::projectSchemaErrors(QString::fromStdString(blank.string())), QString());
    const auto blankBack = VideoProjectStore::load(blank);
    ASSERT_TRUE(blankBack.has_value());
    EXPECT_TRUE(blankBack->isBlank());
    EXPECT_EQ(blankBack->blankColor(), Color::rgba(0, 1, 0, 1));
    // No temporary file is left behind.
    int files = 0;
    for ([[maybe_unused]] const auto &e : fs::directory_iterator(movie.parent_path()))
        ++files;
    // The two are the sidecar and the blank project. The movie was never created, so neither save
    // nor load needs it to exist, and directory_iterator lists dot files, so a hidden leftover
    // would be counted.
    EXPECT_EQ(files, 2);
}

TEST(VideoProjectStore, FailedSaveLeavesTheOldProjectAsItWas) {
    QTemporaryDir dir;
    const fs::path folder = dir.path().toStdString();
    const fs::path movie = folder / "Film.MOV";
    ASSERT_TRUE(VideoProjectStore::save(editedProject(), movie));
    const fs::path sidecar = folder / ".Film.MOV.pvproj";
    const QByteArray before = sha256(sidecar);

    // A number JSON cannot hold: nothing written.
    VideoProject bad = editedProject();
    // Encoding this project throws, as the coding tests show. save turns that into false and a log
    // line, and has to encode before it touches the old file.
    bad.baseVolume = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(VideoProjectStore::save(bad, movie));
    EXPECT_EQ(sha256(sidecar), before);
    EXPECT_NE(DebugLog::tail().find("video project: not saved"), std::string::npos);

    // A folder that cannot be written.
    {
        test::ReadOnlyFolder readOnly(folder);
        // If the folder still took writes, the save below would succeed for a reason that has
        // nothing to do with the store, so the test stops here.
        ASSERT_TRUE(readOnly.holds());
        VideoProject other = editedProject();
        other.trimOut = 99;
        EXPECT_FALSE(VideoProjectStore::save(other, movie));
    }
    EXPECT_EQ(sha256(sidecar), before);
    // The old project decodes, so neither failed save had cause to back it up.
    EXPECT_FALSE(fs::exists(folder / ".Film.MOV.pvproj.bak"));
}

// save reads the project already in place before replacing it. If that does not decode, its bytes
// are moved or copied to the .bak name first, so an edit made by another build is not lost to an
// overwrite.
TEST(VideoProjectStore, SaveKeepsAnUndecodableProjectAsBackupFirst) {
    QTemporaryDir dir;
    const fs::path folder = dir.path().toStdString();
    const fs::path movie = folder / "clip.mov";
    const fs::path sidecar = folder / ".clip.mov.pvproj";
    const fs::path backup = folder / ".clip.mov.pvproj.bak";
    // A newer build's file: a key of a type this build does not read.
    const std::string newer = R"({"trimIn":1,"trimOut":"00:00:04"})";
    putText(sidecar, newer);
    // The text is valid JSON with a string where a number belongs, hence DecodeError and not the
    // notJSON reason.
    EXPECT_THROW(VideoProjectStore::load(movie), DecodeError);
    ASSERT_TRUE(VideoProjectStore::save(editedProject(), movie));
    EXPECT_EQ(fileText(backup), newer);
    EXPECT_EQ(fileText(sidecar), editedProject().toJsonText());

    // A sidecar that decodes is replaced without a new backup.
    VideoProject changed = editedProject();
    // A different trim makes the new sidecar differ from the one before, so the last comparison
    // proves that it was replaced.
    changed.trimOut = 8;
    ASSERT_TRUE(VideoProjectStore::save(changed, movie));
    EXPECT_EQ(fileText(backup), newer);

    // A damaged one later replaces the older backup: one backup, of the latest damaged file.
    putText(sidecar, "{\"trimIn\":");
    // This file is cut off in the middle and is not JSON at all. It earns a backup just like the
    // wrongly typed one above: both ways of failing to load count.
    ASSERT_TRUE(VideoProjectStore::save(changed, movie));
    EXPECT_EQ(fileText(backup), "{\"trimIn\":");
    EXPECT_EQ(fileText(sidecar), changed.toJsonText());
}

TEST(VideoProjectStore, SaveThatCannotKeepTheBackupWritesNothing) {
    QTemporaryDir dir;
    const fs::path folder = dir.path().toStdString();
    const fs::path movie = folder / "clip.mov";
    const fs::path sidecar = folder / ".clip.mov.pvproj";
    putText(sidecar, "not a project");
    // The backup's place is taken by a folder, which no file can replace.
    fs::create_directory(folder / ".clip.mov.pvproj.bak");
    // The backup comes before the write, and its failure ends the save. In the other order the
    // only copy of the unreadable file would already be gone.
    EXPECT_FALSE(VideoProjectStore::save(editedProject(), movie));
    EXPECT_EQ(fileText(sidecar), "not a project");
}

TEST(VideoProjectStore, LoadRefusesDamagedAndHostileFilesWithAReason) {
    QTemporaryDir dir;
    const fs::path folder = dir.path().toStdString();
    using R = VideoProjectError::Reason;
    const struct {
        const char *name;
        std::string text;
        // Text that is no JSON gives notJSON, while JSON of the wrong shape gives a DecodeError.
        // 1e999 belongs to the first kind, since it overflows a double in the parser. The deeply
        // nested arrays must be refused without exhausting the stack.
        std::optional<R> reason; // none: a DecodeError
    } cases[] = {
        {"a.mov", "", R::notJSON},
        {"b.mov", "{\"trimIn\": 1,", R::notJSON},
        {"c.mov", "\xff\xfe{}", R::notJSON},
        {"d.mov", std::string(200000, '[') + std::string(200000, ']'), std::nullopt},
        {"e.mov", "[]", std::nullopt},
        {"f.mov", R"({"trimIn":1e999})", R::notJSON},
        {"g.mov", R"({"blankBase":[1,2,3,"red"]})", std::nullopt},
    };
    for (const auto &c : cases) {
        putText(folder / (std::string(".") + c.name + ".pvproj"), c.text);
        try {
            (void)VideoProjectStore::load(folder / c.name);
            ADD_FAILURE() << c.name << " was read";
        } catch (const VideoProjectError &e) {
            // Where a DecodeError is expected the reason is empty, and an empty optional equals no
            // reason, so the wrong exception type fails here; the other handler checks the
            // reverse.
            EXPECT_EQ(std::optional<R>(e.reason()), c.reason) << c.name;
            EXPECT_FALSE(e.localizedDescription().isEmpty());
        } catch (const DecodeError &e) {
            EXPECT_FALSE(c.reason.has_value()) << c.name << ": " << e.what();
        }
    }

    // A folder in the project's place, and a file above the size limit (sparse, nothing read).
    fs::create_directory(folder / ".dir.mov.pvproj");
    try {
        (void)VideoProjectStore::load(folder / "dir.mov");
        ADD_FAILURE() << "a folder was read";
    } catch (const VideoProjectError &e) {
        EXPECT_EQ(e.reason(), R::notRegularFile);
    }
    const fs::path huge = folder / ".huge.mov.pvproj";
    putText(huge, "{}");
    // One byte over the limit is enough to be refused. The added bytes are zeros, which would fail
    // as notJSON if parsed, so the reason tooLarge shows that the size is checked first.
    fs::resize_file(huge, VideoProjectStore::maxProjectBytes + 1);
    try {
        (void)VideoProjectStore::load(folder / "huge.mov");
        ADD_FAILURE() << "an oversized file was read";
    } catch (const VideoProjectError &e) {
        EXPECT_EQ(e.reason(), R::tooLarge);
    }
}
