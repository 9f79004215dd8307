#pragma once

#include <QIcon>
#include <QString>

namespace pictavo {

// An icon of the desktop's icon theme that looks the theme up when it is first drawn, measured
// or asked whether it is empty, not when it is made. The tray's menu is built at every start;
// looked up then, its items' icons made the program read and hold the theme's index for a
// menu that a session may never open. Drawn, it is the icon QIcon::fromTheme(name) gives.
QIcon themeIconOnFirstUse(const QString &name);

} // namespace pictavo
