#include "settings/SettingsBridge.h"

#include <QTimer>

namespace pictavo {

SettingsBridge &SettingsBridge::shared() {
    static auto *bridge = new SettingsBridge;
    return *bridge;
}

void SettingsBridge::refresh() {
    if (pending_)
        return;
    pending_ = true;
    QTimer::singleShot(0, this, [this] {
        pending_ = false;
        emit changed();
    });
}

void SettingsBridge::write(const std::function<void()> &setter) {
    refresh();
    if (setter)
        setter();
}

} // namespace pictavo
