/*
 * Drives a real IslandBridge over a Unix socket against a FakeIslandHost, with a recording panel
 * and recording hooks in place of the program's own. A test starts the bridge, reads the state
 * lines it declares, sends newline-ended JSON commands back and checks which hooks ran and in what
 * order. Time is in the test's hands: the hook that would start the periodic timer merely stores
 * its callback in `tick`, and the test calls it. Since socket input is handled by the event loop,
 * checks of a command's effect wait for a marker command sent behind it.
 */
#include "EventuallyTrue.h"
#include "FakeIslandHost.h"

#include "TestEnvironment.h"
#include "capture/recording/Recorder.h"
#include "foundation/Localization.h"
#include "foundation/Settings.h"
#include "panels/island/IslandBridge.h"
#include "panels/island/IslandFrame.h"
#include "panels/island/IslandPanel.h"
#include "platform/DebugLog.h"
#include "platform/NotificationCenter.h"

#include <QImage>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace pictavo {
namespace {

namespace fs = std::filesystem;
using test::FakeIslandHost;

// Stands in for the panel's window: it keeps the last frame it was given and counts the calls, so
// a test can tell a repeated show from a single one, which `showing` alone would hide.
class FakePanel : public IslandPanel {
public:
    void show(const QRectF &f) override {
        frame = f;
        showing = true;
        ++shows;
    }
    void hide() override {
        showing = false;
        ++hides;
    }
    bool isShowing() const override { return showing; }
    QRectF frame;
    bool showing = false;
    int shows = 0;
    int hides = 0;
};

// `extra` must hold at least one JSON member, because the envelope ends in a comma before it. The
// newline ends the message; without it the bridge would go on waiting for the rest of the line.
std::string command(const std::string &extra) {
    return R"({"v":1,"type":"widget.command","app":"jp.example.lumbra",)" + extra + "}\n";
}
// The marker goes to openSettings, which has its own counter, so it leaves no entry in `calls` and
// the expected lists need not mention it.
const std::string kMarker = command(R"("actionId":"settings.open")");

// How many diagnostic lines of the bridge the log holds.
int islandLogLines() {
    // Counts occurrences in the tail of a log that other tests write to as well, so the result has
    // meaning only as a difference between two calls.
    const std::string log = DebugLog::tail();
    int n = 0;
    for (std::size_t at = log.find("island: "); at != std::string::npos;
         at = log.find("island: ", at + 1))
        ++n;
    return n;
}

// Runs `program` with `line` on its standard input; its exit status.
int runOn(const std::string &program, const std::string &line) {
    // One file serves all calls and is overwritten each time. The stream is a temporary, closed at
    // the end of its statement, so the line is on disk before the shell opens it.
    const fs::path file = test::tempHome() / "island-line.json";
    std::ofstream(file, std::ios::binary) << line;
    // Compare the result with 0 and nothing else: on Linux std::system returns a wait status, in
    // which an exit code of 1 reads as 256. The program's output goes to stderr, beside the test's
    // messages.
    return std::system((program + " < " + file.string() + " >&2").c_str());
}

class IslandBridgeTest : public ::testing::Test {
protected:
    // Clears the socket's folder, so that a socket left by an earlier test is not found by a
    // bridge that should see no host. The error code keeps a failed removal from throwing.
    void SetUp() override {
        std::error_code ec;
        fs::remove_all(IslandBridge::socketPath().parent_path(), ec);
    }
    // The hooks capture the fixture, so the bridge goes while the fixture's members still exist.
    void TearDown() override { bridge.reset(); }

