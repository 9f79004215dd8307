/*
 * Tracks whether a single click still waits for its menu: a double or right click clears the wait,
 * so a timer that runs out afterwards opens nothing.
 */
#include "app/status/StatusClick.h"

namespace pictavo {

StatusClick::Action StatusClick::clicked(Kind kind) {
    switch (kind) {
    case Kind::trigger:
        pending_ = true;
        return Action::armMenuTimer;
    case Kind::doubleClick:
        pending_ = false;
        return Action::showLastEditor;
    case Kind::context:
        pending_ = false;
        return Action::openMenuNow;
    case Kind::middle:
        return Action::none;
    }
    return Action::none;
}

bool StatusClick::timerFired() {
    const bool open = pending_;
    pending_ = false;
    return open;
}

} // namespace pictavo
