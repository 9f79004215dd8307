#include "control/commands/FileCommands.h"

#include "EventuallyTrue.h"
#include "TestEnvironment.h"
#include "document/library/HistoryStore.h"
#include "platform/NotificationCenter.h"

#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <regex>
#include <thread>

namespace pictavo {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

class FileCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = HistoryStore::root();
        fs::remove_all(root);
        fs::create_directories(root);
        HistoryStore::setCurrentSubfolder(std::nullopt);
        token = NotificationCenter::shared().addObserver(HistoryStore::didChange,
                                                         [this](const auto &) { ++posts; });
    }
    void TearDown() override { NotificationCenter::shared().removeObserver(token); }

    json run(json request) {
        const std::string cmd = request["cmd"];
        return commands.handle(request, cmd);
    }
    void touch(const fs::path &p, const char *date = nullptr) {
        fs::create_directories(p.parent_path());
        std::ofstream(p) << "x";
        if (date) {
            const std::string cmd = "touch -d '" + std::string(date) + "' '" + p.string() + "'";
            ASSERT_EQ(std::system(cmd.c_str()), 0);
        }
    }
    static json fail(const std::string &error) { return {{"ok", false}, {"error", error}}; }

    FileCommands commands{[] { return std::shared_ptr<CloudFileService>(); }};
    fs::path root;
    int posts = 0;
    NotificationCenter::Token token = 0;
};

