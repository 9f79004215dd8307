#pragma once

#include "video/timeline/TimelineRowModels.h"

#include <QKeySequence>
#include <optional>
#include <span>

namespace pictavo::TimelineShortcuts {

// The commands of video mode that have a key: the timeline's menu commands and the window's
// undo and redo.
enum class Command {
    cut,
    removeRange,
    duplicate,
    copy,
    trackSettings,
    remove,
    rippleDelete,
    audioLink,
    undo,
    redo
};

// One key of video mode. The menus show `keys` and the window runs the command for them
// wherever the focus is, except in a text being typed. Where `canvasTakes` is set, a focused
// canvas handles the key itself the usual way (its own delete, copy and undo).
struct Entry {
    Command command;
    QKeySequence keys;
    bool canvasTakes;
};

// The one table of video mode's keys.
std::span<const Entry> table();

// The command of a key press, or none.
std::optional<Command> commandFor(int key, Qt::KeyboardModifiers modifiers);

// The keys of a command (empty when it has none).
QKeySequence keysOf(Command command);

// The key of a menu command; none for a command without one.
std::optional<Command> commandOfMenu(TimelineMenuCommand menu);

// The keys a menu item of `menu` shows (empty when it shows none).
QKeySequence menuKeys(TimelineMenuCommand menu);

} // namespace pictavo::TimelineShortcuts
