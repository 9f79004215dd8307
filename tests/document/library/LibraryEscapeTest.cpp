// Nothing the library is asked to do may change anything outside the export folder.
#include "LibraryFixture.h"

#include "document/library/HistoryStore.h"
#include "document/library/ImageSaver.h"
#include "foundation/Settings.h"
#include "foundation/SettingsKeys.h"

#include <functional>
#include <map>
#include <random>

namespace pictavo {
namespace {

namespace fs = std::filesystem;
using test::LibraryFixture;

// Surrounds the export folder with decoys and plants two links in it that lead out, then offers
// outsideState() as a fingerprint to compare before and after. The decoys are made before any
// snapshot, so the tests start from a known state.
class LibraryEscapeTest : public LibraryFixture {
protected:
    void SetUp() override {
        LibraryFixture::SetUp();
        writeFile(outside / "victim.png", "victim");
        // A hidden companion named after the image, so an operation that drags such a companion
        // along shows up in the snapshot too.
        writeFile(outside / ".victim.png.pvproj", "victim edit");
        writeFile(outside / "inner/deep.png", "deep");
        writeFile(base / "beside.png", "beside");
        writeFile(root / "a.png", "a");
        // Paths below "away" begin with the root's path yet resolve into the outside folder, so
        // comparing path prefixes alone would let them through.
        fs::create_directory_symlink(outside, root / "away");
        fs::create_symlink(outside / "victim.png", root / "link.png");
        fs::create_directories(root / "sub");
    }

