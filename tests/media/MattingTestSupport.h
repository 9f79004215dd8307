#pragma once

// Shared by the matting tests: the fixtures folder, the loopback model server, and a clean
// model cache and defaults for each test.

#include "TestEnvironment.h"
#include "media/MattingStore.h"
#include "platform/Defaults.h"

#include <QElapsedTimer>
#include <QProcess>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace pictavo::mattingtest {

namespace fs = std::filesystem;

inline fs::path fixtures() {
    return fs::path(PICTAVO_MEDIA_FIXTURES);
}

inline fs::path tinyModel() {
    return fixtures() / "tiny_matting_320.onnx";
}

inline std::string fileBytes(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeBytes(const fs::path &p, const std::string &bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// Runs python3 with a script of the fixtures folder; its exit status.
inline int runPython(const QStringList &arguments, std::string *output = nullptr) {
    QProcess p;
    p.start(QStringLiteral(PICTAVO_TEST_PYTHON), arguments);
    if (!p.waitForFinished(120000))
        return -1;
    const int status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // What the script printed; its warnings (a library's notes on stderr) only when it failed,
    // so that a successful script's output parses whatever its libraries say.
    if (output) {
        *output = p.readAllStandardOutput().toStdString();
        if (status != 0)
            *output += p.readAllStandardError().toStdString();
    }
    return status;
}

// The models' cache emptied, no server set, the used and OpenCL-failed lists cleared, the real
// fetch and its waits back.
inline void resetMattingState() {
    if (const auto dir = MattingStore::cacheDir()) {
        std::error_code ec;
        for (const auto &entry : fs::directory_iterator(*dir, ec))
            fs::remove_all(entry.path(), ec);
    }
    ::unsetenv("PICTAVO_MATTING_SERVER");
    Defaults &d = Defaults::standard();
    d.setString(MattingStore::serverKey, "");
    d.setArray(MattingStore::usedModelsKey, nlohmann::json::array());
    d.setArray(MattingStore::openCLFailedKey, nlohmann::json::array());
    MattingStore::downloadSettings() = MattingStore::DownloadSettings{};
}

// tests/fixtures/media/model_server.py on 127.0.0.1, serving `root()`.
class ModelServer {
public:
    ModelServer() {
        static std::atomic<int> serial{0};
        folder_ = test::tempHome() / ("model-server-" + std::to_string(++serial));
        fs::create_directories(root());
        setRules(nlohmann::json::object());
        process_ = std::make_unique<QProcess>();
        process_->start(QStringLiteral(PICTAVO_TEST_PYTHON),
                        {QString::fromStdString((fixtures() / "model_server.py").string()),
                         "--root", QString::fromStdString(root().string()), "--log",
                         QString::fromStdString((folder_ / "requests.log").string()), "--rules",
                         QString::fromStdString((folder_ / "rules.json").string())});
        if (!process_->waitForStarted(5000))
            return;
        QElapsedTimer clock;
        clock.start();
        while (!process_->canReadLine() && clock.elapsed() < 10000)
            process_->waitForReadyRead(200);
        port_ = process_->readLine().trimmed().toInt();
    }
    ~ModelServer() {
        process_->kill();
        process_->waitForFinished(3000);
    }
    bool running() const { return port_ > 0; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    fs::path root() const { return folder_ / "root"; }
    void put(const std::string &path, const std::string &bytes) {
        writeBytes(root() / path, bytes);
    }
    void setRules(const nlohmann::json &rules) {
        const fs::path tmp = folder_ / "rules.json.tmp";
        std::ofstream(tmp) << rules.dump();
        fs::rename(tmp, folder_ / "rules.json");
    }
    std::vector<std::string> requests() const {
        std::vector<std::string> out;
        std::ifstream in(folder_ / "requests.log");
        for (std::string line; std::getline(in, line);)
            if (!line.empty())
                out.push_back(line);
        return out;
    }

private:
    fs::path folder_;
    std::unique_ptr<QProcess> process_;
    int port_ = 0;
};

} // namespace pictavo::mattingtest
