#pragma once

#include <cstddef>
#include <cstdint>

namespace pictavo::term {

// Feeds fuzz input to a fresh terminal in slices whose sizes the input itself chooses, with
// resizes (followed by a checkpoint round trip) where the input asks for them, and checks the
// invariants after every step (cursor inside the grid, ring within its capacity, the screen and
// the viewport inside the ring, reflowed lines as wide as the screen, the image-line count, equal
// checkpoint records); stops the process on a violation. Returns 0.
int fuzzTerminalFeed(const std::uint8_t *data, std::size_t size);

} // namespace pictavo::term

// libFuzzer's start-up hook: points HOME and the XDG folders at a temporary folder.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);
