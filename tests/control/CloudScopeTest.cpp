// The file commands' cloud scope end to end: a client on the control socket, the server, the
// cloud's calls and the fake service over TLS.
#include "ControlServerFixture.h"
#include "FakeCloud.h"
#include "cloud/CloudAccount.h"
#include "cloud/CloudFiles.h"
#include "control/commands/PersonalCloudFiles.h"
#include "foundation/Localization.h"
#include "foundation/ReportEndpoints.h"
#include "platform/Keychain.h"

#include <QStringList>
#include <sstream>

namespace pictavo::test {
namespace {

using json = nlohmann::json;

// Sends each line on one connection and prints each reply on a line of its own.
const char *kClient = R"(
import socket, sys
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=60)
f = s.makefile("rwb")
for line in sys.argv[2:]:
    f.write(line.encode() + b"\n"); f.flush()
    sys.stdout.write(f.readline().decode())
)";

// Gives each test a control server whose cloud commands talk to a fake service, with a token
// already in the keychain. Tests send requests through ask() and then look at the replies or at
// what the fake recorded.
class CloudScopeTest : public ControlServerFixture {
protected:
    // The fake is made the origin before the server starts, so no command can go to another
    // address. Japanese is chosen because the refusal test compares whole error texts in that
    // language.
    void SetUp() override {
        ControlServerFixture::SetUp();
        ASSERT_TRUE(cloud.running());
        cloud.useAsOrigin();
        cloud.configure({{"anyToken", true}});
        Keychain::set(std::string("tok"), CloudAccount::tokenItem);
        L10n::shared().setLanguage(AppLanguage::ja);
        startServer();
        ControlHooks hooks;
        hooks.cloud = std::make_shared<PersonalCloudFiles>();
        server->setHooks(hooks);
    }
    // The keychain item and the overridden base outlive the fixture object, so both are put back
    // for whichever test runs next in this process.
    void TearDown() override {
        Keychain::remove(CloudAccount::tokenItem);
        ReportEndpoints::overrideBase("");
    }
    // Runs the Python client as a process of its own, with the port and then one request per
    // argument. dump() without an indent writes a request on a single line, as the client's line
    // by line exchange needs. Reply i belongs to request i, because the client reads each answer
    // before it sends the next line.
    std::vector<json> ask(const std::vector<json> &requests) {
        QStringList args{QStringLiteral("-c"), QString::fromUtf8(kClient), QString::number(port)};
        for (const json &r : requests)
            args << QString::fromStdString(r.dump());
        EXPECT_EQ(runPython(args), 0) << output;
        std::vector<json> replies;
        std::istringstream lines(output);
        // Parsing with exceptions off turns a malformed line into a discarded value, so the
        // caller's comparison fails and the test does not end in a throw.
        for (std::string line; std::getline(lines, line);)
            replies.push_back(json::parse(line, nullptr, false));
        return replies;
    }
    // Stores four bytes ("data") under `name`, with no folder for nullopt. It blocks until the
    // upload is done, so uploads made one after the other reach the service in that order.
    void uploaded(const std::string &name, std::optional<std::string> folder) {
        CloudFiles::wait(CloudFiles::upload("data", name, "image/png", "tok", folder,
                                            CloudFiles::Space::personal));
    }
    FakeCloud cloud;
};

// The order of the uploads matters: "top.png" goes first and becomes "f1", the id that the move
// and the recorded requests below rely on.
TEST_F(CloudScopeTest, ClientsListCreateMoveAndDeleteInThePersonalSpace) {
    // The uploads wait on a worker thread, as the commands do.
    std::thread([&] {
        uploaded("top.png", std::nullopt);
        uploaded("inner.png", "Work");
    }).join();
    // Each request builds on the ones before: the move needs "Archive" to exist, and the last
    // listing finds nothing there because the folder was deleted with the moved file in it.
    const auto replies = ask({
        {{"cmd", "fileList"}, {"scope", "cloud"}},
        {{"cmd", "fileList"}, {"scope", "cloud"}, {"path", "Work"}},
        {{"cmd", "dirCreate"}, {"scope", "cloud"}, {"path", "Archive"}},
        {{"cmd", "fileMove"}, {"scope", "cloud"}, {"id", "f1"}, {"toPath", "Archive"}},
        {{"cmd", "dirList"}, {"scope", "cloud"}},
        {{"cmd", "dirDelete"}, {"scope", "cloud"}, {"path", "Archive"}},
        {{"cmd", "fileList"}, {"scope", "cloud"}, {"path", "Archive"}},
    });
    // The replies are indexed up to 6 below, so a missing one must end the test here.
    ASSERT_EQ(replies.size(), 7u) << output;
    EXPECT_EQ(replies[0]["count"], 1);
    EXPECT_EQ(replies[0]["files"][0]["name"], "top.png");
    EXPECT_EQ(replies[0]["files"][0]["url"], cloud.origin() + "/s/f1");
    EXPECT_EQ(replies[0]["files"][0]["folder"], "");
    EXPECT_EQ(replies[1]["files"][0]["name"], "inner.png");
    EXPECT_EQ(replies[1]["folder"], "Work");
    EXPECT_EQ(replies[2], (json{{"ok", true}, {"path", "Archive"}}));
    EXPECT_EQ(replies[3], (json{{"ok", true}, {"id", "f1"}, {"folder", "Archive"}}));
    EXPECT_EQ(replies[4]["folders"], (json{"Archive"}));
    // Two uploads of four bytes each; the move in between leaves the sum as it was.
    EXPECT_EQ(replies[4]["used"], 8);
    EXPECT_EQ(replies[5]["deleted"], "Archive");
    EXPECT_EQ(replies[6]["count"], 0);

    // What reached the service, in the personal space.
    EXPECT_EQ(json::parse(cloud.requests("/api/cloud/folders")[0]["body"].get<std::string>()),
              (json{{"path", "Archive"}}));
    // The deletion is the second request recorded for this path, after the creation, and it names
    // its folder in the query.
    EXPECT_EQ(cloud.requests("/api/cloud/folders")[1].value("query", ""), "path=Archive");
    // The client's "toPath" arrives as "folder" in the body, while the id is part of the path.
    EXPECT_EQ(json::parse(cloud.requests("/api/cloud/files/f1")[0]["body"].get<std::string>()),
              (json{{"folder", "Archive"}}));
}

TEST_F(CloudScopeTest, SignedOutOrRefusedTheClientGetsTheTextUsersSee) {
    // Undoes the sign-in that SetUp made; the empty request list below then proves the command was
    // refused before it reached the service.
    Keychain::remove(CloudAccount::tokenItem);
    auto replies = ask({{{"cmd", "fileList"}, {"scope", "cloud"}}});
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0], (json{{"ok", false}, {"error", "クラウドにサインインしていません"}}));
    EXPECT_TRUE(cloud.requests().empty());

    Keychain::set(std::string("tok"), CloudAccount::tokenItem);
    // Only the folders route fails. The client gets the localized sentence for the failed action,
    // not the status 500.
    cloud.configure({{"anyToken", true}, {"routes", {{"/api/cloud/folders", {{"status", 500}}}}}});
    replies = ask({{{"cmd", "dirCreate"}, {"scope", "cloud"}, {"path", "X"}}});
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0], (json{{"ok", false}, {"error", "フォルダを作成できませんでした"}}));
}

} // namespace
} // namespace pictavo::test
