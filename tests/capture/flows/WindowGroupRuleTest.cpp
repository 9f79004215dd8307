/*
 * Checks how window mode chooses its target, using made-up windows and no window system. The first
 * test covers the filter that turns a front-to-back window list into candidates. The second covers
 * the choice under a point: the frontmost window there fixes the owner, windows of that owner
 * which touch it flush join its frame, and one window represents the group. The second test builds
 * its candidates by hand, so the filter's limits play no part in it.
 */
#include "capture/flows/WindowGroupRule.h"

#include <gtest/gtest.h>

using namespace pictavo;

namespace {

// The title is empty unless given, which matters below because a titled window is preferred as the
// group's representative.
CaptureWindow groupRuleWindow(std::uint32_t id, QRectF frame, std::int64_t pid,
                              const char *title = "") {
    CaptureWindow w;
    w.windowID = id;
    w.frame = frame;
    w.processID = pid;
    w.title = QString::fromUtf8(title);
    return w;
}

} // namespace

TEST(WindowGroupRule, CandidatesLeaveOutSmallDesktopOwnAndRepeatedWindows) {
    std::vector<CaptureWindow> windows{
        groupRuleWindow(1, {0, 0, 40, 300}, 10),   // 40 wide: never
        groupRuleWindow(2, {0, 0, 300, 40}, 10),   // 40 high: never
        groupRuleWindow(3, {0, 0, 41, 41}, 10),    // just larger
        groupRuleWindow(4, {0, 0, 1440, 900}, 11), // the desktop
        groupRuleWindow(5, {0, 0, 500, 500}, 12),  // an overlay of our own
        groupRuleWindow(3, {50, 50, 200, 200}, 10),
    };
    // This is the window with ID 4; the flag is what marks it as the desktop.
    windows[3].isDesktop = true;
    // The set holds the IDs of our own windows. ID 3 is listed twice and its first entry wins, so
    // the frame stays 41 x 41 and does not become the later 200 x 200.
    const auto list = WindowGroupRule::candidates(windows, {5});
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].window.windowID, 3u);
    EXPECT_EQ(list[0].frame, QRectF(0, 0, 41, 41));
}

TEST(WindowGroupRule, FlushWindowsOfOneOwnerHighlightTogether) {
    struct Case {
        const char *name;
        std::vector<CaptureWindow> windows; // front to back
        QPointF point;
        std::optional<QRectF> frame;
        // Compared only when a target is expected; the 0 in the first case is a filler.
        std::uint32_t representative;
        bool isMulti;
    };
    // Up to 2 points of gap still count as touching: a window from y 100 with height 98 ends at
    // 198, and its neighbour starts at 200. Side edges may differ by 1 point but not by 4. The
    // joined frame is the union, so 150 to 200 and 200 to 500 give a height of 350. In the chain,
    // the window at the top of the stack is listed first but touches only the middle one, so it
    // can join only after the middle one has, which takes another pass.
    const Case cases[] = {
        {"nothing under the point",
         {groupRuleWindow(1, {0, 0, 100, 100}, 7)},
         {300, 300},
         std::nullopt,
         0,
         false},
        {"one window",
         {groupRuleWindow(1, {0, 0, 100, 100}, 7, "a")},
         {50, 50},
         QRectF(0, 0, 100, 100),
         1,
         false},
        {"toolbar flush above, same program",
         {groupRuleWindow(1, {100, 200, 400, 300}, 7, "main"),
          groupRuleWindow(2, {101, 150, 398, 50}, 7)},
         {200, 300},
         QRectF(100, 150, 400, 350),
         1,
         true},
        {"a gap of 2 points still touches; the titled one represents",
         {groupRuleWindow(2, {100, 100, 400, 98}, 7),
          groupRuleWindow(1, {100, 200, 400, 300}, 7, "main")},
         {200, 150},
         QRectF(100, 100, 400, 400),
         1,
         true},
        {"a gap of 3 points does not",
         {groupRuleWindow(1, {100, 200, 400, 300}, 7), groupRuleWindow(2, {100, 100, 400, 97}, 7)},
         {200, 300},
         QRectF(100, 200, 400, 300),
         1,
         false},
        {"edges 4 points apart do not stack",
         {groupRuleWindow(1, {100, 200, 400, 300}, 7), groupRuleWindow(2, {104, 150, 396, 50}, 7)},
         {200, 300},
         QRectF(100, 200, 400, 300),
         1,
         false},
        {"another program's flush window stays apart",
         {groupRuleWindow(1, {100, 200, 400, 300}, 7), groupRuleWindow(2, {100, 150, 400, 50}, 8)},
         {200, 300},
         QRectF(100, 200, 400, 300),
         1,
         false},
        {"a chain of three grows over passes",
         {groupRuleWindow(3, {0, 0, 200, 100}, 7), groupRuleWindow(1, {0, 200, 200, 100}, 7),
          groupRuleWindow(2, {0, 100, 200, 100}, 7)},
         {50, 250},
         QRectF(0, 0, 200, 300),
         1,
         true},
        {"the frontmost under the point decides the owner",
         {groupRuleWindow(9, {150, 250, 100, 100}, 8, "front"),
          groupRuleWindow(1, {100, 200, 400, 300}, 7), groupRuleWindow(2, {100, 150, 400, 50}, 7)},
         {200, 300},
         QRectF(150, 250, 100, 100),
         9,
         false},
    };
    for (const Case &c : cases) {
        std::vector<WindowGroupRule::Candidate> list;
        for (const CaptureWindow &w : c.windows)
            list.push_back({w.frame, w});
        const auto target = WindowGroupRule::candidate(c.point, list);
        // Stops the test on a mismatch, so the expected frame is known to be set once the target
        // is.
        ASSERT_EQ(target.has_value(), c.frame.has_value()) << c.name;
        if (!target)
            continue;
        EXPECT_EQ(target->frame, *c.frame) << c.name;
        EXPECT_EQ(target->window.windowID, c.representative) << c.name;
        EXPECT_EQ(target->isMulti, c.isMulti) << c.name;
    }
}
