#pragma once

#include <termios.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace pictavo {
class SerialQueue;
}

namespace pictavo::term {

class LocalProcess;

// Rows, columns and the window's size in pixels, as the pseudo-terminal keeps them.
struct WindowSize {
    std::uint16_t rows = 0;
    std::uint16_t cols = 0;
    std::uint16_t pixelWidth = 0;
    std::uint16_t pixelHeight = 0;
};

// Receives a process's output and its end. Held weakly by the process.
class LocalProcessDelegate {
public:
    virtual ~LocalProcessDelegate() = default;
    // The child's exit status: its exit code when it exited, 128 plus the signal number when a
    // signal ended it (what a shell shows as `$?`).
    virtual void processTerminated(LocalProcess &source, std::optional<std::int32_t> exitCode) = 0;
    virtual void dataReceived(std::span<const std::uint8_t> slice) = 0;
    // A chunk of output handed over whole (the delegate keeps or moves it, no copy is needed),
    // with a callback to call, on any thread, once it is consumed; reading pauses while too many
    // bytes wait unconsumed.
    virtual void dataReceived(std::vector<std::uint8_t> chunk, std::function<void()> onConsumed) {
        dataReceived(std::span<const std::uint8_t>(chunk));
        onConsumed();
    }
    virtual WindowSize getWindowSize() = 0;
};

// Helpers around pseudo-terminals.
namespace PseudoTerminalHelpers {

// The environment with one entry per name: a later NAME=value replaces an earlier one in place.
std::vector<std::string> deduplicatedEnvironment(const std::vector<std::string> &environment);

// Whether a child with this environment reads and writes UTF-8: the first of LC_ALL, LC_CTYPE
// and LANG that is set and not empty names a UTF-8 codeset.
bool environmentIsUtf8(const std::vector<std::string> &environment);

// The line discipline a new pseudo-terminal starts with: the usual interactive settings (echo,
// canonical editing with DEL as erase, signals, CR to NL on input, NL to CR NL on output, 8-bit
// characters) and, for a UTF-8 child, IUTF8 so that erasing in canonical mode removes a whole
// character instead of its last byte.
struct termios saneTermios(bool utf8);

// Forks `path` on a new pseudo-terminal of the given size and `saneTermios` for the locale of
// `env`. The child gets only descriptors 0-2, default signal dispositions and an empty signal
// mask. Returns (pid, master) or none.
std::optional<std::pair<int, int>> forkAndExec(const std::string &path,
                                               const std::vector<std::string> &args,
                                               const std::vector<std::string> &env,
                                               const std::optional<std::string> &currentDirectory,
                                               const WindowSize &size);
int setWinSize(int masterFd, const WindowSize &size);
std::optional<WindowSize> getWinSize(int masterFd);
// (ioctl status, bytes waiting).
std::pair<int, int> availableBytes(int fd);

// The user's login shell from the password database when it can be run, else "/bin/sh".
std::string userShell();

} // namespace PseudoTerminalHelpers

// One child program on a pseudo-terminal. Output reaches the delegate on its delivery queue
// (a given serial queue, or the main thread); with the main thread, it passes a bounded chunk
// queue drained in 4 ms runs, and reading pauses while 4 MiB or more wait unconsumed until
// consumption brings that to 1 MiB. A read is copied once, into the queue (small reads fill a
// chunk of `mergeLimit` bytes reserved up front), and each chunk is then handed over whole. The
// owner calls the public operations from one thread.
class LocalProcess : public std::enable_shared_from_this<LocalProcess> {
public:
    static constexpr std::size_t readSize = 131072;
    static constexpr std::size_t mergeLimit = 65536;
    static constexpr std::size_t pendingChunkFlushThreshold = 32;
    static constexpr std::uint64_t pendingTimeSliceNs = 4000000;
    static constexpr std::size_t pendingHighWaterBytes = 4194304;
    static constexpr std::size_t pendingLowWaterBytes = 1048576;
    // Bytes queued for the child and not written yet (replies to a program that does not read
    // its input pile up here). Beyond this, further writes are dropped, with one diagnostic line
    // per episode; a single larger write is still taken when nothing is queued.
    static constexpr std::size_t maxPendingWriteBytes = 4194304;

    static std::shared_ptr<LocalProcess> create(std::weak_ptr<LocalProcessDelegate> delegate,
                                                std::shared_ptr<SerialQueue> queue = nullptr);
    ~LocalProcess();
    LocalProcess(const LocalProcess &) = delete;
    LocalProcess &operator=(const LocalProcess &) = delete;

