#pragma once

#include <QObject>

namespace pictavo {

// The application-wide keys every window of the program answers, as a menu bar would carry
// them: Ctrl+Q closes the front window and the application keeps running in the tray; undo and
// redo outside an editor window reach an editor's canvas.
class ApplicationShortcuts : public QObject {
public:
    enum class UndoTarget { textField, keyEditor, commandTarget, lastEditor, none };

    // Where an undo (or redo) goes: a focused text field that can take it, else the editor of
    // the key window, else the editor the control server addresses, else the latest editor.
    static UndoTarget decideUndoTarget(bool textFieldFocused, bool textFieldCanUndo,
                                       bool keyWindowIsEditor, bool hasCommandTarget,
                                       bool hasOpenEditor);

    // Installs the keys on the application (once, at launch).
    static void install();

    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace pictavo
