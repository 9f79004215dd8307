#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <Qt>

class QObject;
class QWidget;

namespace pictavo {

// Input delivered to a top-level window as if a person gave it, and the hit test a click meets,
// for the control server's drivers and probes. Points are in the window's coordinates: top
// left origin, y down. Main thread.
namespace WindowInput {

// The widget a click at `point` reaches: the deepest visible child there, the window itself
// where no child is, none outside the window.
QWidget *hitAt(QWidget *window, QPoint point);

// The widget's rectangle in its window's coordinates.
QRect windowRect(const QWidget *widget);

// The object's own class name without its namespaces ("IV2Seg"); "nil" for none.
QString className(const QObject *object);

// A left click at `point`: the press is delivered through the window now; the release is
// queued behind it, so a control sees a whole click once the event loop turns. False when the
// window has no native window to deliver through.
bool click(QWidget *window, QPoint point);

// A key press (and its release) with `chars` and `modifiers`, first offered to the window's
// shortcuts and then to `receiver` and its parents. True when a shortcut or a widget took it.
// Empty `chars` sends a key with no text and no key code.
bool keyEquivalent(QWidget *receiver, const QString &chars, Qt::KeyboardModifiers modifiers);

// The Qt key code for the first character of `chars` (letters as their upper case).
int keyCodeFor(const QString &chars);

} // namespace WindowInput
} // namespace pictavo
