#pragma once

#include "foundation/Settings.h"
#include "panels/HotKeyCenter.h"
#include "platform/Defaults.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <functional>
#include <map>

namespace pictavo::test {

// A hot-key centre over the shared settings whose registrations land in a map.
struct SettingsFakeCenter {
    std::map<std::uint32_t, KeyCombo> grabbed;
    HotKeyCenter center{Settings::shared(),
                        HotKeyCenter::Registrar{[](std::function<void(std::uint32_t)>) {},
                                                [this](std::uint32_t id, const KeyCombo &c) {
                                                    grabbed[id] = c;
                                                    return true;
                                                },
                                                [this](std::uint32_t id) { grabbed.erase(id); }}};
};

// Lets queued work (the bridge's announcements, deferred deletes) run.
inline void settingsSpin(int ms = 20) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

inline bool settingsWaitFor(const std::function<bool()> &done, int ms = 3000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        settingsSpin(10);
    return done();
}

// Clears every stored preference the settings tests touch.
inline void settingsResetDefaults() {
    Defaults &d = Settings::shared().defaults();
    for (const char *key :
         {"globalShortcuts", "controlServerPort", "controlServerEnabled", "autoDeleteAfterDays",
          "exportDirectory", "permissionFlowStartedAt", "languageCode", "filenameDateFormat",
          "showInDock", "improveDataSharing"})
        d.remove(key);
}

} // namespace pictavo::test
