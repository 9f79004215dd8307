#include "terminal/host/LocalProcess.h"

#include "platform/DebugLog.h"
#include "platform/Dispatch.h"
#include "terminal/core/Terminal.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <pwd.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>

namespace pictavo::term {

namespace {

std::uint64_t monotonicNs() {
    return std::uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count());
}

// Null-terminated array of owned C strings for execve, built before fork.
struct CStringArray {
    std::vector<std::string> storage;
    std::vector<char *> pointers;
    explicit CStringArray(const std::vector<std::string> &items) : storage(items) {
        for (std::string &s : storage)
            pointers.push_back(s.data());
        pointers.push_back(nullptr);
    }
    char *const *data() { return pointers.data(); }
};

int openPidfd(int pid) {
    return int(::syscall(SYS_pidfd_open, pid, 0));
}

int decodeStatus(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return status;
}

// One thread for the whole process that waits on the children's pidfds, reaps each child as it
// ends and reports the status word. No child of ours is left a zombie, watched or not.
class ChildReaper {
public:
    static ChildReaper &shared() {
        static ChildReaper *reaper = new ChildReaper(); // lives as long as the process
        return *reaper;
    }

    void watch(int pid, std::function<void(int status)> onExit) {
        const int pidfd = openPidfd(pid);
        if (pidfd < 0) {
            // No pidfd (old kernel): fall back to a thread that blocks in waitpid.
            std::thread([pid, onExit = std::move(onExit)] {
                int status = 0;
                while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
                }
                onExit(status);
            }).detach();
            return;
        }
        {
            std::lock_guard lock(mutex_);
            watched_.emplace(pidfd, Entry{pid, std::move(onExit)});
        }
        wake();
    }

private:
    struct Entry {
        int pid;
        std::function<void(int)> onExit;
    };

    ChildReaper() : wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
        std::thread([this] { loop(); }).detach();
    }

    void wake() {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto n = ::write(wakeFd_, &one, sizeof one);
    }

    void loop() {
        for (;;) {
            std::vector<pollfd> fds{{wakeFd_, POLLIN, 0}};
            {
                std::lock_guard lock(mutex_);
                for (const auto &[fd, entry] : watched_)
                    fds.push_back({fd, POLLIN, 0});
            }
            if (::poll(fds.data(), fds.size(), -1) < 0)
                continue;
            if (fds[0].revents) {
                std::uint64_t count = 0;
                [[maybe_unused]] const auto n = ::read(wakeFd_, &count, sizeof count);
            }
            for (std::size_t i = 1; i < fds.size(); ++i) {
                if (!fds[i].revents)
                    continue;
                Entry entry;
                {
                    std::lock_guard lock(mutex_);
                    auto it = watched_.find(fds[i].fd);
                    if (it == watched_.end())
                        continue;
                    entry = std::move(it->second);
                    watched_.erase(it);
                }
                int status = 0;
                while (::waitpid(entry.pid, &status, 0) < 0 && errno == EINTR) {
                }
                ::close(fds[i].fd);
                entry.onExit(status);
            }
        }
    }

    const int wakeFd_;
    std::mutex mutex_;
    std::unordered_map<int, Entry> watched_;
};

// Writes all bytes to a non-blocking descriptor, waiting up to 100 ms at a time for room.
// Returns 0 or the errno that stopped it.
int writeAll(int fd, const std::uint8_t *bytes, std::size_t count,
             const std::function<bool()> &stillWanted) {
    std::size_t offset = 0;
    while (offset < count) {
        if (!stillWanted())
            return 0;
        const ssize_t n = ::write(fd, bytes + offset, count - offset);
        if (n > 0) {
            offset += std::size_t(n);
        } else if (n == 0) {
            return 0;
        } else if (errno == EINTR) {
            continue;
        } else if (errno == EAGAIN) {
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 100);
        } else {
            return errno;
        }
    }
    return 0;
}

} // namespace

