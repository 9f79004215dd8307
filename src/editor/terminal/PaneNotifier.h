#pragma once

#include <QString>

namespace pictavo {

// Desktop notifications of the terminal pane, through org.freedesktop.Notifications on the
// session bus. A notification with the identifier of an earlier one replaces it on screen. No
// permission step: the desktop shows or drops it. Stands in for the application's user-notifier
// service until that exists.
namespace PaneNotifier {

void post(const QString &identifier, const QString &title, const QString &body);

} // namespace PaneNotifier

} // namespace pictavo