TEST_F(FileCommandsTest, SanitizeRel) {
    struct Case {
        std::optional<std::string> in;
        std::optional<std::string> out;
    } cases[] = {
        {std::nullopt, std::nullopt}, {" /A/B/ ", "A/B"},         {"/", std::nullopt},
        {"", std::nullopt},           {"  ", std::nullopt},       {"A/../B", std::nullopt},
        {"../x", std::nullopt},       {"A//B", "A//B"},           {".", std::nullopt},
        {"A/./B", std::nullopt},      {"A/.hidden", "A/.hidden"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FileCommands::sanitizeRel(c.in), c.out) << c.in.value_or("(none)");
}

TEST_F(FileCommandsTest, CreateAndUnusablePaths) {
    EXPECT_EQ(run({{"cmd", "dirCreate"}, {"path", "A/B/C"}}),
              (json{{"ok", true}, {"path", "A/B/C"}}));
    EXPECT_TRUE(fs::is_directory(root / "A/B/C"));
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(run({{"cmd", "dirCreate"}, {"path", " /A/B/ "}}),
              (json{{"ok", true}, {"path", "A/B"}, {"note", "already exists"}}));
    EXPECT_EQ(posts, 1) << "nothing posted for an existing folder";

    fs::create_symlink(test::tempHome(), root / "out");
    for (const char *path : {"/", "../x", ".", "A/.", "out", "out/y"})
        EXPECT_EQ(run({{"cmd", "dirCreate"}, {"path", path}}), fail("path is required")) << path;
    EXPECT_FALSE(fs::exists(test::tempHome() / "y"));
    // "Cloud" with a capital, or with a space, is the local scope.
    EXPECT_EQ(run({{"cmd", "dirCreate"}, {"path", "L"}, {"scope", "Cloud"}})["ok"], true);
    EXPECT_EQ(run({{"cmd", "dirCreate"}, {"path", "M"}, {"scope", "cloud "}})["ok"], true);
    EXPECT_TRUE(fs::is_directory(root / "M"));
}

TEST_F(FileCommandsTest, RenameKeepsTheSelectionOnTheSameFolder) {
    fs::create_directories(root / "A/B/C");
    fs::create_directories(root / "A/BC");
    struct Case {
        const char *path;
        const char *newName;
        std::optional<std::string> current; // before
        json reply;
        std::optional<std::string> currentAfter;
    } cases[] = {
        {"A/B", " x/y ", "A/B/C", {{"ok", true}, {"path", "A/x-y"}}, "A/x-y/C"},
        {"A/x-y", "Z", "A/BC", {{"ok", true}, {"path", "A/Z"}}, "A/BC"},
        {"A/Z", "Z", std::nullopt, fail("a folder with the same name already exists: Z"),
         std::nullopt},
        {"A/../B", "Q", std::nullopt, fail("path/newName is required"), std::nullopt},
        {"A/Z", "  ", std::nullopt, fail("newName is empty"), std::nullopt},
        // "." and ".." name folders that are there (the parent, the one above): taken names.
        {"A/Z", "..", std::nullopt, fail("a folder with the same name already exists: .."),
         std::nullopt},
        {"A/Z", " . ", std::nullopt, fail("a folder with the same name already exists: ."),
         std::nullopt},
        {"A/none", "Q", std::nullopt, fail("folder does not exist: A/none"), std::nullopt},
        {".", "Q", std::nullopt, fail("path/newName is required"), std::nullopt},
    };
    for (const Case &c : cases) {
        HistoryStore::setCurrentSubfolder(c.current);
        EXPECT_EQ(run({{"cmd", "dirRename"}, {"path", c.path}, {"newName", c.newName}}), c.reply)
            << c.path << " → " << c.newName;
        EXPECT_EQ(HistoryStore::currentSubfolder(), c.currentAfter) << c.path;
    }
    // A NUL would cut the name short at the file system: refused as the system refuses it.
    EXPECT_EQ(run({{"cmd", "dirRename"}, {"path", "A/Z"}, {"newName", std::string("C\0x", 3)}}),
              fail("Invalid argument"));
    EXPECT_TRUE(fs::is_directory(root / "A/Z/C"));
    EXPECT_TRUE(fs::is_directory(root / "A/BC"));
}

TEST_F(FileCommandsTest, DeleteGoesToTheTrash) {
    fs::create_directories(root / "A/B/C");
    touch(root / "A/B/C/shot.png");
    HistoryStore::setCurrentSubfolder("A/B/C");
    EXPECT_EQ(run({{"cmd", "dirDelete"}, {"path", "A/B"}}),
              (json{{"ok", true}, {"deleted", "A/B"}, {"note", "moved to Trash (restorable)"}}));
    EXPECT_FALSE(fs::exists(root / "A/B"));
    EXPECT_EQ(HistoryStore::currentSubfolder(), "A");
    bool found = false;
    for (const auto &e : fs::recursive_directory_iterator(test::tempHome())) {
        if (e.path().filename() == "B.trashinfo") {
            std::ifstream in(e.path());
            const std::string info{std::istreambuf_iterator<char>(in), {}};
            EXPECT_NE(info.find("[Trash Info]"), std::string::npos);
            found = true;
        }
    }
    EXPECT_TRUE(found) << "a .trashinfo record for the folder";

    EXPECT_EQ(run({{"cmd", "dirDelete"}, {"path", "A"}})["ok"], true);
    EXPECT_EQ(HistoryStore::currentSubfolder(), std::nullopt);
    EXPECT_EQ(run({{"cmd", "dirList"}})["current"], "");
    for (const char *path : {".", "/", "A/.."})
        EXPECT_EQ(run({{"cmd", "dirDelete"}, {"path", path}}), fail("path is required"));
    EXPECT_EQ(run({{"cmd", "dirDelete"}, {"path", "gone"}}), fail("folder does not exist: gone"));
    EXPECT_TRUE(fs::is_directory(root));
}

TEST_F(FileCommandsTest, SelectAndList) {
    fs::create_directories(root / "A/B");
    EXPECT_EQ(run({{"cmd", "dirSelect"}, {"path", "A"}}), (json{{"ok", true}, {"current", "A"}}));
    EXPECT_EQ(run({{"cmd", "dirSelect"}, {"path", "nope"}}), fail("folder does not exist: nope"));
    EXPECT_EQ(HistoryStore::currentSubfolder(), "A");
    const json list = run({{"cmd", "dirList"}});
    EXPECT_EQ(list["root"], root.string());
    EXPECT_EQ(list["current"], "A");
    EXPECT_EQ(list["folders"],
              (json{{{"path", "A"}, {"depth", 0}}, {{"path", "A/B"}, {"depth", 1}}}));
    EXPECT_EQ(run({{"cmd", "dirSelect"}}), (json{{"ok", true}, {"current", ""}}));
}

TEST_F(FileCommandsTest, FileListNewestFirstMediaOnly) {
    touch(root / "S/old.png", "2024-01-01 10:00:00");
    touch(root / "S/new.mov", "2025-06-01 10:00:00");
    touch(root / "S/IMG.PNG", "2025-01-01 10:00:00");
    touch(root / "S/p.pvvproj", "2023-01-01 10:00:00");
    touch(root / "S/.new.mov.pvproj");
    touch(root / "S/notes.txt");
    fs::create_directories(root / "S/sub");
    const json list = run({{"cmd", "fileList"}, {"path", "S"}});
    std::vector<std::string> names;
    for (const auto &f : list["files"])
        names.push_back(f["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"new.mov", "IMG.PNG", "old.png", "p.pvvproj"}));
    EXPECT_EQ(list["count"], 4);
    EXPECT_EQ(list["folder"], "S");
    EXPECT_EQ(list["subfolders"], json::array({"sub"}));
    EXPECT_EQ(list["files"][0]["size"], 1);
    EXPECT_EQ(list["files"][0]["path"], (root / "S/new.mov").string());
    EXPECT_TRUE(std::regex_match(list["files"][0]["mtime"].get<std::string>(),
                                 std::regex(R"(2025-06-01T\d\d:00:00Z)")));

    EXPECT_EQ(run({{"cmd", "fileList"}, {"path", "missing"}}),
              (json{{"ok", true},
                    {"folder", "missing"},
                    {"files", json::array()},
                    {"count", 0},
                    {"subfolders", json::array()}}));
}

TEST_F(FileCommandsTest, FileMoveTakesSidecarsAndRefusesOutsiders) {
    touch(root / "shot.mov");
    touch(root / ".shot.mov.pvproj");
    touch(root / "D/shot.mov");
    const json moved =
        run({{"cmd", "fileMove"}, {"file", (root / "shot.mov").string()}, {"toPath", "D"}});
    ASSERT_EQ(moved["ok"], true) << moved.dump();
    EXPECT_EQ(moved["from"], (root / "shot.mov").string());
    const fs::path to = moved["to"].get<std::string>();
    EXPECT_EQ(to.parent_path(), root / "D");
    EXPECT_NE(to.filename(), "shot.mov") << "a clash gets a numbered name";
    EXPECT_TRUE(fs::exists(root / "D" / ("." + to.filename().string() + ".pvproj")));
    EXPECT_FALSE(fs::exists(root / ".shot.mov.pvproj"));

    const fs::path outsider = test::tempHome() / "outside.png";
    touch(outsider);
    const json cases[] = {
        {{"cmd", "fileMove"}, {"file", to.string()}, {"toPath", "D"}},
        {{"cmd", "fileMove"}, {"file", outsider.string()}},
        {{"cmd", "fileMove"}, {"file", (root / "none.png").string()}},
    };
    for (const json &c : cases)
        EXPECT_EQ(run(c), fail("cannot move (check the path/folder)")) << c.dump();
    EXPECT_TRUE(fs::exists(outsider));
    EXPECT_EQ(run({{"cmd", "fileMove"}}), fail("file (absolute path) is required"));
    // A destination that is no usable path means the root.
    const json home = run({{"cmd", "fileMove"}, {"file", to.string()}, {"toPath", "/"}});
    EXPECT_EQ(home["to"], (root / to.filename()).string());
}

// A cloud space in memory that records each call; `delay` slows every call, and a slowed call
// ends at its deadline as a cancelled transfer does.
class FakeCloud : public CloudFileService {
public:
    ListResult list(Deadline deadline) override {
        record("list", deadline);
        std::lock_guard lock(mutex);
        ++lists;
        return state;
    }
    void createFolder(const std::string &path, Deadline deadline) override {
        record("create " + path, deadline);
    }
    void removeFolder(const std::string &path, Deadline deadline) override {
        record("remove " + path, deadline);
    }
    void move(const std::string &id, const std::optional<std::string> &to,
              Deadline deadline) override {
        record("move " + id + " " + to.value_or("(top)"), deadline);
    }
    std::vector<std::string> calls() {
        std::lock_guard lock(mutex);
        return log;
    }
    int listCount() {
        std::lock_guard lock(mutex);
        return lists;
    }
    ListResult state;
    std::chrono::milliseconds delay{0};
    // The calls `delay` slows (names as in `calls()`): every call when empty.
    std::string slowed;
    // The deadline each call was given, in order.
    std::vector<Deadline> deadlines() {
        std::lock_guard lock(mutex);
        return given;
    }
    // Calls wait here until it opens (for calls to overlap).
    std::atomic<bool> held{false};
    // Calls that ended at their deadline.
    std::atomic<int> cancelled{0};

private:
    void record(const std::string &call, Deadline deadline) {
        {
            std::lock_guard lock(mutex);
            given.push_back(deadline);
        }
        while (held)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const auto slow = slowed.empty() || call.starts_with(slowed)
                              ? delay
                              : std::chrono::milliseconds(0);
        if (std::chrono::steady_clock::now() + slow > deadline) {
            std::this_thread::sleep_until(deadline);
            ++cancelled;
            throw CloudFileError(CloudFileError::timeoutText);
        }
        std::this_thread::sleep_for(slow);
        std::lock_guard lock(mutex);
        log.push_back(call);
    }
    std::mutex mutex;
    std::vector<std::string> log;
    std::vector<Deadline> given;
    int lists = 0;
};

// The reply of one cloud-scope command, waiting for it on the event loop.
json askCloud(const FileCommands &commands, json r, int waitMs = 5000) {
    r["scope"] = "cloud";
    std::optional<json> reply;
    int replies = 0;
    commands.startCloud(r, r["cmd"], [&](json answer) {
        ++replies;
        reply = std::move(answer);
    });
    test::eventuallyTrue([&] { return reply.has_value(); }, waitMs);
    EXPECT_EQ(replies, 1);
    return reply.value_or(json());
}

TEST_F(FileCommandsTest, CloudRenameSequenceAndRefusals) {
    auto cloud = std::make_shared<FakeCloud>();
    cloud->state.folders = {"A", "A/B", "AB", "Z"};
    auto file = [](std::string id, std::optional<std::string> folder) {
        CloudFile f;
        f.id = std::move(id);
        f.folder = std::move(folder);
        return f;
    };
    cloud->state.files = {file("1", "A"), file("2", "A/B"), file("3", "AB"), file("4", {})};
    FileCommands cloudCommands([cloud] { return cloud; });
    auto runCloud = [&](json r) { return askCloud(cloudCommands, std::move(r)); };
    EXPECT_EQ(runCloud({{"cmd", "dirRename"}, {"path", "A"}, {"newName", "N"}}),
              (json{{"ok", true}, {"path", "N"}, {"movedFiles", 2}}));
    EXPECT_EQ(cloud->calls(), (std::vector<std::string>{"list", "create N", "create N/B",
                                                        "move 1 N", "move 2 N/B", "remove A"}));
    EXPECT_EQ(runCloud({{"cmd", "dirRename"}, {"path", "A"}, {"newName", "A"}}),
              fail("a folder with the same name already exists: A"));
    EXPECT_EQ(runCloud({{"cmd", "dirRename"}, {"path", "A"}, {"newName", "Z"}}),
              fail("a folder with the same name already exists: Z"));
    const std::size_t callsBefore = cloud->calls().size();
    EXPECT_EQ(runCloud({{"cmd", "dirRename"}, {"path", "A/B"}, {"newName", ".."}}),
              fail("a folder with the same name already exists: .."));
    EXPECT_EQ(cloud->calls().size(), callsBefore) << "refused before the service is asked";
    EXPECT_EQ(cloud->calls().back(), "list") << "nothing changed after the listing";

    const json top = runCloud({{"cmd", "fileList"}});
    EXPECT_EQ(top["count"], 1);
    EXPECT_EQ(top["files"][0]["folder"], "");
    EXPECT_EQ(runCloud({{"cmd", "fileMove"}, {"id", "3"}}),
              (json{{"ok", true}, {"id", "3"}, {"folder", ""}}));
    EXPECT_EQ(runCloud({{"cmd", "fileMove"}}), fail("cloud requires an id"));
    EXPECT_EQ(runCloud({{"cmd", "dirSelect"}})["ok"], false);
    // The synchronous path never waits on the service.
    EXPECT_EQ(cloudCommands.handle({{"scope", "cloud"}}, "dirList"),
              fail(FileCommands::cloudAnswersAsynchronouslyText));
}

// A slow service: the reply is "timeout" at the limit, the call in flight is cancelled (the
// sequence goes no further), and the main thread never waits for it. The listing answers at once
// and the folder's creation would take an hour, so the outcome does not hang on how busy the
// machine is; the limit shows in the deadline the calls are given, one for the whole sequence.
TEST_F(FileCommandsTest, CloudTimeoutCancelsTheWorkAndNeverHoldsTheMainThread) {
    using namespace std::chrono_literals;
    auto cloud = std::make_shared<FakeCloud>();
    cloud->delay = 1h;
    cloud->slowed = "create";
    cloud->held = true;
    FileCommands slow([cloud] { return cloud; }, 200ms);
    // Opens the calls if the command waits for them (it must not), so that a fault fails here
    // rather than hanging.
    std::atomic<bool> openedByWatchdog{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 500 && cloud->held; ++i)
            std::this_thread::sleep_for(10ms);
        openedByWatchdog = cloud->held.exchange(false);
    });
    const auto t0 = std::chrono::steady_clock::now();
    std::optional<json> reply;
    slow.startCloud({{"scope", "cloud"}, {"path", "A"}, {"newName", "B"}}, "dirRename",
                    [&](json answer) { reply = std::move(answer); });
    const auto t1 = std::chrono::steady_clock::now();
    EXPECT_FALSE(openedByWatchdog) << "the command waited for the service";
    EXPECT_FALSE(reply.has_value()) << "the command returned at once, its reply later";
    EXPECT_TRUE(cloud->calls().empty()) << "no call had finished when the command returned";
    cloud->held = false;
    watchdog.join();
    // The event loop turns while the calls run: the reply comes through it.
    int turns = 0;
    QTimer turning;
    QObject::connect(&turning, &QTimer::timeout, [&] { turns += reply ? 0 : 1; });
    turning.start(0);
    ASSERT_EVENTUALLY(reply.has_value(), 10000);
    turning.stop();
    EXPECT_GT(turns, 0);
    EXPECT_EQ(*reply, fail("timeout"));
    // Both calls share the one deadline, the limit after the command began.
    const auto deadlines = cloud->deadlines();
    ASSERT_EQ(deadlines.size(), 2u);
    EXPECT_EQ(deadlines[1], deadlines[0]) << "each call was given a limit of its own";
    EXPECT_GE(deadlines[0], t0 + 200ms);
    EXPECT_LE(deadlines[0], t1 + 200ms);
    // The folder's creation was cut at the deadline and the sequence ended there.
    ASSERT_EVENTUALLY(cloud->cancelled == 1, 10000);
    EXPECT_EQ(cloud->calls(), (std::vector<std::string>{"list"}));

    // Signed out: the not-signed-in text at once, the service is not asked.
    FileCommands signedOut([] { return std::shared_ptr<CloudFileService>(); });
    EXPECT_EQ(askCloud(signedOut, {{"cmd", "dirList"}}), fail("クラウドにサインインしていません"));
}

// Listings asked for while one is in flight share it: one call to the service, each command its
// own reply.
TEST_F(FileCommandsTest, ListingsInFlightAreShared) {
    auto cloud = std::make_shared<FakeCloud>();
    cloud->state.folders = {"A"};
    CloudFile f;
    f.id = "1";
    f.folder = "A";
    cloud->state.files = {f};
    cloud->held = true;
    FileCommands commands([cloud] { return cloud; });
    std::vector<json> replies;
    const json requests[] = {{{"scope", "cloud"}, {"cmd", "dirList"}},
                             {{"scope", "cloud"}, {"cmd", "fileList"}, {"path", "A"}},
                             {{"scope", "cloud"}, {"cmd", "fileList"}}};
    for (const json &r : requests)
        commands.startCloud(r, r["cmd"], [&](json answer) { replies.push_back(answer); });
    cloud->held = false;
    ASSERT_EVENTUALLY(replies.size() == 3, 5000);
    EXPECT_EQ(cloud->listCount(), 1);
    int dirLists = 0, withFile = 0, empty = 0;
    for (const json &r : replies) {
        EXPECT_EQ(r["ok"], true) << r;
        if (r.contains("folders"))
            ++dirLists;
        else if (r["count"] == 1)
            ++withFile;
        else if (r["count"] == 0)
            ++empty;
    }
    EXPECT_EQ(dirLists, 1);
    EXPECT_EQ(withFile, 1);
    EXPECT_EQ(empty, 1);
    // The next listing, after the shared one ended, is a call of its own.
    EXPECT_EQ(askCloud(commands, {{"cmd", "dirList"}})["folders"], (json{"A"}));
    EXPECT_EQ(cloud->listCount(), 2);
}

} // namespace
} // namespace pictavo
