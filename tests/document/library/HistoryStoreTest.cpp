/*
 * Runs the HistoryStore functions on real files and checks what they return, what lies on disk
 * afterwards and which change notifications went out. The tests build files under the fixture's
 * `root`, the library folder, while `outside` holds things that links and odd paths must not
 * reach. HistoryStore keeps a browsed subfolder between calls, so a test that sets one with
 * `setCurrentSubfolder` changes what later calls such as `recent`, `totalCount` and
 * `createSubfolder` work on. Failures that give no other sign are looked up in the tail of the
 * debug log.
 */
#include "GifBytes.h"
#include "LibraryFixture.h"
#include "ReadOnlyFolder.h"

#include "platform/GifFrameCount.h"
#include "document/library/HistoryStore.h"
#include "platform/DebugLog.h"
#include "platform/NotificationCenter.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <fstream>

namespace pictavo {
namespace {

namespace fs = std::filesystem;
using test::LibraryFixture;

// Adds a counter of HistoryStore change notifications to the library fixture, and a helper that
// makes a movie with its sidecars.
class HistoryStoreTest : public LibraryFixture {
protected:
    void SetUp() override {
        LibraryFixture::SetUp();
        // The callback captures `this`, so the observer must not outlive the test object. TearDown
        // removes it before the base class cleans up, which also keeps that cleanup out of the
        // count.
        token_ = NotificationCenter::shared().addObserver(
            HistoryStore::didChange, [this](const Notification &) { ++posts; });
    }
    void TearDown() override {
        NotificationCenter::shared().removeObserver(token_);
        LibraryFixture::TearDown();
    }
    // A movie with both sidecars.
    fs::path editedMovie(const fs::path &folder, const std::string &name) {
        // A sidecar is named after the whole file name, extension included, with a leading dot:
        // `rec.mov` has `.rec.mov.pvproj` and `.rec.mov.pvposter.png`. The contents keep the name
        // given here, so a test can still tell whose bytes it reads after a rename.
        writeFile(folder / name, "MOV:" + name);
        writeFile(folder / ("." + name + ".pvproj"), "PROJ:" + name);
        writeFile(folder / ("." + name + ".pvposter.png"), "POSTER:" + name);
        return folder / name;
    }
    // Notifications seen since SetUp. Tests that have already caused some compare against a value
    // taken just before the call they check.
    int posts = 0;

private:
    NotificationCenter::Token token_ = 0;
};

TEST_F(HistoryStoreTest, RecentListsCapturesNewestFirstByExtensionOnly) {
    writeFile(root / "old.png");
    writeFile(root / "SHOT.PNG");
    writeFile(root / "clip.mov");
    writeFile(root / "notes.txt");
    writeFile(root / ".hidden.png");
    writeFile(root / ".clip.mov.pvproj");
    // Files written back to back may have nearly equal times, so the ages are set by hand. A
    // larger number is older: 48, 2 and 1 put `clip.mov` first and `old.png` last.
    age(root / "old.png", 48);
    age(root / "SHOT.PNG", 2);
    age(root / "clip.mov", 1);
    const auto recent = HistoryStore::recent(10);
    // Three of the six files count: `notes.txt` has no capture extension and the two dot files are
    // hidden, even the one ending in `.png`. `SHOT.PNG` shows that the extension's case does not
    // matter.
    ASSERT_EQ(recent.size(), 3u);
    EXPECT_EQ(recent[0].filename(), "clip.mov");
    EXPECT_EQ(recent[1].filename(), "SHOT.PNG");
    EXPECT_EQ(recent[2].filename(), "old.png");
    EXPECT_EQ(HistoryStore::recent(2).size(), 2u);
    EXPECT_EQ(HistoryStore::totalCount(), 3);
    // The current folder does not fall back to the root when it is missing.
    ASSERT_TRUE(HistoryStore::setCurrentSubfolder("gone"));
    // The folder `gone` was accepted above although it does not exist, so the missing folder has
    // to be dealt with here, when it is listed.
    EXPECT_TRUE(HistoryStore::recent(10).empty());
    EXPECT_EQ(HistoryStore::totalCount(), 0);
}

TEST_F(HistoryStoreTest, LimitsOfZeroOrLessListNothing) {
    for (const char *name : {"a.png", "b.png", "c.png"})
        writeFile(root / name);
    struct Case {
        int limit;
        size_t listed;
    };
    // A negative limit must not turn into a huge unsigned one: -1 lists nothing, just like 0. A
    // limit above the number of files lists them all, so 10 gives 3.
    const Case cases[] = {{-1, 0}, {-100, 0}, {0, 0}, {1, 1}, {10, 3}};
    for (const auto &c : cases) {
        EXPECT_EQ(HistoryStore::recentWithDates(c.limit).size(), c.listed) << c.limit;
        const auto l = HistoryStore::listing(root, "", c.limit);
        EXPECT_EQ(l.files.size(), c.listed) << c.limit;
        // The total tells how many files match, whatever the limit, so it stays 3 even when no
        // file is listed.
        EXPECT_EQ(l.total, 3) << c.limit;
    }
}

TEST_F(HistoryStoreTest, ListingsNeverShowOrCountWhatALinkOutsideLeadsTo) {
    writeFile(outside / "private.png");
    writeFile(outside / "more/private.mov");
    writeFile(root / "mine.png");
    writeFile(root / "Work/shot.png");
    fs::create_symlink(outside / "private.png", root / "out.png");
    fs::create_symlink(root / "mine.png", root / "alias.png"); // stays inside: listed
    fs::create_directory_symlink(outside, root / "Elsewhere");
    fs::create_symlink(outside / "private.png", root / "Work/out.png");
    fs::create_directory_symlink(outside / "more", root / "Work/More");

    // Sorted by name because these files are written in quick succession and their order by date
    // is not what is being checked. The parameter is generic so that both paths and plain strings
    // can be passed.
    const auto names = [](const auto &files) {
        std::vector<std::string> out;
        for (const auto &f : files)
            out.push_back(fs::path(f).filename().string());
        std::sort(out.begin(), out.end());
        return out;
    };
    const std::vector<std::string> expected{"alias.png", "mine.png"};
    EXPECT_EQ(names(HistoryStore::recent(10)), expected);
    EXPECT_EQ(HistoryStore::totalCount(), 2);

    const auto l = HistoryStore::listing(root, "", 10);
    std::vector<std::string> listed;
    for (const auto &f : l.files)
        listed.push_back(f.url);
    EXPECT_EQ(names(listed), expected);
    ASSERT_EQ(l.folders.size(), 1u);
    EXPECT_EQ(l.folders[0].name, "Work");
    // Just `Work/shot.png` counts. `Work/out.png` is a link to a file outside, and `Work/More` a
    // link to a folder outside that holds a movie; following either would give 2 or more.
    EXPECT_EQ(l.folders[0].count, 1);

    // `Elsewhere` is a link out of the library, so neither the subfolder list nor the tree may
    // offer it as a folder to browse.
    EXPECT_EQ(HistoryStore::subfolders(std::nullopt), std::vector<std::string>{"Work"});
    const auto tree = HistoryStore::folderTreePaths(std::nullopt, 0);
    ASSERT_EQ(tree.size(), 1u);
    EXPECT_EQ(tree[0].path, "Work");
}

TEST_F(HistoryStoreTest, ListingFiltersFilesByFoldedQueryAndCountsFolders) {
    writeFile(root / "Pictavo shot.png");
    writeFile(root / "Café Résumé.jpg");
    writeFile(root / "other.png");
    writeFile(root / "f10/a.png");
    writeFile(root / "f9/a.png");
    writeFile(root / "f9/.hidden.png");
    writeFile(root / "f9/readme.txt");
    writeFile(root / "f9/deep/b.mov");
    struct Case {
        const char *query;
        int total;
    };
    // The query matches part of a name with case and accents folded: `SHOT` finds `Pictavo
    // shot.png`, and `cafe resume` finds `Café Résumé.jpg`.
    const Case cases[] = {{"", 3}, {"SHOT", 1}, {"cafe resume", 1}, {"zzz", 0}};
    for (const auto &c : cases) {
        const auto l = HistoryStore::listing(root, c.query, 100);
        EXPECT_EQ(l.total, c.total) << c.query;
        EXPECT_FALSE(l.error);
        ASSERT_EQ(l.folders.size(), 2u) << "folders are never filtered";
        EXPECT_EQ(l.folders[0].name, "f9"); // digits compare by value
        // The count goes into nested folders: `f9/a.png` and `f9/deep/b.mov` make 2, while the
        // hidden picture and the text file are left out.
        EXPECT_EQ(l.folders[0].count, 2);
        EXPECT_EQ(l.folders[1].name, "f10");
        EXPECT_EQ(l.folders[1].count, 1);
    }
    const auto limited = HistoryStore::listing(root, "", 1);
    EXPECT_EQ(limited.files.size(), 1u);
    EXPECT_EQ(limited.total, 3);

    const auto missing = HistoryStore::listing(root / "nope", "", 10);
    EXPECT_TRUE(missing.error);
    // This folder exists, unlike the one before, but lies outside the library. It is reported as
    // an error rather than as an empty listing.
    const auto away = HistoryStore::listing(outside, "", 10);
    EXPECT_TRUE(away.error);

    // The stop is requested before the call, so the result does not depend on timing. The same
    // folder listed two subfolders and three files above; a stopped listing comes back empty.
    std::stop_source stop;
    stop.request_stop();
    const auto cancelled = HistoryStore::listing(root, "", 10, stop.get_token());
    EXPECT_TRUE(cancelled.folders.empty());
    EXPECT_EQ(cancelled.total, 0);
}

TEST_F(HistoryStoreTest, CaptureCountStopsAtTheNinthLevel) {
    fs::path p = root / "top";
    for (int level = 1; level <= 10; ++level) {
        // The path grows with each pass, so every folder on the one long chain holds a single
        // shot: `top/l1/shot.png`, `top/l1/l2/shot.png` and so on.
        p /= "l" + std::to_string(level);
        writeFile(p / "shot.png");
    }
    // Below "top" the shots lie at levels 2 to 11 (l1 is level 1); those at level 9 and deeper
    // are neither reached nor counted.
    const auto l = HistoryStore::listing(root, "", 10);
    ASSERT_EQ(l.folders.size(), 1u);
    // Levels 2 to 8 hold one shot each, which makes 7. The three at levels 9, 10 and 11 are left
    // out.
    EXPECT_EQ(l.folders[0].count, 7);
}

TEST_F(HistoryStoreTest, FolderTreeCoversFourLevelsAndCapsEachLevel) {
    fs::create_directories(root / "a/b/c/d/e");
    auto tree = HistoryStore::folderTreePaths(std::nullopt, 0);
    // Depths run from 0 for `a` to 3 for `a/b/c/d`, so `a/b/c/d/e`, at depth 4, is missing from
    // the tree.
    ASSERT_EQ(tree.size(), 4u);
    EXPECT_EQ(tree[3].path, "a/b/c/d");
    EXPECT_EQ(tree[3].depth, 3);

    for (int i = 0; i < 250; ++i)
        fs::create_directories(root / ("many/x" + std::to_string(i)));
    // The second argument is the depth given to the first level listed. Starting at 1 inside
    // `many`, all 250 folders lie on one level and run into its cap.
    tree = HistoryStore::folderTreePaths(std::string("many"), 1);
    EXPECT_EQ(tree.size(), 201u); // stops after the entry that passed 200
    EXPECT_EQ(tree.front().path, "many/x0");
    // Depth 3 is the last one covered, so a walk that starts at 4 returns nothing although the
    // root has folders.
    EXPECT_TRUE(HistoryStore::folderTreePaths(std::nullopt, 4).empty());
}

TEST_F(HistoryStoreTest, ParentSubfolder) {
    struct Case {
        std::optional<std::string> current;
        std::optional<std::string> parent;
    };
    // An absent value stands for the root, so the parent of `a` and the parent of the root both
    // come back absent. Stray slashes are dropped first: `a//b/c/` is stored as `a/b/c`, whose
    // parent is `a/b`.
    const Case cases[] = {
        {std::nullopt, std::nullopt}, {"a", std::nullopt}, {"a/b", "a"}, {"a//b/c/", "a/b"}};
    for (const auto &c : cases) {
        ASSERT_TRUE(HistoryStore::setCurrentSubfolder(c.current));
        EXPECT_EQ(HistoryStore::parentSubfolder(), c.parent) << c.current.value_or("(root)");
    }
}

TEST_F(HistoryStoreTest, SubfolderPathsWithStraySlashesAreNormalised) {
    fs::create_directories(root / "A/B");
    struct Case {
        const char *typed;
        std::optional<std::string> stored; // nullopt: the root
    };
    const Case cases[] = {
        {"/A/B/", "A/B"}, {"A//B", "A/B"}, {"//A", "A"}, {"A/", "A"}, {"/", std::nullopt},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(HistoryStore::setCurrentSubfolder(std::string(c.typed))) << c.typed;
        EXPECT_EQ(HistoryStore::currentSubfolder(), c.stored) << c.typed;
        // `folderURL` gets the path as typed, not the stored one, so it has to normalise by itself
        // and reach the same folder.
        EXPECT_EQ(HistoryStore::folderURL(std::string(c.typed)), c.stored ? root / *c.stored : root)
            << c.typed;
    }
    writeFile(root / "A/B/shot.png");
    ASSERT_TRUE(HistoryStore::setCurrentSubfolder(std::string("/A/B/")));
    EXPECT_EQ(HistoryStore::totalCount(), 1);
    EXPECT_EQ(HistoryStore::parentSubfolder(), "A");
    // Normalising does not open a way out.
    for (const char *bad : {"/../outside", "//..//outside/", "/A/../../outside"})
        EXPECT_FALSE(HistoryStore::setCurrentSubfolder(std::string(bad))) << bad;
    // A refused path leaves the browsed folder as it was, here the `A/B` set before the loop.
    EXPECT_EQ(HistoryStore::currentSubfolder(), "A/B");
}

TEST_F(HistoryStoreTest, CreateSubfolderCleansAndNumbersNames) {
    struct Case {
        const char *typed;
        std::optional<std::string> created;
    };
    // The order of the cases matters. The first one trims the blanks, turns the slash into a dash
    // and creates `a-b`, so the second, which cleans to the same name, has to become `a-b 2`.
    // Names that are blank or just dots are refused, while `../x` turns into the plain name
    // `..-x`.
    const Case cases[] = {
        {"  a/b \n", "a-b"}, {"a/b", "a-b 2"}, {"   ", std::nullopt}, {"..", std::nullopt},
        {".", std::nullopt}, {"/", "-"},       {"../x", "..-x"},
    };
    for (const auto &c : cases) {
        const int before = posts;
        EXPECT_EQ(HistoryStore::createSubfolder(c.typed), c.created) << c.typed;
        // A refused name must not notify observers; a created folder notifies them once.
        EXPECT_EQ(posts, before + (c.created ? 1 : 0));
        if (c.created) {
            EXPECT_TRUE(fs::is_directory(root / *c.created));
        }
    }
    // Inside the browsed subfolder.
    ASSERT_TRUE(HistoryStore::setCurrentSubfolder("a-b"));
    EXPECT_EQ(HistoryStore::createSubfolder("inner"), "inner");
    EXPECT_TRUE(fs::is_directory(root / "a-b/inner"));
    // A browsed folder that has gone missing makes nothing (no intermediate folders).
    ASSERT_TRUE(HistoryStore::setCurrentSubfolder("gone"));
    EXPECT_FALSE(HistoryStore::createSubfolder("x"));
    EXPECT_FALSE(fs::exists(root / "gone"));
}

TEST_F(HistoryStoreTest, RemoveSubfolderTrashesOnlyRealFoldersInside) {
    writeFile(root / "Work/a.png");
    fs::create_directory_symlink(outside, root / "away");
    struct Case {
        const char *name;
        bool removed;
    };
    // `a/b` is a path and not a name, `away` is a link and `none` does not exist. `Work` is the
    // one real folder directly inside the root.
    const Case cases[] = {{"", false},     {"a/b", false},  {"..", false}, {".", false},
                          {"away", false}, {"none", false}, {"Work", true}};
    for (const auto &c : cases)
        EXPECT_EQ(HistoryStore::removeSubfolder(c.name), c.removed) << c.name;
    EXPECT_FALSE(fs::exists(root / "Work"));
    // The link itself stays in place too, not just the folder it leads to.
    EXPECT_TRUE(fs::is_symlink(root / "away"));
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_EQ(trashedNames(), std::vector<std::string>{"Work"});
    EXPECT_TRUE(hasTrashInfo("Work"));
}

TEST_F(HistoryStoreTest, MoveFilesNumbersClashesAndCarriesSidecars) {
    fs::create_directories(root / "dest");
    const auto movie = editedMovie(root, "rec.mov");
    writeFile(root / "sub/rec.mov", "OTHER");
    writeFile(root / "dest/keep.png");
    const int before = posts;
    // The sources are handled in the order given. The first `rec.mov` finds its name free in
    // `dest`; the second, from `sub`, then clashes with it and becomes `rec 2.mov`.
    const auto moved =
        HistoryStore::moveFiles({movie, root / "sub/rec.mov", root / "dest/keep.png"}, "dest");
    ASSERT_EQ(moved.size(), 2u); // keep.png already lies there
    EXPECT_EQ(moved[0].to, root / "dest/rec.mov");
    EXPECT_EQ(moved[1].to, root / "dest/rec 2.mov");
    EXPECT_EQ(readAll(root / "dest/.rec.mov.pvproj"), "PROJ:rec.mov");
    EXPECT_EQ(readAll(root / "dest/.rec.mov.pvposter.png"), "POSTER:rec.mov");
    EXPECT_EQ(readAll(root / "dest/rec 2.mov"), "OTHER");
    EXPECT_FALSE(fs::exists(root / ".rec.mov.pvproj"));
    // One notification covers the whole batch, although two files were moved.
    EXPECT_EQ(posts, before + 1);

    // A renamed movie takes its sidecars along under its new name.
    const auto again = editedMovie(root, "rec.mov");
    const auto pairs = HistoryStore::moveFiles({again}, "dest");
    ASSERT_EQ(pairs.size(), 1u);
    // `rec.mov` and `rec 2.mov` are both taken in `dest` by now, so the next free number is 3.
    EXPECT_EQ(pairs[0].to.filename(), "rec 3.mov");
    EXPECT_EQ(readAll(root / "dest/.rec 3.mov.pvproj"), "PROJ:rec.mov");
    EXPECT_EQ(readAll(root / "dest/.rec 3.mov.pvposter.png"), "POSTER:rec.mov");

    // Back to the root (absent path); no extension numbers without a dot.
    writeFile(root / "dest/README");
    writeFile(root / "README");
    const auto back = HistoryStore::moveFiles({root / "dest/README"}, std::nullopt);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].to, root / "README 2");

