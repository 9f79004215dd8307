#pragma once

#include <Qt>
#include <functional>

class QDrag;

namespace pictavo::KitDrag {

// Runs a drag started by a kit view. Every kit drag goes through here so that a test can watch
// what would be dragged without entering the platform's drag loop.
Qt::DropAction exec(QDrag *drag, Qt::DropActions supported, Qt::DropAction preferred);

using Runner = std::function<Qt::DropAction(QDrag *)>;
// Replaces the runner (nullptr restores QDrag::exec); returns the previous one.
Runner setRunner(Runner runner);

} // namespace pictavo::KitDrag
