/*
 * Accepts loopback TCP clients on one thread and gives each a detached thread that cuts received
 * bytes into lines, passes them to `respond` and sends the replies back. The accept loop, the
 * connection threads and the destructor meet in one `Shared` block, which each running thread
 * holds by its own pointer. To end a socket another thread is using, the code calls `shutdown`,
 * which wakes the blocked call; the thread using the descriptor then closes it. That way a number
 * is not reused while another thread may still act on it.
 */
#include "control/server/ControlListener.h"

#include "control/server/LineFramer.h"
#include "control/server/ReplyEncoder.h"
#include "platform/DebugLog.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace pictavo {

// `respond` and `limits` are set before any thread starts and are read without the lock. The mutex
// guards the rest except `pendingTotal`, which is atomic because connections adjust it on each
// read.
struct ControlListener::Shared {
    Respond respond;
    Limits limits;
    mutable std::mutex mutex;
    mutable std::condition_variable cv;
    bool stopping = false;
    int listenFd = -1;
    std::optional<std::uint16_t> port;
    struct Connection {
        bool idle = false; // waiting for the client's next bytes
        // Set once the idle check has shut the socket down, so later passes skip the entry while
        // its thread is still winding down.
        bool closing = false;
        std::chrono::steady_clock::time_point since; // accepted, or its last request answered
    };
    std::map<int, Connection> connections;
    // Rises and falls together with the entries of `connections`; the accept loop compares it with
    // the limit and the destructor waits for it to reach zero.
    std::size_t active = 0;
    std::atomic<std::size_t> pendingTotal{0};
};

namespace {

// False when the connection failed or the client did not take the bytes within the send
// time-out of the socket.
bool sendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL makes a write to a gone client return an error instead of raising SIGPIPE,
        // which would end the process by default.
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // On this blocking socket these codes mean that SO_SNDTIMEO ran out with nothing
            // taken.
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                DebugLog::log("ControlServer: closed a connection that did not read its replies");
            return false;
        }
        // `send` may take only part of a large reply. The time-out applies to each call, so a slow
        // client that keeps reading is not cut off.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Ends our side after a final reply and drains what the client still sends for a moment, so
// that closing with unread input does not reset the connection and destroy the reply in flight.
void lingeringClose(int fd) {
    ::shutdown(fd, SHUT_WR);
    timeval tv{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    char sink[65536];
    // The drain ends at the client's close, after one silent second, or at this deadline. The
    // deadline is checked before each read, so the whole can last about three seconds.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < until && ::recv(fd, sink, sizeof sink, 0) > 0) {
    }
}

std::string errorReply(const char *text) {
    return ReplyEncoder::encode({{"ok", false}, {"error", text}});
}

// A zero timeval would mean no time-out at all, hence the floor of one millisecond. For example,
// 2.5 becomes 2 s and 500000 µs.
timeval timevalOf(double seconds) {
    const double clamped = std::max(0.001, seconds);
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(clamped);
    tv.tv_usec = static_cast<suseconds_t>((clamped - static_cast<double>(tv.tv_sec)) * 1e6);
    return tv;
}

} // namespace

// "POST / HTTP/1.1" has its first space at 4 and its last at 6, and the rest starts with
// "HTTP/1.", so it matches. A JSON object fails on its opening brace, which is no capital letter.
bool ControlListener::isHttpRequestLine(std::string_view line) {
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    const std::size_t sp1 = line.find(' ');
    if (sp1 == 0 || sp1 == std::string_view::npos)
        return false;
    for (std::size_t i = 0; i < sp1; ++i) {
        if (line[i] < 'A' || line[i] > 'Z')
            return false;
    }
    const std::size_t sp2 = line.rfind(' ');
    if (sp2 == sp1)
        return false;
    return line.substr(sp2 + 1).rfind("HTTP/1.", 0) == 0;
}

ControlListener::ControlListener(Respond respond, Limits limits)
    : shared_(std::make_shared<Shared>()) {
    shared_->respond = std::move(respond);
    shared_->limits = limits;
}

ControlListener::~ControlListener() {
    {
        // The flag and the shutdowns share one lock with the accept loop's registration: a new
        // connection is either already in the map and shut here, or the loop sees `stopping` and
        // closes it itself.
        std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
        if (shared_->listenFd >= 0)
            ::shutdown(shared_->listenFd, SHUT_RDWR);
        for (const auto &[fd, connection] : shared_->connections)
            ::shutdown(fd, SHUT_RDWR);
    }
    shared_->cv.notify_all();
    if (thread_.joinable())
        thread_.join();
    // Connection threads are detached and cannot be joined, so their count is awaited instead, for
    // a bounded time.
    std::unique_lock lock(shared_->mutex);
    // A connection that waits for its reply finishes that request first.
    shared_->cv.wait_for(lock, std::chrono::seconds(5), [&] { return shared_->active == 0; });
}

void ControlListener::start(std::uint16_t port) {
    // The thread stays joinable until the destructor joins it, so a second call does nothing even
    // after `run` has returned.
    if (thread_.joinable())
        return;
    thread_ = std::thread([this, port] { run(port); });
}

