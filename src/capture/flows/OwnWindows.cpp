#include "capture/flows/OwnWindows.h"

#include <QApplication>
#include <algorithm>

namespace pictavo::OwnWindows {

bool isOwnWindow(const QWidget &widget) {
    if (!widget.isWindow() || widget.testAttribute(Qt::WA_DontShowOnScreen))
        return false;
    switch (widget.windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::Desktop:
    case Qt::ForeignWindow:
        return false;
    default:
        break;
    }
    // The tray icon's window lives inside the desktop's tray: hidden, it leaves the tray, and
    // showing it again does not bring it back there.
    return !widget.inherits("QSystemTrayIconSys");
}

std::vector<QWidget *> visible(const std::vector<QWidget *> &kept) {
    std::vector<QWidget *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && isOwnWindow(*w) &&
            std::find(kept.begin(), kept.end(), w) == kept.end())
            out.push_back(w);
    return out;
}

std::vector<QWidget *> over(const QRectF &displayArea) {
    std::vector<QWidget *> out;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->testAttribute(Qt::WA_DontShowOnScreen) ||
            w->windowType() == Qt::Desktop || w->windowType() == Qt::ForeignWindow ||
            w->inherits("QSystemTrayIconSys"))
            continue;
        if (QRectF(w->frameGeometry()).intersects(displayArea))
            out.push_back(w);
    }
    return out;
}

void HiddenWhileCapturing::hide(const std::vector<QWidget *> &kept) {
    hideOnly(visible(kept));
}

void HiddenWhileCapturing::hideOnly(const std::vector<QWidget *> &windows) {
    for (QWidget *w : windows) {
        if (!w->isVisible())
            continue;
        hidden_.emplace_back(w);
        w->hide();
    }
}

void HiddenWhileCapturing::restore() {
    for (const QPointer<QWidget> &w : hidden_)
        if (w)
            w->show();
    hidden_.clear();
}

} // namespace pictavo::OwnWindows
