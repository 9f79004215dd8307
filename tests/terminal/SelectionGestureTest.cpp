// Selection gestures on the host: drags coalesce into one queued operation, and the drags and
// finishes of a gesture that is no longer current do nothing.
#include "terminal/host/TerminalHost.h"

#include "EventuallyTrue.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>

using namespace pictavo::term;
using pictavo::test::eventuallyTrue;

namespace {

struct GestureRig {
    std::shared_ptr<TerminalHost> host;
    std::mutex mutex;
    std::vector<std::string> log;
    std::promise<void> opened;
    std::atomic<bool> blocked{false};

    bool unblocked = false;

    explicit GestureRig(bool offMain) : host(TerminalHost::create(offMain)) {}
    // A failed check must not leave the parser held.
    ~GestureRig() {
        if (blocked && !unblocked)
            unblock();
    }

    std::function<void()> logs(std::string entry) {
        return [this, entry] {
            std::lock_guard lock(mutex);
            log.push_back(entry);
        };
    }
    std::vector<std::string> entries() {
        std::lock_guard lock(mutex);
        return log;
    }
    // Holds the parser in a user operation until `unblock`.
    void block() {
        host->submitUser([this, gate = opened.get_future().share()] {
            blocked = true;
            gate.wait();
        });
        ASSERT_TRUE(eventuallyTrue([&] { return blocked.load(); }));
    }
    void unblock() {
        unblocked = true;
        opened.set_value();
    }
    // Waits until everything submitted so far has run.
    void drain() {
        std::atomic<bool> reached{false};
        host->submitUser([&] { reached = true; });
        ASSERT_TRUE(eventuallyTrue([&] { return reached.load(); }));
    }
};

} // namespace

TEST(SelectionGesture, DragsSubmittedBeforeTheParserGetsToThemApplyOnlyTheLast) {
    GestureRig rig(true);
    const std::uint64_t gesture = rig.host->beginSelectionGesture();
    rig.block();
    for (int k = 1; k <= 3; ++k)
        rig.host->submitSelectionDrag(gesture, rig.logs("drag " + std::to_string(k)));
    rig.unblock();
    rig.drain();
    EXPECT_EQ(rig.entries(), std::vector<std::string>{"drag 3"});
    // Once the queued drag has run, the next drag queues an operation of its own.
    rig.host->submitSelectionDrag(gesture, rig.logs("drag 4"));
    rig.drain();
    EXPECT_EQ(rig.entries(), (std::vector<std::string>{"drag 3", "drag 4"}));
}

TEST(SelectionGesture, StaleDragsAndFinishesDoNothing) {
    GestureRig rig(true);
    const std::uint64_t first = rig.host->beginSelectionGesture();
    rig.block();
    rig.host->submitSelectionDrag(first, rig.logs("dropped by the new gesture"));
    const std::uint64_t second = rig.host->beginSelectionGesture();
    rig.host->submitSelectionDrag(first, rig.logs("stale drag"));
    rig.unblock();
    rig.host->finishSelectionGesture(first, rig.logs("stale finish"));
    rig.drain();
    EXPECT_TRUE(rig.entries().empty());
    rig.host->submitSelectionDrag(second, rig.logs("drag"));
    rig.host->finishSelectionGesture(second, rig.logs("finish"));
    EXPECT_EQ(rig.entries(), (std::vector<std::string>{"drag", "finish"}))
        << "the finish waits for the parser, so both have run when it returns";
}

TEST(SelectionGesture, FinishAppliesTheNewestDragThenItsAction) {
    GestureRig rig(true);
    const std::uint64_t gesture = rig.host->beginSelectionGesture();
    rig.block();
    rig.host->submitSelectionDrag(gesture, rig.logs("drag 1"));
    rig.host->submitSelectionDrag(gesture, rig.logs("drag 2"));
    // The parser is held, so the finish stops waiting (after half a second) without having run.
    rig.host->finishSelectionGesture(gesture, rig.logs("finish"));
    EXPECT_TRUE(rig.entries().empty());
    rig.unblock();
    rig.drain();
    EXPECT_EQ(rig.entries(), (std::vector<std::string>{"drag 2", "finish"}));
}

TEST(SelectionGesture, InlineDragsApplyAtOnce) {
    GestureRig rig(false);
    const std::uint64_t gesture = rig.host->beginSelectionGesture();
    rig.host->submitSelectionDrag(gesture, rig.logs("drag 1"));
    rig.host->submitSelectionDrag(gesture, rig.logs("drag 2"));
    rig.host->finishSelectionGesture(gesture + 1, rig.logs("not this gesture"));
    rig.host->finishSelectionGesture(gesture, rig.logs("finish"));
    EXPECT_EQ(rig.entries(), (std::vector<std::string>{"drag 1", "drag 2", "finish"}));
}
