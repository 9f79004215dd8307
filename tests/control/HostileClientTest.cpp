// Hostile inputs against the running control server while a client keeps pinging it: a cloud
// service that answers with JSON nested 200,000 levels deep, one that stalls past the command's
// limit, listings asked for all at once, and a FIFO named like a movie. The program must answer
// every request, keep the main thread free (each call to the service is held until a ping has
// been answered meanwhile) and keep its memory bounded.
#include "ControlServerFixture.h"
#include "FakeCloud.h"
#include "FakeCommandHost.h"
#include "FifoTrap.h"
#include "HostilePingGate.h"
#include "cloud/CloudAccount.h"
#include "control/commands/PersonalCloudFiles.h"
#include "control/commands/VideoLoadCommands.h"
#include "foundation/Localization.h"
#include "foundation/ReportEndpoints.h"
#include "platform/Keychain.h"

#include <QStringList>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace pictavo::test {
namespace {

using json = nlohmann::json;

// Sends the requests of each list on a connection of its own, all lists at once, while another
// connection pings every 20 ms; prints the replies and the number of pings answered. Each call
// to the service held in the gate folder (a file "held-<n>") is let go ("pinged-<n>") once a ping
// sent after the pinger saw it has been answered.
const char *kHostileClient = R"(
import json, os, socket, sys, threading, time
port, plan, gate = int(sys.argv[1]), json.loads(sys.argv[2]), sys.argv[3]
stop, failed, pings, results = threading.Event(), [False], [0], {}
def connect():
    s = socket.create_connection(("127.0.0.1", port), timeout=60)
    return s.makefile("rwb")
def pinger():
    f = connect()
    while not stop.is_set():
        held = [n[len("held-"):] for n in os.listdir(gate) if n.startswith("held-")]
        f.write(b'{"cmd":"ping"}\n'); f.flush()
        if not f.readline():
            failed[0] = True
            return
        pings[0] += 1
        for n in held:
            open(os.path.join(gate, "pinged-" + n), "w").close()
        time.sleep(0.02)
def client(i, requests):
    f, out = connect(), []
    for r in requests:
        f.write((json.dumps(r) + "\n").encode()); f.flush()
        line = f.readline()
        out.append(json.loads(line) if line else None)
    results[i] = out
p = threading.Thread(target=pinger); p.start()
while pings[0] == 0 and not failed[0]:
    time.sleep(0.01)
clients = [threading.Thread(target=client, args=(i, r)) for i, r in enumerate(plan)]
for c in clients: c.start()
for c in clients: c.join()
stop.set(); p.join()
print(json.dumps({"results": [results.get(i) for i in range(len(plan))],
                  "pings": pings[0], "pingFailed": failed[0]}))
)";

// The peak resident memory of this process so far, in MiB.
long peakMiB() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6)) / 1024;
    return 0;
}

class HostileClientTest : public ControlServerFixture {
protected:
    static constexpr std::chrono::milliseconds cloudLimit{2000};

    void SetUp() override {
        ControlServerFixture::SetUp();
        ASSERT_TRUE(cloud.running());
        cloud.useAsOrigin();
        Keychain::set(std::string("tok"), CloudAccount::tokenItem);
        L10n::shared().setLanguage(AppLanguage::en);
        ControlServer::Limits limits;
        limits.cloudWait = cloudLimit;
        startServer(limits);
        server->installDispatcher(host);
        ControlHooks hooks;
        hooks.cloud = gate;
        hooks.startAsync = [this](const std::string &cmd, const json &request,
                                  CommandEditor *target, ControlHooks::Completion completion) {
            return VideoLoadCommands::start(cmd, request, target, host, std::move(completion));
        };
        server->setHooks(hooks);
    }
    void TearDown() override {
        Keychain::remove(CloudAccount::tokenItem);
        ReportEndpoints::overrideBase("");
    }

    // Each list of requests on a connection of its own, all at once; the replies by list.
    std::vector<std::vector<json>> run(const std::vector<std::vector<json>> &plan) {
        json lists = json::array();
        for (const auto &requests : plan)
            lists.push_back(requests);
        EXPECT_EQ(runPython({QStringLiteral("-c"), QString::fromUtf8(kHostileClient),
                             QString::number(port), QString::fromStdString(lists.dump()),
                             QString::fromStdString(gate->folder())}),
                  0)
            << output;
        const json report = json::parse(output, nullptr, false);
        EXPECT_TRUE(report.is_object()) << output;
        if (!report.is_object())
            return {};
        EXPECT_GT(report["pings"].get<int>(), 0);
        EXPECT_EQ(report["pingFailed"], false) << "the server closed the pinging connection";
        std::vector<std::vector<json>> replies;
        for (const json &list : report["results"])
            replies.push_back(list.is_array() ? list.get<std::vector<json>>()
                                              : std::vector<json>{});
        return replies;
    }

    // Every held call to the service had a ping answered while it was held.
    void expectPingsAnsweredWhileHeld(int calls) {
        EXPECT_EQ(gate->held(), calls) << "calls to the service";
        EXPECT_EQ(gate->unpinged(), 0) << "calls held while the main thread answered no ping";
    }

    FakeCloud cloud;
    FakeCommandHost host;
    std::shared_ptr<PingGatedCloudFiles> gate =
        std::make_shared<PingGatedCloudFiles>(std::make_shared<PersonalCloudFiles>());
};

