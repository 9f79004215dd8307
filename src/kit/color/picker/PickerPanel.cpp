/*
 * Shows a panel as a transient window of an editor window and undoes that link on closing.
 * Presenting closes the other visible panels, picks the parent, shows the panel and only then
 * links and centres it. A close made by another panel passes through closeEvent just like the
 * user's own, so the link is dropped and the hooks run in both cases.
 */
#include "kit/color/picker/PickerPanel.h"

#include "kit/color/picker/PickerLook.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScreen>
#include <QWindow>

namespace pictavo {

namespace {
bool isPanel(const QWidget *w) {
    const Qt::WindowType type = w->windowType();
    return dynamic_cast<const PickerPanel *>(w) || type == Qt::Tool || type == Qt::Popup ||
           type == Qt::ToolTip || type == Qt::SplashScreen || type == Qt::Dialog ||
           type == Qt::Sheet || w->testAttribute(Qt::WA_ShowWithoutActivating);
}
} // namespace

PickerPanel::PickerPanel(const QString &title) : QWidget(nullptr, Qt::Tool) {
    setWindowTitle(title);
    setAttribute(Qt::WA_DeleteOnClose, false);
    PickerLook::apply(this);
}

QWidget *PickerPanel::chooseParent() {
    if (QWidget *active = QApplication::activeWindow(); active && !isPanel(active))
        return active;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isWindow() && !isPanel(w))
            return w;
    return nullptr;
}

void PickerPanel::closeOtherPickers(const PickerPanel *except) {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *panel = dynamic_cast<PickerPanel *>(w);
            panel && panel != except && panel->isVisible())
            panel->close();
}

void PickerPanel::presentAttached() {
    closeOtherPickers(this);
    QWidget *parent = chooseParent();
    if (attachedParent_ && attachedParent_ != parent && windowHandle())
        windowHandle()->setTransientParent(nullptr);
    adjustSize();
    // Before the first show the panel may have no native window and windowHandle() may be null, so
    // linking to the parent must come after this.
    show();
    if (parent && parent != this) {
        // Called for its effect: winId() makes the parent create its native window, so that
        // windowHandle() has something to return.
        parent->winId();
        windowHandle()->setTransientParent(parent->windowHandle());
        attachedParent_ = parent;
        const QScreen *screen =
            parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            QRect g = frameGeometry();
            g.moveCenter(screen->availableGeometry().center());
            move(g.topLeft());
        }
    }
    raise();
    activateWindow();
}

void PickerPanel::windowWillClose() {
    if (windowHandle())
        windowHandle()->setTransientParent(nullptr);
    // Cleared before the hooks, so panelClosing and onClose already find no attached parent,
    // although the panel itself has not been hidden yet.
    attachedParent_ = nullptr;
    panelClosing();
    if (onClose)
        onClose();
}

void PickerPanel::closeEvent(QCloseEvent *e) {
    windowWillClose();
    QWidget::closeEvent(e);
}

} // namespace pictavo
