#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace pictavo {

// The loopback TCP listener of the control server: 127.0.0.1 at one port, a thread per
// connection, one reply line per request line, in order. Binding retries every few seconds
// while the port is taken. Caps keep a hostile or broken client from starving the others:
// - at most `maxConnections` open connections; while all are taken a new client waits in the
//   listen queue instead of being turned away, and takes the slot of the oldest idle
//   connection beyond the newest `keepIdle` idle ones;
// - idle connections (waiting for a request) beyond the newest `keepIdle` are closed once idle
//   for `idleTimeout`, oldest first, so a client holding many idle connections cannot keep the
//   slots;
// - a reply that the client does not read for `sendTimeout` closes the connection; until then
//   the connection reads nothing more, so unread replies never pile up;
// - at most `maxPendingTotal` request bytes waiting for their line feed across all connections
//   (the read that passes it gets one "server busy" reply and its connection closes).
// A connection whose first line is an HTTP request line is closed without running anything: a
// web page may post to a loopback port, and its body lines must never run as commands.
class ControlListener {
public:
    // Answers the complete lines of one read, in order, handing the reply lines to the sender
    // (false when sending failed); false stops the connection.
    using Send = std::function<bool(std::string_view replies)>;
    using Respond = std::function<bool(const std::vector<std::string> &lines, const Send &send)>;

    struct Limits {
        std::size_t maxConnections = 32;
        std::size_t keepIdle = 8;
        double idleTimeoutSeconds = 60.0;
        double sendTimeoutSeconds = 30.0;
        std::size_t maxPendingTotal = 128u * 1024 * 1024;
        double rebindSeconds = 5.0;
    };

    static constexpr const char *busyText = "server busy: too much pending request data";
    static constexpr const char *oversizeText =
        "request exceeds 16777216 bytes — pass large data via a file path instead of inline";

    ControlListener(Respond respond, Limits limits);
    ControlListener(Respond respond) : ControlListener(std::move(respond), Limits{}) {}
    // Closes the listener and every open connection, and waits for their threads.
    ~ControlListener();
    ControlListener(const ControlListener &) = delete;
    ControlListener &operator=(const ControlListener &) = delete;

    // Binds 127.0.0.1 at `port` on a thread of its own; port 0 takes a free port. Returns at
    // once; `boundPort` tells the port once listening.
    void start(std::uint16_t port);
    std::optional<std::uint16_t> boundPort() const;
    // Waits until listening or the timeout passes; the bound port, if any.
    std::optional<std::uint16_t> waitUntilListening(double seconds) const;

    // True when the line is an HTTP request line ("POST / HTTP/1.1").
    static bool isHttpRequestLine(std::string_view line);

private:
    struct Shared;
    void run(std::uint16_t port);
    static void serve(std::shared_ptr<Shared> s, int fd);
    // Closes the idle connections that the limits no longer allow, and the oldest idle one
    // beyond `keepIdle` at once when a client waits for a slot; under the lock.
    static void closeIdleConnections(Shared &s, bool clientWaiting);

    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

} // namespace pictavo
