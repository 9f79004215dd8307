#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <vector>

namespace pictavo::KitIcons {

// A platform symbol drawn through the bundled icon set, `pointSize` points square in `tint`,
// at the device pixel ratio given. A symbol the table does not know gives a null pixmap and one
// diagnostic line per name.
QPixmap symbol(const QString &name, double pointSize, const QColor &tint, double dpr = 2.0);

// Draws these symbols as symbol() does with the same size, tint and pixel ratio, on the calling
// thread (any thread), and keeps them: the first symbol() to ask for one then finds it drawn.
// Start-up draws a window's icons this way on a worker while the main thread builds the window.
void prepare(const std::vector<QString> &names, double pointSize, const QColor &tint,
             double dpr = 2.0);

// The same as an icon, for buttons and menu items.
QIcon icon(const QString &name, double pointSize, const QColor &tint);

// A template image in one colour: its shape (alpha) filled with `tint`.
QPixmap tinted(const QPixmap &templ, const QColor &tint);

} // namespace pictavo::KitIcons
