#pragma once

// Shared by the matting tests: the fixtures folder, the loopback model server, and a clean
// model cache and defaults for each test.

#include "ScriptServer.h"
#include "TestEnvironment.h"
#include "media/MattingStore.h"
#include "platform/Defaults.h"

#include <QProcess>
#include <filesystem>
#include <fstream>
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
        fs::create_directories(root());
        setRules(nlohmann::json::object());
        server_.start((fixtures() / "model_server.py").c_str(),
                      {"--root", QString::fromStdString(root().string()), "--log",
                       server_.pathOf("requests.log"), "--rules", server_.pathOf("rules.json")},
                      10000, false);
    }
    bool running() const { return server_.port() > 0; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(server_.port()); }
    fs::path root() const { return server_.folder() / "root"; }
    void put(const std::string &path, const std::string &bytes) {
        writeBytes(root() / path, bytes);
    }
    void setRules(const nlohmann::json &rules) { server_.writeJson("rules.json", rules); }
    // The log's lines as they are (the script writes plain text, not JSON).
    std::vector<std::string> requests() const {
        std::vector<std::string> out;
        std::ifstream in(server_.folder() / "requests.log");
        for (std::string line; std::getline(in, line);)
            if (!line.empty())
                out.push_back(line);
        return out;
    }

private:
    test::ScriptServer server_{"model-server"};
};

} // namespace pictavo::mattingtest