std::optional<std::uint16_t> ControlListener::boundPort() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->port;
}

std::optional<std::uint16_t> ControlListener::waitUntilListening(double seconds) const {
    std::unique_lock lock(shared_->mutex);
    shared_->cv.wait_for(lock, std::chrono::duration<double>(seconds),
                         [&] { return shared_->port.has_value() || shared_->stopping; });
    return shared_->port;
}

void ControlListener::run(std::uint16_t port) {
    const std::shared_ptr<Shared> s = shared_;
    int fd = -1;
    char retryIn[32];
    std::snprintf(retryIn, sizeof retryIn, "%g", s->limits.rebindSeconds);
    for (;;) {
        {
            std::unique_lock lock(s->mutex);
            if (s->stopping)
                return;
        }
        // SOCK_CLOEXEC keeps the socket out of programs this process executes; an inherited copy
        // would go on holding the port.
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            DebugLog::log("ControlServer: cannot open a socket for port " + std::to_string(port) +
                          " (" + std::strerror(errno) + ") — trying again in " + retryIn + " s");
        } else {
            // Lets a restarted server bind again while connections of the previous run are still
            // in TIME_WAIT.
            const int one = 1;
            ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_port = htons(port);
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0 &&
                ::listen(fd, 128) == 0)
                break;
            DebugLog::log("ControlServer: cannot listen on 127.0.0.1:" + std::to_string(port) +
                          " (" + std::strerror(errno) + ") — trying again in " + retryIn +
                          " s (a port taken by another program is "
                          "picked up once it lets go)");
            ::close(fd);
            fd = -1;
        }
        std::unique_lock lock(s->mutex);
        // Waiting on the condition variable instead of sleeping lets the destructor end the retry
        // pause at once.
        s->cv.wait_for(lock, std::chrono::duration<double>(s->limits.rebindSeconds),
                       [&] { return s->stopping; });
    }

    // With port 0 the system picks the port, so the real number is read back from the socket.
    sockaddr_in bound{};
    socklen_t len = sizeof bound;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&bound), &len);
    const std::uint16_t actual = ntohs(bound.sin_port);
    {
        std::lock_guard lock(s->mutex);
        s->listenFd = fd;
        s->port = actual;
        // A destructor that ran before `listenFd` was published found -1 and shut nothing, so the
        // listener is shut here instead.
        if (s->stopping)
            ::shutdown(fd, SHUT_RDWR);
    }
    s->cv.notify_all();
    const std::string line =
        "Pictavo ControlServer listening on 127.0.0.1:" + std::to_string(actual);
    DebugLog::log(line);
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);

    // How often idle connections are looked at: often enough that a waiting client gets a slot
    // soon after the idle time-out.
    const auto reapEvery =
        std::chrono::duration<double>(std::clamp(s->limits.idleTimeoutSeconds / 4, 0.01, 1.0));
    for (;;) {
        {
            std::unique_lock lock(s->mutex);
            if (s->stopping)
                break;
            const bool full = s->active >= s->limits.maxConnections;
            // The zero time-out only asks whether a client is queued; it must not block, since the
            // lock is held.
            pollfd queued{fd, POLLIN, 0};
            closeIdleConnections(*s, full && ::poll(&queued, 1, 0) > 0);
            if (full) {
                // Full: the new client waits in the listen queue until a slot is free.
                s->cv.wait_for(lock, reapEvery,
                               [&] { return s->stopping || s->active < s->limits.maxConnections; });
                continue;
            }
        }
        // Polling before the accept returns control regularly for the idle check: a 60 s idle
        // time-out gives 15 s, clamped to 1 s.
        pollfd waiting{fd, POLLIN, 0};
        const int ready =
            ::poll(&waiting, 1,
                   static_cast<int>(
                       std::chrono::duration_cast<std::chrono::milliseconds>(reapEvery).count()));
        if (ready == 0 || (ready < 0 && errno == EINTR))
            continue;
        const int conn = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (conn < 0) {
            if (errno == EINTR || errno == ECONNABORTED || errno == EMFILE || errno == ENFILE ||
                errno == EAGAIN) {
                // Out of descriptors, the queued client keeps `poll` ready, so without this pause
                // the loop would spin.
                if (errno == EMFILE || errno == ENFILE)
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                std::lock_guard lock(s->mutex);
                if (!s->stopping)
                    continue;
            }
            break;
        }
        {
            std::lock_guard lock(s->mutex);
            if (s->stopping) {
                ::close(conn);
                continue;
            }
            ++s->active;
            // Registered before its thread starts, so the connection already counts towards the
            // limit and the destructor can reach it.
            s->connections[conn] =
                Shared::Connection{false, false, std::chrono::steady_clock::now()};
        }
        const int one = 1;
        ::setsockopt(conn, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        const timeval sendLimit = timevalOf(s->limits.sendTimeoutSeconds);
        ::setsockopt(conn, SOL_SOCKET, SO_SNDTIMEO, &sendLimit, sizeof sendLimit);
        std::thread(&ControlListener::serve, s, conn).detach();
    }
    // Closing and clearing `listenFd` under one lock keeps the destructor from shutting down a
    // reused number.
    std::lock_guard lock(s->mutex);
    ::close(fd);
    s->listenFd = -1;
}

