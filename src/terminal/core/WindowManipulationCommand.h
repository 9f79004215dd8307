#pragma once

#include <cstdint>

namespace pictavo::term {

// A window operation a program asked for with CSI t, handed to the delegate's `windowCommand`.
// The host decides what to do with it: carry it out, or refuse it by doing nothing and answering
// none. The numbers are the program's own, unchecked: a host that moves or resizes anything must
// bound them first.
struct WindowManipulationCommand {
    enum class Kind : std::uint8_t {
        // With values (see `first` and `second`).
        moveWindowTo,
        resizeWindowTo,
        resizeTo,
        resizeTerminal,
        resizeToLines,
        // Without values.
        deiconifyWindow,
        iconifyWindow,
        bringToFront,
        sendToBack,
        refreshWindow,
        restoreMaximizedWindow,
        maximizeWindow,
        maximizeWindowVertically,
        maximizeWindowHorizontally,
        undoFullScreen,
        switchToFullScreen,
        toggleFullScreen,
        // Reports: a non-empty answer is sent to the program as the reply.
        reportTerminalState,
        reportTerminalPosition,
        reportTextAreaPosition,
        reportTextAreaPixelDimension,
        reportTerminalWindowPixelDimension,
        reportSizeOfScreenInPixels,
        reportCellSizeInPixels,
        reportTextAreaCharacters,
        reportScreenSizeCharacters,
        reportIconLabel,
        reportWindowTitle,
    };

    Kind kind = Kind::refreshWindow;
    // moveWindowTo: x, y; resizeWindowTo: width, height (pixels); resizeTo and resizeTerminal:
    // cols, rows; resizeToLines: lines (second unused). 0 for the kinds without values.
    std::int64_t first = 0;
    std::int64_t second = 0;

    static WindowManipulationCommand moveWindowTo(std::int64_t x, std::int64_t y) {
        return {Kind::moveWindowTo, x, y};
    }
    static WindowManipulationCommand resizeWindowTo(std::int64_t width, std::int64_t height) {
        return {Kind::resizeWindowTo, width, height};
    }
    static WindowManipulationCommand resizeTo(std::int64_t cols, std::int64_t rows) {
        return {Kind::resizeTo, cols, rows};
    }
    static WindowManipulationCommand resizeTerminal(std::int64_t cols, std::int64_t rows) {
        return {Kind::resizeTerminal, cols, rows};
    }
    static WindowManipulationCommand resizeTo(std::int64_t lines) {
        return {Kind::resizeToLines, lines, 0};
    }
    static WindowManipulationCommand plain(Kind kind) { return {kind, 0, 0}; }

    // Whether the host's answer is a reply for the program.
    bool isReport() const { return kind >= Kind::reportTerminalState; }

    bool operator==(const WindowManipulationCommand &) const = default;
};

} // namespace pictavo::term
