/*
 * Runs the image client against a local Python server whose answer is chosen by the prompt, such
 * as "jpeg", "quota" or "slow:2". The fixture starts the server, reads its port, and points the
 * client's process-wide settings at it, along with an output folder and an event recorder. Each
 * test then calls generate and looks at the result, the files saved, the server's request log or
 * the recorded events. The settings hold lambdas that refer to the fixture, so they are put back
 * before it goes away.
 */
#include "media/KreaClient.h"

#include "TestEnvironment.h"

#include <QElapsedTimer>
#include <QProcess>
#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <vector>

namespace pictavo {
namespace {

namespace fs = std::filesystem;

// tests/fixtures/media/image_server.py on 127.0.0.1, and the client pointed at it with the
// usage events and the output folder of this test.
class KreaClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The counter gives each test in the process its own folder, so logs and saved files never
        // mix.
        static int serial = 0;
        folder = test::tempHome() / ("image-server-" + std::to_string(++serial));
        fs::create_directories(folder / "generated");
        server.start(QStringLiteral("python3"),
                     {QStringLiteral(PICTAVO_MEDIA_FIXTURES "/image_server.py"), "--log",
                      QString::fromStdString((folder / "requests.log").string())});
        ASSERT_TRUE(server.waitForStarted(5000));
        QElapsedTimer clock;
        clock.start();
        // The server prints its port as its first line. The loop waits for a whole line, since a
        // read may deliver only part of one, and gives up after about ten seconds. An empty or
        // unreadable line becomes port 0 and fails the check below.
        while (!server.canReadLine() && clock.elapsed() < 10000)
            server.waitForReadyRead(200);
        port = server.readLine().trimmed().toInt();
        ASSERT_GT(port, 0);
        KreaClient::Settings &s = KreaClient::settings();
        // Starts from the defaults, so that a field changed by an earlier test, such as
        // waitSeconds, can't carry over.
        s = KreaClient::Settings{};
        s.base = [this] { return "http://127.0.0.1:" + std::to_string(port); };
        s.outDir = [this] { return std::optional<fs::path>(folder / "generated"); };
        s.record = [this](const std::string &name, const QVariantMap &p) {
            // Calls may run on several threads at once, as in the concurrency test, and all of
            // them report here.
            std::lock_guard lock(eventsMutex);
            events.push_back({name, p});
        };
    }
    void TearDown() override {
        // Comes first: the lambdas in the settings capture this fixture and must not outlive it.
        KreaClient::settings() = KreaClient::Settings{};
        server.kill();
        server.waitForFinished(3000);
    }

    // The aspect, model and resolution stay fixed, so the prompt alone selects the server's
    // behaviour. A token of nullopt stands for a user who is not signed in.
    KreaClient::Result generate(const std::string &prompt,
                                std::optional<std::string> token = "t0ken") {
        return KreaClient::generate(prompt, "16:9", "turbo", "1K", token);
    }
    // Reads the log afresh on each call, one JSON object per line in the order the server logged
    // them. A log that doesn't exist yet gives an empty list.
    std::vector<nlohmann::json> requests() const {
        std::vector<nlohmann::json> out;
        std::ifstream in(folder / "requests.log");
        for (std::string line; std::getline(in, line);)
            out.push_back(nlohmann::json::parse(line));
        return out;
    }
    // Counts every entry of the output folder, so a leftover working file would be noticed too.
    std::size_t filesSaved() const {
        return std::size_t(std::distance(fs::directory_iterator(folder / "generated"), {}));
    }

    fs::path folder;
    QProcess server;
    int port = 0;
    std::mutex eventsMutex;
    std::vector<std::pair<std::string, QVariantMap>> events;
};

TEST_F(KreaClientTest, APictureIsSavedWithTheExtensionOfItsKind) {
    struct Case {
        const char *prompt;
        const char *extension;
    };
    for (const Case c : {Case{"png", ".png"}, Case{"jpeg", ".jpg"}, Case{"webp", ".webp"}}) {
        SCOPED_TRACE(c.prompt);
        const KreaClient::Result r = generate(c.prompt);
        ASSERT_TRUE(r.path.has_value()) << r.error;
        EXPECT_EQ(r.url, "zantrel://image");
        EXPECT_TRUE(r.error.empty());
        const fs::path file(*r.path);
        EXPECT_EQ(file.parent_path(), folder / "generated");
        EXPECT_EQ(file.extension().string(), c.extension);
        // rfind with position 0 can match only at the start, which makes this a "starts with"
        // test.
        EXPECT_EQ(file.filename().string().rfind("zantrel-", 0), 0u);
        // The whole body must reach the disk: 3008 bytes for png, 3004 for jpeg and 3016 for webp.
        EXPECT_EQ(fs::file_size(file), 3000u + (std::string(c.prompt) == "png"    ? 8
                                                : std::string(c.prompt) == "jpeg" ? 4
                                                                                  : 16));
    }
    // The request: the token as a bearer, JSON with exactly the four members.
    const auto sent = requests();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0]["path"], "/api/image/generate");
    EXPECT_EQ(sent[0]["authorization"], "Bearer t0ken");
    EXPECT_EQ(sent[0]["contentType"], "application/json");
    // The log keeps the body as a string, so it is parsed a second time. Comparing parsed objects
    // ignores the order of members but fails on an extra or missing one.
    EXPECT_EQ(nlohmann::json::parse(sent[0]["body"].get<std::string>()),
              (nlohmann::json{{"prompt", "png"},
                              {"aspect_ratio", "16:9"},
                              {"model", "turbo"},
                              {"resolution", "1K"}}));
}