    // Starts a child unless one runs. `environment` defaults to the terminal's; either way one
    // entry per name reaches the child. `execName` replaces argv[0] ("-bash" for a login shell).
    void startProcess(const std::string &executable, const std::vector<std::string> &args = {},
                      std::optional<std::vector<std::string>> environment = std::nullopt,
                      std::optional<std::string> execName = std::nullopt,
                      std::optional<std::string> currentDirectory = std::nullopt);
    void send(std::span<const std::uint8_t> data);
    void send(std::string_view text);
    // Stops reading, sends SIGTERM and stops watching the child; the delegate is not told. The
    // child is still reaped once it ends.
    void terminate();
    // From now on no read reaches the read sink, even of a child that has already ended while a
    // job it left behind still writes to the terminal; a call in progress is waited for. For an
    // owner whose sink refers to it, before it goes away.
    void closeReadSink();
    void startAdopted(int masterFd, int shellPid);
    void detach();
    void setHostLogging(std::optional<std::string> directory);

    int childfd() const { return childfd_; }
    int shellPid() const { return shellPid_; }
    bool running() const { return running_; }
    bool isAdopted() const { return isAdopted_; }
    bool usesMainQueue() const { return !queue_; }
    bool debugIO = false;

    // Takes each read's bytes on the reading thread, instead of the delivery queue, for an owner
    // whose consumer accepts them from any thread (a terminal host parsing on its own thread).
    // Output then reaches the parser without waiting for a busy main thread: a typed key's echo
    // behind another terminal's frame, among others. `onConsumed` may be called on any thread;
    // reading pauses and resumes as with the main queue; after `terminate` it hears nothing
    // more. Set before the child starts.
    using ReadSink =
        std::function<void(std::vector<std::uint8_t> chunk, std::function<void()> onConsumed)>;
    void setReadSink(ReadSink sink) { readSink_ = std::move(sink); }
    // Called on the reading thread before each read of the pseudo-terminal that has bytes
    // waiting; it may block a short while to hold this process's output back (for another
    // terminal's key echo). The bytes stay in the pseudo-terminal meanwhile, in order, and a
    // child that writes on blocks once its buffer is full. `terminate` takes effect when the
    // gate returns: no read follows it. Set before the child starts.
    using ReadGate = std::function<void()>;
    void setReadGate(ReadGate gate) { readGate_ = std::move(gate); }

    // Bytes enqueued and not yet reported consumed; whether reading is paused for that.
    std::size_t pendingBytes() const;
    // Bytes queued for writing to the child. Writes still queued when the child's side of the
    // pseudo-terminal closes (or on terminate) are dropped and their memory freed.
    std::size_t pendingWriteBytes() const;
    bool readSuspendedForBackpressure() const;

    struct Channel;
    struct Monitor;

private:
    LocalProcess(std::weak_ptr<LocalProcessDelegate> delegate, std::shared_ptr<SerialQueue> queue);

    void post(std::function<void()> work);
    bool enqueueReceivedData(std::span<const std::uint8_t> bytes, bool opEnded);
    // Hands a read to `readSink_` on the reading thread; false when reading pauses for it.
    bool sinkReceivedData(std::span<const std::uint8_t> bytes, bool opEnded);
    void armPtyRead();
    void childProcessRead(bool done, std::span<const std::uint8_t> data, std::uint64_t gen);
    void noteConsumed(std::size_t count);
    void drainReceivedData();
    void processTerminated(int status);
    void childOutputEnded(Channel &channel);
    void postTermination(std::shared_ptr<Monitor> monitor, int status);
    void writeDump(std::span<const std::uint8_t> bytes);

    std::weak_ptr<LocalProcessDelegate> delegate_;
    std::shared_ptr<SerialQueue> queue_;
    std::shared_ptr<SerialQueue> writeQueue_;
    ReadSink readSink_;
    ReadGate readGate_;
    // Cleared by `terminate`: from then on no read reaches the sink.
    std::mutex sinkLock_;
    bool sinkOpen_ = true;

    std::atomic<int> childfd_{-1};
    int shellPid_ = 0;
    std::atomic<bool> running_{false};
    bool isAdopted_ = false;
    std::uint64_t sendCount_ = 0;
    std::shared_ptr<Channel> io_; // guarded by pendingLock_
    std::shared_ptr<Monitor> childMonitor_;
    std::optional<std::string> loggingDir_;
    std::uint64_t logFileCounter_ = 0;

    mutable std::mutex pendingLock_;
    std::vector<std::vector<std::uint8_t>> pendingChunks_;
    std::size_t pendingChunkIndex_ = 0;
    bool pendingScheduled_ = false;
    std::size_t pendingBytes_ = 0;
    bool readSuspended_ = false;
    bool readOpInFlight_ = false;
    std::uint64_t ioGeneration_ = 0;
    std::uint64_t totalRead_ = 0;
};

} // namespace pictavo::term
