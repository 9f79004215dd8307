#pragma once

#include "document/Color.h"
#include "document/payload/FrameStyle.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace pictavo {

// One finish of a device frame: the name shown in the colour chooser, the body colour and an
// optional second (accent) colour.
struct DeviceFrameColor {
    QString name;
    Color body;
    std::optional<Color> accent;

    bool operator==(const DeviceFrameColor &) const = default;
};

// The fixed finishes of the device frames that offer a choice (built once, on first use).
namespace DeviceFrameColors {
const std::vector<DeviceFrameColor> &iphone();
const std::vector<DeviceFrameColor> &imac();
const std::vector<DeviceFrameColor> &macbook();

// The table of `frame`, or nullptr for frames without finishes.
const std::vector<DeviceFrameColor> *table(FrameStyle frame);

// The finish in force: `override` when set; otherwise entry `index` (clamped into the table) of
// the frame's table; none for frames without a table.
std::optional<DeviceFrameColor> resolve(const std::optional<DeviceFrameColor> &override,
                                        FrameStyle frame, std::int64_t index);
} // namespace DeviceFrameColors

} // namespace pictavo
