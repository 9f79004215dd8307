#pragma once

#include "video/sources/BGRAConverter.h"

namespace pictavo {

// Frees decoded frames on a thread of its own. A frame's buffers go back to its decoder's pools,
// whose locks the decoder's own threads take while they fill and allocate (zeroing new buffers):
// the GUI thread, dropping the last hold on a frame it showed, would wait for them, and on a busy
// machine those threads yield to everything else.
namespace FrameReleaser {
void release(AVFramePtr frame);
} // namespace FrameReleaser

} // namespace pictavo
