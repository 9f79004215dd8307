#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// The clipboard of a Wayland desktop, set by a program that holds no keyboard focus. Qt's own
// clipboard sends the serial of the last key or button press the program received (none for a
// capture started by a desktop shortcut or the command line); the compositor refuses a selection
// with a serial it never gave this client, or one older than the current selection, so the copy
// silently does not happen. wl-copy (wl-clipboard) sets the selection through the compositor's
// data-control protocol where offered, or from a surface that takes the focus for the moment,
// and keeps serving it in the background until another copy replaces it. Main thread.
namespace pictavo::WaylandSelection {

// The wl-copy program on this session: empty off Wayland or where wl-clipboard is missing.
QString program();

// Hands `bytes` to `copier` (wl-copy) as the clipboard's content of type `mimeType`. `done` is
// told, on the main thread, whether the copier took it (it exited with status 0 within the time
// limit); on false the caller falls back to Qt's clipboard.
void offer(const QString &copier, QByteArray bytes, const QString &mimeType,
           std::function<void(bool taken)> done);

// How long the copier may take to read the bytes and take the selection.
inline constexpr int kOfferTimeoutMs = 10000;

} // namespace pictavo::WaylandSelection
