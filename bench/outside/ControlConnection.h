#pragma once

// A script's connection to a started program's control server, as a user's script makes it: the
// port read from the line the program prints when it listens (its standard output goes to a
// file), the token from the program's own token file, one JSON request a line and one reply a
// line. Every wait is bounded: a program that never listens or never answers gives nothing.
#include "control/LoopbackClient.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace pictavo::bench {

class ControlConnection {
public:
    using json = nlohmann::json;
    using Clock = std::chrono::steady_clock;

    ControlConnection(const ControlConnection &) = delete;
    ControlConnection &operator=(const ControlConnection &) = delete;
    ControlConnection(ControlConnection &&other) noexcept
        : fd_(std::exchange(other.fd_, -1)), token_(std::move(other.token_)),
          pending_(std::move(other.pending_)) {}
    ControlConnection &operator=(ControlConnection &&other) noexcept {
        if (this != &other) {
            if (fd_ >= 0)
                ::close(fd_);
            fd_ = std::exchange(other.fd_, -1);
            token_ = std::move(other.token_);
            pending_ = std::move(other.pending_);
        }
        return *this;
    }
    ~ControlConnection() {
        if (fd_ >= 0)
            ::close(fd_);
    }

    // Connects to the program `pid` once it has written its listening line into `stdoutFile`
    // and its token into `tokenFile`, waiting at most `limit`; nothing when it does not (or
    // ends first).
    static std::optional<ControlConnection> open(const std::string &stdoutFile,
                                                 const std::string &tokenFile, pid_t pid,
                                                 std::chrono::milliseconds limit) {
        static const std::string listening = "Pictavo ControlServer listening on 127.0.0.1:";
        const auto deadline = Clock::now() + limit;
        int port = 0;
        std::string token;
        while (Clock::now() < deadline) {
            if (port == 0) {
                std::ifstream out(stdoutFile);
                for (std::string line; std::getline(out, line);)
                    if (line.rfind(listening, 0) == 0)
                        port = std::atoi(line.c_str() + listening.size());
            }
            if (port > 0) {
                std::ifstream in(tokenFile);
                std::getline(in, token);
                if (!token.empty())
                    break;
            }
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid)
                return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (port <= 0 || port > 65535 || token.empty())
            return std::nullopt;
        const int fd = connectLoopback(std::uint16_t(port));
        if (fd < 0)
            return std::nullopt;
        return ControlConnection(fd, std::move(token));
    }

    // Sends `request` (the token added) without waiting for its reply.
    bool send(json request) {
        request["token"] = token_;
        const std::string line = request.dump() + "\n";
        return ::send(fd_, line.data(), line.size(), MSG_NOSIGNAL) == ssize_t(line.size());
    }

    // The next reply, waited for at most `limit`; nothing on a time-out, a closed connection or
    // a line that is not JSON.
    std::optional<json> reply(std::chrono::milliseconds limit) {
        const auto deadline = Clock::now() + limit;
        while (true) {
            if (const auto end = pending_.find('\n'); end != std::string::npos) {
                const std::string line = pending_.substr(0, end);
                pending_.erase(0, end + 1);
                json parsed = json::parse(line, nullptr, false);
                if (parsed.is_discarded())
                    return std::nullopt;
                return parsed;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return std::nullopt;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, int(left.count())) <= 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0)
                return std::nullopt;
            // A reply is small; one that never ends is not read without bound.
            if (pending_.size() + std::size_t(n) > (8u << 20))
                return std::nullopt;
            pending_.append(buffer, std::size_t(n));
        }
    }

    // A request and its reply; nothing when either fails.
    std::optional<json> ask(json request, std::chrono::milliseconds limit) {
        if (!send(std::move(request)))
            return std::nullopt;
        return reply(limit);
    }

private:
    ControlConnection(int fd, std::string token) : fd_(fd), token_(std::move(token)) {}

    int fd_ = -1;
    std::string token_;
    std::string pending_;
};

} // namespace pictavo::bench
