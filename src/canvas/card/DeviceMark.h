#pragma once

#include <QImage>

namespace pictavo {

// The mark on the back of the phone mock-up: our own neutral symbol as a flat grey silhouette
// (white 0.62) whose longer side is 512 pixels. Built once; a null image when the drawing cannot
// be read, and then tried again on the next call.
QImage deviceMark();

} // namespace pictavo
