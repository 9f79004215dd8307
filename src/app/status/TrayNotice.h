#pragma once

#include <QString>
#include <functional>

namespace pictavo {

// Where no desktop panel hosts the tray icon on a Wayland session (sway without a bar, GNOME
// without its AppIndicator extension), Pictavo runs with nothing on screen: it says once, a moment
// after start, how to reach it — the desktop's app launcher, and `pictavo --action NAME` bound to
// keys — as a desktop notification, or as a toast where no notification service answers.
namespace TrayNotice {

// Japanese source texts (LE translates them).
inline constexpr const char *titleText = "Pictavo は動作中です";
inline constexpr const char *bodyText =
    "このデスクトップにはトレイがないため、Pictavo のアイコンは表示されません。アプリランチャー"
    "から開くか、「pictavo --action CaptureArea」などのコマンドをデスクトップのキーボード設定で"
    "キーに割り当ててください（設定の「ショートカット」に一覧があります）。";

// How long a desktop panel may take to come up beside us at login before the notice is given.
inline constexpr int kGraceMs = 4000;

struct Hooks {
    // Whether a panel hosts tray icons now.
    std::function<bool()> trayAvailable;
    // Posts a desktop notification; `shown` is told whether a notification service took it.
    std::function<void(const QString &title, const QString &body,
                       std::function<void(bool shown)> shown)>
        notify;
    // Shows a toast of a Japanese source text for the seconds given.
    std::function<void(const QString &sourceText, double seconds)> toast;
    // Runs `step` after `ms` on the main thread.
    std::function<void(int ms, std::function<void()> step)> later;
};

// The application's hooks: Qt's tray, org.freedesktop.Notifications, the toast, a timer.
Hooks live();

// After the grace time, and only if no panel hosts the icon then: the notice, once per start
// (later calls do nothing).
void sayOnceIfNoTray(const Hooks &hooks);
// Whether the notice has been given in this process (tests).
bool said();
void resetForTesting();

} // namespace TrayNotice

} // namespace pictavo
