#include "FakeCloud.h"

#include "TestEnvironment.h"
#include "foundation/ReportEndpoints.h"
#include "platform/Keychain.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <atomic>
#include <cstdlib>
#include <fstream>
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
    static std::atomic<int> serial{0};
    folder_ = tempHome() / ("fake-cloud-" + std::to_string(++serial));
    fs::create_directories(folder_);
    configure(nlohmann::json::object());
    process_ = std::make_unique<QProcess>();
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_->start(QStringLiteral(PICTAVO_TEST_PYTHON),
                    {QStringLiteral(PICTAVO_FAKE_CLOUD), QStringLiteral("--tls"),
                     QString::fromStdString(tlsFolder().string()), QStringLiteral("--state"),
                     QString::fromStdString(folder_.string())});
    if (!process_->waitForStarted(5000))
        return;
    QElapsedTimer clock;
    clock.start();
    while (!process_->canReadLine() && clock.elapsed() < 20000)
        process_->waitForReadyRead(200);
    port_ = process_->readLine().trimmed().toInt();
}

FakeCloud::~FakeCloud() {
    stop();
}

void FakeCloud::stop() {
    if (process_ && process_->state() != QProcess::NotRunning) {
        process_->kill();
        process_->waitForFinished(3000);
    }
}

std::string FakeCloud::origin() const {
    return "https://127.0.0.1:" + std::to_string(port_);
}

void FakeCloud::useAsOrigin() const {
    ReportEndpoints::overrideBase(origin());
}

void FakeCloud::configure(const nlohmann::json &config) {
    const fs::path tmp = folder_ / "config.json.tmp";
    std::ofstream(tmp) << config.dump();
    fs::rename(tmp, folder_ / "config.json");
}

std::vector<nlohmann::json> FakeCloud::requests() const {
    std::vector<nlohmann::json> out;
    std::ifstream in(folder_ / "log.jsonl");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || in.eof())
            continue;
        nlohmann::json r = nlohmann::json::parse(line, nullptr, false);
        if (!r.is_discarded())
            out.push_back(std::move(r));
    }
    return out;
}

std::vector<nlohmann::json> FakeCloud::requests(const std::string &path) const {
    std::vector<nlohmann::json> out;
    for (auto &r : requests())
        if (r.value("path", "") == path)
            out.push_back(r);
    return out;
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