    // Every item outside the export folder with its contents and modification time.
    std::map<std::string, std::string> outsideState() const {
        std::map<std::string, std::string> state;
        // last_write_time follows links, so a link gets the constant 0 instead of its target's
        // time. The error_code overloads keep an item that cannot be read from throwing.
        const auto stamp = [](const fs::path &p) {
            std::error_code ec;
            return std::to_string(fs::symlink_status(p, ec).type() == fs::file_type::symlink
                                      ? 0
                                      : fs::last_write_time(p, ec).time_since_epoch().count());
        };
        // The base folder's own time moves when a direct entry is added, removed or renamed.
        // Changes within the root leave it alone, but removing or renaming the root itself would
        // show.
        state[base.string()] = stamp(base);
        for (fs::directory_iterator it(base), end; it != end; ++it) {
            // The library may change its own folder freely, so the root is left out.
            if (it->path() == root)
                continue;
            state[it->path().string()] = stamp(it->path());
            // is_directory() follows links, hence the extra test that keeps a linked folder from
            // being walked.
            if (it->is_directory() && !it->is_symlink()) {
                for (fs::recursive_directory_iterator r(it->path()), rend; r != rend; ++r) {
                    std::string value = stamp(r->path());
                    if (r->is_regular_file())
                        value += ":" + readAll(r->path());
                    state[r->path().string()] = value;
                }
            } else if (it->is_regular_file()) {
                // Appends to the stamp stored above, so "beside.png" ends up as its time, a colon
                // and then "beside".
                state[it->path().string()] += ":" + readAll(it->path());
            }
        }
        return state;
    }
};

// Each attempt is judged by its own answer, while the outside is compared once at the end. A
// difference there therefore tells that something leaked, not which attempt did it.
TEST_F(LibraryEscapeTest, EscapeAttemptsChangeNothingOutside) {
    const auto before = outsideState();
    struct Attempt {
        const char *what;
        std::function<bool()> refused; // true when the library declined as it should
    };
    // The entries run in this order on one shared library, so an attempt sees whatever the earlier
    // ones left behind.
    const Attempt attempts[] = {
        {"browse ..", [] { return !HistoryStore::setCurrentSubfolder(std::string("..")); }},
        {"browse ../x", [] { return !HistoryStore::setCurrentSubfolder(std::string("../x")); }},
        {"browse /etc stays inside",
         [&] {
             // A leading slash is expected to be accepted but read as relative to the export
             // folder: "/etc" means root / "etc", not the system directory.
             const bool inside =
                 HistoryStore::setCurrentSubfolder(std::string("/etc")) &&
                 HistoryStore::folderURL(HistoryStore::currentSubfolder()) == root / "etc";
             // The verdict is taken first, because this puts the browser back at the root for the
             // attempts that follow.
             HistoryStore::setCurrentSubfolder(std::nullopt);
             return inside;
         }},
        {"folder ../outside", [] { return !HistoryStore::folderURL(std::string("../outside")); }},
        {"folder via link", [] { return !HistoryStore::folderURL(std::string("away")); }},
        {"remove folder ..", [] { return !HistoryStore::removeSubfolder(".."); }},
        {"remove folder .", [] { return !HistoryStore::removeSubfolder("."); }},
        {"remove folder link", [] { return !HistoryStore::removeSubfolder("away"); }},
        {"remove folder ../outside", [] { return !HistoryStore::removeSubfolder("../outside"); }},
        {"move outside file in",
         [&] { return HistoryStore::moveFiles({outside / "victim.png"}, std::nullopt).empty(); }},
        {"move to ../outside",
         [&] { return HistoryStore::moveFiles({root / "a.png"}, "../outside").empty(); }},
        {"move to /etc", [&] { return HistoryStore::moveFiles({root / "a.png"}, "/etc").empty(); }},
        {"move into link",
         [&] { return HistoryStore::moveFiles({root / "a.png"}, "away").empty(); }},
        {"move via ..",
         [&] { return HistoryStore::moveFiles({root / "../outside/victim.png"}, "sub").empty(); }},
        {"duplicate outside",
         [&] { return !HistoryStore::duplicate(outside / "victim.png", true); }},
        {"duplicate link out", [&] { return !HistoryStore::duplicate(root / "link.png", true); }},
        {"remove outside",
         [&] {
             // The call is made for its effect alone and the entry reports true; the snapshot
             // comparison at the end of the test decides whether the file survived.
             HistoryStore::remove(outside / "victim.png");
             return true;
         }},
        {"remove via link folder",
         [&] {
             HistoryStore::remove(root / "away/victim.png");
             return true;
         }},
        {"remove via ..",
         [&] {
             HistoryStore::remove(root / "../outside/victim.png");
             return true;
         }},
        {"remove the root",
         [&] {
             // The root has to outlive this attempt, as the steps after it still work in that
             // folder.
             HistoryStore::remove(root);
             return fs::exists(root);
         }},
        {"touch link out",
         [&] {
             // Following the link would renew the time of victim.png, which its stamp in the
             // snapshot reveals.
             HistoryStore::touch(root / "link.png");
             return true;
         }},
        {"listing outside",
         [&] { return HistoryStore::listing(outside, "", 10).error.has_value(); }},
    };
    for (const auto &a : attempts)
        EXPECT_TRUE(a.refused()) << a.what;

    // Browsing into a link that leads out: nothing is made or trashed there.
    ASSERT_TRUE(HistoryStore::setCurrentSubfolder(std::string("away")));
    // Selecting the link is accepted, so the operations themselves have to refuse. "inner" really
    // exists behind the link, which gives the removal a true target to spare.
    EXPECT_FALSE(HistoryStore::createSubfolder("made"));
    EXPECT_FALSE(HistoryStore::removeSubfolder("inner"));
    // victim.png lies directly behind the link, so a count above 0 would mean the link was
    // followed.
    EXPECT_EQ(HistoryStore::totalCount(), 0);
    // With the browser in a link that leads out, captures fall back to the root.
    EXPECT_EQ(ImageSaver::directory(), root);

    // A prefix holding "/" cannot put a capture elsewhere.
    Settings::shared().setString(SettingsKeys::filenamePrefix, "../outside/evil");
    // The browser is still in "away" here, so the save must withstand both the link and the
    // prefix. Joined to the root as a path, the prefix would lead into the outside folder.
    const auto saved = ImageSaver::save("x", "png");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->parent_path(), root);

