#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace pictavo {

// Feedback for long operations: an error, a busy sheet that blocks a window, and a busy card in
// a window's corner that leaves it usable. The busy forms return the callback that ends them;
// ending after the window has gone does nothing. Main thread only.
namespace EditorWorkflowFeedback {

// A window-modal alert on the window; when there is no window, or it already shows a sheet, a
// two-second toast with the title and the detail.
void showError(const QString &title, const QString &detail, QWidget *window);

std::function<void()> beginTask(const QString &title, QWidget *window);
std::function<void()> beginBackgroundTask(const QString &title, QWidget *window);

// Whether a window-modal dialog is showing on the window.
bool hasSheet(const QWidget *window);

} // namespace EditorWorkflowFeedback
} // namespace pictavo
