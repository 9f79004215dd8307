#include "DispatcherFixture.h"
#include "FakeCommandHost.h"
#include "control/commands/CommandLog.h"
#include "control/commands/Dispatcher.h"
#include "control/commands/SessionCommandDates.h"
#include "control/commands/VideoEditCommands.h"

#include <gtest/gtest.h>

#include <limits>

namespace pictavo {
namespace {

using json = nlohmann::json;

// The probe runs without an editor: a typed name is read as setTransition reads it, the
// progress defaults to the middle, and the five points come from the blend itself.
TEST(TransitionProbeCommand, ReadsTheTypeAsTypedAndAnswersWithoutAnEditor) {
    test::FakeCommandHost host;
    CommandLog log{[] { return 0.0; }};
    SessionCommandDates dates{[] { return 0.0; }};
    Dispatcher dispatcher(host, log, dates, [](const json &, const std::string &) {
        return json{{"ok", true}};
    });
    const json wipe = dispatcher.handle(
        json{{"cmd", "transitionProbe"}, {"type", "wipe-left"}, {"progress", 0.5}}.dump());
    ASSERT_EQ(wipe["ok"], true) << wipe.dump();
    EXPECT_EQ(wipe["type"], "wipeLeft");
    EXPECT_EQ(wipe["progress"], 0.5);
    EXPECT_EQ(wipe["left"], json({255, 0, 0}));
    EXPECT_EQ(wipe["right"], json({0, 0, 255}));

    // "crossfade" is the dissolve; a progress of the wrong kind takes the default 0.5.
    const json dissolve = dispatcher.handle(
        json{{"cmd", "transitionProbe"}, {"type", "crossfade"}, {"progress", "x"}}.dump());
    ASSERT_EQ(dissolve["ok"], true) << dissolve.dump();
    EXPECT_EQ(dissolve["type"], "dissolve");
    EXPECT_EQ(dissolve["progress"], 0.5);
    EXPECT_NEAR(dissolve["center"][0].get<int>(), 128, 1);
    EXPECT_NEAR(dissolve["center"][2].get<int>(), 127, 1);

    const json none = dispatcher.handle(json{{"cmd", "transitionProbe"}, {"type", "none"}}.dump());
    EXPECT_EQ(none["bottom"], json({255, 0, 0})) << none.dump();
}


class VideoEditCommandsTest : public test::DispatcherFixture {
protected:
    // What a number beyond the double range reads as; the wire refuses it, an in-process caller
    // can still hand it over.
    static constexpr double infinity = std::numeric_limits<double>::infinity();
    VideoEditCommandsTest() : DispatcherFixture(3) { editor->videoMode = true; }
    const std::vector<std::string> &calls() { return editor->videoCalls; }
    json sendLine(const char *line) { return dispatcher->handle(line); }
};

// The a key wins over its alias even when it holds no number; a number no double holds counts as
// missing; the range must be longer than 0.02 s; none of the refusals reaches the editor.
TEST_F(VideoEditCommandsTest, RemoveRangeRefusals) {
    const std::string missing =
        "missing a/b (range in output seconds; t0/t1 are accepted as aliases)";
    const std::string empty = "range is empty (b must be > a + 0.02)";
    const std::vector<std::pair<const char *, std::string>> rows{
        {R"({"cmd":"removeRange"})", missing},
        {R"({"cmd":"removeRange","a":"2","t0":2,"b":4})", missing},
        {R"({"cmd":"removeRange","a":2})", missing},
        {R"({"cmd":"removeRange","a":true,"b":4})", missing},
        {R"({"cmd":"removeRange","a":3,"b":3.02})", empty},
        {R"({"cmd":"removeRange","a":5,"b":2})", empty},
    };
    for (const auto &[line, error] : rows)
        EXPECT_EQ(sendLine(line), json({{"ok", false}, {"error", error}})) << line;
    EXPECT_EQ(dispatcher->handleRequest({{"cmd", "removeRange"}, {"a", infinity}, {"b", 4}}),
              json({{"ok", false}, {"error", missing}}));
    EXPECT_TRUE(calls().empty());
}

// The three ways of a removal and the predicted output duration: the aliases work, b beyond the
// end is held to the timeline, a hidden base takes the range out of its clips.
TEST_F(VideoEditCommandsTest, RemoveRangeWays) {
    const json ripple = send({{"cmd", "removeRange"}, {"t0", 2}, {"t1", 4}, {"fps", 3}});
    EXPECT_EQ(ripple, json({{"ok", true},
                            {"outputDuration", 8.0},
                            {"shiftedAnnotations", true},
                            {"annotationsChanged", 2},
                            {"ignoredKeys", {"fps"}}}));
    const json still =
        send({{"cmd", "removeRange"}, {"a", 8}, {"b", 15}, {"shiftAnnotations", false}});
    EXPECT_EQ(still, json({{"ok", true}, {"outputDuration", 8.0}, {"shiftedAnnotations", false}}));
    editor->baseHidden = true;
    EXPECT_EQ(send({{"cmd", "removeRange"}, {"a", 1}, {"b", 2}})["shiftedAnnotations"], true);
    EXPECT_EQ(calls(), (std::vector<std::string>{"ripple 2.000000 4.000000",
                                                 "removeRange 8.000000 15.000000",
                                                 "removeClipRange 1.000000 2.000000"}));
}

TEST(RemoveRangePrediction, HoldsTheRangeToTheTimeline) {
    EXPECT_DOUBLE_EQ(VideoEditCommands::outputDurationAfterRemoving(10, 2, 4), 8);
    EXPECT_DOUBLE_EQ(VideoEditCommands::outputDurationAfterRemoving(10, -3, 1), 9);
    EXPECT_DOUBLE_EQ(VideoEditCommands::outputDurationAfterRemoving(10, 9, 20), 9);
    EXPECT_DOUBLE_EQ(VideoEditCommands::outputDurationAfterRemoving(10, 12, 20), 10);
    EXPECT_DOUBLE_EQ(VideoEditCommands::outputDurationAfterRemoving(-1, 0, 5), 0);
}

// t must be a number when present; the targets come from indices, else index, else the
// selection; a t no double holds counts as absent (the playhead), never as infinity.
TEST_F(VideoEditCommandsTest, VideoCutArguments) {
    EXPECT_EQ(sendLine(R"({"cmd":"videoCut","t":true})"),
              json({{"ok", false}, {"error", "t: expected a number (got true)"}}));
    EXPECT_EQ(sendLine(R"({"cmd":"videoCut","t":"2"})")["error"],
              "t: expected a number (got 2)");
    EXPECT_TRUE(calls().empty());
    sendLine(R"({"cmd":"videoCut","t":2,"indices":[0,2],"index":1})");
    sendLine(R"({"cmd":"videoCut","index":1})");
    sendLine(R"({"cmd":"videoCut","indices":[]})");
    dispatcher->handleRequest({{"cmd", "videoCut"}, {"t", infinity}});
    const json reply = sendLine(R"({"cmd":"videoCut","t":1.5,"extra":1})");
    EXPECT_EQ(reply["ignoredKeys"], json({"extra"}));
    EXPECT_EQ(calls(), (std::vector<std::string>{"cut t=2.000000 [0,2,]", "cut t=playhead [1,]",
                                                 "cut t=playhead []", "cut t=playhead selection",
                                                 "cut t=1.500000 selection"}));
}

// The fades: the four refusals in their order, the aliases, the clamp and the kept side.
TEST_F(VideoEditCommandsTest, SetFadeChecksInOrderAndKeepsTheOtherSide) {
    const std::vector<std::pair<json, std::string>> refusals{
        {{{"cmd", "videoSetFade"}, {"fadeIn", 1}}, "missing index (or id)"},
        {{{"cmd", "videoSetFade"}, {"index", 1.5}, {"fadeIn", 1}}, "missing index (or id)"},
        {{{"cmd", "videoSetFade"}, {"index", 3}, {"fadeIn", true}},
         "bad index 3 (annotation count 3)"},
        {{{"cmd", "videoSetFade"}, {"index", 1}, {"fadeIn", true}},
         "fadeIn: expected a number (got true)"},
        {{{"cmd", "videoSetFade"}, {"index", 1}}, "pass fadeIn and/or fadeOut (seconds; 0 clears)"},
    };
    for (const auto &[request, error] : refusals)
        EXPECT_EQ(send(request), json({{"ok", false}, {"error", error}})) << request.dump();
    EXPECT_EQ(send({{"cmd", "videoSetFade"}, {"index", 1}, {"fadeOut", 2}})["fadeOut"], 2.0);
    const json reply = send({{"cmd", "videoSetFade"}, {"index", 1}, {"in", 0.5}});
    EXPECT_EQ(reply, json({{"ok", true}, {"index", 1}, {"fadeIn", 0.5}, {"fadeOut", 2.0}}));
    EXPECT_DOUBLE_EQ(at(1).animFadeIn, 0.5);
    EXPECT_DOUBLE_EQ(at(1).animFadeOut, 2);
    // fadeIn wins over its alias; a negative fade is stored as none.
    send({{"cmd", "videoSetFade"}, {"index", 1}, {"fadeIn", -1}, {"in", 3}});
    EXPECT_EQ(at(1).animFadeIn, 0);
    EXPECT_EQ(at(0).animFadeIn, 0);
}

TEST_F(VideoEditCommandsTest, TrimsAndClipRows) {
    EXPECT_EQ(send({{"cmd", "videoClipTrim"}, {"ann", 1}}),
              json({{"ok", false}, {"error", "missing in/out"}}));
    EXPECT_EQ(send({{"cmd", "videoClipTrim"}, {"ann", 5}, {"in", 1}})["error"], "bad index");
    EXPECT_EQ(dispatcher->handleRequest({{"cmd", "videoClipTrim"}, {"ann", 1}, {"in", infinity}})["error"],
              "missing in/out");
    send({{"cmd", "videoClipTrim"}, {"ann", 1}, {"out", 2}});
    // Outside video mode there is no timeline to trim on, whatever the index.
    editor->videoMode = false;
    for (int ann : {1, 5})
        EXPECT_EQ(send({{"cmd", "videoClipTrim"}, {"ann", ann}, {"in", 1}}),
                  json({{"ok", false}, {"error", "no video"}}))
            << ann;
    editor->videoMode = true;
    send({{"cmd", "videoTrim"}, {"in", 0.5}});
    dispatcher->handleRequest({{"cmd", "videoTrim"}, {"in", -infinity}, {"out", 3}});
    EXPECT_EQ(calls(), (std::vector<std::string>{"clipTrim 1 - 2.000000", "trim 0.500000 -",
                                                 "trim - 3.000000"}));
    editor->videoCalls.clear();

    // A refused split has no error of its own; the numbers come from the track.
    editor->tailExtension = 1.5;
    EXPECT_EQ(send({{"cmd", "videoSplitBase"}}),
              json({{"ok", true}, {"tailExtension", 1.5}, {"trimOut", 10.0}}));
    editor->splitAllowed = false;
    editor->videoMode = false;
    const json refused = send({{"cmd", "videoSplitBase"}});
    EXPECT_EQ(refused["ok"], false);
    EXPECT_EQ(refused["tailExtension"], -1.0);
    EXPECT_EQ(refused["trimOut"], -1.0);
    editor->videoMode = true;

    EXPECT_EQ(send({{"cmd", "videoConvertBase"}}), json({{"ok", true}, {"ann", 3}}));
    editor->convertAllowed = false;
    EXPECT_EQ(send({{"cmd", "videoConvertBase"}})["error"], "convert refused");

    // "on" true twice stays on; anything but a boolean toggles.
    EXPECT_EQ(send({{"cmd", "videoReverse"}, {"on", true}})["reversed"], true);
    EXPECT_EQ(send({{"cmd", "videoReverse"}, {"on", true}})["reversed"], true);
    EXPECT_EQ(send({{"cmd", "videoReverse"}, {"on", 0}})["reversed"], false);
    EXPECT_EQ(send({{"cmd", "videoAppendReversed"}})["clips"], 1);
    EXPECT_EQ(send({{"cmd", "videoAppendReversed"}})["clips"], 2);
    send({{"cmd", "clearVideoClips"}});
    EXPECT_EQ(editor->legacyClips, 0);
}

// A boundary before the first is out of range like one past the last; the defaults reach the
// editor as documented.
TEST_F(VideoEditCommandsTest, SetTransitionRefusesANegativeBoundary) {
    editor->boundaries = 2;
    EXPECT_EQ(send({{"cmd", "setTransition"}})["ok"], true);
    EXPECT_EQ(send({{"cmd", "setTransition"}, {"clip", -1}, {"type", "dissolve"}}),
              json({{"ok", false}, {"error", "clip out of range"}, {"boundaries", 2}}));
    send({{"cmd", "setTransition"}, {"clip", 1}, {"type", "wipeLeft"}, {"duration", 1.2}});
    ASSERT_EQ(calls().size(), 3u);
    EXPECT_EQ(calls()[0], "transition 0  0.600000");
    EXPECT_EQ(calls()[2], "transition 1 wipeLeft 1.200000");
}

} // namespace
} // namespace pictavo
