/*
 * Decides whether a key press activates a control; the event overload passes its key and modifiers
 * to the other, which holds the rule.
 */
#include "kit/controls/ActivationKeys.h"

#include <QKeyEvent>

namespace pictavo::ActivationKeys {

bool activates(int key, Qt::KeyboardModifiers modifiers) {
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    return key == Qt::Key_Return || key == Qt::Key_Space || key == Qt::Key_Enter;
}

bool activates(const QKeyEvent &e) {
    return activates(e.key(), e.modifiers());
}

} // namespace pictavo::ActivationKeys
