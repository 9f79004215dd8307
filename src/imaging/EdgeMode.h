#pragma once

namespace pictavo {

// What a neighbourhood filter sees beyond the image's edge.
enum class EdgeMode {
    transparent, // clear pixels: blurs fade out at the border, erosion eats in from it
    extend, // the edge pixels repeated outward ("clamped to extent"): borders keep their colour
};

} // namespace pictavo
