// The two frame textures passed between the render thread and the GUI thread: which texture a
// frame goes to, which fences each side must wait for, and when a frame counts as done.
#include "terminal/view/gpu/GlFrameHandoff.h"

#include <gtest/gtest.h>

using namespace pictavo::term;

namespace {

void *handoffFence(std::uintptr_t n) {
    return reinterpret_cast<void *>(n);
}

TEST(GlFrameHandoff, FramesAlternateTexturesAndWaitForTheLastReadOfTheirTexture) {
    int done = 0;
    GlFrameHandoff h([&] { ++done; });
    EXPECT_EQ(h.takeForShowing().texture, -1); // nothing before the first frame

    GlFrameHandoff::Target a = h.beginFrame();
    EXPECT_EQ(a.texture, 0);
    EXPECT_EQ(a.readFence, nullptr);
    EXPECT_EQ(h.finishFrame(a.texture, {80, 40}, handoffFence(1)), nullptr);
    GlFrameHandoff::Shown shown = h.takeForShowing();
    EXPECT_EQ(shown.texture, 0);
    EXPECT_EQ(shown.size, QSize(80, 40));
    EXPECT_EQ(shown.frameFence, handoffFence(1));
    EXPECT_TRUE(shown.fresh);
    EXPECT_EQ(done, 0); // done once read
    EXPECT_EQ(h.showingDone(handoffFence(101)), nullptr);
    EXPECT_EQ(done, 1);

    // The shown texture is never drawn into: the next frame takes the other one.
    GlFrameHandoff::Target b = h.beginFrame();
    EXPECT_EQ(b.texture, 1);
    EXPECT_EQ(b.readFence, nullptr);
    h.finishFrame(b.texture, {80, 40}, handoffFence(2));
    shown = h.takeForShowing();
    EXPECT_EQ(shown.texture, 1);
    h.showingDone(handoffFence(102));
    EXPECT_EQ(done, 2);

    // Back to texture 0, after the GUI thread's read of it.
    GlFrameHandoff::Target c = h.beginFrame();
    EXPECT_EQ(c.texture, 0);
    EXPECT_EQ(c.readFence, handoffFence(101));
    // Its read fence was handed over once.
    h.finishFrame(c.texture, {80, 40}, handoffFence(3));
    GlFrameHandoff::Target d = h.beginFrame();
    EXPECT_EQ(d.readFence, nullptr);
}

TEST(GlFrameHandoff, ANewerFrameReplacesOneNeverShownAndAnAbandonedOneGivesItBack) {
    int done = 0;
    GlFrameHandoff h([&] { ++done; });
    GlFrameHandoff::Target a = h.beginFrame();
    h.finishFrame(a.texture, {10, 10}, handoffFence(1));
    h.takeForShowing();
    h.showingDone(handoffFence(101));
    ASSERT_EQ(done, 1);

    GlFrameHandoff::Target b = h.beginFrame();
    h.finishFrame(b.texture, {10, 10}, handoffFence(2));
    EXPECT_TRUE(h.waiting());
    // Drawn over before the GUI thread took it: same texture, the old frame is done and its
    // fence goes back for deletion, and only when the new one is finished.
    GlFrameHandoff::Target c = h.beginFrame();
    EXPECT_EQ(c.texture, b.texture);
    EXPECT_FALSE(h.waiting());
    EXPECT_EQ(done, 1);
    EXPECT_EQ(h.finishFrame(c.texture, {12, 10}, handoffFence(3)), handoffFence(2));
    EXPECT_EQ(done, 2);

    // A frame that draws nothing (synchronized output) leaves the waiting one in place.
    GlFrameHandoff::Target d = h.beginFrame();
    EXPECT_EQ(d.texture, c.texture);
    h.abandonFrame();
    EXPECT_EQ(done, 2);
    GlFrameHandoff::Shown shown = h.takeForShowing();
    EXPECT_EQ(shown.texture, c.texture);
    EXPECT_EQ(shown.frameFence, handoffFence(3));
    EXPECT_EQ(shown.size, QSize(12, 10));
    h.showingDone(handoffFence(103));
    EXPECT_EQ(done, 3);
}

TEST(GlFrameHandoff, ShowingTheSameFrameAgainKeepsOnlyItsLatestRead) {
    int done = 0;
    GlFrameHandoff h([&] { ++done; });
    GlFrameHandoff::Target a = h.beginFrame();
    h.finishFrame(a.texture, {10, 10}, handoffFence(1));
    h.takeForShowing();
    EXPECT_EQ(h.showingDone(handoffFence(101)), nullptr);
    // An expose shows it again: no fence to wait for, not a new frame, the older read replaced.
    GlFrameHandoff::Shown again = h.takeForShowing();
    EXPECT_EQ(again.texture, a.texture);
    EXPECT_EQ(again.frameFence, nullptr);
    EXPECT_FALSE(again.fresh);
    EXPECT_EQ(h.showingDone(handoffFence(102)), handoffFence(101));
    EXPECT_EQ(done, 1);

    // At teardown every fence still held comes back once.
    GlFrameHandoff::Target b = h.beginFrame();
    h.finishFrame(b.texture, {10, 10}, handoffFence(2));
    std::vector<void *> all = h.takeAllFences();
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<void *>{handoffFence(2), handoffFence(102)}));
    EXPECT_TRUE(h.takeAllFences().empty());
}

} // namespace