    IslandBridge::Hooks hooks() {
        IslandBridge::Hooks h;
        // The returned lambda copies `name`, as it runs long after this call has ended.
        const auto call = [this](std::string name) {
            return [this, name] { calls.push_back(name); };
        };
        IslandBridge::Coordinator &c = h.coordinator;
        c.captureArea = call("captureArea");
        c.captureWindow = call("captureWindow");
        c.captureFullscreen = call("captureFullscreen");
        c.capturePreviousArea = call("capturePreviousArea");
        c.scrollCapture = call("scrollCapture");
        c.captureWithTimer = call("captureWithTimer");
        c.captureOCR = call("captureOCR");
        // The flag becomes part of the recorded name, which lets a test tell "record" from
        // "recordGIF" although both reach the same hook.
        c.toggleRecording = [this](bool gif) {
            calls.push_back(gif ? "toggleRecording(gif)" : "toggleRecording");
        };
        c.openFile = [this](const fs::path &file) { calls.push_back("open " + file.string()); };
        h.openSettings = [this] { ++settingsOpened; };
        h.tabIcon = [] {
            QImage picture(36, 36, QImage::Format_ARGB32);
            picture.fill(Qt::white);
            return picture;
        };
        // This hook and the next read the fixture when called, so a test may change `recording` or
        // `recent` after the bridge has started and the next declaration shows it.
        h.isRecording = [this] { return recording; };
        h.recentPaths = [this] { return recent; };
        // No timer runs. The callback is kept, and one call of `tick()` stands for one period, so
        // tests of reconnecting or stalling need not wait in real time.
        h.startTicks = [this](std::function<void()> t) { tick = std::move(t); };
        // The bridge connects to a socket owned by this user; ASocketOfAnotherUserIsNotConnected
        // covers the opposite case.
        h.uid = ::getuid();
        return h;
    }

    // A failed ASSERT leaves this helper, not the test that called it. `tick` must be set here,
    // because calling an empty std::function throws.
    void start(IslandBridge::Hooks h) {
        bridge = std::make_unique<IslandBridge>(panel, std::move(h));
        bridge->start();
        ASSERT_TRUE(tick);
    }

    // Starts the bridge beside `host` and reads its first declaration.
    nlohmann::json startConnected(FakeIslandHost &host) {
        // The host must be listening already: start() itself looks for the socket, so no tick is
        // needed. EXPECT is used because ASSERT cannot stand in a function that returns a value.
        // Reading the first line here means later reads see new declarations alone.
        start(hooks());
        EXPECT_TRUE(host.accept());
        const auto line = host.nextLine();
        EXPECT_TRUE(line);
        return line ? nlohmann::json::parse(*line) : nlohmann::json();
    }

    // Sends `lines` and then a marker command, and waits until the marker has been carried out:
    // everything before it has been handled by then.
    void sendAndSettle(FakeIslandHost &host, const std::string &lines) {
        // The count is compared with its value before the send, so the helper can be used
        // repeatedly within one test.
        const int before = settingsOpened;
        host.send(lines + kMarker);
        ASSERT_TRUE(test::eventuallyTrue([&] { return settingsOpened == before + 1; }, 3000));
    }

