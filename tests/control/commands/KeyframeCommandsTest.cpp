/*
 * Drives keyframe commands as JSON through a real dispatcher, or calls the batch function
 * directly, and compares the reply with the document, its undo stack and its edit revision. The
 * host gives out the editor and the editor's view holds the document, so a test sends a request
 * and then reads its effect through doc(). The fixture is built anew for each test, which makes
 * undo counts relate to that test alone.
 */
#include "control/commands/KeyframeCommands.h"
#include "FakeCommandHost.h"
#include "control/args/MessageError.h"
#include "control/commands/CommandLog.h"
#include "control/commands/Dispatcher.h"
#include "control/commands/SessionCommandDates.h"

#include <gtest/gtest.h>

namespace pictavo {
namespace {

using json = nlohmann::json;

// Three rectangles behind a real dispatcher.
class KeyframeCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        editor = &host.open("/work/docs/shot.png", 3);
        dispatcher.emplace(host, log, dates, [](const json &, const std::string &) {
            return json{{"ok", true}};
        });
    }
    json send(const json &request) { return dispatcher->handle(request.dump()); }
    CanvasDocument &doc() { return editor->view.document(); }

    test::FakeCommandHost host;
    test::FakeEditor *editor = nullptr;
    CommandLog log{[] { return 0.0; }};
    SessionCommandDates dates{[] { return 0.0; }};
    // Declared last, so it is destroyed before the host, log and dates it was built from.
    std::optional<Dispatcher> dispatcher;
};

TEST_F(KeyframeCommandsTest, ABatchIsOneUndoStepPerTarget) {
    const auto before = doc().annotations();
    const json reply = send(json::parse(R"({"cmd": "setParamKey", "indices": [0, 2],
        "verbose": true, "keys": [{"t": 1, "params": {"cx": 9}, "cp": [0, 0, 1, 1]},
                                  {"t": 0.5, "key": "scale", "value": 2}]})"));
    ASSERT_EQ(reply["ok"], true) << reply;
    ASSERT_EQ(reply["results"].size(), 2u);
    // Each index holds at the moment its entry was applied: the key at t 1 goes in at 0, then the
    // key at 0.5 goes in before it, also at 0. The reply's "keys" are in final time order, so the
    // curve given for t 1 is found at keys[1].
    EXPECT_EQ(reply["results"][1]["keyIndices"], (json{0, 0}));
    EXPECT_EQ(reply["results"][1]["keys"][1]["easeCP"], (json{0, 0, 1, 1}));
    EXPECT_EQ(doc().annotations()[1], before[1]);
    EXPECT_EQ(doc().undoStack.size(), 2u);
    ASSERT_TRUE(doc().undo());
    // The steps are taken back in reverse: index 2 loses its keys first, while index 0 keeps both
    // of its own.
    EXPECT_TRUE(doc().annotations()[2].animKeys.empty());
    EXPECT_EQ(doc().annotations()[0].animKeys.size(), 2u);
    ASSERT_TRUE(doc().undo());
    EXPECT_EQ(doc().annotations(), before);
}

TEST_F(KeyframeCommandsTest, AnEaseOnlyEntryKeysTheRestingStateAndAValueKeepsItsEase) {
    CommandEditor &e = *editor;
    const json keys = json::parse(R"([{"t": 0, "ease": 2}, {"t": 0.01, "params": {"cy": 8}}])");
    const json result = KeyframeCommands::applyKeyBatch(e, 1, parseKeyEntries(&keys, "keys"));
    // The times 0 and 0.01 are close enough to share a key, so both entries report index 0.
    EXPECT_EQ(result, (json{{"keyCount", 1}, {"keyIndices", {0, 0}}}));
    const AnimKeyframe &k = doc().annotations()[1].animKeys[0];
    EXPECT_EQ(k.ease, KeyframeEase::easeOut);
    EXPECT_EQ(k.cy, 8);
    // No entry names "cx", so the key holds the resting centre.
    EXPECT_EQ(k.cx, 12.5);
    // A refused entry names its place and changes nothing.
    const json bad = json::parse(R"([{"t": 0, "params": {"cy": 1}}, {"t": -2, "ease": 1}])");
    const auto revision = doc().editRevision();
    try {
        KeyframeCommands::applyKeyBatch(e, 1, parseKeyEntries(&bad, "keys"));
        FAIL() << "accepted";
    } catch (const MessageError &error) {
        EXPECT_EQ(error.message.rfind("keys[1]: t=-2.00 is outside", 0), 0u) << error.message;
    }
    // The first entry is valid by itself, so an equal revision shows that no part of the batch was
    // applied.
    EXPECT_EQ(doc().editRevision(), revision);
}

TEST_F(KeyframeCommandsTest, SetKeyEaseSwapsControlPointsAndPresets) {
    ASSERT_EQ(send({{"cmd", "videoSetKey"}, {"t", 1}})["ok"], true);
    // The control points may also come as a string that holds a JSON array.
    json reply = send({{"cmd", "setKeyEase"}, {"cp", "[0.2,0,0.8,1]"}});
    EXPECT_EQ(reply["keyState"]["easeCP"], (json{0.2, 0, 0.8, 1}));
    reply = send({{"cmd", "setKeyEase"}, {"ease", 1}});
    EXPECT_EQ(reply["keyState"]["ease"], 1);
    EXPECT_FALSE(reply["keyState"].contains("easeCP"));
    EXPECT_FALSE(doc().annotations()[0].animKeys[0].easeCP);
    // One step for the new key and one for each of the two ease changes.
    EXPECT_EQ(doc().undoStack.size(), 3u);
    // Absent "ease" means linear.
    EXPECT_EQ(send({{"cmd", "setKeyEase"}})["keyState"]["ease"], 0);
}

TEST_F(KeyframeCommandsTest, AnimParamNamesEveryKeyWhenItCannotAnswer) {
    // The key "cx" is valid here; the index alone is bad, yet the text is the one an unknown key
    // gets.
    const std::string text = send({{"cmd", "animParam"}, {"index", 9}, {"key", "cx"}})["error"];
    EXPECT_EQ(text, "unknown key or bad index. Valid keys: " + KeyframeOps::validKeysList());
    EXPECT_EQ(send({{"cmd", "animParam"}, {"key", "scale"}}), (json{{"ok", true}, {"value", 1}}));
}

} // namespace
} // namespace pictavo
