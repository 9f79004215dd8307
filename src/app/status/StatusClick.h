#pragma once

namespace pictavo {

// How the tray icon's clicks become actions. The tray reports a double click as a first click
// and then the double click: a single click therefore waits one double-click interval before
// the menu opens, and a double click within it opens the last editor instead.
class StatusClick {
public:
    enum class Kind { trigger, doubleClick, context, middle };
    enum class Action { none, armMenuTimer, showLastEditor, openMenuNow };

    // What to do for a click; `armMenuTimer` asks the caller to start (or restart) the timer.
    Action clicked(Kind kind);
    // The interval ended: whether the menu opens now.
    bool timerFired();

    bool menuPending() const { return pending_; }

private:
    bool pending_ = false;
};

} // namespace pictavo