void ControlListener::closeIdleConnections(Shared &s, bool clientWaiting) {
    std::vector<std::pair<std::chrono::steady_clock::time_point, int>> idle;
    for (const auto &[fd, connection] : s.connections)
        if (connection.idle && !connection.closing)
            idle.emplace_back(connection.since, fd);
    if (idle.size() <= s.limits.keepIdle)
        return;
    std::sort(idle.begin(), idle.end());
    const auto now = std::chrono::steady_clock::now();
    const auto limit = std::chrono::duration<double>(s.limits.idleTimeoutSeconds);
    // The early return above keeps this subtraction from wrapping. With 10 idle and `keepIdle` 8,
    // only the two oldest are candidates: a waiting client takes the first at once, the second
    // goes only after the time-out.
    for (std::size_t i = 0; i < idle.size() - s.limits.keepIdle; ++i) {
        // A client waiting for a slot takes the oldest idle one at once.
        const bool forWaiting = clientWaiting && i == 0;
        if (!forWaiting && now - idle[i].first < limit)
            break; // the rest are younger still
        s.connections[idle[i].second].closing = true;
        ::shutdown(idle[i].second, SHUT_RDWR); // its thread sees the end and closes it
    }
    if (std::any_of(idle.begin(), idle.end(),
                    [&](const auto &entry) { return s.connections[entry.second].closing; }))
        DebugLog::log("ControlServer: closed idle connections beyond " +
                      std::to_string(s.limits.keepIdle));
}

void ControlListener::serve(std::shared_ptr<Shared> s, int fd) {
    LineFramer framer;
    std::size_t counted = 0; // this connection's share of the pending total
    bool firstLine = true;
    std::string buf(65536, '\0');
    // A connection waiting to read is idle since it last had a request answered (or was
    // accepted): bytes that never make a whole line do not keep it.
    const auto markIdle = [&](bool idle, bool answered) {
        std::lock_guard lock(s->mutex);
        auto &connection = s->connections[fd];
        connection.idle = idle;
        if (answered)
            connection.since = std::chrono::steady_clock::now();
    };
    for (;;) {
        markIdle(true, false);
        const ssize_t n = ::recv(fd, buf.data(), buf.size(), 0);
        markIdle(false, false);
        if (n < 0 && errno == EINTR)
            continue;
        // Covers the client's close, a read error, and a shutdown by the idle check or the
        // destructor.
        const bool ended = n <= 0;
        LineFramer::Result r = framer.feed(std::string_view(buf.data(), ended ? 0 : n));
        if (r.oversize) {
            sendAll(fd, errorReply(ControlListener::oversizeText));
            lingeringClose(fd);
            break;
        }
        const std::size_t now = framer.pending();
        // The sizes are unsigned, so the smaller is taken from the larger. The atomic calls return
        // the old value, so the change is applied again: at a total of 1000, going from 300 to 500
        // pending gives 1200.
        const std::size_t total = now >= counted
                                      ? s->pendingTotal.fetch_add(now - counted) + (now - counted)
                                      : s->pendingTotal.fetch_sub(counted - now) - (counted - now);
        counted = now;
        bool close = false;
        if (firstLine && !r.lines.empty()) {
            firstLine = false;
            // A match drops the whole batch, including lines that arrived in the same read.
            if (ControlListener::isHttpRequestLine(r.lines.front())) {
                DebugLog::log("ControlServer: closed a connection that spoke HTTP");
                close = true;
            }
        }
        if (!close && !r.lines.empty())
            close = !s->respond(r.lines, [&](std::string_view replies) {
                // Stamped before the reply leaves: a client that has it and then opens another
                // connection finds this one the older idle one.
                markIdle(false, true);
                return sendAll(fd, replies);
            });
        if (close || ended)
            break;
        // Checked after the complete lines were answered, so only the unfinished rest is refused.
        if (total > s->limits.maxPendingTotal) {
            s->pendingTotal.fetch_sub(counted);
            counted = 0;
            // The bytes leave the count now, so they leave memory now too, not after the
            // lingering close: other connections may fill the total again meanwhile.
            framer = LineFramer();
            sendAll(fd, errorReply(ControlListener::busyText));
            lingeringClose(fd);
            break;
        }
    }
    // Gives back what an unfinished line still held; after the busy reply `counted` is already
    // zero.
    s->pendingTotal.fetch_sub(counted);
    std::lock_guard lock(s->mutex);
    // Erased before the close and under the same lock, so a new connection given this number
    // cannot find or lose the old entry.
    s->connections.erase(fd);
    ::close(fd);
    --s->active;
    // Wakes an accept loop waiting for a free slot and a destructor waiting for the last
    // connection.
    s->cv.notify_all();
}

} // namespace pictavo
