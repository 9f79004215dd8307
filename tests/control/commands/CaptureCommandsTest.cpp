// The capture and blank-canvas commands: which forms wait for their flow and which answer as
// soon as a person has been asked.
#include "control/commands/CaptureCommands.h"

#include <gtest/gtest.h>
#include <vector>

namespace pictavo {
namespace {

using json = nlohmann::json;
namespace C = CaptureCommands;

// Flows that keep their callbacks: nothing lands until the test says so.
struct HeldFlows {
    std::vector<C::Landed> landings;
    std::vector<std::function<void(std::optional<C::CanvasSize>)>> canvases;
    std::vector<bool> sized; // per new-canvas call: whether a size came with it
    // When set, an interactive capture ends at once with this (a capture already running).
    std::optional<C::Landing::Kind> endsAtOnce;

    C::Hooks hooks() {
        C::Hooks h;
        h.captureArea = [this](std::optional<C::Area>, C::Landed landed) { take(landed); };
        h.captureWindow = [this](std::optional<std::uint32_t>, C::Landed landed) {
            take(landed);
            return true;
        };
        h.newBlankCanvas = [this](std::optional<C::CanvasSize> size,
                                  std::function<void(std::optional<C::CanvasSize>)> opened) {
            sized.push_back(size.has_value());
            canvases.push_back(std::move(opened));
        };
        return h;
    }
    void take(const C::Landed &landed) {
        if (endsAtOnce) {
            C::Landing l;
            l.kind = *endsAtOnce;
            landed(l);
            return;
        }
        landings.push_back(landed);
    }
};

struct Replies {
    std::vector<json> got;
    std::function<void(json)> done() {
        return [this](json r) { got.push_back(std::move(r)); };
    }
};

// A person choosing (the overlay, the window picker, the dialog) is never waited for: the
// reply is there before anything has been chosen, and the later choice adds no second reply.
TEST(CaptureCommands, InteractiveFormsAnswerBeforeThePersonChooses) {
    const json requests[] = {{{"cmd", "captureArea"}},
                             {{"cmd", "captureWindow"}},
                             {{"cmd", "newBlankCanvas"}},
                             {{"cmd", "newBlank"}}};
    for (const json &request : requests) {
        HeldFlows flows;
        Replies replies;
        ASSERT_TRUE(C::start(request["cmd"], request, flows.hooks(), replies.done()));
        ASSERT_EQ(replies.got, std::vector<json>{json({{"ok", true}})}) << request.dump();
        // The flow was started all the same.
        ASSERT_EQ(flows.landings.size() + flows.canvases.size(), 1u) << request.dump();
        if (!flows.canvases.empty()) {
            EXPECT_FALSE(flows.sized[0]) << "without w and h the dialog chooses";
            flows.canvases[0](C::CanvasSize{300, 200});
        } else {
            C::Landing saved;
            saved.kind = C::Landing::Kind::saved;
            saved.file = "/x.png";
            flows.landings[0](saved);
        }
        EXPECT_EQ(replies.got.size(), 1u) << request.dump();
    }
}

// A flow that cannot start says so in the reply rather than a success.
TEST(CaptureCommands, AnInteractiveCaptureThatCannotStartIsToldAsSuch) {
    for (const char *cmd : {"captureArea", "captureWindow"}) {
        HeldFlows flows;
        flows.endsAtOnce = C::Landing::Kind::refused;
        Replies replies;
        ASSERT_TRUE(C::start(cmd, {{"cmd", cmd}}, flows.hooks(), replies.done()));
        EXPECT_EQ(replies.got,
                  std::vector<json>{json({{"ok", false},
                                          {"error", "a capture or a recording is already in "
                                                    "progress"}})})
            << cmd;
    }
}

// Given an area, a window or a size, nobody chooses: the reply tells what landed.
TEST(CaptureCommands, GivenFormsAnswerWithWhatLanded) {
    HeldFlows flows;
    Replies replies;
    const C::Hooks hooks = flows.hooks();
    C::start("captureArea", {{"x", 1}, {"y", 2}, {"w", 30}, {"h", 40}}, hooks, replies.done());
    C::start("captureWindow", {{"windowId", 77}}, hooks, replies.done());
    C::start("newBlankCanvas", {{"w", 320}, {"h", 200}}, hooks, replies.done());
    EXPECT_TRUE(replies.got.empty());
    ASSERT_EQ(flows.landings.size(), 2u);
    ASSERT_EQ(flows.canvases.size(), 1u);
    EXPECT_TRUE(flows.sized[0]);
    C::Landing saved;
    saved.kind = C::Landing::Kind::saved;
    saved.file = "/cap.png";
    saved.pixelWidth = 30;
    saved.pixelHeight = 40;
    flows.landings[0](saved);
    C::Landing cancelled;
    flows.landings[1](cancelled);
    flows.canvases[0](C::CanvasSize{320, 200});
    EXPECT_EQ(replies.got, (std::vector<json>{
                               {{"ok", true}, {"path", "/cap.png"}, {"width", 30}, {"height", 40}},
                               {{"ok", true}, {"cancelled", true}},
                               {{"ok", true}, {"width", 320}, {"height", 200}}}));
}

} // namespace
} // namespace pictavo
