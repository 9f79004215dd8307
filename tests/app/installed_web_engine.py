#!/usr/bin/env python3
"""The program installed with `cmake --install` renders HTML with the web engine module of its
own install tree (the engine is opened on the first page, not linked).

Usage: installed_web_engine.py BUILD_DIR
Exits 0 when every case holds, else prints what went wrong and exits 1."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from capture_commands import Client, check, failures, free_port  # noqa: E402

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

        config = os.path.join(home, ".config", "com.zantrel.Pictavo")
        os.makedirs(config)
        os.makedirs(os.path.join(home, "Desktop"))
        with open(os.path.join(config, "defaults.json"), "w") as f:
            json.dump({"playSounds": False, "onboardingCompleted": True}, f)
        env = {k: v for k, v in os.environ.items()
               if k not in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
                            "XDG_CACHE_HOME")}
        port = free_port()
        env.update(HOME=home, PICTAVO_CONTROL_PORT=str(port), PICTAVO_CONTROL_AUTH="off")
        out = open(os.path.join(work, "out.log"), "w")
        app = subprocess.Popen([program], env=env, stdout=out, stderr=subprocess.STDOUT)
        c = Client(port)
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
        if app:
            app.terminate()
            try:
                app.wait(10)
            except subprocess.TimeoutExpired:
                app.kill()
        if not failures:
            shutil.rmtree(work, ignore_errors=True)
        else:
            print(f"kept {work}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
