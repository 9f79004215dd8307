#pragma once

#include <QPointF>
#include <functional>
#include <memory>

namespace pictavo {

// Pointer movement and button presses anywhere on the X display, whichever window has them:
// XInput2 raw events selected on the root window, read on the main thread. Shared by every
// global pointer watcher (the shake gesture, click ripples). Unavailable without an X11 session
// or without XInput 2.
class PointerHook {
public:
    struct Event {
        enum class Kind { motion, press, release, scroll };
        Kind kind = Kind::motion;
        QPointF position;         // display space (top-left origin), points
        bool buttonsDown = false; // the left, middle or right button is held
        int button = 0;           // pressed or released: 1 left, 2 middle, 3 right; scroll: 4 to 7
    };
    using Handler = std::function<void(const Event &)>;

    static PointerHook &shared();

    // Installs the handler and returns its token; 0 when the hook cannot be installed. The hook
    // connects to the display on the first subscription and stays for the process's life.
    int subscribe(Handler handler);
    void unsubscribe(int token);

    // Whether the hook is connected and listening.
    bool isRunning() const;

    ~PointerHook();

private:
    PointerHook();
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace pictavo
