/*
 * Holds the colour tables of the device frames and picks the finish to draw with. Each table is a
 * function-local static, so the references and the pointer that table hands out stay valid while
 * the program runs. resolve goes from an explicit override to the frame's table and then to an
 * index within it.
 */
#include "document/payload/DeviceFrameColor.h"

#include <algorithm>

namespace pictavo::DeviceFrameColors {

namespace {
// Leaving out `accent` gives a finish without a second colour, as in the macbook table.
DeviceFrameColor finish(const char *name, Color body, std::optional<Color> accent = {}) {
    return {QString::fromUtf8(name), body, accent};
}
Color rgb(double r, double g, double b) {
    return Color::rgba(r, g, b, 1);
}
} // namespace

const std::vector<DeviceFrameColor> &macbook() {
    static const std::vector<DeviceFrameColor> table{
        finish("シルバー", rgb(0.85, 0.85, 0.85)),
        finish("スペースブラック", rgb(0.235, 0.235, 0.245)),
    };
    return table;
}

// An entry's position is the index that resolve takes, so reordering or inserting entries changes
// which colour an existing index selects.
const std::vector<DeviceFrameColor> &imac() {
    static const std::vector<DeviceFrameColor> table{
        finish("ブルー", rgb(0.63, 0.89, 1.0), rgb(0.0, 0.47, 0.66)),
        finish("シルバー", rgb(0.82, 0.824, 0.831), rgb(0.58, 0.59, 0.6)),
        finish("パープル", rgb(0.73, 0.7, 0.86), rgb(0.36, 0.31, 0.62)),
        finish("ピンク", rgb(0.93, 0.73, 0.74), rgb(0.78, 0.27, 0.35)),
        finish("オレンジ", rgb(0.95, 0.74, 0.57), rgb(0.85, 0.39, 0.14)),
        finish("イエロー", rgb(0.95, 0.87, 0.58), rgb(0.9, 0.66, 0.1)),
        finish("グリーン", rgb(0.71, 0.82, 0.71), rgb(0.19, 0.44, 0.3)),
    };
    return table;
}

const std::vector<DeviceFrameColor> &iphone() {
    static const std::vector<DeviceFrameColor> table{
        finish("シルバー", rgb(0.68, 0.68, 0.69), rgb(0.91, 0.91, 0.92)),
        finish("コズミックオレンジ", rgb(0.85, 0.42, 0.13), rgb(0.92, 0.51, 0.2)),
        finish("ディープブルー", rgb(0.15, 0.2, 0.3), rgb(0.19, 0.25, 0.37)),
    };
    return table;
}

const std::vector<DeviceFrameColor> *table(FrameStyle frame) {
    switch (frame) {
    case FrameStyle::iphone:
        return &iphone();
    case FrameStyle::imac:
        return &imac();
    case FrameStyle::macbook:
        return &macbook();
    default:
        return nullptr;
    }
}

std::optional<DeviceFrameColor> resolve(const std::optional<DeviceFrameColor> &override,
                                        FrameStyle frame, std::int64_t index) {
    if (override)
        return override;
    const auto *t = table(frame);
    if (!t || t->empty())
        return std::nullopt;
    // The empty table has been ruled out, so `last` is at least 0 and the clamp's bounds are in
    // order. With the three iphone entries, index 7 gives entry 2 and -1 gives entry 0.
    const auto last = static_cast<std::int64_t>(t->size()) - 1;
    return (*t)[static_cast<std::size_t>(std::clamp<std::int64_t>(index, 0, last))];
}

} // namespace pictavo::DeviceFrameColors
