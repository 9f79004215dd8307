#include "ScriptServer.h"

#include "TestEnvironment.h"

#include <QElapsedTimer>
#include <QProcess>
#include <atomic>
#include <csignal>
#include <fstream>
#include <sys/prctl.h>
#include <unistd.h>

namespace pictavo::test {

namespace fs = std::filesystem;

ScriptServer::ScriptServer(const std::string &prefix) {
    static std::atomic<int> serial{0};
    folder_ = tempHome() / (prefix + "-" + std::to_string(++serial));
    fs::create_directories(folder_);
}

ScriptServer::~ScriptServer() {
    stop();
}

void ScriptServer::start(const char *script, const QStringList &arguments, int portWaitMs,
                         bool forwardErrors) {
    process_ = std::make_unique<QProcess>();
    process_->setProcessChannelMode(forwardErrors ? QProcess::ForwardedErrorChannel
                                                  : QProcess::SeparateChannels);
    // The server ends with the test process, also when that crashes: left running, it would
    // hold the test runner's output pipe open and the runner would wait for it for good.
    const pid_t parent = ::getpid();
    process_->setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(1);
    });
    process_->start(QStringLiteral(PICTAVO_TEST_PYTHON),
                    QStringList{QString::fromUtf8(script)} + arguments);
    if (!process_->waitForStarted(5000))
        return;
    QElapsedTimer clock;
    clock.start();
    while (!process_->canReadLine() && clock.elapsed() < portWaitMs)
        process_->waitForReadyRead(200);
    port_ = process_->readLine().trimmed().toInt();
}

void ScriptServer::stop() {
    if (process_ && process_->state() != QProcess::NotRunning) {
        process_->kill();
        process_->waitForFinished(3000);
    }
}

QString ScriptServer::pathOf(const std::string &name) const {
    return QString::fromStdString((folder_ / name).string());
}

void ScriptServer::writeJson(const std::string &name, const nlohmann::json &value) const {
    const fs::path tmp = folder_ / (name + ".tmp");
    std::ofstream(tmp) << value.dump();
    fs::rename(tmp, folder_ / name);
}

std::vector<nlohmann::json> ScriptServer::readLog(const std::string &name) const {
    std::vector<nlohmann::json> out;
    std::ifstream in(folder_ / name);
    // The script appends while we read: a last line without its newline is still being written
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

std::vector<nlohmann::json> ScriptServer::onPath(const std::vector<nlohmann::json> &records,
                                                 const std::string &path) {
    std::vector<nlohmann::json> out;
    for (const auto &r : records)
        if (r.value("path", "") == path)
            out.push_back(r);
    return out;
}

} // namespace pictavo::test
