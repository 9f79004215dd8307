#pragma once

#include "terminal/buffer/Color.h"
#include "terminal/core/Terminal.h"
#include "terminal/core/TerminalDelegate.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace pictavo::term {

class TerminalHost;

enum class EventFamily : std::uint8_t {
    cursor = 0,
    title,
    size,
    send,
    scrolled,
    linefeed,
    buffer,
    sync,
    bell,
    selection,
    mouse,
    host,
    color,
    iterm,
    clipboard,
    notify,
    progress,
    prompt,
    reportColors
};
constexpr int eventFamilyCount = 19;
std::optional<EventFamily> eventFamilyFromRaw(int raw);
const char *eventFamilyName(EventFamily family);

// One recorded callback of the terminal, with the state it reported at the time.
struct TerminalEvent {
    struct Notify {
        std::string title, body;
    };
    struct ClipboardCopy {
        std::vector<std::uint8_t> content;
    };
    struct Progress {
        ProgressReport report;
    };
    struct ITermContent {
        std::vector<std::uint8_t> content;
    };
    struct TitleChanged {
        std::string title;
    };
    struct IconTitleChanged {
        std::string title;
    };
    struct PaletteChanged {
        std::optional<std::int64_t> index;
    };
    struct ReportColorsChanged {
        std::optional<Color> fg, bg;
        std::optional<std::optional<Color>> cursor;
    };
    struct DirectoryChanged {
        std::optional<std::string> directory;
    };
    struct DocumentChanged {
        std::optional<std::string> document;
    };
    struct SizeChanged {
        std::int64_t cols, rows;
        std::uint64_t generation;
    };
    struct BufferActivated {
        bool alternate;
    };
    struct MouseModeChanged {
        MouseMode mode;
    };
    struct CursorStyleChanged {
        CursorStyle style;
    };
    struct CursorVisibilityChanged {
        bool hidden;
    };
    struct SyncOutputChanged {
        bool active;
    };
    struct Scrolled {
        std::int64_t yDisp;
    };
    struct Send {
        std::vector<std::uint8_t> data;
    };
    struct Bell {};
    struct SelectionChanged {};
    struct Linefeed {};

    std::variant<Notify, ClipboardCopy, Progress, ITermContent, TitleChanged, IconTitleChanged,
                 PaletteChanged, ReportColorsChanged, DirectoryChanged, DocumentChanged,
                 SizeChanged, BufferActivated, MouseModeChanged, CursorStyleChanged,
                 CursorVisibilityChanged, SyncOutputChanged, Scrolled, Send, Bell, SelectionChanged,
                 Linefeed>
        value;
};

// The terminal's recorded callbacks waiting for delivery, and the count of every callback.
class EventCollector {
public:
    void setFamilies(std::set<EventFamily> families);
    bool records(EventFamily family) const;
    // Counts the callback and keeps it in the shadow log when that is on.
    void recordShadow(const TerminalEvent &event, EventFamily family);
    void append(TerminalEvent event);
    std::size_t journalLength() const;
    std::vector<TerminalEvent> takeJournal();
    // Family name to count, for every family seen.
    std::map<std::string, std::int64_t> shadowCount() const;
    void setRetainShadowEvents(bool retain);
    std::vector<TerminalEvent> shadowLog() const;

private:
    mutable std::mutex lock_;
    std::vector<TerminalEvent> shadowLog_;
    bool retainShadowEvents_ = false;
    std::vector<TerminalEvent> deliveryJournal_;
    std::array<std::int64_t, eventFamilyCount> counts_{};
    std::set<EventFamily> eventFamilies_;
};

// The terminal's delegate in front of the view: reports are recorded and delivered to the view
// on the main thread at the next epilogue, in order; the callbacks that must answer at once are
// forwarded on the calling thread.
class TerminalDelegateRelay final : public TerminalDelegate {
public:
    TerminalDelegateRelay(std::weak_ptr<TerminalDelegate> target,
                          std::shared_ptr<EventCollector> collector,
                          std::weak_ptr<TerminalHost> host);

