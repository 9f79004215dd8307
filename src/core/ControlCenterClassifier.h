#pragma once

#include <cstdint>
#include <vector>

namespace pictavo {

// Tells the windows of the system's control-centre process apart: its main panel, a module's
// pop-over, or anything else. All rectangles are in one global space with y growing downwards.
struct ControlCenterClassifier {
    struct Rect {
        double x = 0;
        double y = 0;
        double width = 0;
        double height = 0;

        double minX() const { return width < 0 ? x + width : x; }
        double maxX() const { return width < 0 ? x : x + width; }
        double minY() const { return height < 0 ? y + height : y; }
        double midX() const { return x + width / 2; }
        // Sizes are measured without regard to the sign the rectangle was given with.
        double absWidth() const { return width < 0 ? -width : width; }
        double absHeight() const { return height < 0 ? -height : height; }
        friend bool operator==(const Rect &, const Rect &) = default;
    };

    struct Window {
        std::int64_t layer = 0;
        Rect rect;
        friend bool operator==(const Window &, const Window &) = default;
    };

    struct Screen {
        Rect frame;
        // The display's top edge.
        double top() const { return frame.minY(); }
        friend bool operator==(const Screen &, const Screen &) = default;
    };

    enum class Kind { body, module, other };

    static Kind classify(const Window &window, const std::vector<Screen> &screens);
};

} // namespace pictavo
