#pragma once

namespace pictavo {

// How long one frame of the primary screen lasts, in seconds: what drawing paced to the screen
// waits between frames. A 60 Hz frame where no screen says its rate, or says one outside
// 20–500 Hz (virtual and headless screens report 0 or nonsense). Main thread.
double primaryScreenFrameSeconds();

} // namespace pictavo
