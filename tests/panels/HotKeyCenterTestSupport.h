#pragma once

#include "EventuallyTrue.h"
#include "panels/HotKeyCenterActions.h"
#include "panels/RadialMenuScheduler.h"

#include <QCoreApplication>
#include <QProcess>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace pictavo::test {

// A clock that moves only when told, running the tasks that fall due on the way.
class HotKeyFakeClock {
public:
    RadialMenuScheduler scheduler() {
        RadialMenuScheduler s;
        s.now = [this] { return now_; };
        s.after = [this](double seconds, std::function<void()> work) {
            auto flag = std::make_shared<bool>(false);
            tasks_.push_back({now_ + std::max(seconds, 0.0), seq_++, flag, std::move(work)});
            return flag;
        };
        return s;
    }
    double now() const { return now_; }
    void advance(double seconds) {
        const double end = now_ + seconds;
        for (;;) {
            auto next = std::min_element(tasks_.begin(), tasks_.end(), [](auto &a, auto &b) {
                return a.due != b.due ? a.due < b.due : a.seq < b.seq;
            });
            if (next == tasks_.end() || next->due > end + 1e-9)
                break;
            Task t = std::move(*next);
            tasks_.erase(next);
            now_ = std::max(now_, t.due);
            if (!*t.cancelled)
                t.work();
        }
        now_ = end;
    }
    int pending() const {
        return static_cast<int>(
            std::count_if(tasks_.begin(), tasks_.end(), [](auto &t) { return !*t.cancelled; }));
    }

private:
    struct Task {
        double due;
        long seq;
        std::shared_ptr<bool> cancelled;
        std::function<void()> work;
    };
    double now_ = 100;
    long seq_ = 0;
    std::vector<Task> tasks_;
};

// Installs effects that record their names, and restores an empty set afterwards.
class HotKeyEffectsRecorder {
public:
    HotKeyEffectsRecorder() {
        ShortcutEffects e;
        auto rec = [this](const char *name) { return [this, name] { calls.push_back(name); }; };
        e.newBlankCanvas = rec("newBlankCanvas");
        e.openFromClipboard = rec("openFromClipboard");
        e.showLast = rec("showLast");
        e.captureArea = rec("captureArea");
        e.capturePreviousArea = rec("capturePreviousArea");
        e.captureFullscreen = rec("captureFullscreen");
        e.captureWindow = rec("captureWindow");
        e.scrollCapture = rec("scrollCapture");
        e.captureWithTimer = rec("captureWithTimer");
        e.captureOCR = rec("captureOCR");
        e.toggleRecording = [this](bool gif) {
            calls.push_back(gif ? "toggleRecording(gif)" : "toggleRecording");
        };
        e.hasSelectionSession = [this] { return selectionOpen; };
        e.isRecording = [this] { return recording; };
        e.recordingStartedAt = [this] { return startedAt; };
        HotKeyCenterActions::install(std::move(e));
    }
    ~HotKeyEffectsRecorder() { HotKeyCenterActions::install({}); }

    std::vector<std::string> calls;
    bool selectionOpen = false;
    bool recording = false;
    std::optional<QDateTime> startedAt;
};

// Runs a program to its end while serving the event loop; its exit code, -1 when it failed.
// `busAddress` (when given) is the session bus the program talks to.
inline int hotKeyRun(const QString &program, const QStringList &args, int ms = 20000,
                     const QString &busAddress = QString()) {
    QProcess p;
    if (!busAddress.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
        p.setProcessEnvironment(env);
    }
    p.start(program, args);
    if (!p.waitForStarted(5000))
        return -1;
    eventuallyTrue([&] { return p.state() == QProcess::NotRunning; }, ms);
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(2000);
        return -1;
    }
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace pictavo::test
