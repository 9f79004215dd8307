#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace pictavo {

class CanvasView;

// The older text style codes (standard, rounded, outlined, mono, box, mono box, rounded box) as
// the three settings that now carry them: the font family, the text box and the outline width.
namespace TextStylePreset {

struct Look {
    std::optional<QString> family; // none: the default family
    bool box = false;
    double outlineWidth = 0;
    bool operator==(const Look &) const = default;
};

// The look of a code; a code outside the list is the standard look.
Look lookOf(std::int64_t code);

// Gives the selected texts the look of `code`, or, with nothing selected, makes it the next
// text's look.
void debugSetStyle(CanvasView &canvas, std::int64_t code);

} // namespace TextStylePreset
} // namespace pictavo
