#pragma once

#include "canvas/setters/EffectSetters.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace pictavo {

class SelectionStyle;

// The style commands of the control server on the canvas: corner styles of annotations or of
// the card, and halftone changes of one annotation or of the selection.
namespace StyleCommands {

// A corner-style request as read from the command's arguments. -1 stands for "not given" (and,
// for the corner, for all four corners).
struct CornerStyleRequest {
    std::int64_t corner = -1;
    std::int64_t style = -1; // 0 square, 1 round, 2 inverted round, 3 chamfer
    double radius = -1;
    bool card = false;
    std::optional<std::vector<std::int64_t>> indices; // none: the selection
    bool operator==(const CornerStyleRequest &) const = default;
};

// Reads "corner" ("all", a number or a numeric string), "style" (a name such as "round",
// "bevel", "scoop", a number or a numeric string), "radius" (a number), "card" (true or a
// non-zero number) and "index" (one number or a list; entries that are no integers are
// dropped). A key of another type counts as absent.
CornerStyleRequest parseCornerStyle(const nlohmann::json &args);

// Gives annotations a corner style and radius (the canvas's live-corner operation).
using LiveCornerStyle = std::function<void(std::int64_t corner, std::int64_t style, double radius,
                                           const std::optional<std::vector<std::int64_t>> &)>;

// The card's corners (style and radius, no undo step) or, through `liveCorners`, those of the
// named annotations or the selection. False when the request needs live corners and none are
// installed.
bool debugSetCornerStyle(SelectionStyle &s, const nlohmann::json &args,
                         const LiveCornerStyle &liveCorners);

// The halftone of one annotation (one undo step) or, without an index, of the selection or the
// text being typed; the given values also become the next annotation's halftone. An index
// outside the document, or a number that is not finite, changes nothing: false.
bool debugSetHalftone(SelectionStyle &s, std::optional<std::int64_t> index,
                      const EffectSetters::HalftoneChange &change);

} // namespace StyleCommands
} // namespace pictavo
