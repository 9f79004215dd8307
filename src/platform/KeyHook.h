#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace pictavo {

// Key presses and releases anywhere on the X display, whichever window has the keyboard:
// XInput2 raw key events selected on the root window, read on the main thread. Each event
// carries the stored modifier flags held after it (see KeyNames: command is Ctrl, control is
// Super, option is Alt) and whether the key is a modifier (Caps Lock and NumLock included).
// Unavailable without an X11 session or without XInput 2.
class KeyHook {
public:
    struct Event {
        bool press = true;
        bool modifierKey = false;
        std::uint32_t keysym = 0;
        std::uint64_t flags = 0; // shift 0x20000, control 0x40000, option 0x80000, command 0x100000
    };
    using Handler = std::function<void(const Event &)>;

    static KeyHook &shared();

    // Installs the handler and returns its token; 0 when the hook cannot be installed.
    int subscribe(Handler handler);
    void unsubscribe(int token);

    // The flags a keysym stands for when its key is held (0 for keys that are no modifier).
    static std::uint64_t flagsOfKeysym(std::uint32_t keysym);
    static bool isModifierKeysym(std::uint32_t keysym);

    ~KeyHook();

private:
    KeyHook();
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace pictavo
