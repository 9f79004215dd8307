/*
 * Creates the cloud history window on the first show() and brings the same one forward on later
 * calls. The QPointer turns null if the window is ever destroyed, and the next show() then makes a
 * new one.
 */
#include "cloud/history/CloudHistoryController.h"

#include "cloud/history/CloudHistoryView.h"
#include "foundation/Localization.h"

#include <QGuiApplication>
#include <QScreen>

namespace pictavo {

CloudHistoryController &CloudHistoryController::shared() {
    static CloudHistoryController controller;
    return controller;
}

void CloudHistoryController::show() {
    if (!window_) {
        auto *view = new CloudHistoryView;
        view->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                             Qt::WindowMaximizeButtonHint);
        // The title keeps the language of its making.
        view->setWindowTitle(LE(QStringLiteral("クラウド履歴")));
        view->resize(460, 520);
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            // In an area of 1920 by 1040 at the origin the centre is (959, 519), so the window
            // goes to (729, 259).
            view->move(area.center() - QPoint(460 / 2, 520 / 2));
        }
        window_ = view;
    }
    window_->show();
    // show() alone does not bring forward a window that is already open behind others.
    window_->raise();
    window_->activateWindow();
}

} // namespace pictavo
