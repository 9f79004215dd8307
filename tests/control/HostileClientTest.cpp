// Hostile inputs against the running control server while a client keeps pinging it: a cloud
// service that answers with JSON nested 200,000 levels deep, one that stalls past the command's
// limit, listings asked for all at once, and a FIFO named like a movie. The program must answer
// every request, keep the main thread free (each ping answered within a second throughout) and
// keep its memory bounded.
#include "ControlServerFixture.h"
#include "FakeCloud.h"
#include "FakeCommandHost.h"
#include "FifoTrap.h"
#include "cloud/CloudAccount.h"
#include "control/commands/PersonalCloudFiles.h"
#include "control/commands/VideoLoadCommands.h"
#include "foundation/Localization.h"
#include "foundation/ReportEndpoints.h"
#include "platform/Keychain.h"

#include <QStringList>
#include <fstream>

namespace pictavo::test {
namespace {

using json = nlohmann::json;

// Sends the requests of each list on a connection of its own, all lists at once, while another
// connection pings every 20 ms; prints the replies with their times and the slowest ping.
const char *kHostileClient = R"(
import json, socket, sys, threading, time
port, plan = int(sys.argv[1]), json.loads(sys.argv[2])
stop, worst, pings, results = threading.Event(), [0.0], [0], {}
def connect():
    s = socket.create_connection(("127.0.0.1", port), timeout=60)
    return s.makefile("rwb")
def pinger():
    f = connect()
    while not stop.is_set():
        t = time.monotonic()
        f.write(b'{"cmd":"ping"}\n'); f.flush()
        if not f.readline():
            worst[0] = 1e9
            return
        worst[0] = max(worst[0], time.monotonic() - t); pings[0] += 1
        time.sleep(0.02)
def client(i, requests):
    f, out = connect(), []
    for r in requests:
        t = time.monotonic()
        f.write((json.dumps(r) + "\n").encode()); f.flush()
        line = f.readline()
        out.append({"reply": json.loads(line) if line else None, "seconds": time.monotonic() - t})
    results[i] = out
p = threading.Thread(target=pinger); p.start()
while pings[0] == 0 and worst[0] < 1e9:
    time.sleep(0.01)
clients = [threading.Thread(target=client, args=(i, r)) for i, r in enumerate(plan)]
for c in clients: c.start()
for c in clients: c.join()
stop.set(); p.join()
print(json.dumps({"results": [results.get(i) for i in range(len(plan))],
                  "worstPing": worst[0], "pings": pings[0]}))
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
        hooks.cloud = std::make_shared<PersonalCloudFiles>();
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
                             QString::number(port), QString::fromStdString(lists.dump())}),
                  0)
            << output;
        const json report = json::parse(output, nullptr, false);
        EXPECT_TRUE(report.is_object()) << output;
        if (!report.is_object())
            return {};
        worstPing = report["worstPing"].get<double>();
        EXPECT_GT(report["pings"].get<int>(), 0);
        std::vector<std::vector<json>> replies;
        for (const json &list : report["results"]) {
            replies.emplace_back();
            for (const json &r : list) {
                replies.back().push_back(r["reply"]);
                seconds.push_back(r["seconds"].get<double>());
            }
        }
        return replies;
    }

    FakeCloud cloud;
    FakeCommandHost host;
    double worstPing = 0;
    std::vector<double> seconds;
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
    EXPECT_LT(worstPing, 1.0);
    EXPECT_LT(peakMiB() - before, 200) << "MiB more at the peak";
}

// The main thread never waits on the network: the pings go on while the service stalls, the
// command answers "timeout" at its limit and its transfer is cancelled then.
TEST_F(HostileClientTest, AStallingServiceTimesOutWithoutHoldingTheMainThread) {
    cloud.configure(
        {{"anyToken", true},
         {"routes",
          {{"/api/cloud/folders", {{"stall", 8}}}, {"/api/cloud/files", {{"stall", 8}}}}}});
    const auto replies =
        run({{{{"cmd", "dirCreate"}, {"scope", "cloud"}, {"path", "X"}}},
             {{{"cmd", "dirRename"}, {"scope", "cloud"}, {"path", "A"}, {"newName", "B"}}}});
    ASSERT_EQ(replies.size(), 2u);
    for (const auto &list : replies)
        ASSERT_EQ(list, (std::vector<json>{{{"ok", false}, {"error", "timeout"}}}));
    for (const double s : seconds)
        EXPECT_LT(s, 2.0 + 1.5) << "answered at the limit";
    EXPECT_LT(worstPing, 1.0);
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
    EXPECT_LT(worstPing, 1.0);
}

// "openVideo" of a FIFO named like a movie answers at once; no reader waits for a writer.
TEST_F(HostileClientTest, AFifoAsAMovieIsAnsweredAtOnce) {
    FifoTrap fifo("clip.mov");
    ASSERT_TRUE(fifo.made());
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
    for (const double s : seconds)
        EXPECT_LT(s, 5.0);
    EXPECT_LT(worstPing, 1.0);
}

} // namespace
} // namespace pictavo::test
