#include "control/server/ControlListener.h"

#include "control/server/LineFramer.h"
#include "control/server/ReplyEncoder.h"
#include "platform/DebugLog.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <set>
#include <sys/socket.h>
#include <unistd.h>

namespace pictavo {

struct ControlListener::Shared {
    Respond respond;
    Limits limits;
    mutable std::mutex mutex;
    mutable std::condition_variable cv;
    bool stopping = false;
    int listenFd = -1;
    std::optional<std::uint16_t> port;
    std::set<int> connections;
    std::size_t active = 0;
    std::atomic<std::size_t> pendingTotal{0};
};

namespace {

bool sendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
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
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < until && ::recv(fd, sink, sizeof sink, 0) > 0) {
    }
}

std::string errorReply(const char *text) {
    return ReplyEncoder::encode({{"ok", false}, {"error", text}});
}

} // namespace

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
        std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
        if (shared_->listenFd >= 0)
            ::shutdown(shared_->listenFd, SHUT_RDWR);
        for (const int fd : shared_->connections)
            ::shutdown(fd, SHUT_RDWR);
    }
    shared_->cv.notify_all();
    if (thread_.joinable())
        thread_.join();
    std::unique_lock lock(shared_->mutex);
    // A connection that waits for its reply finishes that request first.
    shared_->cv.wait_for(lock, std::chrono::seconds(5), [&] { return shared_->active == 0; });
}

void ControlListener::start(std::uint16_t port) {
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
    for (;;) {
        {
            std::unique_lock lock(s->mutex);
            if (s->stopping)
                return;
        }
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            DebugLog::log("ControlServer: ポート " + std::to_string(port) +
                          " を開けませんでした — 5秒後に再試行");
        } else {
            const int one = 1;
            ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_port = htons(port);
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0 &&
                ::listen(fd, 128) == 0)
                break;
            DebugLog::log(std::string("ControlServer: 待受に失敗 (") + std::strerror(errno) +
                          ") — 5秒後に再試行 (ポート競合なら相手の終了後に自動復帰)");
            ::close(fd);
            fd = -1;
        }
        std::unique_lock lock(s->mutex);
        s->cv.wait_for(lock, std::chrono::duration<double>(s->limits.rebindSeconds),
                       [&] { return s->stopping; });
    }

    sockaddr_in bound{};
    socklen_t len = sizeof bound;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&bound), &len);
    const std::uint16_t actual = ntohs(bound.sin_port);
    {
        std::lock_guard lock(s->mutex);
        s->listenFd = fd;
        s->port = actual;
        if (s->stopping)
            ::shutdown(fd, SHUT_RDWR);
    }
    s->cv.notify_all();
    const std::string line =
        "Pictavo ControlServer listening on 127.0.0.1:" + std::to_string(actual);
    DebugLog::log(line);
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);

    for (;;) {
        const int conn = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (conn < 0) {
            if (errno == EINTR || errno == ECONNABORTED || errno == EMFILE || errno == ENFILE) {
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
            if (s->stopping || s->active >= s->limits.maxConnections) {
                ::close(conn);
                continue;
            }
            ++s->active;
            s->connections.insert(conn);
        }
        const int one = 1;
        ::setsockopt(conn, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::thread(&ControlListener::serve, s, conn).detach();
    }
    std::lock_guard lock(s->mutex);
    ::close(fd);
    s->listenFd = -1;
}

void ControlListener::serve(std::shared_ptr<Shared> s, int fd) {
    LineFramer framer;
    std::size_t counted = 0; // this connection's share of the pending total
    bool firstLine = true;
    std::string buf(65536, '\0');
    for (;;) {
        const ssize_t n = ::recv(fd, buf.data(), buf.size(), 0);
        if (n < 0 && errno == EINTR)
            continue;
        const bool ended = n <= 0;
        LineFramer::Result r = framer.feed(std::string_view(buf.data(), ended ? 0 : n));
        if (r.oversize) {
            sendAll(fd, errorReply(ControlListener::oversizeText));
            lingeringClose(fd);
            break;
        }
        const std::size_t now = framer.pending();
        const std::size_t total = now >= counted
                                      ? s->pendingTotal.fetch_add(now - counted) + (now - counted)
                                      : s->pendingTotal.fetch_sub(counted - now) - (counted - now);
        counted = now;
        bool close = false;
        if (firstLine && !r.lines.empty()) {
            firstLine = false;
            if (ControlListener::isHttpRequestLine(r.lines.front())) {
                DebugLog::log("ControlServer: closed a connection that spoke HTTP");
                close = true;
            }
        }
        if (!close && !r.lines.empty())
            close = !s->respond(r.lines,
                                [fd](std::string_view replies) { return sendAll(fd, replies); });
        if (close || ended)
            break;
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
    s->pendingTotal.fetch_sub(counted);
    std::lock_guard lock(s->mutex);
    s->connections.erase(fd);
    ::close(fd);
    --s->active;
    s->cv.notify_all();
}

} // namespace pictavo
