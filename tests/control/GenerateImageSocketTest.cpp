#include "ControlServerFixture.h"
#include "control/commands/MattingCommands.h"
#include "media/KreaClient.h"

#include <QProcess>
#include <sstream>

namespace pictavo::test {
namespace {

using json = nlohmann::json;

// A client of the control protocol: sends each request on a connection of its own, all at once,
// and prints the replies as JSON lines in the order of the requests.
const char *const kGenerateImageClient = R"(
import json, socket, sys, threading
port, requests = int(sys.argv[1]), json.loads(sys.argv[2])
replies = [None] * len(requests)
def ask(i):
    s = socket.create_connection(("127.0.0.1", port), timeout=60)
    s.sendall((json.dumps(requests[i]) + "\n").encode())
    data = b""
    while not data.endswith(b"\n"):
        chunk = s.recv(65536)
        if not chunk:
            break
        data += chunk
    replies[i] = data.decode().strip()
threads = [threading.Thread(target=ask, args=(i,)) for i in range(len(requests))]
for t in threads: t.start()
for t in threads: t.join()
print("\n".join(replies))
)";

// "generateImage" through the control server's socket, its asynchronous frame and reply encoder,
// against tests/fixtures/media/image_server.py with a test token.
class GenerateImageSocketTest : public ControlServerFixture {
protected:
    void SetUp() override {
        ControlServerFixture::SetUp();
        fake.start(QStringLiteral("python3"),
                   {QStringLiteral(PICTAVO_MEDIA_FIXTURES "/image_server.py"), "--log",
                    QString::fromStdString((tempHome() / "socket-image-requests.log").string())});
        ASSERT_TRUE(fake.waitForStarted(5000));
        QElapsedTimer clock;
        clock.start();
        while (!fake.canReadLine() && clock.elapsed() < 10000)
            fake.waitForReadyRead(200);
        const int fakePort = fake.readLine().trimmed().toInt();
        ASSERT_GT(fakePort, 0);
        KreaClient::settings().base = [fakePort] {
            return "http://127.0.0.1:" + std::to_string(fakePort);
        };
        KreaClient::settings().record = [this](const std::string &name, const QVariantMap &) {
            std::lock_guard lock(eventsMutex);
            events.push_back(name);
        };
        MattingCommands::hooks().cloudToken = [] { return std::optional<std::string>("t0ken"); };
        startServer();
        ControlHooks hooks;
        hooks.startAsync = [](const std::string &cmd, const json &request, CommandEditor *target,
                              ControlHooks::Completion completion) {
            return MattingCommands::start(cmd, request, target, std::move(completion));
        };
        server->setHooks(hooks);
    }
    void TearDown() override {
        KreaClient::settings() = KreaClient::Settings{};
        MattingCommands::hooks() = MattingCommands::Hooks{};
        fake.kill();
        fake.waitForFinished(3000);
    }
    std::vector<json> ask(const json &requests) {
        EXPECT_EQ(runPython({"-c", kGenerateImageClient, QString::number(port),
                             QString::fromStdString(requests.dump())}),
                  0)
            << output;
        std::vector<json> replies;
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);)
            replies.push_back(json::parse(line));
        return replies;
    }

    QProcess fake;
    std::mutex eventsMutex;
    std::vector<std::string> events;
};

TEST_F(GenerateImageSocketTest, RepliesOverTheSocket) {
    const auto replies = ask(json::array({{{"cmd", "generateImage"}, {"prompt", ""}},
                                          {{"cmd", "generateImage"}, {"prompt", "png"}},
                                          {{"cmd", "generateImage"}, {"prompt", "quota"}},
                                          {{"cmd", "generateImage"}, {"prompt", "short:x"}}}));
    ASSERT_EQ(replies.size(), 4u);
    EXPECT_EQ(replies[0], (json{{"ok", false}, {"error", "prompt required"}}));
    EXPECT_EQ(replies[1]["ok"], true) << replies[1].dump();
    const std::string path = replies[1].value("path", "");
    EXPECT_NE(path.find("/generated/"), std::string::npos);
    EXPECT_EQ(path.substr(path.size() - 4), ".png");
    EXPECT_EQ(replies[1]["url"], "zantrel://image");
    EXPECT_EQ(replies[1]["note"], MattingCommands::generatedNote);
    // Two failures at once, each with its own text.
    EXPECT_EQ(replies[2]["error"], "daily image quota reached (resets at UTC midnight)");
    EXPECT_EQ(replies[3]["error"], "image server error: x");
    EXPECT_EQ(events.size(), 3u);

    MattingCommands::hooks().cloudToken = [] { return std::optional<std::string>(); };
    EXPECT_EQ(ask(json::array({{{"cmd", "generateImage"}, {"prompt", "png"}}})).at(0),
              (json{{"ok", false}, {"error", MattingCommands::signedOutText}}));
}

} // namespace
} // namespace pictavo::test
