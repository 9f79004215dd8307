#pragma once

#include "terminal/buffer/Color.h"
#include "terminal/core/TerminalOptions.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace pictavo::term {

class Terminal;

// Argument types of requirements whose producers are the window-operation, prompt-mark and
// inline-image handlers; defined there.
struct WindowManipulationCommand;
struct PromptMarker;
struct ImageSizeRequest;

// A progress report of OSC 9;4.
struct ProgressReport {
    enum class State : std::uint8_t {
        remove = 0,
        set = 1,
        error = 2,
        indeterminate = 3,
        pause = 4
    };
    static std::optional<State> stateFromRaw(std::int64_t raw) {
        if (raw < 0 || raw > 4)
            return std::nullopt;
        return State(raw);
    }

    State state = State::remove;
    std::optional<std::uint8_t> progress;

    bool operator==(const ProgressReport &) const = default;
};

// How the terminal reaches the world outside its state. Called synchronously on the thread that
// runs the terminal; the terminal holds its delegate weakly and skips every call once it is gone.
// Every requirement but `send` has a default.
class TerminalDelegate {
public:
    virtual ~TerminalDelegate() = default;

    virtual void showCursor(Terminal &) {}
    virtual void hideCursor(Terminal &) {}
    virtual void setTerminalTitle(Terminal &, const std::string &) {}
    virtual void setTerminalIconTitle(Terminal &, const std::string &) {}
    virtual std::optional<std::vector<std::uint8_t>>
    windowCommand(Terminal &, const WindowManipulationCommand &) {
        return std::nullopt;
    }
    virtual void sizeChanged(Terminal &) {}
    // Reply bytes for the program; valid only during the call.
    virtual void send(Terminal &source, std::span<const std::uint8_t> data) = 0;
    virtual void scrolled(Terminal &, std::int64_t /*yDisp*/) {}
    virtual void linefeed(Terminal &) {}
    virtual void bufferActivated(Terminal &) {}
    virtual void synchronizedOutputChanged(Terminal &, bool /*active*/) {}
    virtual void bell(Terminal &) {}
    virtual void selectionChanged(Terminal &) {}
    // Whether the program may read screen contents back (the rectangle checksum report).
    virtual bool isProcessTrusted(Terminal &) { return false; }
    // Whether the window titles may be reported back to the program; when not, the reports
    // carry an empty title.
    virtual bool allowsTitleReports(Terminal &) { return false; }
    virtual std::optional<std::pair<std::int64_t, std::int64_t>> cellSizeInPixels(Terminal &) {
        return std::nullopt;
    }
    // The widest picture, in device pixels, the host's view can show: a program's picture wider
    // than this is decoded straight to this width. None: no bound.
    virtual std::optional<std::int64_t> pictureWidthBound(Terminal &) { return std::nullopt; }
    virtual void mouseModeChanged(Terminal &) {}
    virtual void cursorStyleChanged(Terminal &, CursorStyle) {}
    virtual void hostCurrentDirectoryUpdated(Terminal &) {}
    virtual void hostCurrentDocumentUpdated(Terminal &) {}
    // idx absent: the whole palette changed.
    virtual void colorChanged(Terminal &, std::optional<std::int64_t> /*idx*/) {}
    // The three colour setters default to storing the value on the terminal.
    virtual void setForegroundColor(Terminal &source, const Color &color);
    virtual void setBackgroundColor(Terminal &source, const Color &color);
    virtual void setCursorColor(Terminal &source, const std::optional<Color> &color);
    virtual std::pair<Color, Color> getColors(Terminal &source);
    virtual void iTermContent(Terminal &, std::span<const std::uint8_t>) {}
    virtual void clipboardCopy(Terminal &, const std::vector<std::uint8_t> &) {}
    virtual std::optional<std::vector<std::uint8_t>> clipboardRead(Terminal &) {
        return std::nullopt;
    }
    virtual void notify(Terminal &, const std::string & /*title*/, const std::string & /*body*/) {}
    virtual void progressReport(Terminal &, const ProgressReport &) {}
    virtual void promptMarker(Terminal &, const PromptMarker &) {}
    // A picture at the cursor: 8-bit RGBA, 4 bytes per pixel, rows top to bottom, alpha
    // premultiplied (createImageFromBitmap), or encoded image data (createImage). While the
    // terminal's `kittyGraphics().placementContext()` is set, the picture is a graphics-protocol
    // placement: the host sizes it from the context, records it, and attaches its strips to the
    // lines, as `KittyImageInsertion` does.
    virtual void createImageFromBitmap(Terminal &, std::vector<std::uint8_t> & /*bytes*/,
                                       std::int64_t /*width*/, std::int64_t /*height*/) {}
    virtual void createImage(Terminal &, const std::vector<std::uint8_t> & /*data*/,
                             const ImageSizeRequest & /*width*/,
                             const ImageSizeRequest & /*height*/, bool /*preserveAspectRatio*/) {}
};

} // namespace pictavo::term
