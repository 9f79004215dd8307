// Feeds arbitrary bytes to the control server as a connection would: split into reads at
// places the input chooses, framed into lines, each line answered. Every line must get exactly
// one reply line: one JSON object with a boolean "ok" and one line feed, at its end. Runs with
// no application object, so the main-thread hops run inline.
#include "FuzzHome.h"
#include "control/commands/CommandLog.h"
#include "control/server/ControlAuth.h"
#include "control/server/ControlServer.h"
#include "control/server/LineFramer.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>

namespace {

pictavo::ControlServer &server() {
    static pictavo::ControlServer *s = [] {
        const auto home = pictavo::fuzz::isolateHome("pictavo-control-fuzz");
        static pictavo::ControlAuth auth(home / "control.token",
                                         [] { return std::optional<bool>(false); });
        static pictavo::CommandLog log;
        pictavo::ControlServer::Limits limits;
        limits.asyncWait = std::chrono::milliseconds(50);
        limits.cloudWait = std::chrono::milliseconds(50);
        return new pictavo::ControlServer(auth, log, limits);
    }();
    return *s;
}

void check(const std::string &reply) {
    if (reply.empty() || reply.back() != '\n' || reply.find('\n') != reply.size() - 1) {
        std::fprintf(stderr, "reply is not one line: %s\n", reply.c_str());
        std::abort();
    }
    const auto parsed = nlohmann::json::parse(reply, nullptr, false);
    if (!parsed.is_object() || !parsed.contains("ok") || !parsed["ok"].is_boolean()) {
        std::fprintf(stderr, "reply is not an object with a boolean ok: %s\n", reply.c_str());
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0)
        return 0;
    // The first byte seeds the read sizes; the rest is the stream.
    unsigned seed = data[0];
    std::string_view stream(reinterpret_cast<const char *>(data + 1), size - 1);
    pictavo::LineFramer framer;
    std::size_t expectedReplies = 0;
    std::size_t replies = 0;
    for (char c : stream)
        expectedReplies += c == '\n';
    while (!stream.empty()) {
        seed = seed * 1103515245u + 12345u;
        const std::size_t n = std::min<std::size_t>(stream.size(), 1 + (seed >> 16) % 64);
        const auto result = framer.feed(stream.substr(0, n));
        stream.remove_prefix(n);
        server().respondAll(result.lines, [&](std::string_view text) {
            // Each piece is whole reply lines.
            std::size_t at = 0;
            while (at < text.size()) {
                const std::size_t end = text.find('\n', at);
                check(std::string(text.substr(
                    at, end == std::string_view::npos ? std::string_view::npos : end - at + 1)));
                ++replies;
                at = end == std::string_view::npos ? text.size() : end + 1;
            }
            return true;
        });
    }
    if (replies != expectedReplies) {
        std::fprintf(stderr, "%zu line feeds, %zu replies\n", expectedReplies, replies);
        std::abort();
    }
    return 0;
}
