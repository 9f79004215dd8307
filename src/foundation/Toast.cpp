#include "foundation/Toast.h"

#include "foundation/Localization.h"
#include "foundation/ToastPanel.h"

#include <QGuiApplication>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <optional>

namespace pictavo::Toast {

namespace {
std::vector<QWidget *> &panelList() {
    static std::vector<QWidget *> list;
    return list;
}

constexpr int kFadeMs = 300;

std::optional<bool> &compositorPlacesForTesting() {
    static std::optional<bool> placed;
    return placed;
}

// A Wayland compositor places every window itself (sway centres them all) and keeps no position
// a client asks for, so toasts cannot stand one above another there: the newest is the one
// shown, those before it wait hidden behind it while their time runs.
bool compositorPlaces() {
    return compositorPlacesForTesting().value_or(
        QGuiApplication::platformName().startsWith(QLatin1String("wayland")));
}

// Where a toast of `size` goes on the visible area: centred, its capsule's bottom edge 100
// points above the bottom, or above the toasts already there, so that none covers another.
QPoint placeFor(QSize size, const QRect &visible) {
    const int x = visible.x() + (visible.width() - size.width()) / 2;
    const int y = visible.y() + visible.height() -
                  static_cast<int>(ToastPanel::bottomGap - ToastPanel::margin) - size.height();
    QRect frame(QPoint(x, y), size);
    // Each pass lifts it over one toast in its way; as many passes as there are toasts.
    for (std::size_t pass = 0; pass <= panelList().size(); ++pass) {
        const auto inTheWay = std::find_if(panelList().begin(), panelList().end(), [&](QWidget *w) {
            return w->geometry().intersects(frame);
        });
        if (inTheWay == panelList().end())
            break;
        frame.moveBottom((*inTheWay)->geometry().top() - 1);
    }
    // Past the top of the screen it stays at the top, over the highest.
    if (frame.top() < visible.top())
        frame.moveTop(visible.top());
    return frame.topLeft();
}
} // namespace

const std::vector<QWidget *> &panels() {
    return panelList();
}

void setCompositorPlacesForTesting(std::optional<bool> places) {
    compositorPlacesForTesting() = places;
}

void show(const QString &message, double duration) {
    const QString text = LE(message);
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;

    const QRect visible = screen->availableGeometry();
    auto *panel = new ToastPanel(text, std::max(visible.width() - 2 * ToastPanel::screenMargin, 1));
    panel->move(placeFor(panel->size(), visible));
    if (compositorPlaces())
        for (QWidget *before : panelList())
            before->hide();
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
            const bool wasShown = panel->isVisible();
            list.erase(std::remove(list.begin(), list.end(), panel), list.end());
            panel->hide();
            panel->deleteLater();
            // The one it hid comes back for the rest of its time.
            if (compositorPlaces() && wasShown && !list.empty())
                list.back()->show();
        });
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

} // namespace pictavo::Toast
