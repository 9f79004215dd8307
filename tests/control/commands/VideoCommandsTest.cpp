/*
 * Checks what the video commands answer and which calls they make on the editor. The fake editor
 * logs each call as a line of text with its numbers written out, so comparing the log shows how
 * the arguments were read and which defaults were filled in. The editor starts as an image editor,
 * and a test that needs a timeline switches video mode on itself. The first test builds its own
 * dispatcher, because it needs a host in which no editor is open.
 */
#include "DispatcherFixture.h"

#include <gtest/gtest.h>

#include <limits>

namespace pictavo::test {
namespace {

using json = nlohmann::json;

class VideoCommandsTest : public DispatcherFixture {
protected:
    VideoCommandsTest() : DispatcherFixture(3) {}
    // This returns the editor's own log, not a copy, so calls keep adding up over successive
    // requests until a test clears it.
    const std::vector<std::string> &calls() { return editor->videoCalls; }
};

// Without an editor every row answers "no editor", except the two a client may fire blindly.
TEST(VideoCommandsFrame, NoEditorEverywhereButPlayAndBarHeight) {
    // Nothing is opened on this host, so the dispatcher has no editor to find. Both clocks always
    // return 0, which keeps the test independent of real time.
    FakeCommandHost host;
    CommandLog log{[] { return 0.0; }};
    SessionCommandDates dates{[] { return 0.0; }};
    Dispatcher dispatcher(host, log, dates,
                          [](const json &, const std::string &) { return json{{"ok", true}}; });
    for (const char *cmd :
         {"videoInfo", "videoState", "timelineViewport", "timelineRows", "videoToolbar",
          "videoSeek", "minimapSeek", "videoLoop", "videoTimelineZoom", "timelineDrag",
          "canvasDrag", "trackSettings", "clipTrimPreview", "videoCut", "removeRange",
          "videoSplitBase", "videoTrim", "videoClipTrim", "videoConvertBase", "videoReverse",
          "videoAppendReversed", "clearVideoClips", "setTransition", "videoSetFade", "headLog",
          "historyDebug", "easePopover", "videoKeyframe", "selectKeyframe", "toolbarProbe",
          "vcProbe"}) {
        // "t" is sent with every command so that the two seek commands cannot fail for want of a
        // time; the missing editor is then the only reason left to refuse.
        const json reply = dispatcher.handle(json{{"cmd", cmd}, {"t", 1}}.dump());
        EXPECT_EQ(reply, json({{"ok", false}, {"error", "no editor"}})) << cmd;
    }
    for (const char *cmd : {"togglePlay", "setBarHeight"})
        EXPECT_EQ(dispatcher.handle(json{{"cmd", cmd}}.dump()), json({{"ok", true}})) << cmd;
}

// None of the video rows says "not_available" any more; an image editor answers as one.
TEST_F(VideoCommandsTest, ImageEditorAnswersNotVideoModeAndNoTimeline) {
    EXPECT_EQ(send({{"cmd", "videoInfo"}})["error"], "not video mode");
    EXPECT_EQ(send({{"cmd", "timelineViewport"}})["error"], "no timeline");
    EXPECT_EQ(send({{"cmd", "timelineRows"}})["error"], "no timeline");
    // Unlike the queries above, videoState succeeds for an image editor and reports -1 as its trim
    // start.
    const json state = send({{"cmd", "videoState"}});
    EXPECT_EQ(state["ok"], true);
    EXPECT_EQ(state["trimIn"], -1);
    // The seek still reaches the editor; only the reply says the timeline is missing.
    EXPECT_EQ(send({{"cmd", "videoSeek"}, {"t", 2.5}})["error"], "no timeline");
    // The whole log is compared, so this also shows that the four queries before the seek made no
    // logged call.
    EXPECT_EQ(calls(), std::vector<std::string>{"seek 2.500000"});
}

// "t" must read as a number; a string or a number no double holds moves nothing.
TEST_F(VideoCommandsTest, SeekNeedsANumber) {
    // Outside video mode even a valid seek is answered with "no timeline", so the successful seek
    // at the end of this test needs the mode switched on.
    editor->videoMode = true;
    for (const char *line : {R"({"cmd":"videoSeek"})", R"({"cmd":"videoSeek","t":"2"})",
                             R"({"cmd":"minimapSeek","t":null})",
                             R"({"cmd":"minimapSeek","t":[1]})"}) {
        EXPECT_EQ(dispatcher->handle(line), json({{"ok", false}, {"error", "missing t"}})) << line;
    }
    // JSON text cannot express infinity, and the library writes it out as null. The request is
    // therefore handed over as an object, so that the infinite number itself reaches the check.
    EXPECT_EQ(dispatcher->handleRequest(
                  {{"cmd", "videoSeek"}, {"t", std::numeric_limits<double>::infinity()}}),
              json({{"ok", false}, {"error", "missing t"}}));
    // None of the five refused requests, the infinite one included, may have reached the editor.
    EXPECT_TRUE(calls().empty());
    const json seek = send({{"cmd", "videoSeek"}, {"t", 2.5}});
    EXPECT_EQ(seek, json({{"ok", true}, {"t", 2.5}}));
    // The whole number 4 is accepted like any other number and is logged as 4.000000.
    send({{"cmd", "minimapSeek"}, {"t", 4}});
    EXPECT_EQ(calls(), (std::vector<std::string>{"seek 2.500000", "minimap 4.000000"}));
}

// Defaults and readings of the playback and driver rows: a boolean counts as a number, an
// integer key takes only whole numbers, a boolean key only true and false.
TEST_F(VideoCommandsTest, ArgumentsReachTheEditorWithTheirDefaults) {
    // Each row pairs a request with the one log line it must produce.
    struct Row {
        json request;
        std::string call;
    };
    // Values of the wrong type fall back to the default: a height of "400" gives 168, ann 1.5
    // gives 0, and isAudio 1 counts as false. Where a decimal is expected, booleans do count, so
    // fromT false and toT true become 0 and 1. Defaults differ between commands: a missing key is
    // 0 for easePopover but -1 for selectKeyframe. clipTrimPreview is on and uses the right edge
    // unless told otherwise, and with on set to false it ignores ann.
    const std::vector<Row> rows{
        {{{"cmd", "setBarHeight"}}, "bar 168.000000"},
        {{{"cmd", "setBarHeight"}, {"h", 400}}, "bar 400.000000"},
        {{{"cmd", "setBarHeight"}, {"h", "400"}}, "bar 168.000000"},
        {{{"cmd", "videoTimelineZoom"}}, "zoom 1.000000"},
        {{{"cmd", "videoTimelineZoom"}, {"v", true}}, "zoom 1.000000"},
        {{{"cmd", "videoTimelineZoom"}, {"v", 0.25}}, "zoom 0.250000"},
        {{{"cmd", "timelineDrag"}}, "drag 0 0.000000 0.000000"},
        {{{"cmd", "timelineDrag"}, {"ann", 1.5}, {"fromT", 1}, {"toT", 2.5}},
         "drag 0 1.000000 2.500000"},
        {{{"cmd", "timelineDrag"}, {"ann", 2}, {"fromT", false}, {"toT", true}},
         "drag 2 0.000000 1.000000"},
        {{{"cmd", "canvasDrag"}, {"fromX", 10}, {"toY", 20}},
         "canvasDrag 10.000000 0.000000 0.000000 20.000000"},
        {{{"cmd", "trackSettings"}}, "trackSettings ann 0"},
        {{{"cmd", "trackSettings"}, {"isAudio", true}, {"index", 2}}, "trackSettings audio 2"},
        {{{"cmd", "trackSettings"}, {"isAudio", 1}}, "trackSettings ann 0"},
        {{{"cmd", "clipTrimPreview"}}, "trimPreview 0 right"},
        {{{"cmd", "clipTrimPreview"}, {"ann", 1}, {"right", false}}, "trimPreview 1 left"},
        {{{"cmd", "clipTrimPreview"}, {"on", false}, {"ann", 1}}, "trimPreview off"},
        {{{"cmd", "togglePlay"}}, "play"},
        {{{"cmd", "videoLoop"}}, "loop"},
        {{{"cmd", "videoKeyframe"}}, "keyframe"},
        {{{"cmd", "easePopover"}}, "ease 0 0"},
        {{{"cmd", "easePopover"}, {"ann", 2}, {"key", 1}}, "ease 2 1"},
        {{{"cmd", "selectKeyframe"}, {"ann", 1}}, "selectKey 1 -1"},
    };
    for (const Row &row : rows) {
        // Clearing the log for each row lets the comparison demand exactly one call, so a command
        // that also triggered a second one would fail.
        editor->videoCalls.clear();
        const json reply = send(row.request);
        EXPECT_EQ(reply["ok"], true) << row.request.dump() << " " << reply.dump();
        EXPECT_EQ(calls(), std::vector<std::string>{row.call}) << row.request.dump();
    }
}

TEST_F(VideoCommandsTest, ToolbarAndProbesAnswerTheirKeys) {
    // The two flags differ, so a reply that swapped cut and keyframe would be noticed.
    editor->toolbar = {true, false};
    EXPECT_EQ(send({{"cmd", "videoToolbar"}}),
              json({{"ok", true}, {"cut", true}, {"keyframe", false}}));
    // For the probes only the presence of the keys is checked, not their values, and the editor is
    // still in image mode.
    const json key = send({{"cmd", "selectKeyframe"}});
    for (const char *k : {"segHidden", "curveHidden", "seg", "cp"})
        EXPECT_TRUE(key.contains(k)) << k;
    const json vc = send({{"cmd", "vcProbe"}});
    for (const char *k : {"groupExists", "headerHidden", "cardHidden", "bodyHidden",
                          "isVideoMode", "globalHidden"})
        EXPECT_TRUE(vc.contains(k)) << k;
    const json bar = send({{"cmd", "toolbarProbe"}});
    for (const char *k : {"play", "loop", "cut", "key", "loopConstraints", "loopTAMIC"})
        EXPECT_TRUE(bar.contains(k)) << k;
    EXPECT_EQ(send({{"cmd", "historyDebug"}})["ok"], true);
}

// The playhead log gives the newest 600 samples, rounded, and is empty afterwards.
TEST_F(VideoCommandsTest, HeadLogDrainsTheNewest600Samples) {
    // 650 samples are 50 more than a reply holds. The first column contains the sample's own
    // number, which shows which ones were kept.
    for (int i = 0; i < 650; ++i)
        editor->headSamples.push_back({i + 0.12345, 1.23456, i * 0.01 + 0.00049, double(i % 3)});
    const json first = send({{"cmd", "headLog"}});
    ASSERT_EQ(first["samples"].size(), 600u);
    // The oldest 50 are dropped, so the reply starts at sample 50: 50.12345 becomes 50.123,
    // 1.23456 becomes 1.23, 50 * 0.01 + 0.00049 = 0.50049 becomes 0.5, and 50 % 3 is 2.
    EXPECT_EQ(first["samples"][0], json({50.123, 1.23, 0.5, 2.0}));
    EXPECT_EQ(first["samples"][599][0], 649.123);
    // The second reply is empty, so the 50 samples left out of the first are discarded too and not
    // kept for the next request.
    EXPECT_EQ(send({{"cmd", "headLog"}}), json({{"ok", true}, {"samples", json::array()}}));
}

} // namespace
} // namespace pictavo::test
