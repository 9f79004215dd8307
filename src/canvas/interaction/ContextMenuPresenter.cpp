/*
 * Turns the menu model into live Qt menu items by walking the entries in order and calling itself
 * for each submenu, so nesting can go as deep as the model does.
 */
#include "canvas/interaction/ContextMenuPresenter.h"

#include <QAction>
#include <QMenu>

namespace pictavo::ContextMenuPresenter {

void populate(QMenu &menu, const std::vector<MenuEntry> &entries, const Run &run) {
    for (const MenuEntry &e : entries) {
        switch (e.kind) {
        case MenuEntry::Kind::separator:
            menu.addSeparator();
            break;
        case MenuEntry::Kind::submenu: {
            QMenu *sub = menu.addMenu(e.shownTitle());
            sub->setEnabled(e.enabled);
            populate(*sub, e.children, run);
            break;
        }
        case MenuEntry::Kind::action: {
            QAction *a = menu.addAction(e.shownTitle());
            a->setEnabled(e.enabled);
            // Only a checked row is made checkable, so the others are plain commands with no check
            // state.
            a->setCheckable(e.checked);
            a->setChecked(e.checked);
            a->setData(e.value);
            a->setProperty("ctxAction", e.action);
            // The lambda holds its own copies of `run`, the command and the value, so the entries
            // may be gone by the time a row is chosen.
            QObject::connect(a, &QAction::triggered, &menu,
                             [run, action = e.action, value = e.value] { run(action, value); });
            break;
        }
        }
    }
}

} // namespace pictavo::ContextMenuPresenter
