#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace pictavo::KitIcons {

// A platform symbol drawn through the bundled icon set, `pointSize` points square in `tint`,
// at the device pixel ratio given. A symbol the table does not know gives a null pixmap and one
// diagnostic line per name.
QPixmap symbol(const QString &name, double pointSize, const QColor &tint, double dpr = 2.0);

// The same as an icon, for buttons and menu items.
QIcon icon(const QString &name, double pointSize, const QColor &tint);

// A template image in one colour: its shape (alpha) filled with `tint`.
QPixmap tinted(const QPixmap &templ, const QColor &tint);

} // namespace pictavo::KitIcons
