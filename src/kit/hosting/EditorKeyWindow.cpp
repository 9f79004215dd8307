#include "kit/hosting/EditorKeyWindow.h"

#include "kit/KitHooks.h"
#include "kit/controls/EditorActionControl.h"
#include "kit/controls/EditorButton.h"
#include "kit/hosting/BackingStorePrefault.h"
#include "kit/hosting/KeyRouting.h"
#include "platform/DebugLog.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QTextEdit>
#include <QWindow>

namespace pictavo {

EditorKeyWindow::EditorKeyWindow(QWidget *parent) : QWidget(parent, Qt::Window) {
    qApp->installEventFilter(this);
}

EditorKeyWindow::~EditorKeyWindow() {
    qApp->removeEventFilter(this);
}

void EditorKeyWindow::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Sent after the native window is made and before it is mapped: its pixels' pages are
    // populated while the map and the first expose are on their way, not by the first paint.
    if (!event->spontaneous())
        BackingStorePrefault::start(*this);
}

bool EditorKeyWindow::isTextEntry(QWidget *focus) {
    if (!focus)
        return false;
    if (auto *combo = qobject_cast<QComboBox *>(focus))
        return combo->isEditable();
    return qobject_cast<QLineEdit *>(focus) || qobject_cast<QTextEdit *>(focus) ||
           qobject_cast<QPlainTextEdit *>(focus) || qobject_cast<QAbstractSpinBox *>(focus);
}

bool EditorKeyWindow::focusKeepsSpace(QWidget *focus) const {
    if (!focus)
        return false;
    if (isTextEntry(focus) || qobject_cast<QComboBox *>(focus))
        return true;
    if (dynamic_cast<EditorButton *>(focus) || dynamic_cast<EditorActionControl *>(focus))
        return true;
    return focus->property("keepsSpace").toBool();
}

bool EditorKeyWindow::routeKey(QWidget *receiver, QKeyEvent *e) {
    const KeyRouting::Keys keys{e->key(), e->modifiers(),
                                KeyRouting::capsLockFromNative(e->nativeModifiers()),
                                e->isAutoRepeat()};
    if (KeyRouting::isPlainSpace(keys) && !focusKeepsSpace(receiver) && onSpace && onSpace())
        return true;
    if (onKey && !isTextEntry(receiver) && onKey(receiver, *e))
        return true;
    switch (KeyRouting::shortcutFor(keys)) {
    case KeyRouting::Shortcut::commandS:
        return onCommandS && onCommandS(e->modifiers() & Qt::ShiftModifier);
    case KeyRouting::Shortcut::toggleInspector:
        return onToggleInspector && onToggleInspector();
    case KeyRouting::Shortcut::toggleSidebar:
        return onToggleSidebar && onToggleSidebar();
    case KeyRouting::Shortcut::openSettings:
        if (KitHooks::shared().openSettings)
            KitHooks::shared().openSettings();
        else
            DebugLog::log("kit: settings requested but no settings hook is installed");
        return true;
    case KeyRouting::Shortcut::none:
        break;
    }
    return false;
}

bool EditorKeyWindow::debugKeyEquivalent(const QString &chars, Qt::KeyboardModifiers mods) {
    if (chars.isEmpty())
        return false;
    // Printable keys carry their upper-case character's code as their key.
    const int key = chars.at(0).toUpper().unicode();
    QWidget *focus = QApplication::focusWidget();
    QWidget *target = focus && focus->window() == this ? focus : this;
    // The override first, as for a typed key: a widget that accepts it takes the key press
    // rather than a shortcut; this window has no shortcuts of its own, so the press follows.
    QKeyEvent override(QEvent::ShortcutOverride, key, mods, chars);
    QCoreApplication::sendEvent(target, &override);
    // Delivery propagates an ignored press up the parents; it ends accepted only when
    // something took it (this window's routing included).
    QKeyEvent press(QEvent::KeyPress, key, mods, chars);
    return QCoreApplication::sendEvent(target, &press) && press.isAccepted();
}

bool EditorKeyWindow::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto *w = static_cast<QWidget *>(watched);
        // A key press travels up the parents when ignored; route it once, at its first
        // receiver (the focus widget, or the window itself).
        const bool first =
            w == QApplication::focusWidget() || (w == this && !QApplication::focusWidget());
        if (first && w->window() == this)
            return routeKey(w, static_cast<QKeyEvent *>(event));
    }
    if (event->type() == QEvent::MouseMove && !inMouseDispatch_ && onMouseMoved && windowHandle() &&
        watched == windowHandle()) {
        // Let the widgets have the move first, then report it.
        inMouseDispatch_ = true;
        watched->event(event);
        inMouseDispatch_ = false;
        onMouseMoved(*static_cast<QMouseEvent *>(event));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace pictavo
