#pragma once

#include <QString>
#include <cstdint>

namespace pictavo::KeystrokeText {

// A key press as the keystroke display shows it: the held modifiers as ⌃ ⌥ ⇧ ⌘ (in that order,
// with the stored flags: Super is ⌃, Alt ⌥, Shift ⇧, Ctrl ⌘), then the key: a symbol for
// Return, Tab, Space, Backspace, Escape, Delete and the arrows, else the key's character
// upper-cased; the parts joined by single spaces. `keysym` is the key's unshifted X keysym.
QString format(std::uint32_t keysym, std::uint64_t flags);

} // namespace pictavo::KeystrokeText
