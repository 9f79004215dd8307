#include "foundation/Toast.h"

#include "foundation/Localization.h"
#include "foundation/ToastPanel.h"

#include <QGuiApplication>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <algorithm>

namespace pictavo::Toast {

namespace {
std::vector<QWidget *> &panelList() {
    static std::vector<QWidget *> list;
    return list;
}

constexpr int kFadeMs = 300;
} // namespace

const std::vector<QWidget *> &panels() {
    return panelList();
}

void show(const QString &message, double duration) {
    const QString text = LE(message);
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;

    auto *panel = new ToastPanel(text);
    const QRect visible = screen->availableGeometry();
    const int x = visible.x() + (visible.width() - panel->width()) / 2;
    // The capsule's bottom edge sits 100 points above the bottom of the visible area.
    const int y = visible.y() + visible.height() -
                  static_cast<int>(ToastPanel::bottomGap - ToastPanel::margin) - panel->height();
    panel->move(x, y);
    panel->show();
    panelList().push_back(panel);

    const int visibleMs = duration <= 0 ? 0 : static_cast<int>(duration * 1000.0 + 0.5);
    QPointer<QWidget> guard(panel);
    QTimer::singleShot(visibleMs, panel, [panel] {
        auto *fade = new QPropertyAnimation(panel, "windowOpacity", panel);
        fade->setDuration(kFadeMs);
        fade->setStartValue(1.0);
        fade->setEndValue(0.0);
        QObject::connect(fade, &QPropertyAnimation::finished, panel, [panel] {
            auto &list = panelList();
            // Identity, not equality: only this panel leaves the list.
            list.erase(std::remove(list.begin(), list.end(), panel), list.end());
            panel->hide();
            panel->deleteLater();
        });
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

} // namespace pictavo::Toast
