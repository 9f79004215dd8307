#pragma once

#include "terminal/EscapeSequenceParser.h"
#include "terminal/HostLock.h"
#include "terminal/TerminalDelegate.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pictavo::term {

class Terminal;

// A terminal without a view: feeds program output in slices under the host lock, as the real
// host does, and records what the terminal reports. Used by tests, tools and benchmarks.
class HeadlessTerminal final : public TerminalDelegate,
                               public std::enable_shared_from_this<HeadlessTerminal> {
public:
    static constexpr std::size_t defaultSliceSize = 16 * 1024;

    static std::shared_ptr<HeadlessTerminal> create(const TerminalOptions &options = {});
    ~HeadlessTerminal() override;

    Terminal &terminal() { return *terminal_; }
    HostLock &hostLock() { return lock_; }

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
    void mouseModeChanged(Terminal &source) override;
    void hostCurrentDirectoryUpdated(Terminal &source) override;
    void createImageFromBitmap(Terminal &source, std::vector<std::uint8_t> &bytes,
                               std::int64_t width, std::int64_t height) override;

private:
    HeadlessTerminal() = default;

    HostLock lock_;
    std::unique_ptr<Terminal> terminal_;
    std::string replies_;
    std::int64_t mouseModeChanges_ = 0;
};

} // namespace pictavo::term
