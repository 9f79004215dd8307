/*
 * Runs the settings sync against a fake service and checks what it sends, applies and records. A
 * change goes through schedulePush() to a clock moved by hand, which runs the push when its
 * deadline passes; a pull starts at once. Replies arrive on the event loop, so each case waits for
 * an effect before checking it. The settings and the keychain are shared by the process, so they
 * are cleared before the sync is built. The remaining cases check the blob's text and its decoding
 * without a service.
 */
#include "cloud/CloudSync.h"
#include "FakeCloud.h"
#include "cloud/CloudAccount.h"
#include "cloud/CloudClient.h"
#include "foundation/Localization.h"
#include "foundation/PeerJsonWriter.h"
#include "foundation/ReportEndpoints.h"
#include "foundation/Settings.h"
#include "platform/Defaults.h"
#include "platform/Keychain.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>

namespace pictavo {
namespace {

// The keys the sync record reads and writes, cleared before each case.
const char *const syncedKeys[] = {"playSounds",
                                  "fileFormat",
                                  "filenamePrefix",
                                  "filenameDateFormat",
                                  "showOverlayAfterCapture",
                                  "copyAfterCapture",
                                  "showCursorInScreenshots",
                                  "freezeScreen",
                                  "selfTimerSeconds",
                                  "ocrLanguage",
                                  "ocrKeepLineBreaks",
                                  "ocrDetectLinks",
                                  "videoFPS",
                                  "showCursorInRecording",
                                  "recordSystemAudio",
                                  "recordMicrophone",
                                  "highlightClicks",
                                  "showKeystrokes",
                                  "gifFPS",
                                  "gifMaxWidth",
                                  "shakeToOpenMenu",
                                  "shakeStrictness",
                                  "languageCode",
                                  "globalShortcuts",
                                  "improveDataSharing",
                                  "cloudSyncBaseVersion",
                                  "cloudSyncLastBlob",
                                  "cloudSyncEnabled"};

// A clock of the test's own for the debounce: the scheduled work runs when the test moves the
// time past its deadline.
struct FakeClock {
    double now = 0;
    // In seconds on the same scale as now; a negative value means nothing is due.
    double deadline = -1;
    std::function<void()> work;
    void advance(double seconds) {
        now += seconds;
        // The small margin absorbs rounding from adding up steps such as 0.9, which could leave
        // the time a hair short of the deadline.
        if (work && deadline >= 0 && now + 1e-9 >= deadline) {
            // The slot is emptied before the work runs, because the work may schedule again;
            // clearing it afterwards would throw that new entry away.
            auto w = std::move(work);
            work = nullptr;
            deadline = -1;
            w();
        }
    }
};

class CloudSyncTest : public testing::Test {
protected:
    void SetUp() override {
        Keychain::useStore(Keychain::Store::file);
        Defaults &d = Settings::shared().defaults();
        // A base version or last blob left by an earlier case would change what the first push or
        // pull decides, so the keys go before the sync is created.
        for (const char *key : syncedKeys)
            d.remove(key);
        ASSERT_TRUE(fake.running());
        fake.useAsOrigin();
        fake.configure({{"anyToken", true}});
        Keychain::set("tok", CloudAccount::tokenItem);
        sync = std::make_unique<CloudSync>(account, client, Settings::shared(), L10n::shared());
        // There is one slot, so a later call replaces the pending work and its deadline. The
        // debounce cases depend on this.
        sync->hooks().schedule = [this](double seconds, std::function<void()> work) {
            clock.deadline = clock.now + seconds;
            clock.work = std::move(work);
        };
        // These count the side effects of applying a remote blob, so a case can tell one run from
        // none or several.
        sync->hooks().applyHotKeys = [this] { ++hotKeysApplied; };
        sync->hooks().clearImproveQueue = [this] { ++queueCleared; };
        sync->hooks().refreshSettingsWindow = [this] { ++windowRefreshed; };
    }
    void TearDown() override {
        // The sync is destroyed before the token goes and the language is set back, so it cannot
        // take either for a change to act on.
        sync.reset();
        Keychain::remove(CloudAccount::tokenItem);
        ReportEndpoints::overrideBase("");
        L10n::shared().setLanguage(AppLanguage::en);
    }
    Defaults &defaults() { return Settings::shared().defaults(); }
    // True for an error as well as for success, and true at once if nothing has started. Callers
    // therefore wait for a visible effect or check the status besides.
    bool settled() {
        return test::spinUntil([&] { return sync->status() != CloudSync::Status::syncing; });
    }
    std::size_t puts() {
        std::size_t n = 0;
        // Pulls are recorded under the same path, so the requests are told apart by method; each
        // PUT adds 1.
        for (const auto &r : fake.requests("/api/sync/pictavo"))
            n += r["method"] == "PUT";
        return n;
    }
    // Stores a blob on the service as another machine would.
    void storeRemotely(const std::string &blob) {
        Keychain::set("tok", CloudAccount::tokenItem);
        CloudClient other;
        bool done = false;
        // The GET learns the current version and the PUT names it as its base, so the service
        // accepts the blob and counts one up. With nothing stored the base is 0 and the blob
        // becomes version 1. The wait below keeps the client and the flag alive until both replies
        // are in.
        other.send("GET", "sync/pictavo", std::string("tok"), std::nullopt, [&](CloudReply r) {
            other.send("PUT", "sync/pictavo", std::string("tok"),
                       nlohmann::json{{"blob", blob},
                                      {"baseVersion", r.object.value("version", 0)},
                                      {"deviceId", "OTHER"}},
                       [&](CloudReply) { done = true; });
        });
        ASSERT_TRUE(test::spinUntil([&] { return done; }));
    }

