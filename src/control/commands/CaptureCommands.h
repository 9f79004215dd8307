#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace pictavo {

// The commands that take a capture or open a blank canvas: "captureArea", "captureWindow",
// "newBlankCanvas" and "newBlank". Given an area, a window id or a size, they answer once the
// capture has landed or the canvas is open, on the asynchronous path of the server. Without
// one, a person chooses (the selection overlay, the new-canvas dialog): they answer {"ok": true}
// as soon as that has started, never waiting for the choice.
namespace CaptureCommands {

// How a capture ended, as the capture flows tell it.
struct Landing {
    enum class Kind { saved, unsaved, cancelled, failed, refused };
    Kind kind = Kind::cancelled;
    std::string file; // the library file, when saved
    int pixelWidth = 0;
    int pixelHeight = 0;
};
using Landed = std::function<void(const Landing &)>;

// An area of the screen in X's own coordinates: points from the top-left corner of the primary
// screen, y growing downward (as `import -crop` and `xwininfo` give them).
struct Area {
    double x = 0, y = 0, width = 0, height = 0;
};

// A canvas size in pixels.
struct CanvasSize {
    int width = 0, height = 0;
};

// What the application installs: the capture flows and the new-canvas flow. Each tells its
// callback once, on the main thread.
struct Hooks {
    // The area: without one, the interactive selection.
    std::function<void(std::optional<Area>, Landed)> captureArea;
    // The window of that X window id, or false when none such is on screen; without one, the
    // interactive window selection.
    std::function<bool(std::optional<std::uint32_t> window, Landed)> captureWindow;
    // A blank canvas of that size, or, without one, the new-canvas dialog; the callback gets
    // the size opened, or none (cancelled, or no canvas could be made).
    std::function<void(std::optional<CanvasSize>, std::function<void(std::optional<CanvasSize>)>)>
        newBlankCanvas;
};

bool serves(const std::string &cmd);

// Reads the request, starts the flow and calls `done` once with the reply (at once when the
// arguments are refused or a person is to choose). False when `cmd` is not one of these commands.
bool start(const std::string &cmd, const nlohmann::json &request, const Hooks &hooks,
           std::function<void(nlohmann::json)> done);

nlohmann::json landingReply(const Landing &landing);

} // namespace CaptureCommands

} // namespace pictavo
