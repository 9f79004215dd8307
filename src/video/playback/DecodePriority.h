#pragma once

namespace pictavo {

// Decoding ahead of what is asked for (a fetcher's frames after the one shown) yields to the GUI
// thread: its ticks and paints come first on a busy machine. A player's decoding, whose frames
// are due at their times, does not. The nice value given to such threads.
constexpr int decodeNiceness = 4;

// Lowers the calling thread to decodeNiceness. Threads it makes afterwards (a decoder's own
// threads are made by the thread that opens it) take the same priority.
void yieldToTheGUIThread();

// Keeps the calling thread's priority but lets it wait its turn when it is woken: the GUI thread
// that hands it work (taking a frame wakes the decoder) is not put off the processor by it, which
// took milliseconds out of a display tick. Threads it makes afterwards do the same.
void waitYourTurnWhenWoken();

} // namespace pictavo
