#pragma once

#include "ScriptServer.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace pictavo::test {

// The python3 stub HTTP server (stub_http_server.py) on 127.0.0.1: it records every request and
// answers as its config says. Nothing here touches the network.
class StubHttpServer {
public:
    StubHttpServer();

    bool running() const { return server_.port() > 0; }
    std::string base() const; // "http://127.0.0.1:<port>"
    std::string url(const std::string &path) const { return base() + path; }

    // Replaces the config (see the script): {"routes": {...}, "files": {...}, "sizes": {...}}.
    void configure(const nlohmann::json &config);

    // Every request so far: {"method", "path", "headers", "body", "time"}.
    std::vector<nlohmann::json> requests() const;
    std::vector<nlohmann::json> requests(const std::string &path) const;
    // Waits (running the Qt event loop) until `count` requests to `path` arrived.
    bool waitFor(const std::string &path, std::size_t count, double seconds = 10) const;

private:
    ScriptServer server_{"stub-http"};
};

// Runs the Qt event loop for `seconds`.
void spinEvents(double seconds);

} // namespace pictavo::test
