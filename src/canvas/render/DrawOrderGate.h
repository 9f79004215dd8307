#pragma once

#include <QRectF>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

class QPainter;

namespace pictavo {

// Where each step of a canvas pass sits in its drawing order, as a slot: 0 for the fills under
// everything, 2c for the card standing before annotation c, 2i + 1 for annotation i (or the
// knockout group it starts), `lastSlot` for what lies over every annotation. A gate is told each
// slot before its step is drawn and may narrow the painter's clip for it: where a picture of the
// steps below some annotation stands in for them, those steps are not drawn there again.
class DrawOrderGate {
public:
    static constexpr std::int64_t lastSlot = std::numeric_limits<std::int64_t>::max();
    static std::int64_t cardSlot(std::size_t card) { return 2 * std::int64_t(card); }
    static std::int64_t annotationSlot(std::size_t i) { return 2 * std::int64_t(i) + 1; }

    virtual ~DrawOrderGate() = default;
    // Before the step at `slot`, in increasing order. `enter`: the painter's clip may have been
    // put back since the last call (a restore), so it must be set again. Returns the areas the
    // step may draw in (canvas points) when they differ from the last ones returned, or when
    // `enter`; nothing when they did not change.
    virtual const std::vector<QRectF> *before(QPainter &p, std::int64_t slot, bool enter) = 0;
};

} // namespace pictavo
