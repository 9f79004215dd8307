#pragma once

#include "terminal/core/WindowManipulationCommand.h"
#include "terminal/host/TerminalHost.h"

#include <cstdint>
#include <optional>
#include <string>

namespace pictavo::term {

// The answers to the window reports the view gives itself: the text area and the cell in device
// pixels. They are read from the metrics the view publishes for the parsing thread, never from
// the view. Every other request is refused (none).
struct WindowReports {
    static std::optional<std::string> answer(const WindowManipulationCommand &command,
                                             const UICacheSnapshot &ui, std::int64_t cols,
                                             std::int64_t rows, const std::string &csi);
};

} // namespace pictavo::term
