/*
 * Talks to the stub script through two files: configure() replaces config.json and requests()
 * parses the whole of requests.jsonl anew on every call.
 */
#include "StubHttpServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace pictavo::test {

StubHttpServer::StubHttpServer() {
    // Puts an empty config in place before the script is started with its path.
    configure(nlohmann::json::object());
    server_.start(PICTAVO_STUB_HTTP_SERVER,
                  {QStringLiteral("--config"), server_.pathOf("config.json"),
                   QStringLiteral("--log"), server_.pathOf("requests.jsonl")},
                  10000, false);
}

std::string StubHttpServer::base() const {
    return "http://127.0.0.1:" + std::to_string(server_.port());
}

void StubHttpServer::configure(const nlohmann::json &config) {
    server_.writeJson("config.json", config);
}

std::vector<nlohmann::json> StubHttpServer::requests() const {
    return server_.readLog("requests.jsonl");
}

std::vector<nlohmann::json> StubHttpServer::requests(const std::string &path) const {
    return ScriptServer::onPath(requests(), path);
}

bool StubHttpServer::waitFor(const std::string &path, std::size_t count, double seconds) const {
    QElapsedTimer clock;
    clock.start();
    // The log is read before the clock is checked, so even a zero time-out looks once.
    while (requests(path).size() < count) {
        if (clock.elapsed() > seconds * 1000)
            return false;
        // Events must run here, as a client on this thread may need them to send its request.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

// Has no early exit: 0.5 loops until 500 ms have passed, while zero or less returns without
// processing an event.
void spinEvents(double seconds) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < seconds * 1000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

} // namespace pictavo::test
