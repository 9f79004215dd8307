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
    HotKeyCenter center{
        Settings::shared(),
        HotKeyCenter::Registrar{[](std::function<void(std::uint32_t)>) {},
                                [this](std::uint32_t id, const KeyCombo &c, ShortcutAction) {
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

#include "panels/HotKeyCenterActions.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <cstdlib>
#include <string>
#include <vector>

namespace pictavo::test {

// Whether the X tests can run here; otherwise why not.
inline bool settingsXReady(std::string *why) {
    if (!std::getenv("DISPLAY") || QGuiApplication::platformName() != QStringLiteral("xcb")) {
        *why = "needs an X display (the xcb platform)";
        return false;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
        *why = "needs xdotool";
        return false;
    }
    return true;
}

// Runs a tool to its end while the event loop turns; its standard output.
inline QString settingsRun(const QString &program, const QStringList &args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(5000))
        return {};
    settingsWaitFor([&] { return p.state() == QProcess::NotRunning; }, 20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Counts the capture actions that hot keys run.
struct SettingsActionsSeen {
    std::vector<std::string> calls;
    SettingsActionsSeen() {
        ShortcutEffects e;
        e.captureArea = [this] { calls.push_back("captureArea"); };
        e.captureWindow = [this] { calls.push_back("captureWindow"); };
        e.captureOCR = [this] { calls.push_back("captureOCR"); };
        HotKeyCenterActions::install(e);
    }
    ~SettingsActionsSeen() { HotKeyCenterActions::install({}); }
};

} // namespace pictavo::test
