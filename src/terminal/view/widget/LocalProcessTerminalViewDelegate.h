#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace pictavo::term {

class TerminalView;

// The client of a process-bound view: what a host of a child process needs to hear. Called on
// the main thread; events are dropped while no client is set.
class LocalProcessTerminalViewDelegate {
public:
    virtual ~LocalProcessTerminalViewDelegate() = default;

    // The grid changed while the child runs; the pseudo-terminal has its new size already.
    virtual void sizeChanged(TerminalView &source, std::int64_t newCols, std::int64_t newRows) = 0;
    virtual void setTerminalTitle(TerminalView &source, const QString &title) = 0;
    virtual void hostCurrentDirectoryUpdate(TerminalView &source,
                                            const std::optional<QString> &directory) = 0;
    virtual void processTerminated(TerminalView &source, std::optional<std::int32_t> exitCode) = 0;
};

} // namespace pictavo::term
