/*
 * Filters key presses for the whole application, consuming Ctrl+Q and sending undo and redo to an
 * editor's canvas when neither a text field nor an editor window in front takes them. The filter
 * gathers the focus, the key window and the registered editors, and decideUndoTarget picks among
 * them from plain flags. Returning false lets the event continue to its widget; returning true
 * ends it there.
 */
#include "app/shell/ApplicationShortcuts.h"

#include "canvas/CanvasView.h"
#include "editor/window/AnnotationEditor.h"
#include "editor/window/EditorRegistry.h"
#include "platform/DebugLog.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace pictavo {

namespace {

// A focused text field and whether it can undo (or redo) now.
bool focusedTextField(QWidget *focus, bool redo, bool *canDo) {
    if (auto *line = qobject_cast<QLineEdit *>(focus)) {
        *canDo = redo ? line->isRedoAvailable() : line->isUndoAvailable();
        return true;
    }
    if (auto *text = qobject_cast<QTextEdit *>(focus)) {
        *canDo = redo ? text->document()->isRedoAvailable() : text->document()->isUndoAvailable();
        return true;
    }
    if (auto *plain = qobject_cast<QPlainTextEdit *>(focus)) {
        *canDo = redo ? plain->document()->isRedoAvailable() : plain->document()->isUndoAvailable();
        return true;
    }
    // The spin box keeps its line edit protected, so its undo state cannot be asked; it is taken
    // as able, which leaves the key with it.
    if (qobject_cast<QAbstractSpinBox *>(focus)) {
        *canDo = true;
        return true;
    }
    return false;
}

// Without an active window the first visible top-level one is closed instead. If none is visible
// nothing happens, though the key is still consumed.
void closeFrontWindowKeepRunning() {
    QWidget *window = QApplication::activeWindow();
    if (!window)
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->isWindow()) {
                window = w;
                break;
            }
    if (window)
        window->close();
}

} // namespace

ApplicationShortcuts::UndoTarget ApplicationShortcuts::decideUndoTarget(bool textFieldFocused,
                                                                        bool textFieldCanUndo,
                                                                        bool keyWindowIsEditor,
                                                                        bool hasCommandTarget,
                                                                        bool hasOpenEditor) {
    // A focused field with nothing to undo does not hold the key: in an editor window the choice
    // becomes keyEditor, elsewhere commandTarget, then lastEditor.
    if (textFieldFocused && textFieldCanUndo)
        return UndoTarget::textField;
    if (keyWindowIsEditor)
        return UndoTarget::keyEditor;
    if (hasCommandTarget)
        return UndoTarget::commandTarget;
    return hasOpenEditor ? UndoTarget::lastEditor : UndoTarget::none;
}

void ApplicationShortcuts::install() {
    // The application object owns the filter, so it must exist before this call.
    qApp->installEventFilter(new ApplicationShortcuts(qApp));
}

bool ApplicationShortcuts::eventFilter(QObject *watched, QEvent *event) {
    // Qt offers a key press to the window object before the focused widget; only the widget's turn
    // is acted on.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // The explicit Ctrl+Q test covers platforms whose Quit standard key has no such binding.
    if (key->matches(QKeySequence::Quit) ||
        (key->key() == Qt::Key_Q && key->modifiers() == Qt::ControlModifier)) {
        closeFrontWindowKeepRunning();
        return true;
    }
    const bool undo = key->matches(QKeySequence::Undo);
    const bool redo = key->matches(QKeySequence::Redo);
    if (!undo && !redo)
        return false;
    QWidget *focus = QApplication::focusWidget();
    bool canDo = false;
    const bool text = focusedTextField(focus, redo, &canDo);
    QWidget *keyWindow = QApplication::activeWindow();
    AnnotationEditor *keyEditor = keyWindow ? AnnotationEditor::editorFor(keyWindow) : nullptr;
    EditorRegistry &registry = EditorRegistry::shared();
    AnnotationEditor *target = AnnotationEditor::from(registry.commandTarget);
    AnnotationEditor *last =
        registry.editors().empty() ? nullptr : AnnotationEditor::from(registry.editors().back());
    switch (decideUndoTarget(text, canDo, keyEditor != nullptr, target != nullptr, last)) {
    case UndoTarget::textField:
    case UndoTarget::keyEditor:
        // The field, and the editor window's own key handling, take it as usual.
        return false;
    case UndoTarget::commandTarget:
        break;
    case UndoTarget::lastEditor:
        target = last;
        break;
    case UndoTarget::none:
        return false;
    }
    // A target without a canvas leaves the key unhandled.
    if (!target || !target->canvas())
        return false;
    redo ? target->canvas()->redo() : target->canvas()->undo();
    return true;
}

} // namespace pictavo
