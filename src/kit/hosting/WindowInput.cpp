#include "kit/hosting/WindowInput.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

// Qt's own entry points for input that arrives as if from the window system (QtGui exports
// them for its test library): the press goes through the window's grab and popup handling, and
// a key first meets the shortcut map, exactly as typed input does.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow *window, const QPointF &local, const QPointF &global,
                                      Qt::MouseButtons state, Qt::MouseButton button,
                                      QEvent::Type type, Qt::KeyboardModifiers mods, int timestamp);
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject *o, ulong timestamp, int k,
                                               Qt::KeyboardModifiers mods, const QString &text,
                                               bool autorep, ushort count);
QT_END_NAMESPACE

namespace pictavo::WindowInput {

QWidget *hitAt(QWidget *window, QPoint point) {
    if (!window || !window->rect().contains(point))
        return nullptr;
    QWidget *child = window->childAt(point);
    return child ? child : window;
}

QRect windowRect(const QWidget *widget) {
    const QWidget *window = widget->window();
    return {widget->mapTo(window, QPoint(0, 0)), widget->size()};
}

QString className(const QObject *object) {
    if (!object)
        return QStringLiteral("nil");
    const char *raw = typeid(*object).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void *)> demangled(
        abi::__cxa_demangle(raw, nullptr, nullptr, &status), std::free);
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled.get() : raw);
    const qsizetype cut = name.lastIndexOf(QLatin1String("::"));
    return cut < 0 ? name : name.mid(cut + 2);
}

bool click(QWidget *window, QPoint point) {
    QWindow *handle = window ? window->windowHandle() : nullptr;
    if (!handle)
        return false;
    const QPointF local(point);
    const QPointF global(window->mapToGlobal(point));
    const int stamp = int(QDateTime::currentMSecsSinceEpoch() & 0x7fffffff);
    qt_handleMouseEvent(handle, local, global, Qt::LeftButton, Qt::LeftButton,
                        QEvent::MouseButtonPress, Qt::NoModifier, stamp);
    // The release waits its turn in the queue, after whatever the press itself queued.
    QTimer::singleShot(0, handle, [handle = QPointer<QWindow>(handle), local, global, stamp] {
        if (handle)
            qt_handleMouseEvent(handle, local, global, Qt::NoButton, Qt::LeftButton,
                                QEvent::MouseButtonRelease, Qt::NoModifier, stamp + 1);
    });
    return true;
}

int keyCodeFor(const QString &chars) {
    if (chars.isEmpty())
        return 0;
    const char32_t c = chars.toUcs4().value(0);
    if (c >= U'a' && c <= U'z')
        return int(c - U'a' + Qt::Key_A);
    if (c == U'\r' || c == U'\n')
        return Qt::Key_Return;
    if (c == U'\t')
        return Qt::Key_Tab;
    if (c == 0x1b)
        return Qt::Key_Escape;
    if (c == 0x7f || c == 0x08)
        return Qt::Key_Backspace;
    return int(QChar::toUpper(c));
}

bool keyEquivalent(QWidget *receiver, const QString &chars, Qt::KeyboardModifiers modifiers) {
    if (!receiver)
        return false;
    const int key = keyCodeFor(chars);
    const ulong stamp = ulong(QDateTime::currentMSecsSinceEpoch());
    // A shortcut of the window (an action's key, a QShortcut) takes the key before any widget.
    if (key && qt_sendShortcutOverrideEvent(receiver, stamp, key, modifiers, chars, false, 1))
        return true;
    QKeyEvent press(QEvent::KeyPress, key, modifiers, chars);
    const bool handled = QCoreApplication::sendEvent(receiver, &press) && press.isAccepted();
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, chars);
    QCoreApplication::sendEvent(receiver, &release);
    return handled;
}

} // namespace pictavo::WindowInput
