#pragma once

#include <functional>

namespace pictavo {

// Threads that give way: a thread's nice level (Linux keeps one per thread), lowered for work
// that must not take the processor from the threads a person waits on. Lowering needs no
// privilege; raising a level back would, so a lowered thread stays lowered.
namespace NiceThreads {

// The nice level of the calling thread.
int currentLevel();

// Lowers the calling thread by `steps` nice levels (at most 19); the threads it starts from then
// on inherit its level. Nothing for `steps` of 0 or less.
void lower(int steps);

// How far below the process the threads of `behindMain` run.
constexpr int behindMainSteps = 10;

// Runs `work` on a pool of background threads that run `behindMainSteps` nice levels below the
// process: long work started from the interface (listing and decoding a library) never takes
// the processor the main thread needs to turn its event loop, while on an idle machine it still
// runs at full speed.
void behindMain(std::function<void()> work);

} // namespace NiceThreads
} // namespace pictavo
