/*
 * Downloads matting models from a local server and checks what the store leaves on disk. The
 * fixture puts files on the server and names it in the defaults; the tests then either ask for a
 * model by its id, which covers download, checking, unpacking and caching, or call httpFetch
 * directly for a single file. Server rules add failures, stalls and pauses. Results are judged by
 * the cache listing, the progress values and the server's list of requests. Defaults, cache and
 * download settings are shared by the whole process, so the state is reset before and after each
 * test.
 */
#include "MattingTestSupport.h"

#include "foundation/Localization.h"
#include "media/MattingStore.h"
#include "media/ModelArchive.h"
#include "media/ModelFileCheck.h"
#include "platform/Defaults.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <thread>

using namespace pictavo;
using namespace pictavo::mattingtest;

namespace {

// The members are public because the case table below holds functions that reach them through a
// MattingDownload reference, which protected access would not allow from a derived test class.
class MattingDownload : public ::testing::Test {
public:
    void SetUp() override {
        // The reset comes before the server address is set, so it can't undo it.
        resetMattingState();
        ASSERT_TRUE(server.running());
        Defaults::standard().setString(MattingStore::serverKey, server.base());
        packages = test::tempHome() / "model-packages";
        // The packages are built only when good.zip is absent and are reused after that; this one
        // file stands for the whole set.
        if (!fs::exists(packages / "good.zip")) {
            ASSERT_EQ(
                runPython({QString::fromStdString((fixtures() / "make_model_packages.py").string()),
                           QString::fromStdString(tinyModel().string()),
                           QString::fromStdString(packages.string())}),
                0);
        }
    }
    void TearDown() override { resetMattingState(); }

    // The cache folder's entries (hidden working files included).
    std::set<std::string> cacheListing() const {
        // A set makes the comparison independent of the order in which the folder is read.
        std::set<std::string> names;
        for (const auto &e : fs::directory_iterator(*MattingStore::cacheDir()))
            names.insert(e.path().filename().string());
        return names;
    }

    // `zip` cut into `parts` pieces served as models/birefnet.zip.001, .002, ….
    void servePackage(const std::string &zip, int parts) {
        const std::string bytes = fileBytes(packages / zip);
        // Rounds up so that no bytes are left over: 10 bytes in 3 parts gives (10 + 2) / 3 = 4,
        // hence pieces of 4, 4 and 2. The zip must be long compared with the number of parts,
        // since substr throws when a piece would start beyond the end.
        const std::size_t piece = (bytes.size() + std::size_t(parts) - 1) / std::size_t(parts);
        for (int n = 0; n < parts; ++n) {
            char name[64];
            // Part numbers start at 1 and have three digits.
            std::snprintf(name, sizeof name, "models/birefnet.zip.%03d", n + 1);
            server.put(name, bytes.substr(std::size_t(n) * piece, piece));
        }
    }

    ModelServer server;
    fs::path packages;
};

} // namespace

TEST_F(MattingDownload, ASingleModelIsCachedAndASecondCallSendsNoRequest) {
    server.put("models/u2net.onnx", fileBytes(tinyModel()));
    std::vector<double> progress;
    const auto first = MattingStore::ensureModel("u2net", [&](double f) { progress.push_back(f); });
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, *MattingStore::cacheDir() / "u2net.onnx");
    EXPECT_EQ(fileBytes(*first), fileBytes(tinyModel()));
    EXPECT_TRUE(MattingStore::isReady("u2net"));
    // The model is the only entry, so no working file of the download is left beside it.
    EXPECT_EQ(cacheListing(), (std::set<std::string>{"u2net.onnx"}));
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 1.0);
    // Progress may repeat a value but never go back.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));

    const auto second = MattingStore::ensureModel("u2net");
    EXPECT_EQ(second, first);
    // The list covers both calls, so its single entry shows that the second was answered from the
    // cache.
    EXPECT_EQ(server.requests(), (std::vector<std::string>{"/models/u2net.onnx"}));
}

