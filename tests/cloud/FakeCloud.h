#pragma once

#include "ScriptServer.h"

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace pictavo::test {

// fake_cloud.py on 127.0.0.1 over TLS (a throwaway CA the cloud's requests trust through
// PICTAVO_CLOUD_CA_FILE, set for the whole test process). Nothing here touches the network.
class FakeCloud {
public:
    FakeCloud();

    bool running() const { return server_.port() > 0; }
    std::string origin() const; // https://127.0.0.1:<port>
    // Points the cloud (and the reports) at this fake.
    void useAsOrigin() const;
    // Replaces config.json (see the script).
    void configure(const nlohmann::json &config);
    std::vector<nlohmann::json> requests() const;
    std::vector<nlohmann::json> requests(const std::string &path) const;
    void stop();
    // What a browser sent to the sign-in page `page` is sent back to: the callback address the
    // page's 302 names (read from the fake's log, since the client does not keep Location).
    std::string browse(const std::string &page) const;
    // Where the fake keeps its log, its config and the thumbnails it was sent.
    const std::filesystem::path &stateFolder() const { return server_.folder(); }

    // The CA file of every fake of this process.
    static std::filesystem::path caFile();

private:
    ScriptServer server_{"fake-cloud"};
};

// Runs the Qt event loop until `done` or `seconds` passed; answers `done()`.
bool spinUntil(const std::function<bool()> &done, double seconds = 10);

} // namespace pictavo::test
