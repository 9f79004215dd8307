#include "FakeCloud.h"

#include "TestEnvironment.h"
#include "foundation/ReportEndpoints.h"
#include "platform/HttpClient.h"
#include "platform/Keychain.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <cstdlib>
#include <gtest/gtest.h>

namespace pictavo::test {

namespace fs = std::filesystem;

namespace {

fs::path tlsFolder() {
    return tempHome() / "fake-cloud-tls";
}

// Before any test: the cloud's requests trust the fakes' CA (read once per process), and the
// keyring is the private file in the test home, never the desktop's.
class CloudTestEnvironment : public testing::Environment {
public:
    void SetUp() override {
        // The first fake makes the CA; the cloud reads its path once, at its first request.
        FakeCloud first;
        first.stop();
        setenv("PICTAVO_CLOUD_CA_FILE", FakeCloud::caFile().c_str(), 1);
        Keychain::useStore(Keychain::Store::file);
    }
};
[[maybe_unused]] testing::Environment *const cloudEnvironment =
    testing::AddGlobalTestEnvironment(new CloudTestEnvironment);

} // namespace

fs::path FakeCloud::caFile() {
    return tlsFolder() / "ca.pem";
}

FakeCloud::FakeCloud() {
    configure(nlohmann::json::object());
    // The first start makes the CA and the certificate: it may take a while.
    server_.start(PICTAVO_FAKE_CLOUD,
                  {QStringLiteral("--tls"), QString::fromStdString(tlsFolder().string()),
                   QStringLiteral("--state"), QString::fromStdString(server_.folder().string())},
                  20000, true);
}

void FakeCloud::stop() {
    server_.stop();
}

std::string FakeCloud::origin() const {
    return "https://127.0.0.1:" + std::to_string(server_.port());
}

void FakeCloud::useAsOrigin() const {
    ReportEndpoints::overrideBase(origin());
}

void FakeCloud::configure(const nlohmann::json &config) {
    server_.writeJson("config.json", config);
}

std::vector<nlohmann::json> FakeCloud::requests() const {
    return server_.readLog("log.jsonl");
}

std::vector<nlohmann::json> FakeCloud::requests(const std::string &path) const {
    return ScriptServer::onPath(requests(), path);
}

std::string FakeCloud::browse(const std::string &page) const {
    HttpRequest r;
    r.url = page;
    r.followRedirects = false;
    r.caFile = caFile().string();
    HttpResponse got = HttpClient::shared().perform(r, 20);
    EXPECT_EQ(got.status, 302) << got.error;
    const auto log = requests("/app/connect");
    EXPECT_FALSE(log.empty());
    return log.empty() ? std::string() : log.back().value("location", std::string());
}

bool spinUntil(const std::function<bool()> &done, double seconds) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > seconds * 1000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

} // namespace pictavo::test
