#pragma once

#include "control/commands/CommandContext.h"

#include <QImage>
#include <QString>
#include <optional>

class QWidget;

namespace pictavo::UiDriverCommands {

// "uiClick" and "keyEquiv" on the target editor's window, as a person clicks and types, and
// "windowShot", a PNG of one of the application's windows.
void add(CommandBodies &bodies);

// The modifiers a "mods" list names: "cmd" Ctrl, "opt" Alt, "shift" Shift, "ctrl" Meta; other
// entries and other kinds are ignored.
Qt::KeyboardModifiers modifiersFrom(const nlohmann::json &mods);

// The first visible top-level window whose title contains `title` (every window for the empty
// text), the active window first, then in the order the windows were made.
QWidget *windowTitled(const QString &title);

// The window's pixels as the X server shows them, at its device pixel ratio; none off X, and
// none without a compositor when the window reaches past its screen (those parts would be cut).
std::optional<QImage> screenPixels(QWidget *window);

// The pixels of the X window `windowNumber`, scaled to the whole pixels of scale × its size.
// Blocks for at most 2 s: a grab that answers later is dropped. None off X, for an unknown
// window, a number outside 0 … 2³² − 1, or a scale that gives no finite positive size.
std::optional<QImage> captureWindowPixels(std::int64_t windowNumber, double scale);

} // namespace pictavo::UiDriverCommands