    // Two calls that move nothing: one names a destination that does not exist, the other a file
    // that already lies in the root. Neither may notify observers.
    const int quiet = posts;
    EXPECT_TRUE(HistoryStore::moveFiles({root / "README"}, "missing").empty());
    EXPECT_TRUE(HistoryStore::moveFiles({root / "README"}, std::nullopt).empty());
    EXPECT_EQ(posts, quiet);
}

TEST_F(HistoryStoreTest, DuplicateNumbersCopiesAndOptionallyCopiesSidecars) {
    const auto movie = editedMovie(root, "rec.mov");
    const auto first = HistoryStore::duplicate(movie, true);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->filename(), "rec のコピー.mov");
    EXPECT_EQ(readAll(*first), "MOV:rec.mov");
    EXPECT_EQ(readAll(root / ".rec のコピー.mov.pvproj"), "PROJ:rec.mov");
    EXPECT_EQ(readAll(root / ".rec のコピー.mov.pvposter.png"), "POSTER:rec.mov");

    const auto second = HistoryStore::duplicate(movie, false);
    ASSERT_TRUE(second);
    // The number goes after the copy suffix and before the extension. Because the second argument
    // is false, the movie is copied without its sidecars.
    EXPECT_EQ(second->filename(), "rec のコピー 2.mov");
    EXPECT_TRUE(HistoryStore::sidecarURLs(*second).empty());

    EXPECT_FALSE(HistoryStore::duplicate(root / "missing.png", true));
}

