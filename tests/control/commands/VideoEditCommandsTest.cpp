#include "FakeCommandHost.h"
#include "control/commands/CommandLog.h"
#include "control/commands/Dispatcher.h"
#include "control/commands/SessionCommandDates.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace pictavo