    test::FakeCloud fake;
    CloudClient client;
    // Built from client, which must therefore be declared before it.
    CloudAccount account{client, {}};
    std::unique_ptr<CloudSync> sync;
    FakeClock clock;
    int hotKeysApplied = 0, queueCleared = 0, windowRefreshed = 0;
};

TEST_F(CloudSyncTest, ThreeChangesInTwoSecondsSendOnePutTwoSecondsAfterTheLast) {
    // The changes fall at 0, 0.9 and 1.8 s, and their deadlines at 2.0, 2.9 and 3.8 s. The loop
    // ends at 2.7 s, past the first deadline, yet nothing is sent because the later calls replaced
    // it. The next steps go to 3.79 s and then 3.81 s, either side of the last deadline.
    for (int i = 0; i < 3; ++i) {
        defaults().setInt("gifFPS", 10 + i);
        sync->schedulePush();
        clock.advance(0.9);
    }
    EXPECT_EQ(puts(), 0u);
    clock.advance(2.0 - 0.9 - 0.01);
    // Real time, unlike the clock's, so that a request sent too early would have reached the fake.
    test::spinUntil([] { return false; }, 0.2);
    EXPECT_EQ(puts(), 0u) << "1.99 s after the third change";
    clock.advance(0.02);
    ASSERT_TRUE(test::spinUntil([&] { return puts() == 1; }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(sync->status(), CloudSync::Status::idle);
    const auto put = fake.requests("/api/sync/pictavo").back();
    const auto body = nlohmann::json::parse(put["body"].get<std::string>());
    // The push names the version it builds on, 0 for a first one. Once it is accepted, the stored
    // base version becomes 1.
    EXPECT_EQ(body["baseVersion"], 0);
    EXPECT_EQ(body["deviceId"], CloudAccount::deviceID());
    EXPECT_EQ(body["blob"], *sync->snapshotBlob());
    EXPECT_EQ(defaults().integer("cloudSyncBaseVersion"), 1);
    EXPECT_EQ(defaults().string("cloudSyncLastBlob"), sync->snapshotBlob());
    // A change of a setting that is not synced sends nothing.
    defaults().setString("exportDirectory", "/tmp");
    // The work is scheduled and runs, but the blob still equals the one last sent, so it ends
    // without a PUT.
    sync->schedulePush();
    clock.advance(2.0);
    test::spinUntil([] { return false; }, 0.3);
    EXPECT_EQ(puts(), 1u);
    // Without a token nothing is scheduled at all.
    Keychain::remove(CloudAccount::tokenItem);
    // A value that differs from the last blob, so a push would be due if there were a token.
    defaults().setInt("gifFPS", 99);
    sync->schedulePush();
    EXPECT_FALSE(clock.work);
}

TEST_F(CloudSyncTest, TheBlobIsWrittenByteForByte) {
    Settings &s = Settings::shared();
    s.setString("filenamePrefix", "a/b日本");
    s.setDouble("shakeStrictness", 0.1);
    s.setString("languageCode", "ja");
    // Keys are sorted by byte, so "OCR" comes before "captureArea" whatever the order given here.
    // The modifiers are written in decimal: 0x120000 is 1179648.
    s.setShortcuts({{"captureArea", KeyCombo{21, 0x120000}}, {"OCR", KeyCombo{96, 0}}});
    // The exact text matters because blobs are compared as text to tell whether anything changed.
    // The slash is escaped, the Japanese letters stay as they are, and settings not set above
    // appear with their defaults.
    EXPECT_EQ(
        *sync->snapshotBlob(),
        R"({"copyAfterCapture":true,"fileFormat":"png",)"
        R"("filenameDateFormat":"yyyy-MM-dd 'at' HH.mm.ss","filenamePrefix":"a\/b日本",)"
        R"("freezeScreen":false,"gifFPS":15,"gifMaxWidth":800,"highlightClicks":false,)"
        R"("improveDataSharing":true,"languageCode":"ja","ocrDetectLinks":true,)"
        R"("ocrKeepLineBreaks":true,"ocrLanguage":"auto","playSounds":true,)"
        R"("recordMicrophone":false,"recordSystemAudio":false,"selfTimerSeconds":5,)"
        R"("shakeStrictness":0.1,"shakeToOpenMenu":true,"shortcuts":{)"
        R"("OCR":{"keyCode":96,"modifiers":0},"captureArea":{"keyCode":21,"modifiers":1179648}},)"
        R"("showCursorInRecording":true,"showCursorInScreenshots":false,)"
        R"("showKeystrokes":false,"showOverlayAfterCapture":true,"videoFPS":30})");
    // A whole number is written without a fraction.
    s.setDouble("shakeStrictness", 1.0);
    EXPECT_NE(sync->snapshotBlob()->find(R"("shakeStrictness":1,)"), std::string::npos);
    // Decoding gives the same record, and its blob the same text.
    const auto payload = SyncPayload::decode(*sync->snapshotBlob());
    ASSERT_TRUE(payload);
    // If decoding and encoding altered the text, settings just applied from another machine would
    // look like a local change and be pushed back.
    EXPECT_EQ(payload->encode(), sync->snapshotBlob());
}

TEST(SyncBlobText, NumbersInTheirShortestForm) {
    using Numbers = PeerJsonWriter::Numbers;
    // The cases sit on the borders of the format: 1e15 is written out while 1e16 takes an
    // exponent, and 0.0001 is written out while 1.5e-5 takes one of two digits. The last value
    // needs all 17 digits, as fewer would read back as 0.3.
    struct Case {
        double v;
        const char *text;
    } cases[] = {{1.0, "1"},
                 {0.1, "0.1"},
                 {0.5, "0.5"},
                 {-2.25, "-2.25"},
                 {100, "100"},
                 {1e15, "1000000000000000"},
                 {1e16, "1e+16"},
                 {1.5e-5, "1.5e-05"},
                 {0.0001, "0.0001"},
                 {123.456, "123.456"},
                 {0.30000000000000004, "0.30000000000000004"}};
    for (const auto &c : cases) {
        std::string out;
        ASSERT_TRUE(PeerJsonWriter::appendNumber(out, c.v, Numbers::settingsBlob));
        EXPECT_EQ(out, c.text) << c.v;
    }
    std::string out;
    // The same string is used again below and compared as a whole, so the refused number must also
    // have left nothing in it.
    EXPECT_FALSE(PeerJsonWriter::appendNumber(out, std::nan(""), Numbers::settingsBlob));
    PeerJsonWriter::appendString(out, "a\"\\/\n\x01é");
    EXPECT_EQ(out, "\"a\\\"\\\\\\/\\n\\u0001é\"");
}

TEST_F(CloudSyncTest, VersionsDecideBetweenPushingNothingAndApplying) {
    // Nothing stored on the service: the pull pushes this machine's settings from version 0.
    sync->pull(false);
    ASSERT_TRUE(test::spinUntil([&] { return puts() == 1; }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(defaults().integer("cloudSyncBaseVersion"), 1);

    // Equal versions, unchanged settings: one GET and nothing more.
    const std::size_t before = fake.requests().size();
    sync->pull(false);
    // The count is waited for first, then checked again after a pause, which would reveal a push
    // following the GET.
    ASSERT_TRUE(test::spinUntil([&] { return fake.requests().size() == before + 1; }));
    ASSERT_TRUE(settled());
    test::spinUntil([] { return false; }, 0.3);
    EXPECT_EQ(fake.requests().size(), before + 1);
    EXPECT_EQ(sync->status(), CloudSync::Status::idle);

    // Another machine stores a newer blob: it is applied, language and hot keys follow, and the
    // change signals the apply raises push nothing back.
    SyncPayload other = *SyncPayload::decode(*sync->snapshotBlob());
    // Starts from this machine's own record, so only these four settings differ.
    other.gifFPS = 24;
    other.languageCode = "de";
    other.improveDataSharing = false;
    other.shortcuts = {{"captureArea", KeyCombo{0, 0x100000}}};
    const std::string remote = *other.encode();
    storeRemotely(remote);
    const std::size_t putsBefore = puts();
    sync->pull(false);
    // The setting is the visible sign that the remote blob has been applied.
    ASSERT_TRUE(test::spinUntil([&] { return Settings::shared().int_("gifFPS", 0) == 24; }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(L10n::shared().language(), AppLanguage::de);
    EXPECT_EQ(defaults().string("languageCode"), "de");
    EXPECT_EQ(Settings::shared().shortcuts().at("captureArea"), (KeyCombo{0, 0x100000}));
    EXPECT_EQ(hotKeysApplied, 1);
    // Data sharing was true by default and the remote blob turns it off; the queue is cleared
    // once.
    EXPECT_EQ(queueCleared, 1);
    EXPECT_EQ(windowRefreshed, 1);
    EXPECT_EQ(defaults().integer("cloudSyncBaseVersion"), 2);
    // The text is recorded as received. The push scheduled next finds the current settings equal
    // to it and sends nothing.
    EXPECT_EQ(defaults().string("cloudSyncLastBlob"), remote);
    sync->schedulePush(); // the language signal during the apply, say
    clock.advance(2.0);
    test::spinUntil([] { return false; }, 0.3);
    EXPECT_EQ(puts(), putsBefore);
}

TEST_F(CloudSyncTest, ARefusedPushRunsOneForcedPullThatAppliesTheRemoteSettings) {
    // The service holds version 1 from another machine; this one thinks it is at version 1
    // too but pushes a local change: refused, then the forced pull applies the remote blob.
    SyncPayload other = *SyncPayload::decode(*sync->snapshotBlob());
    other.videoFPS = 60;
    // Stored twice to reach version 2: the first call finds version 0 and makes 1, the second
    // finds 1 and makes 2.
    storeRemotely(*other.encode());
    storeRemotely(*other.encode()); // version 2
    // The base is set back to 1 while the service is at 2, so the push is refused.
    defaults().setInt("cloudSyncBaseVersion", 1);
    defaults().setInt("videoFPS", 24);
    sync->schedulePush();
    clock.advance(2.0);
    // The local 24 is given up for the remote 60. Until the forced pull has applied the blob, this
    // setting still reads 24.
    ASSERT_TRUE(test::spinUntil([&] { return Settings::shared().int_("videoFPS", 0) == 60; }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(sync->status(), CloudSync::Status::idle);
    EXPECT_EQ(defaults().integer("cloudSyncBaseVersion"), 2);
}

TEST_F(CloudSyncTest, AnEndlessConflictStopsAfterThreeRounds) {
    // Pulls find nothing stored; every push is refused.
    fake.configure(
        {{"anyToken", true},
         {"routes",
          {{"/api/sync/pictavo",
            {{"statuses", {409, 200, 409, 200, 409, 200, 409}}, {"body", {{"version", 0}}}}}}}});
    defaults().setInt("videoFPS", 26);
    sync->schedulePush();
    clock.advance(2.0);
    // The answers alternate between a refused PUT and a GET without a blob, which leads to the
    // next push. The list holds a fourth refusal, so a loop that went on too long would be counted
    // and not end by luck.
    ASSERT_TRUE(test::spinUntil([&] { return sync->status() == CloudSync::Status::error; }));
    // Leaves time for one push too many to arrive before the count.
    test::spinUntil([] { return false; }, 0.3);
    EXPECT_EQ(puts(), std::size_t(CloudSync::maxRounds));
}

TEST_F(CloudSyncTest, ABlobMissingAKeyChangesNothingYetIsRecorded) {
    auto blob = nlohmann::json::parse(*sync->snapshotBlob());
    // A valid value next to the missing key: if the blob were applied in part, gifFPS would become
    // 5.
    blob["gifFPS"] = 5;
    blob.erase("videoFPS");
    storeRemotely(blob.dump());
    sync->pull(false);
    ASSERT_TRUE(settled());
    // The version is recorded although nothing was applied, so this is the effect to wait for.
    ASSERT_TRUE(test::spinUntil([&] { return defaults().integer("cloudSyncBaseVersion") == 1; }));
    // The key was cleared in SetUp, so the fallback of 15 shows that nothing was written.
    EXPECT_EQ(Settings::shared().int_("gifFPS", 15), 15);
    EXPECT_EQ(defaults().string("cloudSyncLastBlob"), blob.dump());
    EXPECT_EQ(hotKeysApplied, 0);
    EXPECT_EQ(sync->status(), CloudSync::Status::idle);
}

// A shakeStrictness that JSON cannot hold gives no blob at all (never an empty or partial text
// that a push would send over every machine's settings).
TEST(SyncPayload, AnUnwritableNumberGivesNoBlob) {
    SyncPayload p;
    for (const double v : {std::numeric_limits<double>::infinity(), -HUGE_VAL, std::nan("")}) {
        p.shakeStrictness = v;
        EXPECT_FALSE(p.encode()) << v;
    }
    // The same record encodes again once the number is finite, so an earlier refusal leaves no
    // trace.
    p.shakeStrictness = 0.25;
    EXPECT_TRUE(p.encode());
}

TEST(SyncPayload, DecodingNeedsEveryKeyWithItsType) {
    // A record with its default values is the good text; each case below changes one thing in it.
    const std::string good = *SyncPayload{}.encode();
    ASSERT_TRUE(SyncPayload::decode(good));
    // Unknown keys are let through, so a record with keys this code does not know still decodes. A
    // float counts as an integer only when it is whole, and 1 does not count as true.
    struct Case {
        const char *what;
        std::function<void(nlohmann::json &)> edit;
        bool decodes;
    } cases[] = {
        {"extra key", [](auto &j) { j["future"] = 1; }, true},
        {"languageCode null", [](auto &j) { j["languageCode"] = nullptr; }, true},
        {"gifFPS 15.0", [](auto &j) { j["gifFPS"] = 15.0; }, true},
        {"gifFPS 15.5", [](auto &j) { j["gifFPS"] = 15.5; }, false},
        {"playSounds 1", [](auto &j) { j["playSounds"] = 1; }, false},
        {"fileFormat number", [](auto &j) { j["fileFormat"] = 3; }, false},
        {"languageCode number", [](auto &j) { j["languageCode"] = 3; }, false},
        {"shortcuts array", [](auto &j) { j["shortcuts"] = nlohmann::json::array(); }, false},
        {"bad combo",
         [](auto &j) {
             // One bad combination refuses the whole record, not just that shortcut.
             j["shortcuts"]["x"] = {{"keyCode", -1}, {"modifiers", 0}};
         },
         false},
        {"no shakeStrictness", [](auto &j) { j.erase("shakeStrictness"); }, false},
        {"huge int", [](auto &j) { j["videoFPS"] = 18446744073709551615ull; }, false},
    };
    for (const auto &c : cases) {
        // Parsed afresh for each case, so the edits do not pile up.
        auto j = nlohmann::json::parse(good);
        c.edit(j);
        EXPECT_EQ(SyncPayload::decode(j.dump()).has_value(), c.decodes) << c.what;
    }
    // Either no complete JSON or JSON that is not an object; decode must answer these with no
    // value and not throw.
    for (const char *text : {"", "[]", "null", "{", "\"x\""})
        EXPECT_FALSE(SyncPayload::decode(text)) << text;
}

} // namespace
} // namespace pictavo
