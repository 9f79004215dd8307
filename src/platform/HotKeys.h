#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

namespace pictavo {

// System-wide key combinations: each is grabbed on the X root window, so its presses reach us
// whichever window has the keyboard. Combinations are given as stored key codes and modifier
// flags (see KeyNames). A grab holds with and without Caps Lock and NumLock. Presses arrive on
// this layer's own X connection and reach the handler in a later turn of the main loop. Main
// thread only. On a Wayland session, where no client grabs keys, the combinations go to the
// desktop's GlobalShortcuts portal where it offers one (the desktop binds them, perhaps after
// asking the user), and add() refuses them where it does not.
class HotKeys {
public:
    using Handler = std::function<void(std::uint32_t id)>;

    static HotKeys &shared();

    // The handler that pressed ids are handed to (replaces any earlier one).
    void setHandler(Handler handler);

    // Grabs the combination under `id`; false when it cannot be: no X display, a key code
    // without an X key, another id already holds it, or another client holds the combination
    // (the server's BadAccess). A
    // refused combination leaves no partial grab behind. `description` names what the
    // combination does, in English, where the desktop shows it (the GlobalShortcuts portal's
    // list of shortcuts); an X grab has no use for it.
    bool add(std::uint32_t id, std::uint16_t keyCode, std::uint64_t modifiers,
             const QString &description = {});
    // Releases the grab of `id`; unknown ids are ignored.
    void remove(std::uint32_t id);

    ~HotKeys();

private:
    HotKeys();
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace pictavo
