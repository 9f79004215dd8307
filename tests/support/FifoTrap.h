#pragma once

// A FIFO named like a user's file, and a way to call a reader on it that cannot hang the test: a
// reader that opens the FIFO blocks until a writer comes, so after the bound the trap plays the
// writer (and closes at once, which the reader sees as the end of the file), and the call is
// reported as having blocked.
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace pictavo::test {

class FifoTrap {
public:
    explicit FifoTrap(const std::string &name)
        : path_(std::filesystem::path(dir_.path().toStdString()) / name) {
        made_ = ::mkfifo(path_.c_str(), 0600) == 0;
    }
    // Plays the writer once more: a reader still blocked on the FIFO (a regression the test
    // found) is let go rather than holding the test process at its exit.
    ~FifoTrap() {
        const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    }
    FifoTrap(const FifoTrap &) = delete;
    FifoTrap &operator=(const FifoTrap &) = delete;

    bool made() const { return made_; }
    const std::filesystem::path &path() const { return path_; }

    // Runs `read` on a thread of its own; true when it returned within `bound` without a writer.
    bool returnsWithoutAWriter(const std::function<void()> &read,
                               std::chrono::milliseconds bound = std::chrono::seconds(5)) {
        std::atomic<bool> done{false};
        std::thread reader([&] {
            read();
            done = true;
        });
        const auto until = std::chrono::steady_clock::now() + bound;
        while (!done && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const bool returned = done;
        // Writers until the reader has gone: each open and close ends one blocked open or read.
        while (!done) {
            const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        reader.join();
        return returned;
    }

private:
    QTemporaryDir dir_;
    std::filesystem::path path_;
    bool made_ = false;
};

} // namespace pictavo::test