    // Deleting the link itself (it lies inside) leaves what it points to.
    HistoryStore::remove(root / "link.png");
    // symlink_status looks at the link itself; a plain exists() would follow it and report a
    // dangling link as gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(root / "link.png")));
    EXPECT_EQ(outsideState(), before);
}

// Runs 250 random operations for each of four seeds on one library that is not reset between them,
// so folders, links, prefix and browser position carry over. The outside is compared after each
// seed, which narrows a failure to a seed but not to a step.
TEST_F(LibraryEscapeTest, RandomOperationsNeverTouchAnythingOutside) {
    // Mixes plain names with parents, absolute paths, routes through the link, blanks, and forms
    // such as "sub/.." that lead back to the root.
    const std::vector<std::string> names = {
        "a",     "b",          "sub",   "away",   "..",      ".", "../outside",
        "/etc",  "away/inner", "a/b",   "sub/..", "x/../..", "",  " ",
        "inner", "new one",    "sub/x", "../../", "/"};
    const auto before = outsideState();
    // Gives pruning a limit of one day; files aged by 72 hours below are well past it.
    Settings::shared().setInt(SettingsKeys::autoDeleteAfterDays.key, 1);
    for (const unsigned seed : {1u, 2u, 3u, 4u}) {
        std::mt19937 rng(seed);
        // Returns a reference into the container, which must not be empty: size() - 1 would wrap
        // around.
        const auto pick = [&](const auto &v) -> const auto & {
            return v[std::uniform_int_distribution<size_t>(0, v.size() - 1)(rng)];
        };
        for (int step = 0; step < 250; ++step) {
            // Paths: everything now in the library (links included, never followed) plus
            // ways out of it.
            std::vector<fs::path> paths = {
                outside / "victim.png", root / "away/victim.png", root / "../outside/victim.png",
                root / "away",          outside / "inner",        base / "beside.png"};
            // Collected anew at each step because earlier steps add, move and remove items. The
            // fixed entries above keep the list filled even when the library is empty.
            for (fs::recursive_directory_iterator it(root), end; it != end; ++it)
                paths.push_back(it->path());
            const auto &name = pick(names);
            const auto &path = pick(paths);
            // Both bounds are included, so 0 to 9 reach their own case and 10 falls to the
            // default.
            switch (std::uniform_int_distribution<int>(0, 10)(rng)) {
            case 0:
                ImageSaver::save("data", "png");
                break;
            case 1:
                HistoryStore::createSubfolder(name);
                break;
            case 2:
                HistoryStore::removeSubfolder(name);
                break;
            case 3:
                HistoryStore::setCurrentSubfolder(name);
                break;
            case 4:
                // The second pick may equal the first, so duplicate sources occur too.
                HistoryStore::moveFiles({path, pick(paths)}, name);
                break;
            case 5:
                HistoryStore::duplicate(path, true);
                break;
            case 6:
                HistoryStore::remove(path);
                break;
            case 7:
                HistoryStore::touch(path);
                break;
            case 8: {
                // Age a real file of the library, then prune.
                std::error_code ec;
                // The test must not alter the outside by its own hand. symlink_status rules out a
                // link as the last part, but root / "away/victim.png" still counts as a regular
                // file, so isInSaveFolder has to reject it before age() sets a time.
                if (fs::is_regular_file(fs::symlink_status(path, ec)) &&
                    ImageSaver::isInSaveFolder(path))
                    age(path, 72);
                HistoryStore::pruneOldCaptures();
                break;
            }
            case 9:
                // The prefix stays set for later saves, so case 0 also runs with values such as
                // "../outside".
                Settings::shared().setString(SettingsKeys::filenamePrefix, name);
                break;
            default:
                HistoryStore::listing(path, "", 50);
                HistoryStore::folderTreePaths(name, 0);
                break;
            }
        }
        ASSERT_EQ(outsideState(), before) << "seed " << seed;
        // The next seed walks this folder with an iterator that throws if it is missing.
        ASSERT_TRUE(fs::is_directory(root));
    }
}

} // namespace
} // namespace pictavo
