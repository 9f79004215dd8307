#pragma once

#include <QStringList>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

class QProcess;

namespace pictavo::test {

// A python3 server script of the tests run as a child process, with a state folder of its own
// in the test home: the script prints its port on the first line of its output and serves on
// 127.0.0.1 until killed, reads its config file again for every request and appends each request
// to a log of JSON lines. The fakes of the tests' HTTP services are built on it.
class ScriptServer {
public:
    // Makes the folder tempHome()/<prefix>-<serial>; nothing runs yet.
    explicit ScriptServer(const std::string &prefix);
    ~ScriptServer();
    ScriptServer(const ScriptServer &) = delete;
    ScriptServer &operator=(const ScriptServer &) = delete;

    // Runs `script` with `arguments` and waits up to `portWaitMs` for its port. `forwardErrors`
    // lets the script's error output through to the test's.
    void start(const char *script, const QStringList &arguments, int portWaitMs,
               bool forwardErrors);
    // Kills the script, when it runs.
    void stop();

    int port() const { return port_; }
    const std::filesystem::path &folder() const { return folder_; }
    QString pathOf(const std::string &name) const;

    // Replaces the file `name` in the folder at once (written aside and renamed), so that the
    // script never reads half of it.
    void writeJson(const std::string &name, const nlohmann::json &value) const;
    // The JSON lines of the log `name` in the folder, in order.
    std::vector<nlohmann::json> readLog(const std::string &name) const;
    // Those of `records` whose "path" is `path`.
    static std::vector<nlohmann::json> onPath(const std::vector<nlohmann::json> &records,
                                              const std::string &path);

private:
    std::filesystem::path folder_;
    std::unique_ptr<QProcess> process_;
    int port_ = 0;
};

} // namespace pictavo::test
