#!/usr/bin/env python3
"""The program installed with `cmake --install` renders HTML with the web engine module of its
own install tree (the engine is opened on the first page, not linked).

Usage: installed_web_engine.py BUILD_DIR
Exits 0 when every case holds, else prints what went wrong and exits 1."""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from capture_commands import (check, failures, fresh_home, start_program,  # noqa: E402
                              stop_program)

BUILD = sys.argv[1]


def main():
    work = tempfile.mkdtemp(prefix="pictavo-installed-")
    prefix = os.path.join(work, "prefix")
    home = os.path.join(work, "home")
    app = None
    try:
        subprocess.run(["cmake", "--install", BUILD, "--prefix", prefix], check=True,
                       stdout=subprocess.DEVNULL)
        program = os.path.join(prefix, "bin", "pictavo")
        module = os.path.join(prefix, "lib", "pictavo", "libpictavo_webengine.so")
        check(os.access(program, os.X_OK), "the program is installed in bin")
        check(os.path.isfile(module), "the web engine module is installed in lib/pictavo")

        fresh_home(home, {"playSounds": False, "onboardingCompleted": True})
        app, c = start_program(program, home, os.path.join(work, "out.log"))
        check(c.call({"cmd": "ping"}, 30) == {"ok": True}, "the installed program answers")
        r = c.call({"cmd": "newBlankCanvas", "w": 320, "h": 200}, 60)
        check(r.get("ok") is True, f"a blank canvas opens: {r}")
        r = c.call({"cmd": "addHTML", "html": '<div style="height:40px;background:#c33"></div>'},
                   120)
        check(r.get("ok") is True, f"an HTML object is rendered and added: {r}")
        log = os.path.join(home, ".local", "share", "com.zantrel.Pictavo", "tester.log")
        text = open(log, encoding="utf-8", errors="replace").read() if os.path.isfile(log) else ""
        check(f"web: opened {module}" in text,
              "the engine came from the install tree's module, not the build tree's")
    finally:
        stop_program(app, work)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
