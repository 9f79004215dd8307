#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pictavo {

// Stored shortcuts keep the other platform's virtual key codes (so that stored and synced
// shortcuts stay valid); X knows keys by their keycode, a key position. One table pairs the two
// by position, so the key at a place on the keyboard keeps its stored code whatever the layout.
namespace KeyNames {

// Keys the other platform has no code for but Linux desktops use for captures get private codes
// above that platform's range (0 to 127), so stored and synced shortcuts never meet a real code:
// 0x1000 plus the key's evdev code.
inline constexpr std::uint16_t printKey = 0x1063;      // Print (SysRq)
inline constexpr std::uint16_t scrollLockKey = 0x1046; // Scroll Lock
inline constexpr std::uint16_t pauseKey = 0x1077;      // Pause (Break)
inline constexpr std::uint16_t menuKey = 0x107F;       // Menu (Compose)

// The X keycode (evdev + 8) of a stored key code; absent for a code the table has no row for.
std::optional<std::uint8_t> xKeyCode(std::uint16_t keyCode);
// The stored key code of an X keycode; absent for a key the table has no row for.
std::optional<std::uint16_t> keyCode(std::uint8_t xKeyCode);

// The stored modifier flags (shift 0x20000, control 0x40000, option 0x80000, command 0x100000)
// as X modifier masks: command is Ctrl, control is Super (Mod4), option is Alt (Mod1), shift is
// Shift. Other bits are dropped.
std::uint16_t xModifiers(std::uint64_t flags);
// The reverse, for an X key event's state; Lock, NumLock and the buttons are dropped.
std::uint64_t flags(std::uint16_t xState);

// The keysym the keyboard layout puts on a key at its base level: the X server's keymap when
// there is a display, else the default layout that xkbcommon compiles; absent when the key
// carries none.
std::optional<std::uint32_t> keysym(std::uint16_t keyCode);

// The character (UTF-8) the layout types on that key without modifiers; absent for keys that
// type none (function keys, modifiers) and keys the table does not know.
std::optional<std::string> character(std::uint16_t keyCode);

// A key's name as this desktop shows it: a fixed name for keys that type nothing or whose
// symbol is not what they type (F1, Print, Home, Tab ...), else the character the layout types
// on it upper-cased, else the layout's keysym name ("F20"), else "Key" and the code ("Key52").
std::string keyName(std::uint16_t keyCode);

// The names of the held modifiers in the order Super, Ctrl, Alt, Shift, each naming the key that
// the grab of the same flags really waits for (command is Ctrl, control is Super).
std::vector<std::string> modifierNames(std::uint64_t flags);

// A combination as every label shows it, one element per held modifier, the key's name last:
// {"Ctrl", "Shift", "2"}.
std::vector<std::string> labelParts(std::uint16_t keyCode, std::uint64_t flags);
// The same joined with "+": "Ctrl+Shift+2".
std::string label(std::uint16_t keyCode, std::uint64_t flags);

} // namespace KeyNames

} // namespace pictavo