const json fileList{{"cmd", "fileList"}, {"scope", "cloud"}};
const json dirList{{"cmd", "dirList"}, {"scope", "cloud"}};

TEST_F(HostileClientTest, ADeeplyNestedListingIsRefusedAndTheProgramLivesOn) {
    const std::string deep =
        R"({"files":)" + std::string(200000, '[') + std::string(200000, ']') + "}";
    cloud.configure({{"anyToken", true}, {"routes", {{"/api/cloud/files", {{"raw", deep}}}}}});
    const long before = peakMiB();
    const auto replies = run({{fileList, dirList}});
    ASSERT_EQ(replies.size(), 1u);
    ASSERT_EQ(replies[0].size(), 2u);
    for (const json &reply : replies[0])
        EXPECT_EQ(reply, (json{{"ok", false}, {"error", "Failed to get the list"}})) << reply;
    expectPingsAnsweredWhileHeld(2);
    EXPECT_LT(peakMiB() - before, 200) << "MiB more at the peak";
}

// The main thread never waits on the network: the pings go on while the service stalls, the
// command answers "timeout" at its limit and its transfer is cancelled then. The service would
// answer in an hour: a reply that waited for it would never come (the client gives up and the
// test fails).
TEST_F(HostileClientTest, AStallingServiceTimesOutWithoutHoldingTheMainThread) {
    cloud.configure(
        {{"anyToken", true},
         {"routes",
          {{"/api/cloud/folders", {{"stall", 3600}}}, {"/api/cloud/files", {{"stall", 3600}}}}}});
    const auto replies =
        run({{{{"cmd", "dirCreate"}, {"scope", "cloud"}, {"path", "X"}}},
             {{{"cmd", "dirRename"}, {"scope", "cloud"}, {"path", "A"}, {"newName", "B"}}}});
    ASSERT_EQ(replies.size(), 2u);
    for (const auto &list : replies)
        ASSERT_EQ(list, (std::vector<json>{{{"ok", false}, {"error", "timeout"}}}));
    // dirCreate's request and the rename's listing; the rename went no further.
    expectPingsAnsweredWhileHeld(2);
    // The rename's sequence ended with its listing: nothing was created after the limit.
    EXPECT_TRUE(cloud.requests("/api/cloud/folders").size() == 1) << "only dirCreate's request";
}

// Listings asked for together share one request to the service.
TEST_F(HostileClientTest, ListingsAskedForTogetherShareOneRequest) {
    cloud.configure({{"anyToken", true}, {"routes", {{"/api/cloud/files", {{"stall", 1.5}}}}}});
    const auto replies = run({{fileList}, {fileList}, {dirList}, {fileList}});
    ASSERT_EQ(replies.size(), 4u);
    for (const auto &list : replies) {
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0]["ok"], true) << list[0];
    }
    EXPECT_EQ(cloud.requests("/api/cloud/files").size(), 1u);
    expectPingsAnsweredWhileHeld(1);
}

// Plays the writer for whatever still waits on the FIFO after `limit`, counting that it had to:
// a reader that waits for a writer (on the main thread too) then fails the test instead of
// hanging it.
class FifoWriterWatch {
public:
    explicit FifoWriterWatch(std::filesystem::path path,
                             std::chrono::seconds limit = std::chrono::seconds(30))
        : thread_([this, path = std::move(path), limit] {
              const auto until = std::chrono::steady_clock::now() + limit;
              while (!stop_ && std::chrono::steady_clock::now() < until)
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
              while (!stop_) {
                  if (const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0) {
                      played_ = true;
                      ::close(fd);
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(2));
              }
          }) {}
    ~FifoWriterWatch() {
        stop_ = true;
        thread_.join();
    }
    bool played() const { return played_; }

private:
    std::atomic<bool> stop_{false}, played_{false};
    std::thread thread_;
};

// "openVideo" of a FIFO named like a movie answers without a writer; no reader waits for one.
TEST_F(HostileClientTest, AFifoAsAMovieIsAnsweredAtOnce) {
    FifoTrap fifo("clip.mov");
    ASSERT_TRUE(fifo.made());
    const FifoWriterWatch watch(fifo.path());
    std::vector<std::vector<json>> replies;
    replies = run({{{{"cmd", "openVideo"}, {"path", fifo.path().string()}}},
                   {{{"cmd", "openVideo"}, {"path", "/dev/zero"}}}});
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0],
              (std::vector<json>{
                  {{"ok", false}, {"error", "cannot open clip.mov: it is not a regular file"}}}));
    EXPECT_EQ(replies[1],
              (std::vector<json>{
                  {{"ok", false}, {"error", "cannot open zero: it is not a regular file"}}}));
    EXPECT_FALSE(watch.played()) << "a reader waited for a writer";
    // Nor is one left waiting: a writer that does not wait finds a reader only while one has the
    // FIFO open.
    const int writer = ::open(fifo.path().c_str(), O_WRONLY | O_NONBLOCK);
    EXPECT_EQ(writer < 0 ? errno : 0, ENXIO) << "a reader still waits on the FIFO";
    if (writer >= 0)
        ::close(writer);
}

} // namespace
} // namespace pictavo::test