TEST_F(MattingDownload, PackagePartsAreJoinedInOrderUnpackedAndReady) {
    servePackage("good.zip", 3); // .004 answers 404
    std::vector<double> progress;
    const auto model =
        MattingStore::ensureModel("birefnet", [&](double f) { progress.push_back(f); });
    ASSERT_TRUE(model);
    EXPECT_EQ(*model, *MattingStore::cacheDir() / "birefnet");
    // The number of parts isn't told to the store: it asks for the next one until a 404 marks the
    // end, hence a fourth request for three parts.
    EXPECT_EQ(server.requests(),
              (std::vector<std::string>{"/models/birefnet.zip.001", "/models/birefnet.zip.002",
                                        "/models/birefnet.zip.003", "/models/birefnet.zip.004"}));
    // Progress reaches 1.0 once for each part that arrives, not once for the package, and the
    // closing 404 adds none.
    EXPECT_EQ(std::count(progress.begin(), progress.end(), 1.0), 3);
    // Only the unpacked folder stays; the parts and the joined zip are gone.
    EXPECT_EQ(cacheListing(), (std::set<std::string>{"birefnet"}));
    // For a package, ensureModel returns the folder, while modelFile gives the model file itself.
    const auto file = MattingStore::modelFile("birefnet");
    ASSERT_TRUE(file);
    EXPECT_EQ(fileBytes(*file), fileBytes(tinyModel()));
}

TEST_F(MattingDownload, FailuresLeaveNothingReadyAndTheCacheAsItWas) {
    struct Case {
        const char *name;
        const char *id;
        // Prepares the server, and where needed the limits, after the reset at the start of each
        // round.
        std::function<void(MattingDownload &)> serve;
        const char *text; // the Japanese key of the user's text
    };
    const std::string model = fileBytes(tinyModel());
    const Case cases[] = {
        {"no part 1", "birefnet", [](MattingDownload &) {}, "モデルをダウンロードできませんでした"},
        {"404 with a body", "u2net",
         [](MattingDownload &t) {
             t.server.setRules({{"/models/u2net.onnx",
                                 {{"status", 404}, {"body", "<html>No such model</html>"}}}});
         },
         "モデルをダウンロードできませんでした"},
        {"empty 200", "u2net", [](MattingDownload &t) { t.server.put("models/u2net.onnx", ""); },
         "モデルをダウンロードできませんでした"},
        {"500 at part 2", "birefnet",
         [](MattingDownload &t) {
             // Part 1 arrives whole. A 500 for part 2 has to count as a failure, not as the end of
             // the package the way a 404 does.
             t.servePackage("good.zip", 3);
             t.server.setRules({{"/models/birefnet.zip.002", {{"status", 500}}}});
         },
         "モデルをダウンロードできませんでした"},
        {"reset at part 2", "birefnet",
         [](MattingDownload &t) {
             t.servePackage("good.zip", 3);
             t.server.setRules({{"/models/birefnet.zip.002", {{"reset", true}}}});
         },
         "モデルをダウンロードできませんでした"},
        {"an HTML page with 200", "u2net",
         [](MattingDownload &t) {
             // A sign-in page sent with status 200 is a successful transfer, so only the check of
             // the content can turn it away.
             t.server.put("models/u2net.onnx", "<!doctype html><title>Sign in</title>");
         },
         "ダウンロードしたモデルは壊れているか、ONNX モデルではありません"},
        {"truncated model", "u2net",
         [model](MattingDownload &t) {
             t.server.put("models/u2net.onnx", model.substr(0, model.size() - 40));
         },
         "ダウンロードしたモデルは壊れているか、ONNX モデルではありません"},
        {"too large", "u2net",
         [model](MattingDownload &t) {
             t.server.put("models/u2net.onnx", model);
             // One byte less than the model, so the download is over the limit by the smallest
             // possible amount.
             MattingStore::downloadSettings().maxBytes = model.size() - 1;
         },
         "ダウンロードしたモデルが大きすぎます"},
        {"package too large unpacked", "birefnet",
         [](MattingDownload &t) {
             t.servePackage("good.zip", 1);
             // The download limit is left alone here: the zip itself may arrive, and it is the
             // unpacked size that breaks the limit.
             MattingStore::downloadSettings().maxUnpacked = 200;
         },
         "ダウンロードしたモデルが大きすぎます"},
        {"wrong manifest checksum", "birefnet",
         [](MattingDownload &t) { t.servePackage("badsum.zip", 2); },
         "ダウンロードしたモデルは壊れているか、ONNX モデルではありません"},
        {"no manifest", "birefnet", [](MattingDownload &t) { t.servePackage("nomanifest.zip", 1); },
         "ダウンロードしたモデルは壊れているか、ONNX モデルではありません"},
        {"../x entry", "birefnet", [](MattingDownload &t) { t.servePackage("dotdot.zip", 2); },
         "モデルのアーカイブに安全でない項目があります"},
        {"/abs entry", "birefnet", [](MattingDownload &t) { t.servePackage("absolute.zip", 2); },
         "モデルのアーカイブに安全でない項目があります"},
        {"symlink entry", "birefnet", [](MattingDownload &t) { t.servePackage("symlink.zip", 2); },
         "モデルのアーカイブに安全でない項目があります"},
    };
    // The "../x" entry would land here if it were unpacked as written.
    const fs::path outside = MattingStore::cacheDir()->parent_path();
    for (const Case &c : cases) {
        // Each case needs a fresh start: a limit lowered by one case would otherwise give the next
        // ones the "too large" text instead of their own.
        resetMattingState();
        Defaults::standard().setString(MattingStore::serverKey, server.base());
        std::error_code ec;
        // Files and rules of the previous case both have to go, or a case such as "no part 1"
        // could find parts that it didn't serve.
        fs::remove_all(server.root(), ec);
        server.setRules(nlohmann::json::object());
        c.serve(*this);
        const MattingStore::EnsureResult r = MattingStore::ensureModelChecked(c.id);
        EXPECT_FALSE(r.model) << c.name;
        // The expected text goes through the same localization as the user's text, so the check
        // doesn't depend on the language in use.
        EXPECT_EQ(r.error, LE(QString::fromUtf8(c.text))) << c.name;
        EXPECT_FALSE(MattingStore::isReady(c.id)) << c.name;
        EXPECT_EQ(cacheListing(), std::set<std::string>{}) << c.name;
        EXPECT_FALSE(fs::exists(outside / "x")) << c.name;
        EXPECT_FALSE(fs::exists("/abs")) << c.name;
    }
}