TEST_F(HistoryStoreTest, NamesAtTheLimitCanStillBeNumberedAndDuplicated) {
    // 255 bytes: "a", 83 three-byte characters, "b", ".png". A cut must not split a character.
    std::string base = "a";
    // The bytes add up as 1 + 83 x 3 + 1 + 4 = 255, the usual limit for one file name on Linux, so
    // any suffix forces the base to be shortened.
    for (int i = 0; i < 83; ++i)
        base += "写";
    base += "b";
    const std::string longest = base + ".png";
    ASSERT_EQ(longest.size(), 255u);
    fs::create_directories(root / "dest");
    writeFile(root / longest, "first");
    writeFile(root / "sub" / longest, "second");

    // Checks three things at once: the name is within the limit in bytes, no character was cut in
    // half, and the file really exists under that name.
    const auto fits = [](const fs::path &p, size_t limit) {
        const std::string name = p.filename().string();
        return name.size() <= limit && isValidUtf8(name) && fs::exists(p);
    };
    const auto copy = HistoryStore::duplicate(root / longest, true);
    ASSERT_TRUE(copy);
    EXPECT_TRUE(fits(*copy, 255)) << copy->filename();
    EXPECT_TRUE(copy->filename().string().ends_with(" のコピー.png"));
    EXPECT_EQ(readAll(*copy), "first");
    const auto second = HistoryStore::duplicate(root / longest, true);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->filename().string().ends_with(" のコピー 2.png"));

    const auto moved = HistoryStore::moveFiles({root / longest, root / "sub" / longest}, "dest");
    ASSERT_EQ(moved.size(), 2u);
    // A name that is free in the destination is kept whole, even at the full 255 bytes.
    EXPECT_EQ(moved[0].to, root / "dest" / longest);
    // The suffix ` 2` needs two bytes. Cutting exactly two off the base would take the `b` and the
    // last byte of the character before it, leaving broken UTF-8, so that whole character has to
    // go.
    EXPECT_TRUE(fits(moved[1].to, 255)) << moved[1].to.filename();
    EXPECT_TRUE(moved[1].to.filename().string().ends_with(" 2.png"));
    EXPECT_EQ(readAll(moved[1].to), "second");

    // An edited movie keeps its sidecars when its numbered name is made: that name leaves room
    // for the sidecars' own names.
    const std::string movieName = std::string(241 - 4, 'm') + ".mov";
    // At 241 bytes this is the longest name whose poster still fits: 1 for the dot, 241 for the
    // name and 13 for `.pvposter.png` make 255.
    const auto movie = editedMovie(root, movieName);
    // Takes the movie's name in `dest`. Adding ` 2` without shortening the base would give 243
    // bytes for the movie, a valid name, but 257 for its poster, which could then not be moved
    // along.
    writeFile(root / "dest" / movieName);
    const auto carried = HistoryStore::moveFiles({movie}, "dest");
    ASSERT_EQ(carried.size(), 1u);
    EXPECT_EQ(HistoryStore::sidecarURLs(carried[0].to).size(), 2u);
    EXPECT_TRUE(HistoryStore::sidecarURLs(movie).empty());
    // The copy suffix is longer than a number, 13 bytes, so the base must be shortened further to
    // keep room for both sidecars.
    const auto editedCopy = HistoryStore::duplicate(carried[0].to, true);
    ASSERT_TRUE(editedCopy);
    EXPECT_EQ(HistoryStore::sidecarURLs(*editedCopy).size(), 2u);
}