    FakePanel panel;
    std::vector<std::string> calls;
    std::vector<fs::path> recent;
    bool recording = false;
    int settingsOpened = 0;
    std::function<void()> tick;
    std::unique_ptr<IslandBridge> bridge;
};

// Without the host nothing happens and nothing is said; once its socket is there, the next tick
// declares the newest captures of the library, which Python and jq read as promised.
TEST_F(IslandBridgeTest, TheHostIsFoundOnTheTickAfterItsSocketAppears) {
    // This is the directory of the shared settings and not a folder of the test's own, hence the
    // removal of the files by the destructor below, which also runs when an ASSERT leaves the test
    // early.
    const fs::path library = Settings::shared().exportDirectory();
    fs::create_directories(library);
    const auto now = fs::file_time_type::clock::now();
    struct Shots : std::vector<fs::path> {
        ~Shots() {
            std::error_code ec;
            for (const fs::path &shot : *this)
                fs::remove(shot, ec);
        }
    } shots;
    for (int i = 0; i < 14; ++i) {
        shots.push_back(library / ("island-shot-" + std::to_string(i) + ".png"));
        std::ofstream(shots.back()) << "png";
        // The age is 60 - i minutes: shot 0 is 60 minutes old and shot 13 is 47, the newest. With
        // room for 12 items the list runs from shot 13 down to shot 2, and shots 0 and 1 fall out.
        // Explicit times are needed since files written in quick succession may share a timestamp.
        fs::last_write_time(shots.back(), now - std::chrono::minutes(60 - i));
    }
    IslandBridge::Hooks h = hooks();
    // The live hook replaces the recorded list, so that the real search of the library and its
    // sorting are under test.
    h.recentPaths = IslandBridge::Hooks::live().recentPaths;
    const int logged = islandLogLines();
    start(std::move(h));
    for (int i = 0; i < 3; ++i)
        tick();
    EXPECT_FALSE(bridge->isConnected());
    EXPECT_EQ(panel.hides + panel.shows, 0);
    EXPECT_EQ(islandLogLines(), logged);

    FakeIslandHost host(IslandBridge::socketPath());
    ASSERT_TRUE(host.bound());
    EXPECT_FALSE(host.clientWaits(50)); // only a tick looks again
    tick();
    ASSERT_TRUE(host.accept());
    const auto line = host.nextLine();
    ASSERT_TRUE(line);
    const nlohmann::json state = nlohmann::json::parse(*line);
    ASSERT_EQ(state["items"].size(), 12u);
    EXPECT_EQ(state["items"][0]["path"], shots[13].string());
    EXPECT_EQ(state["items"][11]["path"], shots[2].string());
    EXPECT_EQ(runOn(std::string(PICTAVO_TEST_PYTHON) + " " + PICTAVO_ISLAND_STATE_CHECK + " 12",
                    *line + "\n"),
              0);
    // With -e, jq exits with a failure when the result is false or null. The filter asks for an
    // unlocked state, no "tint" key in an object at any depth, nine actions, and items whose id
    // equals their path.
    EXPECT_EQ(runOn("jq -e '.locked == false and ([.. | objects | has(\"tint\")] | any | not) "
                    "and ([.actions[].id] | length) == 9 and (.items | all(.id == .path))'",
                    *line),
              0);
}

TEST_F(IslandBridgeTest, AnEmptyLibraryDeclaresAnEmptyListAndTheIconOnce) {
    FakeIslandHost host(IslandBridge::socketPath());
    int iconsDrawn = 0;
    IslandBridge::Hooks h = hooks();
    // Counts the drawings instead of using the fixture's icon. Two declarations follow, one at the
    // start and one on the tick, and the count must still be 1: the picture is kept between them.
    h.tabIcon = [&iconsDrawn] {
        ++iconsDrawn;
        QImage picture(36, 36, QImage::Format_ARGB32);
        picture.fill(Qt::black);
        return picture;
    };
    start(std::move(h));
    ASSERT_TRUE(host.accept());
    const auto first = host.nextLine();
    ASSERT_TRUE(first);
    EXPECT_EQ(runOn(std::string(PICTAVO_TEST_PYTHON) + " " + PICTAVO_ISLAND_STATE_CHECK + " 0",
                    *first + "\n"),
              0);
    tick();
    const auto second = host.nextLine();
    ASSERT_TRUE(second);
    // A tick on a connected bridge declares again even if nothing has changed, and the text is the
    // same byte for byte.
    EXPECT_EQ(*second, *first);
    EXPECT_EQ(iconsDrawn, 1);
}

TEST_F(IslandBridgeTest, TheHostClosingHidesThePanelAndTheNextTickReconnects) {
    // Held by pointer so that the test can close the host in the middle.
    auto host = std::make_unique<FakeIslandHost>(IslandBridge::socketPath());
    startConnected(*host);
    sendAndSettle(*host, command(R"("actionId":"tab.show","rect":[10,20,640,420])"));
    ASSERT_TRUE(panel.showing);
    host.reset();
    // The loss is noticed through the event loop, without a tick. The panel must be hidden by the
    // same step, as it is checked straight afterwards.
    ASSERT_TRUE(test::eventuallyTrue([&] { return !bridge->isConnected(); }, 2000));
    EXPECT_FALSE(panel.showing);
    // With no socket to find, a tick leaves the bridge unconnected; the one after the new host has
    // bound connects and starts again with a full state.
    tick();
    EXPECT_FALSE(bridge->isConnected());

    FakeIslandHost again(IslandBridge::socketPath());
    tick();
    ASSERT_TRUE(again.accept());
    const auto line = again.nextLine();
    ASSERT_TRUE(line);
    EXPECT_EQ(nlohmann::json::parse(*line)["type"], "widget.state");
}

TEST_F(IslandBridgeTest, TheHostLanguageRedeclaresOnlyWhenItChanges) {
    FakeIslandHost host(IslandBridge::socketPath());
    startConnected(host);
    // Unlike command(), `extra` brings its own leading comma, so it may be empty for a message
    // without a language.
    const auto hostinfo = [](const std::string &extra) {
        return R"({"v":1,"type":"widget.hostinfo","app":"jp.example.lumbra")" + extra + "}\n";
    };
    host.send(hostinfo(R"(,"lang":"ja")"));
    // Collects for the whole 300 ms instead of returning at the first line, so that a size of 1
    // also rules out a second declaration.
    auto lines = host.linesWithin(300);
    ASSERT_EQ(lines.size(), 1u);
    nlohmann::json state = nlohmann::json::parse(lines[0]);
    EXPECT_EQ(state["actions"][0]["title"], "範囲をキャプチャ");
    EXPECT_EQ(state["itemsTitle"], "キャプチャ履歴");

    host.send(hostinfo(R"(,"lang":"ja")"));
    EXPECT_TRUE(host.linesWithin(300).empty());

    // The flag must change before the notification is posted, because the bridge reads it through
    // the hook while declaring. The third action then turns into the stop button, still in the
    // host's language.
    recording = true;
    NotificationCenter::shared().post(Recorder::stateDidChange);
    lines = host.linesWithin(300);
    ASSERT_EQ(lines.size(), 1u);
    state = nlohmann::json::parse(lines[0]);
    EXPECT_EQ(state["actions"][2]["id"], "stopRecording");
    EXPECT_EQ(state["actions"][2]["title"], "録画を停止");
    EXPECT_EQ(state["actions"][2]["symbol"], "stop.circle.fill");

    // The upper-case code is not taken as a language: the host's choice is cleared and the titles
    // return to the program's own. That is a change from Japanese, hence one declaration.
    host.send(hostinfo(R"(,"lang":"EN")"));
    lines = host.linesWithin(300);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(lines[0])["actions"][0]["title"],
              L10n::shared().string("menu.captureArea").toStdString());
    EXPECT_FALSE(bridge->hostLanguage());
    // With the host's language already empty, a missing or null one changes nothing, so no line
    // follows.
    host.send(hostinfo(""));
    host.send(hostinfo(R"(,"lang":null)"));
    EXPECT_TRUE(host.linesWithin(300).empty());
}

