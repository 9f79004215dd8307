#pragma once

#include "terminal/core/TerminalDelegate.h"
#include "terminal/core/TerminalOptions.h"
#include "terminal/host/LocalProcess.h"
#include "terminal/view/DisplayCoordinator.h"
#include "terminal/view/FeedSlice.h"
#include "terminal/view/GridSizer.h"
#include "terminal/view/ImagePlacer.h"
#include "terminal/view/KeyInput.h"
#include "terminal/view/ViewStyle.h"

#include <QColor>
#include <QSizeF>
#include <QUrl>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <span>

namespace pictavo::term {

class SelectionService;

class Terminal;
class TerminalHost;
struct TerminalCheckpoint;
struct UICacheSnapshot;

// The headless core of a terminal bound to a local child process: the emulator and its host,
// the child on its pseudo-terminal, the grid size and the display requests. Output of the child
// is parsed through the host in slices; the terminal's replies and the user's bytes go to the
// child; grid changes reach the pseudo-terminal once the terminal has applied them.
class ProcessBinding final : public TerminalDelegate,
                             public LocalProcessDelegate,
                             public std::enable_shared_from_this<ProcessBinding> {
public:
    // The largest clipboard text a program may set.
    static constexpr std::size_t clipboardCopyByteLimit = 8'388'608;
    // The largest read that is parsed on the reading thread while an echo is awaited: a key's
    // echo and the short reply of a line editor fit; bulk output goes to the parser thread.
    static constexpr std::size_t echoReadBytes = 1024;

    struct Setup {
        TerminalOptions options;
        std::optional<QSizeF> cellSize;
        double backingScale = 1.0;
        // Parse on the host's own thread rather than the main thread.
        bool parseOffMain = true;
        MonotonicClock *clock = &MonotonicClock::system();
        MainQueue *queue = &MainQueue::application();
    };

    static std::shared_ptr<ProcessBinding> create(Setup setup);
    ~ProcessBinding() override;

    Terminal &terminal() { return *terminal_; }
    TerminalHost &host() { return *host_; }
    LocalProcess &process() { return *process_; }
    GridSizer &sizer() { return *sizer_; }
    DisplayCoordinator &display() { return *display_; }
    ViewStyle &style() { return *style_; }
    ImagePlacer &images() { return *images_; }
    // Everything is to be drawn again at the next display update.
    void requestFullRedraw();
    // A new cell size (after a font change or a move to a screen of another scale): size
    // reports and the pseudo-terminal's pixel size follow it.
    void setCellSize(QSizeF cell, double backingScale);
    std::optional<QSizeF> cellSize() const { return setup_.cellSize; }
    double backingScale() const { return setup_.backingScale; }

    void startProcess(const std::string &executable, const std::vector<std::string> &args = {},
                      std::optional<std::vector<std::string>> environment = std::nullopt,
                      std::optional<std::string> currentDirectory = std::nullopt);
    // The terminal's state while no output waits to be parsed (none while some does, or while
    // the terminal refuses a checkpoint).
    std::optional<TerminalCheckpoint> idleCheckpoint();
    // Restores a checkpoint after all output submitted before it, keeping this view's colour
    // theme, then reports the restored grid size.
    void restoreManagedCheckpoint(TerminalCheckpoint checkpoint);

    // Bytes from the user (keys, paste): sent to the child, and the interactive-echo window
    // starts.
    void sendInput(std::span<const std::uint8_t> bytes);
    // A cursor key, in the form the program's cursor-key mode asks for.
    void sendCursorKey(CursorKey key);

    // Opens a link the user clicked, as `LinkPolicy` allows; links that could run code open only
    // when `confirmLink` agrees.
    void openLink(const std::string &link);
    std::function<bool(const QUrl &)> confirmLink;

    // The pseudo-terminal's window size for a grid: pixel sizes at the cell size and scale,
    // every field clamped to 0…65535.
    static WindowSize windowSize(std::int64_t cols, std::int64_t rows,
                                 std::optional<QSizeF> cellSize, double scale);

    // Told on the main thread.
    std::function<void(std::int64_t cols, std::int64_t rows)> onSizeChanged;
    std::function<void(std::optional<std::int32_t> exitCode)> onTerminated;
    std::function<void()> onDisplay;
    // After output was parsed: once per slice when parsing on the main thread; off it, once
    // for the slices parsed since the last call, with the last one's outcome.
    std::function<void(const FeedSlice::Outcome &)> onSliceEnded;
    std::function<void()> onScrolled;
    std::function<void()> onBell;
    // A desktop notification a program asked for (OSC 9 / OSC 777): title (may be empty), body.
    std::function<void(const std::string &title, const std::string &body)> onNotify;
    std::function<void(const std::string &title)> onTitle;
    std::function<void(const ProgressReport &)> onProgress;
    // The view's selection, kept on its text as output trims the scrollback under it. Set and
    // cleared under the host lock; read while a slice is parsed.
    SelectionService *selection = nullptr;
    // The cursor shape the program chose (DECSCUSR), its cursor colour (OSC 12; none when it
    // went back to the default, OSC 112) and the working directory it reported (OSC 7).
    std::function<void(CursorStyle)> onCursorStyle;
    std::function<void(std::optional<QColor>)> onCursorColor;
    std::function<void(const std::optional<std::string> &directory)> onDirectory;
    std::function<void(bool active)> onSynchronizedOutputChanged;
    // The program switched between the normal and the alternate screen.
    std::function<void()> onBufferActivated;

    // LocalProcessDelegate
    void processTerminated(LocalProcess &source, std::optional<std::int32_t> exitCode) override;
    void dataReceived(std::span<const std::uint8_t> slice) override;
    void dataReceived(std::vector<std::uint8_t> chunk, std::function<void()> onConsumed) override;
    WindowSize getWindowSize() override;

    // TerminalDelegate, delivered on the main thread through the host's relay.
    void send(Terminal &source, std::span<const std::uint8_t> data) override;
    void sizeChanged(Terminal &source) override;
    void scrolled(Terminal &source, std::int64_t yDisp) override;
    void bell(Terminal &source) override;
    void notify(Terminal &source, const std::string &title, const std::string &body) override;
    void progressReport(Terminal &source, const ProgressReport &report) override;
    void setTerminalTitle(Terminal &source, const std::string &title) override;
    void cursorStyleChanged(Terminal &source, CursorStyle style) override;
    void setCursorColor(Terminal &source, const std::optional<Color> &color) override;
    void hostCurrentDirectoryUpdated(Terminal &source) override;
    // Asked on the parsing thread; the published metrics say whether the program is trusted
    // with reports such as its working directory.
    bool isProcessTrusted(Terminal &source) override;
    // The end of a synchronized update, also one the terminal timed out: the frames held back
    // are shown now, without waiting for more output.
    void synchronizedOutputChanged(Terminal &source, bool active) override;
    void bufferActivated(Terminal &source) override;
    // Answered on the parsing thread, from the metrics published for it.
    std::optional<std::vector<std::uint8_t>>
    windowCommand(Terminal &source, const WindowManipulationCommand &command) override;
    std::optional<std::pair<std::int64_t, std::int64_t>>
    cellSizeInPixels(Terminal &source) override;
    std::optional<std::int64_t> pictureWidthBound(Terminal &source) override;
    void clipboardCopy(Terminal &source, const std::vector<std::uint8_t> &content) override;
    std::optional<std::vector<std::uint8_t>> clipboardRead(Terminal &source) override;
    void colorChanged(Terminal &source, std::optional<std::int64_t> index) override;
    // Pictures arrive on the parsing thread, inside the parse, with the host lock held.
    void createImageFromBitmap(Terminal &source, std::vector<std::uint8_t> &bytes,
                               std::int64_t width, std::int64_t height) override;
    void createImage(Terminal &source, const std::vector<std::uint8_t> &data,
                     const ImageSizeRequest &width, const ImageSizeRequest &height,
                     bool preserveAspectRatio) override;
    void setForegroundColor(Terminal &source, const Color &color) override;
    void setBackgroundColor(Terminal &source, const Color &color) override;

private:
    explicit ProcessBinding(Setup setup);
    void wire();
    void feedBytesNow(std::span<const std::uint8_t> bytes);
    // Gives a hold on the binding back from the main thread's event loop, outside every call
    // of the host (the last hold's end destroys the binding, which shuts the host down).
    static bool ownerLetGo(const std::shared_ptr<ProcessBinding> &self, long ours);
    void releaseOnMain(std::shared_ptr<ProcessBinding> hold);
    // Main thread: the view learns of parsed output.
    void presentSlice(const FeedSlice::Outcome &outcome);
    void submitResize(const GridSizer::Submission &submission);
    UICacheSnapshot uiSnapshot() const;

    Setup setup_;
    std::shared_ptr<TerminalHost> host_;
    std::unique_ptr<Terminal> terminal_;
    std::shared_ptr<LocalProcess> process_;
    std::unique_ptr<GridSizer> sizer_;
    std::shared_ptr<DisplayCoordinator> display_;
    std::unique_ptr<ViewStyle> style_;
    std::unique_ptr<ImagePlacer> images_;
    // Slices being parsed by `feedBytesNow` (on the parsing thread).
    std::atomic<int> feedDepth_{0};
    // The outcome of the last slice parsed off the main thread while a presentation of it is
    // queued; empty when none is.
    std::mutex unpresentedLock_;
    std::optional<FeedSlice::Outcome> unpresented_;
    // The binding itself, held by the last slice parsed off the main thread until its
    // presentation runs there: the owner's release then never ends the binding on the parser's
    // or the reading thread.
    std::shared_ptr<ProcessBinding> heldForPresentation_;
};

} // namespace pictavo::term