TEST_F(HistoryStoreTest, RemoveReportsAFileItCouldNotDelete) {
    const auto movie = editedMovie(root / "locked", "rec.mov");
    {
        // Deleting a file needs write permission on its folder, not on the file, so the folder is
        // what gets locked. The guard is confined to this block because the later removal needs
        // the folder writable again.
        test::ReadOnlyFolder readOnly(root / "locked");
        // If the lock had no effect the delete would succeed and the test would prove nothing, so
        // it stops here.
        ASSERT_TRUE(readOnly.holds());
        EXPECT_FALSE(HistoryStore::remove(movie));
    }
    EXPECT_TRUE(fs::exists(movie));
    EXPECT_NE(DebugLog::tail().find("library: delete failed rec.mov"), std::string::npos);
    EXPECT_TRUE(HistoryStore::remove(movie));
    EXPECT_FALSE(fs::exists(movie));
    EXPECT_TRUE(HistoryStore::remove(movie)); // already gone
}

TEST_F(HistoryStoreTest, RemoveDeletesTheFileAndItsSidecarsOnly) {
    const auto movie = editedMovie(root, "rec.mov");
    // This name begins with the movie's full name but is no sidecar, so a removal that matched by
    // prefix would wrongly take it.
    writeFile(root / "rec.mov.txt");
    HistoryStore::remove(movie);
    EXPECT_FALSE(fs::exists(movie));
    EXPECT_TRUE(HistoryStore::sidecarURLs(movie).empty());
    EXPECT_TRUE(fs::exists(root / "rec.mov.txt"));
    EXPECT_TRUE(trashedNames().empty()); // permanent, not to the Trash
}