// `calls` is the complete list expected, so an empty one states that the line has no effect.
struct CommandCase {
    const char *name;
    std::string line;
    std::vector<std::string> calls;
};

// Each command reaches its call, in the order of the rules: the host's tab first, then an item,
// then the actions; whatever matches none does nothing and nothing is answered.
TEST_F(IslandBridgeTest, CommandsReachTheirCallsAndNothingElse) {
    // The file has to exist, as an item naming a missing file opens nothing. The second file, with
    // a space in its name, is there for the percent-encoded URL.
    const fs::path file = test::tempHome() / "island-open.png";
    std::ofstream(file) << "png";
    const std::string item = "\"itemId\":\"" + file.string() + "\"";
    const fs::path spaced = test::tempHome() / "island open.png";
    std::ofstream(spaced) << "png";
    FakeIslandHost host(IslandBridge::socketPath());
    startConnected(host);
    // Several rows fix precedence: an item together with captureArea opens the file and captures
    // nothing, while a malformed tab.show does not fall through to its item. "record" and
    // "stopRecording" both toggle. A different "v" is accepted, a different "type" is not.
    const std::vector<CommandCase> cases{
        {"captureArea", command(R"("actionId":"captureArea")"), {"captureArea"}},
        {"captureWindow", command(R"("actionId":"captureWindow")"), {"captureWindow"}},
        {"record", command(R"("actionId":"record")"), {"toggleRecording"}},
        {"stopRecording", command(R"("actionId":"stopRecording")"), {"toggleRecording"}},
        {"captureFullscreen", command(R"("actionId":"captureFullscreen")"), {"captureFullscreen"}},
        {"capturePreviousArea",
         command(R"("actionId":"capturePreviousArea")"),
         {"capturePreviousArea"}},
        {"scrollCapture", command(R"("actionId":"scrollCapture")"), {"scrollCapture"}},
        {"captureTimer", command(R"("actionId":"captureTimer")"), {"captureWithTimer"}},
        {"captureOCR", command(R"("actionId":"captureOCR")"), {"captureOCR"}},
        {"recordGIF", command(R"("actionId":"recordGIF")"), {"toggleRecording(gif)"}},
        {"v 7",
         R"({"v":7,"type":"widget.command","app":"a","actionId":"captureArea"})"
         "\n",
         {"captureArea"}},
        {"an item with an action",
         command(R"("actionId":"captureArea",)" + item),
         {"open " + file.string()}},
        {"an item alone", command(item), {"open " + file.string()}},
        {"an item as a file URL",
         command("\"itemId\":\"file://" + file.string() + "\""),
         {"open " + file.string()}},
        {"a file URL with escapes",
         command("\"itemId\":\"file://" + spaced.parent_path().string() + "/island%20open.png\""),
         {"open " + spaced.string()}},
        {"a file URL of another host",
         command("\"itemId\":\"file://elsewhere" + file.string() + "\""),
         {}},
        {"a web URL", command(R"("itemId":"https://example.invalid/shot.png")"), {}},
        {"a relative item", command(R"("itemId":"island-open.png")"), {}},
        {"a missing item", command(R"("itemId":"/nowhere/shot.png")"), {}},
        {"a folder as item", command("\"itemId\":\"" + test::tempHome().string() + "\""), {}},
        {"tab.show with three numbers",
         command(R"("actionId":"tab.show","rect":[1,2,3],)" + item),
         {}},
        {"an unknown action", command(R"("actionId":"captureEverything")"), {}},
        {"neither action nor item", command(R"("rect":[1,2,3,4])"), {}},
        {"another type",
         R"({"v":1,"type":"widget.ping","app":"a","actionId":"captureArea"})"
         "\n",
         {}},
        {"a session without id",
         command(R"("actionId":"captureArea","sessions":[{"title":"t"}])"),
         {}},
    };
    for (const CommandCase &c : cases) {
        calls.clear();
        // The marker also shows that the bridge goes on handling commands after a line it has
        // refused.
        sendAndSettle(host, c.line);
        EXPECT_EQ(calls, c.calls) << c.name;
    }
    EXPECT_EQ(panel.shows, 0);

    // The frame is held to the screens: above the top it comes down to it; a size past them
    // shrinks to theirs, so the panel is never allocated at what the host names.
    QRect screens;
    for (const QRect &s : IslandFrame::screenGeometries())
        screens = screens.united(s);
    // The first frame spans x from 10 to 650 and is 420 high. On smaller screens it would be moved
    // or shrunk in other ways too, and the expected value would not hold.
    ASSERT_GE(screens.width(), 650);
    ASSERT_GE(screens.height(), 420);
    sendAndSettle(host, command(R"("actionId":"tab.show","rect":[10,-20.5,640,420])"));
    EXPECT_EQ(panel.shows, 1);
    EXPECT_EQ(panel.frame, QRectF(10, screens.top(), 640, 420));
    sendAndSettle(host, command(R"("actionId":"tab.show","rect":[0,0,1e9,1e9])"));
    EXPECT_EQ(panel.shows, 2);
    // A size of 1e9 both ways is cut to the bounding rectangle of the screens, which leaves 0,0 no
    // room but the rectangle's own origin.
    EXPECT_EQ(panel.frame, QRectF(screens));
    // 1e400 lies beyond the largest double, about 1.8e308. The show is dropped as a whole, so the
    // count stays at 2.
    sendAndSettle(host, command(R"("actionId":"tab.show","rect":[0,0,1e400,10])"));
    EXPECT_EQ(panel.shows, 2) << "a number past a double is no frame";
    sendAndSettle(host, command(R"("actionId":"tab.hide")"));
    EXPECT_FALSE(panel.showing);
    EXPECT_TRUE(host.linesWithin(100).empty()); // no "widget.tabDismissed" for the host's hide
    EXPECT_TRUE(bridge->isConnected());
}

TEST_F(IslandBridgeTest, AClosingOfItsOwnSendsTheBareEnvelope) {
    FakeIslandHost host(IslandBridge::socketPath());
    startConnected(host);
    // The bridge installs this callback on the panel. Calling it plays a panel that closes by
    // itself, in contrast to a hide asked for by the host, which sends nothing back. Parsed values
    // are compared, so key order is free but an additional key would fail.
    ASSERT_TRUE(panel.onDismissed);
    panel.onDismissed();
    const auto line = host.nextLine();
    ASSERT_TRUE(line);
    EXPECT_EQ(nlohmann::json::parse(*line),
              nlohmann::json::parse(
                  R"({"v":1,"type":"widget.tabDismissed","app":"com.zantrel.Pictavo"})"));
}

// Lines split across writes, several in one write, empty ones and bad ones between good ones:
// each good line is carried out once, in order.
TEST_F(IslandBridgeTest, LinesInAnyPiecesAreHandledOnceInOrder) {
    FakeIslandHost host(IslandBridge::socketPath());
    startConnected(host);
    const std::string area = command(R"("actionId":"captureArea")");
    // Bytes 0 to 9, then 10 to 34, then the rest with its newline. The short waits in between keep
    // the pieces apart; without them the bridge might read them all at once and the joining of
    // partial lines would go untested.
    host.send(area.substr(0, 10));
    host.linesWithin(20);
    host.send(area.substr(10, 25));
    host.linesWithin(20);
    host.send(area.substr(35));
    sendAndSettle(host, command(R"("actionId":"captureWindow")") +
                            command(R"("actionId":"captureFullscreen")") + "\n\n" +
                            command(R"("actionId":"captureOCR")") + "not json\n" +
                            command(R"("actionId":"scrollCapture")"));
    EXPECT_EQ(calls, (std::vector<std::string>{"captureArea", "captureWindow", "captureFullscreen",
                                               "captureOCR", "scrollCapture"}));
}

// A command whose window runs an event loop of its own (a dialog) does not let the next chunk's
// lines overtake the rest of the current one.
TEST_F(IslandBridgeTest, ACommandRunningAnEventLoopKeepsTheOrder) {
    FakeIslandHost host(IslandBridge::socketPath());
    IslandBridge::Hooks h = hooks();
    // Stands for a command that opens a dialog: it sends a further line and then runs the event
    // loop for 100 ms, since its condition is never true. The new line can thus arrive while
    // captureArea, from the same chunk, is still to be handled.
    h.coordinator.captureWindow = [&] {
        calls.push_back("captureWindow");
        host.send(command(R"("actionId":"captureOCR")"));
        test::eventuallyTrue([] { return false; }, 100);
    };
    start(std::move(h));
    ASSERT_TRUE(host.accept());
    ASSERT_TRUE(host.nextLine());
    sendAndSettle(host, command(R"("actionId":"captureWindow")") +
                            command(R"("actionId":"captureArea")"));
    // captureOCR was sent after the marker's chunk, so the marker does not prove it has been
    // handled and it needs a wait of its own.
    ASSERT_EVENTUALLY(calls.size() == 3, 2000);
    EXPECT_EQ(calls, (std::vector<std::string>{"captureWindow", "captureArea", "captureOCR"}));
}

// Lines that are no message, or nest without end, are dropped and the next one is carried out;
// an endless line drops the host.
TEST_F(IslandBridgeTest, HostileLinesAreRefusedWithoutHarm) {
    FakeIslandHost host(IslandBridge::socketPath());
    startConnected(host);
    // Three bad lines in one write: bytes that are not JSON, 300,000 brackets left open, and a
    // balanced nest 5,000 deep inside an otherwise proper envelope. A parser recursing without a
    // limit could run out of stack on the deep ones.
    sendAndSettle(host, "\x01\xff{not json}\n" + std::string(300000, '[') + "\n" +
                            "{\"v\":1,\"type\":\"widget.command\",\"app\":\"a\",\"x\":" +
                            std::string(5000, '[') + std::string(5000, ']') + "}\n" +
                            command(R"("actionId":"captureArea")"));
    EXPECT_EQ(calls, std::vector<std::string>{"captureArea"});
    EXPECT_TRUE(bridge->isConnected());

    // Taken after the lines above, so that whatever they logged is not counted with the one line
    // expected for the drop.
    const int logged = islandLogLines();
    // 2 MiB without a newline. The bridge has to give up on the line and close the connection,
    // since buffering until a newline came would let its memory grow without bound.
    host.send(std::string(2u << 20, 'x'));
    EXPECT_TRUE(host.clientClosed());
    EXPECT_FALSE(bridge->isConnected());
    EXPECT_EQ(islandLogLines(), logged + 1);
}

TEST_F(IslandBridgeTest, ASocketOfAnotherUserIsNotConnected) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give the socket to another user";
    FakeIslandHost host(IslandBridge::socketPath());
    // lchown acts on the socket's own entry, and 65534 differs from the uid given in the hooks.
    // Changing an owner needs root, hence the skip above.
    ASSERT_EQ(::lchown(host.path().c_str(), 65534, 65534), 0);
    const int logged = islandLogLines();
    // The start and the two ticks find the socket three times, yet a single line may be logged.
    start(hooks());
    tick();
    tick();
    EXPECT_FALSE(host.clientWaits(50));
    EXPECT_FALSE(bridge->isConnected());
    EXPECT_EQ(islandLogLines(), logged + 1); // said once, not on every tick
}

// A path longer than the address holds is not cut to fit: the cut path names another socket.
TEST_F(IslandBridgeTest, ATooLongPathIsNotConnected) {
    // Puts the variable back on every way out, including a failed ASSERT. It must be set
    // beforehand, as a std::string cannot be built from a null pointer.
    struct RestoreData {
        const std::string saved = std::getenv("XDG_DATA_HOME");
        ~RestoreData() { ::setenv("XDG_DATA_HOME", saved.c_str(), 1); }
    } restore;
    const fs::path prefix = test::tempHome() / "data-";
    // The ending that socketPath() appends has 19 bytes, which leaves 115 - 19 = 96 for the data
    // folder. The prefix must not be longer than that, or the unsigned subtraction on the next
    // line would wrap.
    const std::size_t folderLength = 115 - std::string("/Lumbra/bridge.sock").size();
    const fs::path data = prefix.string() + std::string(folderLength - prefix.string().size(), 'd');
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    const fs::path path = IslandBridge::socketPath();
    ASSERT_EQ(path.native().size(), 115u);
    FakeIslandHost host(path);
    // Listens at the path cut to the longest length an address holds, where a silently shortened
    // address would lead.
    FakeIslandHost decoy(path.native().substr(0, IslandSocket::maxPathBytes));
    ASSERT_TRUE(host.bound() && decoy.bound());
    start(hooks());
    tick();
    EXPECT_FALSE(bridge->isConnected());
    EXPECT_FALSE(host.clientWaits(50));
    // No further wait is needed: the 50 ms spent on the first host have given a stray connection
    // time to show.
    EXPECT_FALSE(decoy.clientWaits(0));
}

// A host that stops reading never stalls the main thread: what it does not take waits, and the
// bridge lets go of it when more than 1 MiB waits (here the recorder's changes declare again and
// again between ticks) or nothing has moved for five ticks (30 s), then connects afresh. The host
// reads nothing at all, so a write that blocked (or retried) on the full socket would hold its
// step until the host went away: a watchdog closes the host's end if a step never returns, and
// the check is that every step returned while the host was still there, not reading.
TEST_F(IslandBridgeTest, AHostThatStopsReadingIsDroppedWithoutStallingTheProgram) {
    using namespace std::chrono_literals;
    // Each round aims at one of the two limits and has to stay clear of the other, which the
    // checks at the end of the loop confirm.
    for (const bool recorderBusy : {true, false}) {
        SCOPED_TRACE(recorderBusy ? "more than 1 MiB waiting" : "nothing taken for five ticks");
        recent.clear();
        // Each path has 2,505 bytes and appears in a declaration as id and as path, so twelve of
        // them make about 60 KB. Some eighteen declarations then fill 1 MiB, once the socket's own
        // buffers are full.
        if (recorderBusy)
            for (int i = 0; i < 12; ++i)
                recent.push_back("/" + std::string(2500, char('a' + i)) + ".png");
        FakeIslandHost host(IslandBridge::socketPath());
        start(hooks());
        ASSERT_TRUE(host.accept());
        std::atomic<int> steps{0};
        std::atomic<bool> running{true}, closedByWatchdog{false};
        // Runs on a thread of its own because a blocked write would stop the main one. Closing the
        // host's end makes such a write return, so the test fails instead of hanging.
        std::thread watchdog([&] {
            int seen = -1;
            for (int still = 0; running; std::this_thread::sleep_for(10ms)) {
                const int now = steps;
                still = now == seen ? still + 1 : 0;
                seen = now;
                // 2,000 looks at 10 ms each without a change of `steps` make the twenty seconds.
                if (still >= 2000) { // one step, twenty seconds long: it waits on the host
                    closedByWatchdog = true;
                    ::shutdown(host.client(), SHUT_RDWR);
                    return;
                }
            }
        });
        int ticksWhileWaiting = 0;
        std::size_t mostWaiting = 0;
        int next = -1;
        while (next < 0 && steps < 5000 && !closedByWatchdog) {
            // With the recorder busy, one step in ten is a tick (steps 9, 19, 29 and so on), so
            // that the waiting bytes reach their limit before five ticks have passed. In the other
            // round each step is a tick.
            const bool ticking = !recorderBusy || steps % 10 == 9;
            if (ticking)
                tick();
            else
                NotificationCenter::shared().post(Recorder::stateDidChange);
            QCoreApplication::processEvents();
            ++steps;
            // Read after the step, so a declaration that went over the limit has already led to
            // the drop and the peak seen stays somewhat below 1 MiB.
            mostWaiting = std::max(mostWaiting, bridge->waitingBytes());
            if (ticking && bridge->waitingBytes() > 0)
                ++ticksWhileWaiting;
            // Stays negative until the bridge connects a second time, which it does only after
            // letting go of the first connection.
            next = host.acceptNow();
        }
        // The thread must be joined before the ASSERT below: leaving the scope with a joinable
        // std::thread ends the program.
        running = false;
        watchdog.join();
        EXPECT_FALSE(closedByWatchdog) << "a step waited on the host that does not read";
        ASSERT_GE(next, 0) << "never dropped after " << steps << " steps";
        ::close(next);
        if (recorderBusy) {
            // The last value seen can fall short of 1,048,576 by about one declaration of 60 KB,
            // so 900,000 leaves room. Together with the low tick count it shows that size, not
            // time, caused the drop.
            EXPECT_GT(mostWaiting, 900'000u);
            EXPECT_LT(ticksWhileWaiting, IslandBridge::stalledTicksLimit);
        } else {
            EXPECT_LT(mostWaiting, std::size_t(IslandBridge::maxWaitingBytes));
            EXPECT_LE(ticksWhileWaiting, IslandBridge::stalledTicksLimit + 1);
        }
        // The bridge goes before this round's host does, and `tick` is emptied so that start() in
        // the next round proves it was given a new one.
        bridge.reset();
        tick = nullptr;
    }
}

} // namespace
} // namespace pictavo
