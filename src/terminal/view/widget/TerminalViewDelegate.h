#pragma once

#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pictavo::term {

class TerminalView;

// The client a terminal view reports to: the bytes it wants sent to the program, its grid size,
// the title and working directory the program reported, viewport moves, link clicks, bells and
// the rows it redrew. Called on the main thread. A view without a client of its own is its own
// client: its bytes go to its child process and the process events to its
// `LocalProcessTerminalViewDelegate`.
class TerminalViewDelegate {
public:
    virtual ~TerminalViewDelegate() = default;

    virtual void sizeChanged(TerminalView &source, std::int64_t newCols, std::int64_t newRows) = 0;
    virtual void setTerminalTitle(TerminalView &source, const QString &title) = 0;
    virtual void hostCurrentDirectoryUpdate(TerminalView &source,
                                            const std::optional<QString> &directory) = 0;
    // Bytes for the program: keys, pastes, mouse reports, page keys on the alternate screen.
    virtual void send(TerminalView &source, std::span<const std::uint8_t> data) = 0;
    // The viewport moved; `position` runs from 0 (top of the scrollback) to 1 (live screen).
    virtual void scrolled(TerminalView &source, double position) = 0;
    // A link the user clicked, with its parameters (OSC 8); opened as `openLink` does unless
    // the client decides otherwise.
    virtual void requestOpenLink(TerminalView &source, const std::string &link,
                                 const std::map<std::string, std::string> &params);
    // The program rang the bell: the system's alert sound unless the client decides otherwise.
    virtual void bell(TerminalView &source);
    // Clipboard text a program sent, and the program's request to read the clipboard (none:
    // programs never read it). The process-bound view answers these in its binding, which
    // bounds and checks them on the parsing thread.
    virtual void clipboardCopy(TerminalView &, std::span<const std::uint8_t>) {}
    virtual std::optional<std::vector<std::uint8_t>> clipboardRead(TerminalView &) {
        return std::nullopt;
    }
    virtual void iTermContent(TerminalView &, std::span<const std::uint8_t>) {}
    // Rows `startY` to `endY` were redrawn; told only while the view's `notifyUpdateChanges` is
    // on.
    virtual void rangeChanged(TerminalView &source, std::int64_t startY, std::int64_t endY) = 0;

    // Opens a link as the desktop does, by the link policy: web and mail links and files that
    // cannot run; anything that could run code is refused.
    static void openLink(const std::string &link);
};

} // namespace pictavo::term
