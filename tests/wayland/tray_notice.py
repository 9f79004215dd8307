#!/usr/bin/env python3
"""Where no panel hosts the tray icon (the test desktop is a sway without a bar), the program says
once how to reach it, as a desktop notification. Run inside tests/wayland/wayland-session: this
script is the session's notification service, starts the program, and waits for its notice.

Usage: tray_notice.py PICTAVO
Exits 0 when exactly one notice came, in English, naming the app launcher and `pictavo --action`;
else says what went wrong and exits 1. SKIPPED where python3-dbus or python3-gi is missing."""
import json
import os
import subprocess
import sys
import tempfile

try:
    import dbus
    import dbus.service
    from dbus.mainloop.glib import DBusGMainLoop
    from gi.repository import GLib
except ImportError:
    print("SKIPPED: needs python3-dbus and python3-gi")
    sys.exit(0)

PROGRAM = sys.argv[1]
notices = []


class Notifications(dbus.service.Object):
    @dbus.service.method("org.freedesktop.Notifications", in_signature="susssasa{sv}i",
                         out_signature="u")
    def Notify(self, app, replaces, icon, summary, body, actions, hints, timeout):
        notices.append((str(app), str(summary), str(body)))
        return dbus.UInt32(len(notices))

    @dbus.service.method("org.freedesktop.Notifications", out_signature="as")
    def GetCapabilities(self):
        return ["body"]


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    name = dbus.service.BusName("org.freedesktop.Notifications", bus)  # noqa: F841
    Notifications(bus, "/org/freedesktop/Notifications")
    work = tempfile.mkdtemp(prefix="pictavo-tray-")
    home = os.path.join(work, "home")
    config = os.path.join(home, ".config", "com.zantrel.Pictavo")
    os.makedirs(config)
    with open(os.path.join(config, "defaults.json"), "w") as f:
        json.dump({"playSounds": False, "onboardingCompleted": True, "languageCode": "en"}, f)
    env = {k: v for k, v in os.environ.items()
           if k not in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME")}
    env.update(HOME=home, PICTAVO_CONTROL_PORT="0")
    app = subprocess.Popen([PROGRAM], env=env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
    loop = GLib.MainLoop()
    # The notice comes a few seconds after start; a second one would come right after it.
    state = {"first": None}

    def watch():
        if app.poll() is not None:
            loop.quit()
            return False
        if notices and state["first"] is None:
            state["first"] = GLib.get_monotonic_time()
        if state["first"] is not None and GLib.get_monotonic_time() - state["first"] > 3e6:
            loop.quit()
            return False
        return True

    GLib.timeout_add(50, watch)
    GLib.timeout_add_seconds(40, loop.quit)
    loop.run()
    running = app.poll() is None
    app.terminate()
    app.wait(10)
    failures = []
    if not running:
        failures.append("the program ended")
    if len(notices) != 1:
        failures.append(f"{len(notices)} notices came: {notices}")
    else:
        app_name, summary, body = notices[0]
        print(f"notice: {summary} — {body}")
        if app_name != "Pictavo" or summary != "Pictavo is running":
            failures.append(f"the notice's sender or title: {app_name!r}, {summary!r}")
        for words in ("app launcher", "pictavo --action"):
            if words not in body:
                failures.append(f"the notice does not name {words!r}")
    for f in failures:
        print("FAIL " + f)
    return 1 if failures else 0


sys.exit(main())
