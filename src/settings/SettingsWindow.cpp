#include "settings/SettingsWindow.h"

#include "foundation/Localization.h"
#include "kit/KitHooks.h"
#include "kit/hosting/BlendScroller.h"
#include "kit/hosting/OverlayScrollers.h"
#include "settings/SettingsView.h"

#include <QAbstractScrollArea>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace pictavo {

SettingsWindow &SettingsWindow::shared() {
    static SettingsWindow controller;
    return controller;
}

void SettingsWindow::show() {
    if (!window_) {
        auto *w = new QWidget(nullptr, Qt::Window);
        w->setObjectName(QStringLiteral("PictavoSettings"));
        w->setMinimumSize(720, 480);
        auto *layout = new QVBoxLayout(w);
        layout->setContentsMargins(0, 0, 0, 0);
        view_ = new SettingsView(tabModel_, w);
        layout->addWidget(view_);
        w->resize(760, 520);
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            const QRect avail = screen->availableGeometry();
            w->move(avail.center() - QPoint(760 / 2, 520 / 2));
        }
        window_ = w;
    }
    window_->setWindowTitle(L10n::shared().string("settings.windowTitle"));
    window_->show();
    window_->raise();
    window_->activateWindow();
    QPointer<QWidget> w = window_;
    QTimer::singleShot(0, w, [w] {
        if (w)
            forceOverlayScrollers(w);
    });
}

std::string SettingsWindow::openFromControl(std::optional<int> index) {
    show();
    if (index)
        debugSelectTab(*index);
    return debugSelectedTab();
}

void SettingsWindow::installHooks() {
    KitHooks::shared().openSettings = [] { SettingsWindow::shared().show(); };
}

void SettingsWindow::debugSelectTab(int index) {
    tabModel_.setTab(SettingsTabs::atClampedIndex(index));
}

std::string SettingsWindow::debugSelectedTab() const {
    return std::string(SettingsTabs::rawValue(tabModel_.tab()));
}

void SettingsWindow::forceOverlayScrollers(QWidget *root) {
    if (!root)
        return;
    std::vector<QWidget *> stack{root};
    while (!stack.empty()) {
        QWidget *w = stack.back();
        stack.pop_back();
        auto *area = qobject_cast<QAbstractScrollArea *>(w);
        // An area that shows no bars at all (the sidebar) keeps none.
        if (area && area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff &&
            area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff &&
            !area->property("pictavoOverlayScrollers").toBool())
            area = nullptr;
        if (area) {
            // OverlayScrollers has no meta-object of its own, so a property marks the areas
            // that already carry one.
            if (!area->property("pictavoOverlayScrollers").toBool()) {
                area->setProperty("pictavoOverlayScrollers", true);
                new OverlayScrollers(area);
            }
        }
        for (QObject *child : w->children())
            if (auto *cw = qobject_cast<QWidget *>(child))
                stack.push_back(cw);
    }
}

} // namespace pictavo
