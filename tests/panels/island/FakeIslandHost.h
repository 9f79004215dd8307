#pragma once

// A stand-in for the notch host in the bridge's tests: a listening local socket at a path, one
// accepted client at a time, and line-wise reading. Every wait serves the Qt event loop, so the
// bridge (on the same thread) keeps working while the host waits for it.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace pictavo::test {

class FakeIslandHost {
public:
    // Listens at `path`; a path longer than an address holds is bound from inside its folder.
    explicit FakeIslandHost(std::filesystem::path path) : path_(std::move(path)) {
        std::filesystem::create_directories(path_.parent_path());
        std::filesystem::remove(path_);
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::string name = path_.native();
        const bool tooLong = name.size() >= sizeof address.sun_path;
        std::filesystem::path before;
        if (tooLong) {
            before = std::filesystem::current_path();
            std::filesystem::current_path(path_.parent_path());
            name = path_.filename().native();
        }
        name.copy(address.sun_path, sizeof address.sun_path - 1);
        bound_ = ::bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
                 ::listen(listener_, 4) == 0;
        if (tooLong)
            std::filesystem::current_path(before);
    }
    ~FakeIslandHost() {
        closeClient();
        if (listener_ >= 0)
            ::close(listener_);
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }
    FakeIslandHost(const FakeIslandHost &) = delete;
    FakeIslandHost &operator=(const FakeIslandHost &) = delete;

    bool bound() const { return bound_; }
    const std::filesystem::path &path() const { return path_; }

    // Takes the next client within `ms`, serving the event loop meanwhile.
    bool accept(int ms = 2000) {
        return serveUntil(
            [&] {
                client_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                return client_ >= 0;
            },
            ms);
    }
    // Whether a client waits to be taken, after serving the event loop for `ms`.
    bool clientWaits(int ms) {
        serveUntil([] { return false; }, ms);
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return false;
        ::close(fd);
        return true;
    }
    int client() const { return client_; }

    // Writes all of `bytes` to the client, serving the event loop whenever the socket is full
    // (the bridge reads on this thread).
    void send(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n =
                ::send(client_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                bytes.remove_prefix(std::size_t(n));
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                return;
            serveUntil([] { return false; }, 1);
        }
    }
    // A client waiting to be taken, taken now (its descriptor is the caller's), else -1.
    int acceptNow() { return ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC); }

    // The next line from the client within `ms` (without its line feed).
    std::optional<std::string> nextLine(int ms = 2000) {
        std::optional<std::string> line;
        serveUntil(
            [&] {
                pump();
                if (const auto at = received_.find('\n'); at != std::string::npos) {
                    line = received_.substr(0, at);
                    received_.erase(0, at + 1);
                }
                return line.has_value();
            },
            ms);
        return line;
    }
    // Every line that arrives within `ms`.
    std::vector<std::string> linesWithin(int ms) {
        std::vector<std::string> lines;
        serveUntil(
            [&] {
                while (auto line = nextLine(0))
                    lines.push_back(*line);
                return false;
            },
            ms);
        while (auto line = nextLine(0))
            lines.push_back(*line);
        return lines;
    }
    // Whether the client has closed its end, within `ms`.
    bool clientClosed(int ms = 2000) {
        return serveUntil([&] { return !pump(); }, ms);
    }

    void closeClient() {
        if (client_ >= 0)
            ::close(client_);
        client_ = -1;
        received_.clear();
    }
    void stopListening() {
        if (listener_ >= 0)
            ::close(listener_);
        listener_ = -1;
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }

private:
    // Reads what waits; false once the client has closed.
    bool pump() {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::recv(client_, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0) {
                received_.append(buffer, std::size_t(n));
                continue;
            }
            return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        }
    }
    template <class F> static bool serveUntil(F &&done, int ms) {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (done())
                return true;
            if (clock.elapsed() >= ms)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::filesystem::path path_;
    int listener_ = -1;
    int client_ = -1;
    bool bound_ = false;
    std::string received_;
};

} // namespace pictavo::test
