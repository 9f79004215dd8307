/*
 * Builds the table that maps a paint family to the function drawing its bodies, and reports the
 * families that have no entry. The table is a fresh value on every call, so a caller can change
 * its own set without touching another. The only shared state is a process-wide array of flags,
 * which lets repeated repaints skip the same family without logging it again.
 */
#include "canvas/painters/PainterSet.h"

#include "canvas/painters/CalloutPainter.h"
#include "canvas/painters/CounterPainter.h"
#include "canvas/painters/IconLibrary.h"
#include "canvas/painters/LinePainter.h"
#include "canvas/painters/MagnifierPainter.h"
#include "canvas/painters/MosaicPainter.h"
#include "canvas/painters/PencilPainter.h"
#include "canvas/painters/ShapePainter.h"
#include "canvas/painters/SpotlightVeil.h"
#include "canvas/painters/TextPainter.h"
#include "platform/DebugLog.h"

#include <array>
#include <atomic>
#include <string>

namespace pictavo {

namespace {
// Counts on card3D being the last enumerator: a family added after it would fall outside the array
// and never be logged.
constexpr std::size_t kFamilies = std::size_t(PaintFamily::card3D) + 1;
std::array<std::atomic<bool>, kFamilies> skipped{};
} // namespace

const char *paintFamilyName(PaintFamily family) {
    switch (family) {
    case PaintFamily::lines:
        return "lines";
    case PaintFamily::pencil:
        return "pencil";
    case PaintFamily::shapes:
        return "shapes";
    case PaintFamily::highlight:
        return "highlight";
    case PaintFamily::blur:
        return "blur and mosaic";
    case PaintFamily::counter:
        return "counters";
    case PaintFamily::callout:
        return "callouts";
    case PaintFamily::text:
        return "text";
    case PaintFamily::magnifier:
        return "magnifier";
    case PaintFamily::icons:
        return "icon objects";
    case PaintFamily::spotlightVeil:
        return "spotlight veil";
    case PaintFamily::card3D:
        return "3D card";
    }
    return "unknown";
}

PainterSet PainterSet::builtIn() {
    // The dispatch paints crop veils and image objects itself; the other families plug in here.
    PainterSet set;
    set.bodies[PaintFamily::shapes] = ShapePainter::drawShape;
    set.bodies[PaintFamily::highlight] = ShapePainter::drawHighlight;
    set.bodies[PaintFamily::lines] = LinePainter::drawLines;
    set.bodies[PaintFamily::pencil] = PencilPainter::drawPencil;
    set.bodies[PaintFamily::icons] = IconLibrary::paintIconObject;
    set.bodies[PaintFamily::counter] = CounterPainter::drawCounter;
    set.bodies[PaintFamily::callout] = [](const PaintCall &c) { CalloutPainter::drawCallout(c); };
    set.bodies[PaintFamily::text] = [](const PaintCall &c) { TextPainter::drawText(c); };
    set.bodies[PaintFamily::blur] = MosaicPainter::drawMosaic;
    set.bodies[PaintFamily::magnifier] = MagnifierPainter::drawMagnifier;
    // The veil takes other arguments than a body painter, so it has a member of its own and no
    // entry in the map.
    set.spotlightVeil = SpotlightVeil::draw;
    return set;
}

void noteSkippedFamily(PaintFamily family) {
    const std::size_t i = std::size_t(family);
    // The range test must come first, as it keeps the index inside the array. The exchange sets
    // the flag and returns the old value in one atomic step, so when several threads skip a family
    // at once, exactly one of them logs it.
    if (i >= kFamilies || skipped[i].exchange(true))
        return;
    DebugLog::log(std::string("canvas: no painter for ") + paintFamilyName(family) +
                  " yet; skipped");
}

} // namespace pictavo
