#pragma once

#include "document/Tool.h"

#include <QString>
#include <Qt>
#include <cstdint>
#include <optional>
#include <set>

namespace pictavo {

// One key press as the canvas reads it. Qt's keys stand for the desktop codes the key-debug log
// names: Backspace is Delete, Key_Delete the forward delete, Key_Enter the keypad's Enter. Ctrl
// is the command modifier, Alt the option modifier and Meta the control modifier.
struct KeyPress {
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    bool autoRepeat = false;
    QString text; // the characters the key types (digits and tool letters)
};

// What the canvas is doing when a plain key arrives.
struct KeyContext {
    bool cropMode = false;
    bool buildingLeader = false;
    std::size_t penPoints = 0;
    std::set<std::int64_t> selection;
    bool cardSelected = false;
    bool videoMode = false;
    bool spaceHeld = false;
};

// The one thing a plain key press does.
struct KeyAction {
    enum class Kind {
        inherited,      // not the canvas's key: the widget's default handling
        swallow,        // taken, nothing happens (a held Space)
        holdSpace,      // Space goes down: the pointer pans
        togglePlayback, // Space in video mode
        exitCrop,
        finishLeader,
        dropLeader,
        finishPen, // `flag`: close the path
        dropPen,
        editText, // `index`: open the text editor on it, else inherited
        cycle,    // `flag`: forward
        deleteSelection,
        clearSelection,
        arrow,  // see the arrow fields
        preset, // `index`: the style preset
        tool,   // `tool`
    };
    Kind kind = Kind::inherited;
    bool flag = false;
    std::int64_t index = 0;
    Tool tool = Tool::select;
    // Arrows: the desktop key code (123 left, 124 right, 125 down, 126 up), the history step
    // offered first (+1 down, -1 up), the video frame step taken instead of a move, the move.
    int code = 0;
    std::optional<int> historyStep;
    std::optional<int> frameStep;
    double dx = 0, dy = 0;
};

// What surrounds the canvas when a command shortcut arrives.
struct ShortcutContext {
    bool inCanvasEditorOpen = false; // the in-place text or callout editor has the keyboard
    bool textEntryFocused = false;   // a text field, text area, spin box or editable combo
    bool terminalFocused = false;    // the keyboard is inside the terminal pane
    bool selectionEmpty = true;
};

// The one thing a command shortcut does.
struct CommandAction {
    enum class Kind {
        declined, // not for the canvas: whoever else handles the shortcut
        undo,
        redo,
        duplicate,
        toggleLock,
        group,
        ungroup,
        selectAll,
        bringForward,
        sendBackward,
        zoom,
        copy,
        cut,
        paste,
        commandKey, // `key` with `shift` offered to the editor; declined when it refuses
    };
    enum class Zoom { zoomIn, zoomOut, actual, fit };
    Kind kind = Kind::declined;
    Zoom zoom = Zoom::zoomIn;
    char key = 0;
    bool shift = false;
};

// The keyboard's rules for the canvas, as pure functions of the key and the state.
namespace KeyDecision {

// A plain key press: Space, then crop mode, the leader and the pen being built, then the key.
KeyAction keyDown(const KeyPress &press, const KeyContext &context);
// A command shortcut (Ctrl held).
CommandAction command(const KeyPress &press, const ShortcutContext &context);
// The desktop key code of an arrow key, 0 for any other key.
int arrowCode(int qtKey);

} // namespace KeyDecision
} // namespace pictavo
