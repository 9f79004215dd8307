#include "terminal/host/DelegateRelay.h"
#include "terminal/core/OscRecords.h"
#include "terminal/core/Terminal.h"
#include "terminal/host/TerminalHost.h"

#include "EventuallyTrue.h"

#include "platform/Dispatch.h"

#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

using namespace pictavo::term;
using pictavo::test::eventuallyTrue;

namespace {

// A view: notes each call it gets, and whether it got it on the main thread.
class ViewRecorder : public TerminalDelegate {
public:
    std::vector<std::string> calls;
    bool allOnMain = true;

    void note(std::string call) {
        allOnMain = allOnMain && pictavo::Dispatch::isMainThread();
        calls.push_back(std::move(call));
    }
    void send(Terminal &, std::span<const std::uint8_t> data) override {
        note("send " + std::string(data.begin(), data.end()));
    }
    void setTerminalTitle(Terminal &, const std::string &title) override { note("title " + title); }
    void bell(Terminal &) override { note("bell"); }
    void linefeed(Terminal &) override { note("linefeed"); }
    void setForegroundColor(Terminal &, const Color &) override { note("fg"); }
    void setBackgroundColor(Terminal &, const Color &) override { note("bg"); }
    void setCursorColor(Terminal &, const std::optional<Color> &color) override {
        note(color ? "cursor colour" : "cursor reset");
    }
};

// A host with its terminal behind a relay in front of a recording view.
struct RelayRig {
    std::shared_ptr<TerminalHost> host;
    std::shared_ptr<ViewRecorder> view = std::make_shared<ViewRecorder>();
    std::unique_ptr<Terminal> terminal;

    explicit RelayRig(bool offMain) : host(TerminalHost::create(offMain)) {
        terminal = std::make_unique<Terminal>(host->makeRelay(view), TerminalOptions{});
        host->attach(*terminal);
    }
    void feed(std::string_view text) {
        host->submitBytes(std::vector<std::uint8_t>(text.begin(), text.end()));
        ASSERT_TRUE(eventuallyTrue([&] { return !host->isParserBusy(); }));
    }
};

} // namespace

TEST(DelegateRelayTest, ReportsOfASliceReachTheViewInOrderOnTheMainThread) {
    for (bool offMain : {false, true}) {
        SCOPED_TRACE(offMain ? "off main" : "inline");
        RelayRig rig(offMain);
        rig.feed("\x1b]2;hello\x07\x07\n");
        ASSERT_TRUE(eventuallyTrue([&] { return rig.view->calls.size() >= 3; }));
        EXPECT_EQ(rig.view->calls, (std::vector<std::string>{"title hello", "bell", "linefeed"}));
        EXPECT_TRUE(rig.view->allOnMain);
        const auto counts = rig.host->collector().shadowCount();
        for (const char *family : {"bell", "linefeed", "title"})
            EXPECT_EQ(counts.at(family), 1) << family;
    }
}

TEST(DelegateRelayTest, RepliesFromTheParserThreadWaitForDeliveryAndMainThreadOnesGoAtOnce) {
    RelayRig rig(true);
    rig.host->submitUser([&] { rig.terminal->sendResponse("parser"); });
    ASSERT_TRUE(eventuallyTrue([&] { return !rig.view->calls.empty(); }));
    EXPECT_EQ(rig.view->calls, std::vector<std::string>{"send parser"});
    EXPECT_TRUE(rig.view->allOnMain);

    rig.terminal->sendResponse("main");
    EXPECT_EQ(rig.view->calls, (std::vector<std::string>{"send parser", "send main"}));
    EXPECT_EQ(rig.host->collector().shadowCount().at("send"), 2);
}

TEST(DelegateRelayTest, ColourReportsCallOnlyTheSettersThatTheyCarry) {
    struct Case {
        TerminalEvent::ReportColorsChanged report;
        std::vector<std::string> calls;
    };
    const Color red = Color::defaultForeground();
    const Case cases[] = {
        {{red, std::nullopt, std::nullopt}, {"fg"}},
        {{std::nullopt, red, std::nullopt}, {"bg"}},
        {{std::nullopt, std::nullopt, std::optional<std::optional<Color>>(std::in_place)},
         {"cursor reset"}},
        {{red, red, std::optional<std::optional<Color>>(red)}, {"fg", "bg", "cursor colour"}},
    };
    RelayRig rig(false);
    for (const Case &c : cases) {
        ViewRecorder view;
        TerminalDelegateRelay::apply({c.report}, view, *rig.terminal);
        EXPECT_EQ(view.calls, c.calls);
    }
}

