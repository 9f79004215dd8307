#pragma once

namespace pictavo {

// Decoding ahead of what is asked for (a fetcher's frames after the one shown) yields to the GUI
// thread: its ticks and paints come first on a busy machine. A player's decoding, whose frames
// are due at their times, does not. The nice value given to such threads.
constexpr int decodeNiceness = 4;

// Lowers the calling thread to decodeNiceness. Threads it makes afterwards (a decoder's own
// threads are made by the thread that opens it) take the same priority.
void yieldToTheGUIThread();

} // namespace pictavo
