#pragma once

#include "capture/CaptureEngine.h"
#include "capture/flows/OwnWindows.h"
#include "capture/flows/SelectionSession.h"

#include <QRectF>
#include <QSize>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QScreen;

namespace pictavo {

// Where every capture request begins and every finished still capture is delivered. Each
// operation returns at once on the main thread and never fails; a request that cannot start now
// (a selection is open, or a recording runs where that matters) is dropped without a word; what
// follows (saving, toasts, the card) happens later on the main thread.
class CaptureCoordinator {
public:
    // The engine calls the flows make; tests replace them to fail or to count.
    struct Engine {
        std::function<QImage(const QRectF &screenRect)> captureRect;
        // Readies the next captureRect of the rectangle during the settle wait; may be absent.
        std::function<void(const QRectF &screenRect)> prepareRect;
        std::function<CapturedImage()> captureDisplayUnderMouse;
        std::function<CapturedImage(const CaptureWindow &, const std::optional<CursorOverlay> &)>
            captureWindow;
        std::function<std::optional<std::pair<CapturedImage, QScreen *>>()>
            captureDisplayUnderMouseWithScreen;
        std::function<std::optional<CursorOverlay>()> currentCursorOverlay;
        // Runs on a worker thread: must touch no shared state.
        std::function<QString(const QImage &, const std::vector<std::string> &languages)>
            recognizeText;
        static Engine live();
    };

    // How long a flow waits after a selection before reading the screen: the overlays must be
    // gone from it. Full-screen captures wait a little longer for the menu to close.
    static constexpr int settleMs = 150;
    static constexpr int fullscreenSettleMs = 200;

    // How a capture that its caller waits for ended: saved into the library (the file and the
    // capture's pixel size), captured but not saved, cancelled in the overlay, failed, or
    // refused because another capture (a selection, the desktop's window chooser) is open or a
    // recording runs. Told once, on the main thread.
    struct Landing {
        enum class Kind { saved, unsaved, cancelled, failed, refused };
        Kind kind = Kind::cancelled;
        std::optional<std::filesystem::path> file;
        QSize pixelSize;
    };
    using Landed = std::function<void(const Landing &)>;
    // The size of the blank canvas opened, or none when the dialog was cancelled or no canvas
    // could be made.
    using CanvasOpened = std::function<void(std::optional<QSize>)>;

    static CaptureCoordinator &shared();

    // `landed`, when given, is told how the capture ended; a request that cannot start now is
    // told so at once.
    void captureArea(Landed landed = {});
    void capturePreviousArea(Landed landed = {});
    void captureFullscreen(Landed landed = {});
    void captureWindow(Landed landed = {});
    // Captures one window without the overlay (a scripted window capture).
    void captureWindowNow(const CaptureWindow &window, Landed landed = {});
    void captureWithTimer();
    // Recognises the text of a selected area and copies it; nothing is saved.
    void captureOCR();
    // Hands the selected area to the scrolling capture.
    void scrollCapture();

    // Documents that do not come from the screen; none of them runs the pipeline. The dialog and
    // the open panel do not block: these return at once too.
    void newBlankCanvas(CanvasOpened opened = {});
    // The size of the canvas opened; none when no bitmap of that size could be made.
    std::optional<QSize> newBlankCanvasSized(long long width, long long height);
    void openFile();
    void openFile(const std::filesystem::path &url);
    // Starts reading and decoding a still image that is about to be opened (a file named on the
    // command line, while the rest of start-up runs): the next openFile of the same path takes
    // the result, or waits for it, instead of reading the file again. Movies are not read ahead.
    void readAhead(const std::filesystem::path &url);
    void openFromClipboard();
    void openHistoryItem(const std::filesystem::path &url);

    // Opens a selection unless another capture flow is busy (false then); the handler gets the
    // outcome after `session()` is clear again, so it may open the next one.
    bool beginSelection(SelectionSession::Mode mode,
                        std::optional<SelectionSession::FrozenBackground> frozen,
                        std::function<void(const SelectionSession::Outcome &)> handler);
    // Waits, captures the screen-space rectangle and runs the pipeline (or reports the failure).
    void snapRect(const QRectF &screenRect, Landed landed = {});
    // The post-capture pipeline.
    void handle(const CapturedImage &capture, const Landed &landed = {});
    void recordCapture(const std::string &kind, bool ok, const std::optional<std::string> &reason,
                       std::optional<long long> ms);

    // Starts a recording of a selected area, or stops the one that runs (whatever `gif` says).
    void toggleRecording(bool gif);
    // The recorder's finished temporary movie: into the library, or first into a GIF.
    void recordingFinished(const std::filesystem::path &movURL, bool gif);

    SelectionSession *session() const { return session_; }
    const std::optional<QRectF> &lastAreaRect() const { return lastAreaRect_; }

    void setEngine(Engine engine) { engine_ = std::move(engine); }
    // Back to the first-use state (tests): no session, no previous area, the live engine.
    void resetForTesting();

private:
    CaptureCoordinator();
    void captureAreaFrozen(Landed landed = {});
    // A window capture where the desktop, not the overlay, picks the window (a Wayland session).
    void captureWindowFromDesktop(Landed landed);
    void cropFrozen(const QRectF &screenRect, const CapturedImage &photograph, QScreen *screen,
                    const Landed &landed = {});
    void snapWindow(const CaptureWindow &window, const std::optional<CursorOverlay> &cursor,
                    Landed landed);
    // Tells `landed` (when given) how a capture ended.
    static void land(const Landed &landed, Landing::Kind kind,
                     std::optional<std::filesystem::path> file = std::nullopt, QSize size = {});
    // The pointer overlay when the settings draw the pointer into window captures.
    std::optional<CursorOverlay> cursorNow();
    // Whether a selection or the desktop's window chooser is open.
    bool flowOpen() const;
    // A capture cannot start while another capture flow is open or a recording runs.
    bool busy() const;
    void runCountdown(int secondsLeft, const QRectF &screenRect);
    void recognizeArea(const QRectF &screenRect);
    void deliverRecognizedText(const QString &text);
    void startRecording(const QRectF &screenRect, bool gif);
    void finishGif(const std::filesystem::path &movURL, const std::filesystem::path &gifURL,
                   const std::optional<std::string> &conversionError, long long startedMs);
    void afterRecordingActions(const std::filesystem::path &url);
    // What a finished recording's card shows: a GIF's picture, a movie's first picture.
    static std::optional<CapturedImage> recordingCard(const std::filesystem::path &url);
    void recordExport(const std::string &format, bool ok, const std::optional<std::string> &reason,
                      std::optional<long long> ms);

    SelectionSession *session_ = nullptr;
    // While the desktop's window chooser is up.
    bool desktopPickOpen_ = false;
    std::optional<QRectF> lastAreaRect_;
    Engine engine_;
    // The program's own windows, hidden from a full-screen or window capture until it is taken.
    OwnWindows::HiddenWhileCapturing ownWindows_;
};

} // namespace pictavo
