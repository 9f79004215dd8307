#include "video/timeline/TimelineShortcuts.h"

#include <algorithm>
#include <array>

namespace pictavo::TimelineShortcuts {

namespace {

// Alt with a click or a drag belongs to the window manager on Linux desktops (Openbox, Xfce,
// KDE and GNOME move windows with it), so the range removal has a chord of its own.
const std::array<Entry, 11> &shortcutEntries() {
    static const std::array<Entry, 11> all{{
        {Command::cut, QKeySequence(Qt::CTRL | Qt::Key_B), false},
        {Command::removeRange, QKeySequence(Qt::SHIFT | Qt::ALT | Qt::Key_B), false},
        {Command::duplicate, QKeySequence(Qt::CTRL | Qt::Key_D), true},
        {Command::copy, QKeySequence(Qt::CTRL | Qt::Key_C), true},
        {Command::trackSettings, QKeySequence(Qt::CTRL | Qt::Key_I), false},
        {Command::remove, QKeySequence(Qt::Key_Delete), true},
        {Command::rippleDelete, QKeySequence(Qt::SHIFT | Qt::Key_Delete), false},
        {Command::audioLink, QKeySequence(Qt::ALT | Qt::Key_L), false},
        {Command::undo, QKeySequence(Qt::CTRL | Qt::Key_Z), true},
        {Command::redo, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), true},
        // Backspace deletes as Delete does: laptop keyboards have no Delete key.
        {Command::remove, QKeySequence(Qt::Key_Backspace), true},
    }};
    return all;
}

} // namespace

std::span<const Entry> table() {
    return shortcutEntries();
}

std::optional<Command> commandFor(int key, Qt::KeyboardModifiers modifiers) {
    // The keypad's flag says where the key is, not what it means.
    const Qt::KeyboardModifiers mods = modifiers & ~Qt::KeypadModifier;
    const QKeyCombination pressed(mods, Qt::Key(key));
    for (const Entry &e : shortcutEntries())
        if (e.keys[0] == pressed)
            return e.command;
    return std::nullopt;
}

QKeySequence keysOf(Command command) {
    const auto &all = shortcutEntries();
    const auto it =
        std::find_if(all.begin(), all.end(), [&](const Entry &e) { return e.command == command; });
    return it == all.end() ? QKeySequence() : it->keys;
}

std::optional<Command> commandOfMenu(TimelineMenuCommand menu) {
    using M = TimelineMenuCommand;
    switch (menu) {
    case M::split:
        return Command::cut;
    case M::duplicate:
        return Command::duplicate;
    case M::copy:
        return Command::copy;
    case M::remove:
        return Command::remove;
    case M::rippleDelete:
        return Command::rippleDelete;
    case M::unlinkAudio:
    case M::linkAudio:
        return Command::audioLink;
    case M::settings:
        return Command::trackSettings;
    case M::removeRange:
        return Command::removeRange;
    case M::clearKeyframes:
        break;
    }
    return std::nullopt;
}

QKeySequence menuKeys(TimelineMenuCommand menu) {
    const std::optional<Command> c = commandOfMenu(menu);
    return c ? keysOf(*c) : QKeySequence();
}

} // namespace pictavo::TimelineShortcuts
