#pragma once

#include <chrono>

namespace pictavo {

// Host time in seconds on the steady clock: what the track's wall-clock phases and a player
// without sound keep time with.
inline double hostSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace pictavo