// The master descriptor, closed when the last holder lets go.
struct FdHolder {
    int fd;
    explicit FdHolder(int d) : fd(d) {}
    ~FdHolder() {
        if (fd >= 0)
            ::close(fd);
    }
};

// The reading channel on one child's master descriptor: a thread that performs one read of up
// to `readSize` bytes each time it is armed. Closing it wakes the thread, which then lets go of
// the descriptor.
struct LocalProcess::Channel {
    std::shared_ptr<FdHolder> fd;
    std::uint64_t generation;
    std::mutex mutex;
    std::condition_variable cv;
    bool armed = false;
    bool closed = false;
    // The owner's read gate (see `LocalProcess::setReadGate`), set before the thread starts.
    ReadGate gate;
    // Cleared when the child's side closes or the channel is closed: queued writes then end.
    std::atomic<bool> writable{true};

    // Bytes for the child wait in one buffer that a single writer job drains, so that many
    // small writes (replies) cost their bytes and nothing more.
    std::mutex writeMutex;
    std::vector<std::uint8_t> unwritten;
    std::size_t inFlight = 0;
    bool draining = false;
    bool dropLogged = false;

    std::size_t pendingWrites() {
        std::lock_guard lock(writeMutex);
        return unwritten.size() + inFlight;
    }
    // Writes the bytes now when nothing waits, else queues them; false when they are dropped for
    // the limit. `startDrain` is set when the caller must start the writer job.
    bool queueWrite(std::span<const std::uint8_t> data, bool &startDrain) {
        std::lock_guard lock(writeMutex);
        const std::size_t queued = unwritten.size() + inFlight;
        if (!writable || (queued > 0 && queued + data.size() > maxPendingWriteBytes)) {
            if (writable && !dropLogged) {
                dropLogged = true;
                DebugLog::log("terminal: the program does not read its input; writes to it are "
                              "dropped while " +
                              std::to_string(queued) + " bytes wait");
            }
            return false;
        }
        if (!draining && unwritten.empty()) {
            // Nothing waits: the bytes go to the descriptor on this thread, which spares a typed
            // key's echo the writer thread's wake-up. What the descriptor takes no more of waits
            // for the writer job, which also reports a failed write.
            const ssize_t n = ::write(fd->fd, data.data(), data.size());
            if (n == ssize_t(data.size())) {
                startDrain = false;
                return true;
            }
            if (n > 0)
                data = data.subspan(std::size_t(n));
        }
        unwritten.insert(unwritten.end(), data.begin(), data.end());
        startDrain = !draining;
        draining = true;
        return true;
    }
    // The writer job: writes until nothing waits or the child's side is gone (then what waits
    // is dropped). Returns the errno of a failed write, or 0.
    int drain() {
        int error = 0;
        for (;;) {
            std::vector<std::uint8_t> batch;
            {
                std::lock_guard lock(writeMutex);
                inFlight = 0;
                if (unwritten.empty() || !writable || error != 0) {
                    std::vector<std::uint8_t>().swap(unwritten);
                    draining = false;
                    dropLogged = false;
                    return error;
                }
                batch.swap(unwritten);
                inFlight = batch.size();
            }
            error =
                writeAll(fd->fd, batch.data(), batch.size(), [this] { return writable.load(); });
        }
    }
    int wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);

    // The child's end is reported after its last output: once the child is reaped and its
    // pseudo-terminal read to the end. A job the child left running may hold the terminal open
    // long after; then the end is reported once the terminal has had nothing to read for
    // `quietAfterChildNs` after the reap (all the child wrote was in it by then), and reading
    // goes on.
    static constexpr std::uint64_t quietAfterChildNs = 200'000'000;
    std::mutex endMutex;
    std::optional<int> exitStatus;
    bool outputEnded = false;
    bool endReported = false;
    std::atomic<std::uint64_t> quietDeadlineNs{0};
    std::weak_ptr<Monitor> monitor; // set before the reading thread starts

    // Each side brings its half; the one that completes the pair gets the status to report.
    std::optional<int> childEnded(int status) {
        std::optional<int> report;
        {
            std::lock_guard lock(endMutex);
            exitStatus = status;
            report = takeEnd();
        }
        if (!report) {
            quietDeadlineNs = monotonicNs() + quietAfterChildNs;
            wake();
        }
        return report;
    }
    std::optional<int> outputDone() {
        std::lock_guard lock(endMutex);
        outputEnded = true;
        return takeEnd();
    }
    std::optional<int> takeEnd() {
        if (!exitStatus || !outputEnded || endReported)
            return std::nullopt;
        endReported = true;
        return exitStatus;
    }
    // How long a read may wait for data: without end while the child runs, else until the
    // quiet deadline.
    int pollTimeoutMs() {
        const std::uint64_t deadline = quietDeadlineNs;
        if (deadline == 0)
            return -1;
        {
            std::lock_guard lock(endMutex);
            if (outputEnded)
                return -1;
        }
        const std::uint64_t now = monotonicNs();
        return now >= deadline ? 0 : int((deadline - now + 999'999) / 1'000'000);
    }
    void wake() {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto n = ::write(wakeFd, &one, sizeof one);
    }

    Channel(std::shared_ptr<FdHolder> f, std::uint64_t gen) : fd(std::move(f)), generation(gen) {}
    ~Channel() { ::close(wakeFd); }

    void arm() {
        {
            std::lock_guard lock(mutex);
            armed = true;
        }
        cv.notify_one();
    }
    void close() {
        writable = false;
        {
            std::lock_guard lock(mutex);
            closed = true;
        }
        cv.notify_one();
        wake();
    }

    static void run(std::shared_ptr<Channel> self, std::weak_ptr<LocalProcess> owner) {
        std::vector<std::uint8_t> buffer(readSize);
        for (;;) {
            {
                std::unique_lock lock(self->mutex);
                self->cv.wait(lock, [&] { return self->armed || self->closed; });
                if (self->closed)
                    return;
                self->armed = false;
            }
            // One read operation: wait for data (or the end), then report once.
            for (;;) {
                pollfd fds[2] = {{self->fd->fd, POLLIN, 0}, {self->wakeFd, POLLIN, 0}};
                const int ready = ::poll(fds, 2, self->pollTimeoutMs());
                if (ready < 0) {
                    if (errno == EINTR)
                        continue;
                    break;
                }
                if (ready == 0) {
                    // The child has ended and its terminal stays quiet: held open by a job.
                    if (auto process = owner.lock())
                        process->childOutputEnded(*self);
                    continue;
                }
                if (fds[1].revents) {
                    std::uint64_t count = 0;
                    [[maybe_unused]] const auto r = ::read(self->wakeFd, &count, sizeof count);
                    std::lock_guard lock(self->mutex);
                    if (self->closed)
                        return;
                }
                if (!fds[0].revents)
                    continue;
                if (self->gate) {
                    // The bytes wait in the kernel meanwhile: nothing is lost or reordered, and
                    // a child that writes on blocks once the terminal's buffer is full.
                    self->gate();
                    std::lock_guard lock(self->mutex);
                    if (self->closed)
                        return;
                }
                const ssize_t n = ::read(self->fd->fd, buffer.data(), buffer.size());
                if (n < 0 && (errno == EINTR || errno == EAGAIN))
                    continue;
                // Linux reports the end of a pseudo-terminal whose slave side closed as EIO.
                // The bytes stay in the read buffer: the process copies them once, into its
                // pending queue, or hands them to its delegate in place.
                const std::span<const std::uint8_t> data(buffer.data(), n > 0 ? std::size_t(n) : 0);
                auto process = owner.lock();
                if (!process)
                    return;
                process->childProcessRead(true, data, self->generation);
                if (n <= 0) {
                    process->childOutputEnded(*self);
                    return;
                }
                break;
            }
        }
    }
};

struct LocalProcess::Monitor {
    std::atomic<bool> cancelled{false};
    std::atomic<bool> reaped{false}; // the pid is no longer ours to signal
};

void LocalProcess::childOutputEnded(Channel &channel) {
    if (const auto report = channel.outputDone())
        if (auto monitor = channel.monitor.lock())
            postTermination(std::move(monitor), *report);
}

void LocalProcess::postTermination(std::shared_ptr<Monitor> monitor, int status) {
    post([weak = weak_from_this(), monitor, status] {
        auto process = weak.lock();
        if (!process || monitor->cancelled || process->childMonitor_ != monitor)
            return;
        // Output read before the end may still wait for delivery on this queue: it goes first.
        bool outputWaits = false;
        {
            std::lock_guard lock(process->pendingLock_);
            outputWaits = process->pendingScheduled_;
        }
        if (outputWaits) {
            process->postTermination(monitor, status);
            return;
        }
        process->processTerminated(status);
    });
}

std::vector<std::string>
PseudoTerminalHelpers::deduplicatedEnvironment(const std::vector<std::string> &environment) {
    std::vector<std::string> out;
    std::unordered_map<std::string, std::size_t> at;
    for (const std::string &entry : environment) {
        const std::string name = entry.substr(0, entry.find('='));
        auto [it, inserted] = at.emplace(name, out.size());
        if (inserted)
            out.push_back(entry);
        else
            out[it->second] = entry;
    }
    return out;
}

bool PseudoTerminalHelpers::environmentIsUtf8(const std::vector<std::string> &environment) {
    auto value = [&](std::string_view name) -> std::string {
        std::string found;
        for (const std::string &entry : environment)
            if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 &&
                entry[name.size()] == '=')
                found = entry.substr(name.size() + 1);
        return found;
    };
    for (std::string_view name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        std::string locale = value(name);
        if (locale.empty())
            continue;
        std::transform(locale.begin(), locale.end(), locale.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        return locale.find("utf-8") != std::string::npos ||
               locale.find("utf8") != std::string::npos;
    }
    return false;
}

struct termios PseudoTerminalHelpers::saneTermios(bool utf8) {
    struct termios t {};
    t.c_iflag = ICRNL | IXON | IXANY | IMAXBEL | BRKINT | (utf8 ? IUTF8 : 0);
    t.c_oflag = OPOST | ONLCR;
    t.c_cflag = CREAD | CS8 | HUPCL;
    t.c_lflag = ICANON | ISIG | IEXTEN | ECHO | ECHOE | ECHOK | ECHOKE | ECHOCTL;
    t.c_cc[VINTR] = 0x03;    // ^C
    t.c_cc[VQUIT] = 0x1C;    // Ctrl+Backslash
    t.c_cc[VERASE] = 0x7F;   // DEL, what Backspace sends
    t.c_cc[VKILL] = 0x15;    // ^U
    t.c_cc[VEOF] = 0x04;     // ^D
    t.c_cc[VSTART] = 0x11;   // ^Q
    t.c_cc[VSTOP] = 0x13;    // ^S
    t.c_cc[VSUSP] = 0x1A;    // ^Z
    t.c_cc[VREPRINT] = 0x12; // ^R
    t.c_cc[VWERASE] = 0x17;  // ^W
    t.c_cc[VLNEXT] = 0x16;   // ^V
    t.c_cc[VDISCARD] = 0x0F; // ^O
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    ::cfsetispeed(&t, B38400);
    ::cfsetospeed(&t, B38400);
    return t;
}

std::optional<std::pair<int, int>>
PseudoTerminalHelpers::forkAndExec(const std::string &path, const std::vector<std::string> &args,
                                   const std::vector<std::string> &env,
                                   const std::optional<std::string> &currentDirectory,
                                   const WindowSize &size) {
    // Everything the child needs is made before fork: between fork and exec only
    // async-signal-safe calls run.
    CStringArray argv(args);
    CStringArray envp(env);
    const std::string pathCopy = path;
    const std::optional<std::string> dir = currentDirectory;
    winsize ws{size.rows, size.cols, size.pixelWidth, size.pixelHeight};
    struct termios attributes = saneTermios(environmentIsUtf8(env));
    int master = -1;
    const pid_t pid = ::forkpty(&master, nullptr, &attributes, &ws);
    if (pid < 0)
        return std::nullopt;
    if (pid == 0) {
        ::syscall(SYS_close_range, 3U, ~0U, 0U);
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        for (int sig = 1; sig < NSIG; ++sig)
            ::sigaction(sig, &dfl, nullptr);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        if (dir) [[maybe_unused]]
            const int ignored = ::chdir(dir->c_str());
        ::execve(pathCopy.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    return std::make_pair(int(pid), master);
}

int PseudoTerminalHelpers::setWinSize(int masterFd, const WindowSize &size) {
    winsize ws{size.rows, size.cols, size.pixelWidth, size.pixelHeight};
    return ::ioctl(masterFd, TIOCSWINSZ, &ws);
}

std::optional<WindowSize> PseudoTerminalHelpers::getWinSize(int masterFd) {
    winsize ws{};
    if (::ioctl(masterFd, TIOCGWINSZ, &ws) != 0)
        return std::nullopt;
    return WindowSize{ws.ws_row, ws.ws_col, ws.ws_xpixel, ws.ws_ypixel};
}

std::pair<int, int> PseudoTerminalHelpers::availableBytes(int fd) {
    int size = 0;
    const int status = ::ioctl(fd, FIONREAD, &size);
    return {status, size};
}

std::string PseudoTerminalHelpers::userShell() {
    passwd pw{};
    passwd *found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(::getuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_shell && *found->pw_shell && ::access(found->pw_shell, X_OK) == 0)
        return found->pw_shell;
    return "/bin/sh";
}

std::shared_ptr<LocalProcess> LocalProcess::create(std::weak_ptr<LocalProcessDelegate> delegate,
                                                   std::shared_ptr<SerialQueue> queue) {
    return std::shared_ptr<LocalProcess>(new LocalProcess(std::move(delegate), std::move(queue)));
}

LocalProcess::LocalProcess(std::weak_ptr<LocalProcessDelegate> delegate,
                           std::shared_ptr<SerialQueue> queue)
    : delegate_(std::move(delegate)), queue_(std::move(queue)),
      writeQueue_(std::make_shared<SerialQueue>("writer")) {}

LocalProcess::~LocalProcess() {
    if (childMonitor_)
        childMonitor_->cancelled = true;
    {
        std::lock_guard lock(pendingLock_);
        if (io_)
            io_->close();
    }
    // The last holder may be a job on the write queue itself, which cannot join its own thread:
    // let the queue finish its writes and stop elsewhere.
    std::thread([queue = std::move(writeQueue_)]() mutable { queue.reset(); }).detach();
}

void LocalProcess::post(std::function<void()> work) {
    if (queue_)
        queue_->async(std::move(work));
    else
        Dispatch::onMain(std::move(work));
}

void LocalProcess::startProcess(const std::string &executable, const std::vector<std::string> &args,
                                std::optional<std::vector<std::string>> environment,
                                std::optional<std::string> execName,
                                std::optional<std::string> currentDirectory) {
    if (running_)
        return;
    WindowSize size;
    if (auto d = delegate_.lock())
        size = d->getWindowSize();
    std::vector<std::string> argv{execName.value_or(executable)};
    argv.insert(argv.end(), args.begin(), args.end());
    const std::vector<std::string> env = PseudoTerminalHelpers::deduplicatedEnvironment(
        environment ? *environment : Terminal::getEnvironmentVariables("xterm-256color", true));
    const auto started =
        PseudoTerminalHelpers::forkAndExec(executable, argv, env, currentDirectory, size);
    if (!started)
        return;
    const auto [pid, master] = *started;
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);

    auto channel = std::make_shared<Channel>(std::make_shared<FdHolder>(master), 0);
    channel->gate = readGate_;
    {
        std::lock_guard guard(sinkLock_);
        sinkOpen_ = true;
    }
    {
        std::lock_guard lock(pendingLock_);
        ++ioGeneration_;
        readOpInFlight_ = false;
        channel->generation = ioGeneration_;
        if (io_)
            io_->close();
        io_ = channel;
    }
    running_ = true;
    childfd_ = master;
    shellPid_ = pid;

    if (childMonitor_)
        childMonitor_->cancelled = true;
    auto monitor = std::make_shared<Monitor>();
    childMonitor_ = monitor;
    channel->monitor = monitor;
    std::weak_ptr<LocalProcess> weak = weak_from_this();
    // The channel is watched, not held: it owns the master side, and the child (an
    // interactive shell ignores SIGTERM) ends only when that closes.
    std::weak_ptr<Channel> watchedChannel = channel;
    ChildReaper::shared().watch(pid, [weak, monitor, watchedChannel](int status) {
        monitor->reaped = true;
        if (monitor->cancelled)
            return;
        auto self = weak.lock();
        if (!self)
            return;
        auto channel = watchedChannel.lock();
        if (!channel) {
            self->postTermination(monitor, status);
            return;
        }
        if (const auto report = channel->childEnded(status))
            self->postTermination(monitor, *report);
    });

    std::thread(&Channel::run, channel, weak).detach();
    armPtyRead();
}

void LocalProcess::armPtyRead() {
    std::shared_ptr<Channel> channel;
    {
        std::lock_guard lock(pendingLock_);
        // The channel, not `running_`, says whether there is more to read: a child that exits
        // while reading is paused for back-pressure leaves its last output in the
        // pseudo-terminal, and that output is still delivered once reading resumes.
        if (readOpInFlight_ || !io_)
            return;
        readOpInFlight_ = true;
        channel = io_;
    }
    channel->arm();
}

void LocalProcess::childProcessRead(bool done, std::span<const std::uint8_t> data,
                                    std::uint64_t generation) {
    {
        std::lock_guard lock(pendingLock_);
        if (generation != ioGeneration_)
            return;
        if (done)
            readOpInFlight_ = false;
    }
    if (debugIO) {
        totalRead_ += data.size();
        std::printf("[READ] count=%zu received from host total=%llu\n", data.size(),
                    static_cast<unsigned long long>(totalRead_));
    }
    if (data.empty()) {
        childfd_ = -1;
        running_ = false;
        // Nobody reads the child's side any more: what waits to be written never will be.
        std::lock_guard lock(pendingLock_);
        if (io_)
            io_->writable = false;
        return;
    }
    if (loggingDir_)
        writeDump(data);
    if (readSink_) {
        if (sinkReceivedData(data, done) && done)
            armPtyRead();
        return;
    }
    if (usesMainQueue()) {
        if (enqueueReceivedData(data, done) && done)
            armPtyRead();
        return;
    }
    queue_->sync([&] {
        if (auto d = delegate_.lock())
            d->dataReceived(data);
    });
    if (done)
        armPtyRead();
}

bool LocalProcess::enqueueReceivedData(std::span<const std::uint8_t> bytes, bool opEnded) {
    bool paused = false;
    std::unique_lock lock(pendingLock_);
    const std::size_t count = bytes.size();
    // The one copy of these bytes: appended to the last chunk while it has room reserved for
    // them (so it never reallocates), else a new chunk, with room for more small reads.
    if (pendingChunkIndex_ < pendingChunks_.size() &&
        pendingChunks_.back().size() + count <= pendingChunks_.back().capacity()) {
        pendingChunks_.back().insert(pendingChunks_.back().end(), bytes.begin(), bytes.end());
    } else {
        std::vector<std::uint8_t> &chunk = pendingChunks_.emplace_back();
        chunk.reserve(std::max(count, mergeLimit));
        chunk.assign(bytes.begin(), bytes.end());
    }
    pendingBytes_ += count;
    if (opEnded && pendingBytes_ >= pendingHighWaterBytes) {
        readSuspended_ = true;
        paused = true;
    }
    if (!pendingScheduled_) {
        pendingScheduled_ = true;
        lock.unlock();
        std::weak_ptr<LocalProcess> weak = weak_from_this();
        post([weak] {
            if (auto self = weak.lock())
                self->drainReceivedData();
        });
    }
    return !paused;
}

bool LocalProcess::sinkReceivedData(std::span<const std::uint8_t> bytes, bool opEnded) {
    // Held while the sink runs: once `terminate` has closed it, a read still in flight on the
    // reading thread is dropped instead of reaching an owner that let go of the process.
    std::lock_guard sinkGuard(sinkLock_);
    if (!sinkOpen_)
        return false;
    const std::size_t count = bytes.size();
    bool paused = false;
    {
        // Counted before the sink may consume them, so that the count never runs below zero.
        std::lock_guard lock(pendingLock_);
        pendingBytes_ += count;
        if (opEnded && pendingBytes_ >= pendingHighWaterBytes) {
            readSuspended_ = true;
            paused = true;
        }
    }
    std::weak_ptr<LocalProcess> weak = weak_from_this();
    readSink_(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), [weak, count] {
        if (auto self = weak.lock())
            self->noteConsumed(count);
    });
    return !paused;
}

void LocalProcess::drainReceivedData() {
    const std::uint64_t start = monotonicNs();
    std::unique_lock lock(pendingLock_);
    while (pendingChunkIndex_ < pendingChunks_.size()) {
        std::vector<std::uint8_t> delivery = std::move(pendingChunks_[pendingChunkIndex_++]);
        if (pendingChunkIndex_ >= pendingChunkFlushThreshold) {
            pendingChunks_.erase(pendingChunks_.begin(),
                                 pendingChunks_.begin() + std::ptrdiff_t(pendingChunkIndex_));
            pendingChunkIndex_ = 0;
        }
        lock.unlock();
        if (auto d = delegate_.lock()) {
            const std::size_t count = delivery.size();
            std::weak_ptr<LocalProcess> weak = weak_from_this();
            d->dataReceived(std::move(delivery), [weak, count] {
                if (auto self = weak.lock())
                    self->noteConsumed(count);
            });
        }
        if (monotonicNs() - start >= pendingTimeSliceNs) {
            std::weak_ptr<LocalProcess> weak = weak_from_this();
            post([weak] {
                if (auto self = weak.lock())
                    self->drainReceivedData();
            });
            return;
        }
        lock.lock();
    }
    pendingChunks_.clear();
    pendingChunkIndex_ = 0;
    pendingScheduled_ = false;
}

void LocalProcess::noteConsumed(std::size_t count) {
    std::unique_lock lock(pendingLock_);
    pendingBytes_ -= std::min(pendingBytes_, count);
    if (readSuspended_ && pendingBytes_ <= pendingLowWaterBytes) {
        readSuspended_ = false;
        lock.unlock();
        armPtyRead();
    }
}

std::size_t LocalProcess::pendingBytes() const {
    std::lock_guard lock(pendingLock_);
    return pendingBytes_;
}

bool LocalProcess::readSuspendedForBackpressure() const {
    std::lock_guard lock(pendingLock_);
    return readSuspended_;
}

void LocalProcess::startAdopted(int masterFd, int shellPid) {
    if (running_ || masterFd < 0 || shellPid <= 0)
        return;
    isAdopted_ = true;
    childfd_ = masterFd;
    shellPid_ = shellPid;
    running_ = true;
}

void LocalProcess::detach() {
    if (!isAdopted_)
        return;
    const int fd = childfd_.exchange(-1);
    running_ = false;
    if (childMonitor_) {
        childMonitor_->cancelled = true;
        childMonitor_.reset();
    }
    if (fd >= 0)
        writeQueue_->async([fd] { ::close(fd); });
}

void LocalProcess::send(std::string_view text) {
    send(std::span(reinterpret_cast<const std::uint8_t *>(text.data()), text.size()));
}

void LocalProcess::send(std::span<const std::uint8_t> data) {
    if (!running_)
        return;
    std::weak_ptr<LocalProcess> weak = weak_from_this();
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(data.begin(), data.end());
    if (isAdopted_) {
        writeQueue_->async([weak, bytes] {
            auto alive = [&] {
                auto self = weak.lock();
                return self && self->childfd_ >= 0;
            };
            if (auto self = weak.lock())
                writeAll(self->childfd_, bytes->data(), bytes->size(), alive);
        });
        return;
    }
    const std::uint64_t number = sendCount_++;
    if (debugIO) {
        std::string list;
        for (std::uint8_t b : *bytes)
            list += (list.empty() ? "" : ", ") + std::to_string(b);
        std::printf("[SEND-%llu] Queuing data to client: [%s] \n",
                    static_cast<unsigned long long>(number), list.c_str());
    }
    std::shared_ptr<Channel> channel;
    {
        std::lock_guard lock(pendingLock_);
        channel = io_;
    }
    bool startDrain = false;
    if (!channel || !channel->queueWrite(*bytes, startDrain) || !startDrain)
        return;
    writeQueue_->async([weak, channel, number] {
        const int error = channel->drain();
        auto self = weak.lock();
        if (!self)
            return;
        if (self->debugIO)
            std::printf("[SEND-%llu] drained\n", static_cast<unsigned long long>(number));
        if (error != 0)
            DebugLog::log("terminal: error writing data to the child, errno=" +
                          std::to_string(error));
    });
}

std::size_t LocalProcess::pendingWriteBytes() const {
    std::shared_ptr<Channel> channel;
    {
        std::lock_guard lock(pendingLock_);
        channel = io_;
    }
    return channel ? channel->pendingWrites() : 0;
}

void LocalProcess::processTerminated(int status) {
    {
        std::lock_guard lock(pendingLock_);
        if (io_)
            io_->writable = false;
    }
    if (auto d = delegate_.lock())
        d->processTerminated(*this, decodeStatus(status));
    running_ = false;
    childMonitor_.reset();
}

void LocalProcess::closeReadSink() {
    std::lock_guard guard(sinkLock_);
    sinkOpen_ = false;
}

void LocalProcess::terminate() {
    if (isAdopted_) {
        detach();
        return;
    }
    closeReadSink();
    {
        std::lock_guard lock(pendingLock_);
        if (io_) {
            io_->close();
            io_.reset();
        }
    }
    childfd_ = -1;
    if (childMonitor_) {
        childMonitor_->cancelled = true;
        // The reaper still collects the child once it has ended.
        if (shellPid_ != 0 && !childMonitor_->reaped)
            ::kill(shellPid_, SIGTERM);
        childMonitor_.reset();
    }
    running_ = false;
}

void LocalProcess::setHostLogging(std::optional<std::string> directory) {
    loggingDir_ = std::move(directory);
}

void LocalProcess::writeDump(std::span<const std::uint8_t> bytes) {
    const std::string path = *loggingDir_ + "/log-" + std::to_string(logFileCounter_);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    if (out.good())
        ++logFileCounter_;
    else
        DebugLog::log("terminal: got error while logging data dump to " + path);
}

} // namespace pictavo::term