TEST_F(MattingDownload, AServerSlowerThanTheWaitGivesNothing) {
    server.put("models/u2net.onnx", fileBytes(tinyModel()));
    server.setRules({{"/models/u2net.onnx", {{"stall", 3}}}});
    // The server stalls for 3 s, well past this wait of half a second.
    MattingStore::downloadSettings().waitSeconds = 0.5;
    EXPECT_FALSE(MattingStore::ensureModel("u2net"));
    EXPECT_EQ(cacheListing(), std::set<std::string>{});
}

TEST_F(MattingDownload, AFetchWritesTheFileAsItArrivesWithProgressOnTheWay) {
    std::string bytes(6u << 20, '\0');
    // Gives bytes that depend on their position, so a lost or swapped block would show, as it
    // would not in a file of equal bytes. Byte 1 is 2654435761 >> 13 = 324027, of which the low
    // eight bits, 187, are kept.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 2654435761u >> 13);
    server.put("models/big.onnx", bytes);
    const fs::path destination = test::tempHome() / "big.download";
    std::vector<double> progress;
    // After the progress callback come the time-out and the wait, both in seconds, and the largest
    // size in bytes, here 1 GiB.
    const MattingStore::FetchResult r = MattingStore::httpFetch(
        {server.base() + "/models/big.onnx", destination,
         [&](double f) { progress.push_back(f); }, 60, 60, 1u << 30});
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.error, "");
    EXPECT_TRUE(fileBytes(destination) == bytes);
    // The least that can show a start, a step on the way and an end.
    ASSERT_GE(progress.size(), 3u);
    EXPECT_EQ(progress.front(), 0.0);
    EXPECT_EQ(progress.back(), 1.0);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_TRUE(std::any_of(progress.begin(), progress.end(), [](double f) { return f > 0 && f < 1; }))
        << "no progress between the start and the end";
    // Removed so that the check at the end can tell whether the failed fetch created the file.
    fs::remove(destination);

    // A failure's body never lands in the file.
    server.setRules({{"/models/big.onnx", {{"status", 404}, {"body", "<html>gone</html>"}}}});
    EXPECT_EQ(MattingStore::httpFetch({server.base() + "/models/big.onnx", destination, {}, 60, 60,
                                       1u << 30})
                  .status,
              404);
    EXPECT_FALSE(fs::exists(destination));
}