TEST_F(HistoryStoreTest, TouchMakesAFileTheNewest) {
    writeFile(root / "a.png");
    writeFile(root / "b.png");
    // `a.png` starts out older than `b.png`, so it can come first at the end only because it was
    // touched.
    age(root / "a.png", 5);
    age(root / "b.png", 1);
    HistoryStore::touch(root / "a.png");
    EXPECT_EQ(HistoryStore::recent(1).front().filename(), "a.png");
}

TEST_F(HistoryStoreTest, EditableAsVideo) {
    const auto writeGif = [&](const fs::path &p, int frames) {
        // A 2x2 GIF with `frames` identical frames, assembled by hand.
        std::string gif = "GIF89a";
        // The lengths are given explicitly because the data contains zero bytes; without them the
        // string would end at the first one.
        gif += std::string("\x02\x00\x02\x00\x80\x00\x00", 7);
        gif += std::string("\x00\x00\x00\xff\xff\xff", 6);
        for (int i = 0; i < frames; ++i) {
            gif += std::string("\x21\xf9\x04\x00\x0a\x00\x00\x00", 8);
            gif += std::string("\x2c\x00\x00\x00\x00\x02\x00\x02\x00\x00", 10);
            gif += std::string("\x02\x02\x44\x01\x00", 5);
        }
        gif += ";";
        writeFile(p, gif);
    };
    writeGif(root / "one.gif", 1);
    writeGif(root / "two.gif", 2);
    struct Case {
        const char *name;
        bool video;
    };
    // Only the two GIFs exist on disk. The other names are judged by extension, whatever its case,
    // while a GIF must be opened and have a second frame, so a missing one is not a video.
    const Case cases[] = {{"one.gif", false}, {"two.gif", true},     {"a.MOV", true},
                          {"a.mp4", true},    {"a.m4v", true},       {"a.pvvproj", true},
                          {"a.png", false},   {"missing.gif", false}};
    for (const auto &c : cases)
        EXPECT_EQ(HistoryStore::isEditableAsVideo(root / c.name), c.video) << c.name;
}

