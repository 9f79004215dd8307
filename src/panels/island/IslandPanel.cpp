/*
 * Records the last frame and the visibility; hiding leaves the frame as it was.
 */
#include "panels/island/IslandPanel.h"

namespace pictavo {

void EmptyIslandPanel::show(const QRectF &frame) {
    frame_ = frame;
    showing_ = true;
}

void EmptyIslandPanel::hide() {
    showing_ = false;
}

} // namespace pictavo
