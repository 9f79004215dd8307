#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pictavo {

// Stored shortcuts keep the other platform's virtual key codes (so that stored and synced
// shortcuts stay valid); X knows keys by their keycode, a key position. One table pairs the two
// by position, so the key at a place on the keyboard keeps its stored code whatever the layout.
namespace KeyNames {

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

} // namespace KeyNames

} // namespace pictavo
