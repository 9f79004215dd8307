/*
 * Provides the zoom pop-up menu in three steps. items turns the zoom state into plain rows, build
 * turns rows into a QMenu whose actions report the chosen row, and popUp places that menu over its
 * button. No zooming happens here: that is left to the callback.
 */
#include "editor/wiring/ZoomMenu.h"

#include "foundation/Localization.h"

#include <QAction>
#include <QMenu>
#include <QWidget>
#include <cmath>
#include <functional>

namespace pictavo::ZoomMenu {

// The two empty Items are separators, because that is the default kind.
std::vector<Item> items(bool fitMode, double magnification) {
    // The keys are the window's own (Ctrl+9 fits, Ctrl+0 shows actual size): the menu only
    // reminds of them.
    std::vector<Item> rows{
        {Kind::zoomIn, LE(QStringLiteral("ズームイン")), QKeySequence(QStringLiteral("Ctrl+=")), 0,
         false},
        {Kind::zoomOut, LE(QStringLiteral("ズームアウト")), QKeySequence(QStringLiteral("Ctrl+-")),
         0, false},
        {},
        {Kind::fit, LE(QStringLiteral("キャンバスにフィット")),
         QKeySequence(QStringLiteral("Ctrl+9")), 0, false},
        {},
    };
    const double shown = magnification * 100;
    // A magnification of 0.996 gives 99.6, which rounds to 100 and checks that level. A non-finite
    // one becomes -1, which matches no level; lround has no defined result for it.
    const long rounded = std::isfinite(shown) ? std::lround(shown) : -1;
    for (int percent : percents)
        rows.push_back({Kind::percent, QString::number(percent) + QLatin1Char('%'),
                        percent == 100 ? QKeySequence(QStringLiteral("Ctrl+0")) : QKeySequence(),
                        percent, !fitMode && rounded == percent});
    return rows;
}

QMenu *build(const std::vector<Item> &rows, QWidget *button,
             std::function<void(const Item &)> chosen) {
    // With a button as its parent, a menu that is never shown is still deleted along with the
    // button.
    auto *menu = new QMenu(button);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (button)
        menu->setMinimumWidth(button->width());
    for (const Item &row : rows) {
        if (row.kind == Kind::separator) {
            menu->addSeparator();
            continue;
        }
        QAction *action = menu->addAction(row.title);
        action->setShortcut(row.keys);
        // Shown only: the window handles the keys itself.
        action->setShortcutContext(Qt::WidgetShortcut);
        if (row.kind == Kind::percent) {
            action->setCheckable(true);
            action->setChecked(row.checked);
        }
        // chosen and row are captured by value, so the handler does not depend on the rows
        // argument outliving this call.
        QObject::connect(action, &QAction::triggered, menu, [chosen, row] {
            if (chosen)
                chosen(row);
        });
    }
    return menu;
}

void popUp(QMenu *menu, QWidget *button) {
    if (!menu || !button)
        return;
    // Polishing applies the style first, so that the row positions are measured with it.
    menu->ensurePolished();
    const QList<QAction *> actions = menu->actions();
    // With the last row's top at 200 and a button 24 high, the menu starts 176 above the button's
    // top edge, which puts that row's top at the button's bottom edge.
    const int lastTop = actions.isEmpty() ? 0 : menu->actionGeometry(actions.back()).top();
    menu->popup(button->mapToGlobal(QPoint(0, button->height() - lastTop)));
}

} // namespace pictavo::ZoomMenu