// A fetch that ends early, however it ends, leaves the destination as it was (missing, or a file
// from before) and nothing else in its folder; one that succeeds shows its file only once whole.
TEST_F(MattingDownload, AFetchCutShortLeavesNothingBehindAndAWholeOneAppearsOnlyWhenDone) {
    const std::string bytes(4u << 20, 'w');
    server.put("models/cut.onnx", bytes);
    const fs::path folder = test::tempHome() / "cut-fetches";
    const fs::path destination = folder / "cut.download";
    struct Case {
        const char *name;
        nlohmann::json rule;
        std::uint64_t maxBytes;
        double timeoutSeconds;
        double waitSeconds;
        double mostSeen; // of the file, as its progress tells: the server sends half of it
    };
    // The server holds the second half for ten seconds, far past the limits of 0.8 s: a fetch
    // that ended on its own limit has seen at most the first half (its progress tells), one that
    // waited for the server sees the rest arrive. (Without a pause, the limits are a minute: a
    // fetch that waited for them would outlast the test.)
    const Case cases[] = {
        {"reset half-way", {{"reset", true}}, 1u << 30, 60, 60, 0.5},
        {"larger than the limit", nlohmann::json::object(), (4u << 20) - 1, 60, 60, 1},
        {"time-out half-way", {{"pause", 10}}, 1u << 30, 0.8, 60, 0.5},
        {"wait ended half-way", {{"pause", 10}}, 1u << 30, 60, 0.8, 0.5},
    };
    // Each way of failing runs twice, first with no file at the destination, then with an older
    // one that has to survive.
    for (const bool existedBefore : {false, true}) {
        for (const Case &c : cases) {
            const std::string label = std::string(c.name) + (existedBefore ? ", replacing" : "");
            // An empty folder for each round, so that whatever is listed afterwards comes from
            // this fetch or from the older file.
            fs::remove_all(folder);
            fs::create_directories(folder);
            if (existedBefore)
                writeBytes(destination, "the file from before");
            server.setRules({{"/models/cut.onnx", c.rule}});
            double most = 0;
            const MattingStore::FetchResult r =
                MattingStore::httpFetch({server.base() + "/models/cut.onnx", destination,
                                         [&most](double f) { most = std::max(most, f); },
                                         c.timeoutSeconds, c.waitSeconds, c.maxBytes});
            // A fetch cut short reports status 0 even when the server had already begun a good
            // answer; the reason is in the error text.
            EXPECT_EQ(r.status, 0) << label;
            EXPECT_NE(r.error, "") << label;
            EXPECT_LE(most, c.mostSeen) << label << ": the transfer outlived its limit";
            std::set<std::string> listing;
            for (const auto &e : fs::directory_iterator(folder))
                listing.insert(e.path().filename().string());
            // The listing also catches a working file under another name, which a look at the
            // destination alone would miss.
            EXPECT_EQ(listing, existedBefore ? std::set<std::string>{"cut.download"}
                                             : std::set<std::string>{})
                << label;
            if (existedBefore) {
                EXPECT_TRUE(fileBytes(destination) == "the file from before") << label;
            }
        }
    }
    // The limit is 4194303 bytes for a file of 4194304. The ten-second pause of the last case is
    // still in force, and the limits of a minute leave room for it.
    EXPECT_TRUE(MattingStore::httpFetch(
                    {server.base() + "/models/cut.onnx", destination, {}, 60, 60, (4u << 20) - 1})
                    .tooLarge);

    // Whole: the name appears with all the bytes, never part-way; the old file stays until then.
    server.setRules(nlohmann::json::object());
    // Relies on the loop above having ended with an older file in place: that is the file this
    // fetch replaces. Moving this part before the loop, or clearing the folder first, would make
    // each early progress call look like a partial file.
    bool sawPartialFile = false;
    std::vector<double> progress;
    const MattingStore::FetchResult r = MattingStore::httpFetch(
        {server.base() + "/models/cut.onnx", destination,
         [&](double f) {
             progress.push_back(f);
             // Looks at the destination from inside the transfer. Until progress reaches 1.0 it
             // must still hold the old content; at 1.0 the new file may already be there.
             if (f < 1.0 && fileBytes(destination) != "the file from before")
                 sawPartialFile = true;
         },
         60, 60, 1u << 30});
    EXPECT_EQ(r.status, 200);
    EXPECT_FALSE(sawPartialFile);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 1.0);
    EXPECT_TRUE(fileBytes(destination) == bytes);
    // One entry in the folder: the new file took the old one's place, with no working file beside
    // it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(MattingDownload, AnAnswerAfterTheWaitWritesNothingAndReportsNoProgress) {
    server.put("models/late.onnx", std::string(1u << 20, 'x'));
    server.setRules({{"/models/late.onnx", {{"stall", 1}}}});
    const fs::path destination = test::tempHome() / "late.download";
    // Shared ownership keeps the counter alive for a callback that fires late, even after the test
    // has returned.
    auto calls = std::make_shared<std::atomic<int>>(0);
    const MattingStore::FetchResult r = MattingStore::httpFetch(
        {server.base() + "/models/late.onnx", destination, [calls](double) { ++*calls; }, 60, 0.3,
         1u << 30});
    EXPECT_EQ(r.status, 0);
    // The count at return is the baseline, so the test asks only that nothing is added later.
    const int atReturn = *calls;
    // The fetch gives up after 0.3 s and the server answers after 1 s, so this wait runs until
    // about 2.3 s and leaves a late answer time to do harm.
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    EXPECT_EQ(*calls, atReturn);
    EXPECT_FALSE(fs::exists(destination));
}

