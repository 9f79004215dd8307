#include "StubHttpServer.h"

#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <atomic>
#include <fstream>
#include <sstream>

namespace pictavo::test {

namespace fs = std::filesystem;

StubHttpServer::StubHttpServer() {
    static std::atomic<int> serial{0};
    folder_ = tempHome() / ("stub-http-" + std::to_string(++serial));
    fs::create_directories(folder_);
    configure(nlohmann::json::object());
    process_ = std::make_unique<QProcess>();
    process_->setProcessChannelMode(QProcess::SeparateChannels);
    process_->start(QStringLiteral(PICTAVO_TEST_PYTHON),
                    {QStringLiteral(PICTAVO_STUB_HTTP_SERVER), QStringLiteral("--config"),
                     QString::fromStdString((folder_ / "config.json").string()),
                     QStringLiteral("--log"),
                     QString::fromStdString((folder_ / "requests.jsonl").string())});
    if (!process_->waitForStarted(5000))
        return;
    QElapsedTimer clock;
    clock.start();
    while (!process_->canReadLine() && clock.elapsed() < 10000)
        process_->waitForReadyRead(200);
    port_ = process_->readLine().trimmed().toInt();
}

StubHttpServer::~StubHttpServer() {
    if (process_ && process_->state() != QProcess::NotRunning) {
        process_->kill();
        process_->waitForFinished(3000);
    }
}

std::string StubHttpServer::base() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

void StubHttpServer::configure(const nlohmann::json &config) {
    const fs::path tmp = folder_ / "config.json.tmp";
    std::ofstream(tmp) << config.dump();
    fs::rename(tmp, folder_ / "config.json");
}

std::vector<nlohmann::json> StubHttpServer::requests() const {
    std::vector<nlohmann::json> out;
    std::ifstream in(folder_ / "requests.jsonl");
    // The server appends while we read: a last line without its newline is still being written
    // and is left for the next look.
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

std::vector<nlohmann::json> StubHttpServer::requests(const std::string &path) const {
    std::vector<nlohmann::json> out;
    for (auto &r : requests())
        if (r.value("path", "") == path)
            out.push_back(r);
    return out;
}

bool StubHttpServer::waitFor(const std::string &path, std::size_t count, double seconds) const {
    QElapsedTimer clock;
    clock.start();
    while (requests(path).size() < count) {
        if (clock.elapsed() > seconds * 1000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

void spinEvents(double seconds) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < seconds * 1000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

} // namespace pictavo::test