// The bytes this process has read through read calls so far (the kernel's count).
std::int64_t bytesReadByProcess() {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::int64_t value = -1;
    // The file holds pairs of a name and a number, one to a line. If it cannot be opened or has no
    // such entry, the loop ends and -1 is returned.
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return -1;
}

// Opening a file asks on the main thread whether it is a movie: for a GIF only its head is
// read, however long the recording, and one whose second picture lies beyond the walk opens
// as a still with a line in the diagnostic log.
TEST_F(HistoryStoreTest, EditableAsVideoReadsOnlyTheHeadOfALongGif) {
    namespace gif = test::GifBytes;
    // With a count of -1 each time, every difference below would be 0 and the upper bounds would
    // pass without measuring anything.
    ASSERT_GE(bytesReadByProcess(), 0) << "the kernel's read count is not readable";
    // Two small pictures, then a third of 24 MiB.
    writeFile(root / "long.gif",
              gif::header() + gif::picture() + gif::picture() + gif::picture(96 * 1024) + ";");
    // The counter covers the whole process and keeps growing, so only the difference across the
    // call means anything.
    std::int64_t before = bytesReadByProcess();
    EXPECT_TRUE(HistoryStore::isEditableAsVideo(root / "long.gif"));
    // The second picture already settles the answer, so the 24 MiB after it need not be read. The
    // bound of 1 MiB leaves room for other reads in the process.
    EXPECT_LT(bytesReadByProcess() - before, std::int64_t(1) << 20);

    // A first picture longer than the walk's budget.
    const int blocks = int(GifFrameCount::walkBudgetBytes / 256) + 64;
    writeFile(root / "wide.gif", gif::header() + gif::picture(blocks) + gif::picture() + ";");
    before = bytesReadByProcess();
    // The file does have a second picture, so the answer comes from the budget and not from the
    // content.
    EXPECT_FALSE(HistoryStore::isEditableAsVideo(root / "wide.gif"));
    EXPECT_LE(bytesReadByProcess() - before,
              GifFrameCount::walkBudgetBytes + (std::int64_t(1) << 20));
    // The return value is the same as for a GIF with a single frame; the log line is what tells
    // the two cases apart.
    EXPECT_NE(DebugLog::tail().find("library: wide.gif has no second picture within its first 16 "
                                    "MiB: opened as a still picture"),
              std::string::npos);
}

} // namespace
} // namespace pictavo