TEST_F(KreaClientTest, FailuresSayWhatTheServerSaidAndSaveNothing) {
    const std::string advice =
        "image server error: upstream_error \xE2\x80\x94 the requested model/resolution failed "
        "upstream (often model:large or resolution:2K being unavailable, not your prompt). Retry "
        "with model:\"turbo\" resolution:\"1K\"";
    struct Case {
        const char *prompt;
        std::string error;
    };
    for (const Case &c :
         {Case{"quota", "daily image quota reached (resets at UTC midnight)"},
          Case{"html", "image server error (HTTP 500)"}, Case{"short:x", "image server error: x"},
          Case{"upstream", advice}, Case{"text", "image server error: not an image"},
          // Answers no error answer is: too deep or too long to be read as one.
          Case{"deep", "image server error (HTTP 500)"},
          Case{"huge", "image server error (HTTP 500)"}}) {
        SCOPED_TRACE(c.prompt);
        const KreaClient::Result r = generate(c.prompt);
        EXPECT_FALSE(r.path.has_value());
        EXPECT_EQ(r.error, c.error);
    }
    // Checked once after all the cases: a file left by any of them would still be here.
    EXPECT_EQ(filesSaved(), 0u);
}

TEST_F(KreaClientTest, RefusalsBeforeTheNetworkAndOneEventPerCall) {
    EXPECT_EQ(generate("").error, "empty prompt");
    EXPECT_EQ(generate("png", std::nullopt).error,
              "not signed in to zantrel (image generation requires an account)");
    // An empty token is sent as it is; the server decides.
    EXPECT_TRUE(generate("png", "").path.has_value());
    EXPECT_EQ(requests().back()["authorization"], "Bearer ");
    // Three calls but one request: the first two were refused without reaching the server.
    EXPECT_EQ(requests().size(), 1u);
    ASSERT_EQ(events.size(), 3u);
    for (const auto &[name, p] : events) {
        EXPECT_EQ(name, "image.generate");
        EXPECT_EQ(p.value("model").toString(), "turbo");
        EXPECT_EQ(p.value("aspect").toString(), "16:9");
        EXPECT_EQ(p.value("resolution").toString(), "1K");
        EXPECT_TRUE(p.contains("ms"));
    }
    // Events stand in call order: 0 is the empty prompt, 1 the missing token, 2 the saved picture.
    // Refused calls are recorded with the same fields as the others.
    EXPECT_FALSE(events[0].second.value("ok").toBool());
    EXPECT_TRUE(events[2].second.value("ok").toBool());
}

// Two calls that fail differently overlap, and each must return its own text. An error kept in one
// shared place could reach the wrong caller.
TEST_F(KreaClientTest, ConcurrentCallsKeepTheirOwnErrors) {
    auto quota = std::async(std::launch::async, [this] { return generate("quota"); });
    // This local hides the fixture's process of the same name for the rest of the test.
    auto server = std::async(std::launch::async, [this] { return generate("short:boom"); });
    EXPECT_EQ(quota.get().error, "daily image quota reached (resets at UTC midnight)");
    EXPECT_EQ(server.get().error, "image server error: boom");
}

TEST_F(KreaClientTest, AnAnswerAfterTheWaitChangesNothingAndWritesNoFile) {
    KreaClient::settings().waitSeconds = 1;
    const KreaClient::Result r = generate("slow:2");
    EXPECT_FALSE(r.path.has_value());
    EXPECT_EQ(r.error, "image request timed out");
    // The call gave up after about 1 s, so this wait reaches about 2.8 s, past the moment the
    // server's delayed answer is due. Checking at once would prove nothing about a late write.
    std::this_thread::sleep_for(std::chrono::milliseconds(1800));
    EXPECT_EQ(filesSaved(), 0u);
    // The next call's result is its own.
    KreaClient::settings().waitSeconds = 125;
    EXPECT_TRUE(generate("png").path.has_value());
}

TEST_F(KreaClientTest, AFolderThatCannotBeWrittenIsReportedAsSuch) {
    // The parent folder "missing" is never created, so the picture arrives but can't be stored.
    KreaClient::settings().outDir = [this] {
        return std::optional<fs::path>(folder / "missing" / "generated");
    };
    const KreaClient::Result r = generate("png");
    EXPECT_FALSE(r.path.has_value());
    // Only the start of the text is fixed; the reason after it is left open.
    EXPECT_EQ(r.error.rfind("could not save the image: ", 0), 0u) << r.error;
}

} // namespace
} // namespace pictavo
