#pragma once

#include "terminal/core/TerminalDelegate.h"
#include "terminal/host/HostLock.h"
#include "terminal/host/LocalProcess.h"
#include "terminal/parser/EscapeSequenceParser.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace pictavo::term {

class Terminal;

// A terminal without a view: feeds program output in slices under the host lock, as the real
// host does, and records what the terminal reports. It can run a child program on a
// pseudo-terminal whose output it parses on the process's delivery queue and to which it writes
// the terminal's replies. Used by tests, tools and benchmarks.
class HeadlessTerminal final : public TerminalDelegate,
                               public LocalProcessDelegate,
                               public std::enable_shared_from_this<HeadlessTerminal> {
public:
    static constexpr std::size_t defaultSliceSize = 16 * 1024;
    using EndHandler = std::function<void(std::optional<std::int32_t> exitCode)>;

    // `queue` is where the child's output is parsed; none means the main thread.
    static std::shared_ptr<HeadlessTerminal> create(const TerminalOptions &options = {},
                                                    std::shared_ptr<SerialQueue> queue = nullptr,
                                                    EndHandler onEnd = nullptr);
    ~HeadlessTerminal() override;

    Terminal &terminal() { return *terminal_; }
    HostLock &hostLock() { return lock_; }
    // The child process; the owner starts it. Made on first use: a terminal that never runs a
    // program (tests, benchmarks, fuzzing) starts no thread of its own.
    LocalProcess &process();
    // Writes to the child (dropped unless it runs).
    void sendToProcess(std::span<const std::uint8_t> data);
    void sendToProcess(std::string_view text);
    // The last directory the program reported.
    const std::optional<std::string> &dir() const { return dir_; }

    // Feeds the bytes in slices of at most `sliceSize`, each under the host lock.
    void feed(std::string_view bytes, std::size_t sliceSize = defaultSliceSize);
    // Feeds the bytes cut at the given offsets (ascending, each inside the text).
    void feedSplit(std::string_view bytes, const std::vector<std::size_t> &cuts);

    // The visible screen, one line per row, trailing blanks trimmed.
    std::string screenText();
    // Everything the terminal sent to the program, in order.
    const std::string &replies() const { return replies_; }
    std::int64_t mouseModeChanges() const { return mouseModeChanges_; }

    void send(Terminal &source, std::span<const std::uint8_t> data) override;
    void processTerminated(LocalProcess &source, std::optional<std::int32_t> exitCode) override;
    void dataReceived(std::span<const std::uint8_t> slice) override;
    using LocalProcessDelegate::dataReceived;
    WindowSize getWindowSize() override;
    void mouseModeChanged(Terminal &source) override;
    void hostCurrentDirectoryUpdated(Terminal &source) override;
    void createImageFromBitmap(Terminal &source, std::vector<std::uint8_t> &bytes,
                               std::int64_t width, std::int64_t height) override;

private:
    HeadlessTerminal() = default;

    HostLock lock_;
    std::unique_ptr<Terminal> terminal_;
    // The process, once made, and where it delivers the child's output.
    std::mutex processLock_;
    std::shared_ptr<LocalProcess> process_;
    std::shared_ptr<SerialQueue> queue_;
    // The process if it has been made; never makes it.
    std::shared_ptr<LocalProcess> madeProcess();
    EndHandler onEnd_;
    std::optional<std::string> dir_;
    std::string replies_;
    std::int64_t mouseModeChanges_ = 0;
};

} // namespace pictavo::term
