#pragma once

#include <Qt>

class QKeyEvent;

namespace pictavo::ActivationKeys {

// Return, Space or keypad Enter with none of Ctrl, Alt and Super held: the keys that press a
// focused kit control or row. Shift, Caps Lock and the keypad flag do not matter.
bool activates(int key, Qt::KeyboardModifiers modifiers);
bool activates(const QKeyEvent &e);

} // namespace pictavo::ActivationKeys