    static void apply(const TerminalEvent &event, TerminalDelegate &target, Terminal &source);
    std::shared_ptr<TerminalDelegate> target() const { return target_.lock(); }
    std::weak_ptr<TerminalDelegate> weakTarget() const { return target_; }

    void showCursor(Terminal &) override;
    void hideCursor(Terminal &) override;
    void setTerminalTitle(Terminal &, const std::string &) override;
    void setTerminalIconTitle(Terminal &, const std::string &) override;
    std::optional<std::vector<std::uint8_t>>
    windowCommand(Terminal &, const WindowManipulationCommand &) override;
    void sizeChanged(Terminal &) override;
    void send(Terminal &source, std::span<const std::uint8_t> data) override;
    void scrolled(Terminal &, std::int64_t yDisp) override;
    void linefeed(Terminal &) override;
    void bufferActivated(Terminal &) override;
    void synchronizedOutputChanged(Terminal &, bool active) override;
    void bell(Terminal &) override;
    void selectionChanged(Terminal &) override;
    bool isProcessTrusted(Terminal &) override;
    std::optional<std::pair<std::int64_t, std::int64_t>> cellSizeInPixels(Terminal &) override;
    std::optional<std::int64_t> pictureWidthBound(Terminal &) override;
    void mouseModeChanged(Terminal &) override;
    void cursorStyleChanged(Terminal &, CursorStyle) override;
    void hostCurrentDirectoryUpdated(Terminal &) override;
    void hostCurrentDocumentUpdated(Terminal &) override;
    void colorChanged(Terminal &, std::optional<std::int64_t> idx) override;
    void setForegroundColor(Terminal &source, const Color &color) override;
    void setBackgroundColor(Terminal &source, const Color &color) override;
    void setCursorColor(Terminal &source, const std::optional<Color> &color) override;
    std::pair<Color, Color> getColors(Terminal &source) override;
    void iTermContent(Terminal &, std::span<const std::uint8_t>) override;
    void clipboardCopy(Terminal &, const std::vector<std::uint8_t> &) override;
    std::optional<std::vector<std::uint8_t>> clipboardRead(Terminal &) override;
    void notify(Terminal &, const std::string &title, const std::string &body) override;
    void progressReport(Terminal &, const ProgressReport &) override;
    void promptMarker(Terminal &, const PromptMarker &) override;
    void createImageFromBitmap(Terminal &, std::vector<std::uint8_t> &bytes, std::int64_t width,
                               std::int64_t height) override;
    void createImage(Terminal &, const std::vector<std::uint8_t> &data,
                     const ImageSizeRequest &width, const ImageSizeRequest &height,
                     bool preserveAspectRatio) override;

private:
    // Records the event, or forwards it through `forward` when its family is not recorded;
    // `alwaysRecord` is the parser-thread rule of replies and colour reports.
    void report(Terminal &source, EventFamily family, TerminalEvent event,
                const std::function<void(TerminalDelegate &)> &forward, bool alwaysRecord = false);
    bool offMainParserThread() const;
    // Runs `call` on the target while holding it, or gives `fallback` without one. The hold is
    // given back from the main thread's event loop: the owner may let go of the target during
    // the call, and the target's end (which shuts the host down) must not run inside the
    // host's work that made the call, on whichever thread that runs.
    template <class R, class Call> R withTarget(R fallback, Call &&call);
    void giveBack(std::shared_ptr<TerminalDelegate> hold);

    // At most one hold waits for the main thread at a time; a later one is dropped while the
    // waiting one still keeps the target alive, so one task serves a burst of calls.
    struct WaitingHold {
        std::mutex lock;
        std::shared_ptr<TerminalDelegate> held;
    };

    std::weak_ptr<TerminalDelegate> target_;
    std::shared_ptr<EventCollector> collector_;
    std::weak_ptr<TerminalHost> host_;
    std::shared_ptr<WaitingHold> waiting_ = std::make_shared<WaitingHold>();
};

} // namespace pictavo::term
