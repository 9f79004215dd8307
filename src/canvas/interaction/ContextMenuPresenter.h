#pragma once

#include "canvas/interaction/ContextMenuModel.h"

#include <functional>

class QMenu;

namespace pictavo {

// Shows the context menu model as a QMenu: translated titles, separators, submenus, enabled and
// checked states. Each action carries its command in the "ctxAction" property and the value its
// command reads in data(); choosing it calls `run` with both.
namespace ContextMenuPresenter {

using Run = std::function<void(const QString &action, const QVariant &value)>;

void populate(QMenu &menu, const std::vector<MenuEntry> &entries, const Run &run);

} // namespace ContextMenuPresenter
} // namespace pictavo