TEST(DelegateRelayTest, WithoutATargetAnswersFallBackAndNothingIsDelivered) {
    RelayRig rig(false);
    auto relay = rig.host->relay();
    rig.view.reset();
    EXPECT_TRUE(relay->isProcessTrusted(*rig.terminal));
    EXPECT_EQ(relay->getColors(*rig.terminal),
              std::make_pair(Color::defaultForeground(), Color::defaultBackground()));
    EXPECT_EQ(relay->cellSizeInPixels(*rig.terminal), std::nullopt);
    const std::size_t waiting = rig.host->collector().journalLength();
    rig.feed("\x07");
    EXPECT_EQ(rig.host->collector().journalLength(), waiting + 1);
}

TEST(DelegateRelayTest, SizeEventsCarryTheAppliedResizeGeneration) {
    RelayRig rig(false);
    rig.host->submitResize({}, [&] {
        rig.host->appliedResizeGeneration = 7;
        rig.host->relay()->sizeChanged(*rig.terminal);
        auto journal = rig.host->collector().takeJournal();
        ASSERT_FALSE(journal.empty());
        const auto &size = std::get<TerminalEvent::SizeChanged>(journal.back().value);
        EXPECT_EQ(size.generation, 7u);
        EXPECT_EQ(size.cols, rig.terminal->cols());
    });
}

TEST(DelegateRelayTest, FamiliesByRawValue) {
    EXPECT_EQ(eventFamilyFromRaw(0), EventFamily::cursor);
    EXPECT_EQ(eventFamilyFromRaw(18), EventFamily::reportColors);
    EXPECT_EQ(eventFamilyFromRaw(19), std::nullopt);
    EXPECT_EQ(eventFamilyFromRaw(-1), std::nullopt);
    EXPECT_STREQ(eventFamilyName(EventFamily::reportColors), "reportColors");
}

namespace {

// A view that, like the terminal's binding, shuts its host down when it ends; the call it is
// in waits on the parser thread until the test has let go of it, so the relay's hold for that
// call is the last one.
class ClosingView : public TerminalDelegate {
public:
    std::shared_ptr<TerminalHost> host;
    std::atomic<bool> entered{false}, letGo{false};

    explicit ClosingView(std::shared_ptr<TerminalHost> h) : host(std::move(h)) {}
    ~ClosingView() override {
        // Shut down inside the host's own work (the parser thread) would wait for itself: the
        // host is left running, which the test sees.
        if (pictavo::Dispatch::isMainThread())
            host->shutdown();
    }
    void waitForTheOwner() {
        entered = true;
        for (int i = 0; i < 5000 && !letGo; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::optional<std::pair<std::int64_t, std::int64_t>> cellSizeInPixels(Terminal &) override {
        waitForTheOwner();
        return std::pair<std::int64_t, std::int64_t>{8, 16};
    }
    void bell(Terminal &) override { waitForTheOwner(); }
    void send(Terminal &, std::span<const std::uint8_t>) override {}
    void createImage(Terminal &, const std::vector<std::uint8_t> &, const ImageSizeRequest &,
                     const ImageSizeRequest &, bool) override {
        waitForTheOwner();
    }
};

} // namespace

// Calls the relay forwards at once on the parser thread, outside any parse that holds the view:
// when the owner lets go of the view during such a call, the view ends from the main thread's
// event loop afterwards, never inside the host's work that made the call.
TEST(DelegateRelayTest, AViewLetGoDuringAForwardedCallEndsOnTheMainThread) {
    const struct {
        const char *label;
        std::function<void(TerminalDelegateRelay &, Terminal &)> call;
    } cases[] = {
        {"a query", [](TerminalDelegateRelay &r, Terminal &t) { r.cellSizeInPixels(t); }},
        {"a report that is not recorded", [](TerminalDelegateRelay &r, Terminal &t) { r.bell(t); }},
        {"a picture",
         [](TerminalDelegateRelay &r, Terminal &t) {
             r.createImage(t, {1, 2, 3}, ImageSizeRequest{}, ImageSizeRequest{}, true);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        auto host = TerminalHost::create(true);
        auto view = std::make_shared<ClosingView>(host);
        ClosingView *seen = view.get();
        auto relay = host->makeRelay(view);
        host->collector().setFamilies({});
        Terminal terminal(relay, TerminalOptions{});
        host->attach(terminal);
        host->submitUser([&] { c.call(*relay, terminal); });
        ASSERT_TRUE(eventuallyTrue([&] { return seen->entered.load(); }));
        std::atomic<bool> *letGo = &seen->letGo;
        std::weak_ptr<ClosingView> weak = view;
        view.reset();
        letGo->store(true);
        ASSERT_TRUE(eventuallyTrue([&] { return weak.expired() && !host->isParserBusy(); }));
        // Read through the host's record: the view itself is gone.
        EXPECT_TRUE(host->isShutDown()) << "the view ended off the main thread";
    }
}