TEST_F(MattingDownload, NothingIsFetchedWithoutAnAllowedServer) {
    // The model is there to be fetched, so an empty request list below means that the store
    // refused, not that the file was missing.
    server.put("models/u2net.onnx", fileBytes(tinyModel()));
    struct Case {
        std::string server;
        const char *text;
    };
    // The two refusals have texts of their own. Plain http is accepted only for this computer,
    // which is why the local test server works in the other tests.
    const Case cases[] = {
        {"", "モデルの配布サーバーが設定されていません"},
        {"http://example.org",
         "モデルの配布サーバーのアドレスは使えません (https か、このコンピュータへの http のみ)"},
    };
    for (const Case &c : cases) {
        Defaults::standard().setString(MattingStore::serverKey, c.server);
        const MattingStore::EnsureResult r = MattingStore::ensureModelChecked("u2net");
        EXPECT_FALSE(r.model) << c.server;
        EXPECT_EQ(r.error, LE(QString::fromUtf8(c.text))) << c.server;
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(MattingDownload, TwoCallsForOneModelTakeTurnsAndFetchOnce) {
    server.put("models/u2net.onnx", fileBytes(tinyModel()));
    // The stall keeps the first download running long enough for the second call to arrive during
    // it.
    server.setRules({{"/models/u2net.onnx", {{"stall", 0.5}}}});
    // Each thread writes only its own result, and both are read after the joins, so no lock is
    // needed.
    std::optional<fs::path> a, b;
    std::thread first([&] { a = MattingStore::ensureModel("u2net"); });
    std::thread second([&] { b = MattingStore::ensureModel("u2net"); });
    first.join();
    second.join();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b);
    // One request in all: the later call waited for the earlier one and then used the cached file.
    EXPECT_EQ(server.requests().size(), 1u);
}

// The check has to read to the exact end of the file: one byte too few or one too many is refused,
// as well as content of another kind.
TEST(ModelFileCheck, OnlyAWholeOnnxModelPasses) {
    const std::string model = fileBytes(tinyModel());
    struct Case {
        const char *name;
        std::string bytes;
        bool onnx;
    };
    const Case cases[] = {
        {"the model", model, true},
        {"truncated by one byte", model.substr(0, model.size() - 1), false},
        {"trailing junk", model + std::string(1, '\0'), false},
        {"HTML", "<html><body>error</body></html>", false},
        {"empty", "", false},
        {"a zip", "PK\x03\x04 not a model", false},
    };
    const fs::path file = test::tempHome() / "sniff.onnx";
    for (const Case &c : cases) {
        // The same file is written again for each case, so the name and its .onnx ending can't
        // influence the answer.
        writeBytes(file, c.bytes);
        EXPECT_EQ(ModelFileCheck::looksLikeOnnx(file), c.onnx) << c.name;
    }
    writeBytes(file, "abc");
    // The well-known SHA-256 digest of "abc", expected as lowercase hex.
    EXPECT_EQ(ModelFileCheck::sha256(file),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}
