#pragma once

#include "canvas/interaction/KeyDecision.h"

#include <set>
#include <string>

class QKeyEvent;
class QWidget;

namespace pictavo {

class CanvasView;

// Carries out what KeyDecision decides on a canvas, with the key-debug trace of the arrows.
namespace KeyCommands {

// A widget that is, or lies inside, a widget carrying this property set to true is part of the
// terminal pane: command shortcuts typed there stay there.
inline constexpr const char *terminalPaneProperty = "pictavoTerminalPane";

KeyPress press(const QKeyEvent &event);
KeyContext context(CanvasView &canvas);
// Where the keyboard is, seen from the canvas's window: a text-entry widget, or the terminal.
ShortcutContext commandContext(CanvasView &canvas, const QWidget *focus);

// A plain key; false when the key is not the canvas's (the widget's default handling follows).
bool keyDown(CanvasView &canvas, const KeyPress &press);
// Space going up ends the pan; false for every other key.
bool keyUp(CanvasView &canvas, const KeyPress &press);
// A command shortcut; true when the canvas handled it.
bool perform(CanvasView &canvas, const KeyPress &press, const ShortcutContext &context);

// "[1, 3]" and "1.0" / "-10.0" / "0.25", as the key-debug lines write them.
std::string indexList(const std::set<std::int64_t> &indices);
std::string decimal(double value);

} // namespace KeyCommands
} // namespace pictavo
