#pragma once

namespace pictavo {

// Puts the processor's vector unit back into its clean state before a hot scalar loop.
//
// Code that writes the upper halves of the 256- or 512-bit vector registers and returns without a
// `vzeroupper` (hand-written or differently compiled code in the libraries a GUI process loads;
// creating the X11 platform of the GUI application is one such place) leaves that state dirty
// for the thread. Processors with AVX-512 then run every later SSE-encoded instruction, which our
// scalar floating point is, with a merge into the full register: plain arithmetic loops become
// several times slower until some code clears the state again (glibc's exp happens to, most of
// the library does not). Calling this at the entry of a hot loop, on the thread that runs it,
// makes the loop's speed independent of what ran before. A no-op on processors without AVX.
void clearUpperVectorState();

} // namespace pictavo
