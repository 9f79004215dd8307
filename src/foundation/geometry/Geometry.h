#pragma once

namespace pictavo {

// Screen facts the capture engine needs to flip between bottom-left and top-left coordinates.
struct Geometry {
    // Height in points of the screen whose origin is (0, 0), else of the first screen; 0 when
    // no screen is attached (or no GUI application exists yet).
    static double primaryScreenHeight();
};

} // namespace pictavo
