#!/usr/bin/env python3
"""The pictures a start names, read ahead while the start goes on: each opens in its editor
window, one that cannot be opened gets its reason in the diagnostic log while the program runs
on, and a second start hands its pictures to the first instance and ends (also with Qt's own
options among its words).
  launch_pictures.py PICTAVO"""
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

program = sys.argv[1]
work = tempfile.mkdtemp(prefix="pictavo-launch-pictures-")
home, runtime = (os.path.join(work, d) for d in ("home", "runtime"))
for d in (home, runtime):
    os.makedirs(d)
os.chmod(runtime, 0o700)
failed = []
processes = []


def check(ok, what):
    print(("ok: " if ok else "FAIL: ") + what)
    if not ok:
        failed.append(what)


def picture(name, size):
    path = os.path.join(work, name)
    subprocess.run(["convert", "-size", size, "xc:#3366cc", path], check=True)
    return path


def diagnostic_log():
    text = ""
    for name in sorted(glob.glob(os.path.join(home, ".local/share/*/tester.log*")), reverse=True):
        with open(name, errors="replace") as f:
            text += f.read()
    return text


def wait_for(what, seconds=60):
    """Polls `what` (a function answering a true value once it holds) for up to `seconds`."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = what()
        if found:
            return found
        time.sleep(0.1)
    return what()


try:
    # A session bus of the run's own: the first start is never handed to another instance.
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    processes.append(bus)
    address = bus.stdout.readline().strip()
    env = {k: v for k, v in os.environ.items()
           if k not in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME",
                        "PICTAVO_CONTROL_AUTH")}
    env.update(HOME=home, XDG_RUNTIME_DIR=runtime, PICTAVO_CONTROL_PORT="0",
               QT_QPA_PLATFORM="offscreen", DBUS_SESSION_BUS_ADDRESS=address)

    # Two pictures, a PNG and a JPEG (through Qt's image plugin), and three files that cannot be
    # opened, each with its own reason.
    png = picture("first.png", "300x200")
    jpeg = picture("second.jpg", "40x30")
    missing = os.path.join(work, "missing.png")
    folder = os.path.join(work, "folder.png")
    os.makedirs(folder)
    broken = os.path.join(work, "broken.png")
    with open(broken, "w") as f:
        f.write("not a picture")
    out_path = os.path.join(work, "first.out")
    with open(out_path, "w") as out:
        first = subprocess.Popen([program, png, missing, jpeg, folder, broken], env=env,
                                 stdout=out, stderr=subprocess.STDOUT, cwd=work)
    processes.append(first)

    def listening():
        with open(out_path) as f:
            return re.search(r"ControlServer listening on", f.read()) or first.poll() is not None

    wait_for(listening, 90)
    check(first.poll() is None, "the first start runs on after files that cannot be opened")
    # Each reason is in the log before the start finishes, whichever of the readings ends first.
    expected = ["import: still 300x200px", "import: still 40x30px", "import: unreadable .png",
                "import: not a regular file .png", "import: decode failed .png"]
    log = wait_for(lambda: all(e in diagnostic_log() for e in expected) and diagnostic_log())
    log = log or diagnostic_log()
    for e in expected:
        check(e in log, f"the diagnostic log says \"{e}\"")
    check(log.count("import: still load failed .png") == 3,
          "each file that cannot be opened gets its failure told "
          f"({log.count('import: still load failed .png')} told)")

    # Second starts hand their pictures over and end; the first instance opens them. One names
    # its picture relative to its working folder, one comes with Qt's own options before it.
    handoffs = [
        ("a picture named relative to the working folder", ["third.png"], "64x48"),
        ("a picture after Qt's own options", ["-platform", "offscreen", picture("fourth.png", "50x10")],
         "50x10"),
    ]
    picture("third.png", "64x48")
    for name, words, size in handoffs:
        second = subprocess.run([program] + words, env=env, cwd=work, capture_output=True,
                                text=True, timeout=60)
        check(second.returncode == 0 and
              "Pictavo: handed over to the running instance" in second.stdout,
              f"{name}: the second start hands over and ends (exit {second.returncode}, "
              f"{second.stdout.strip()!r} {second.stderr.strip()[-300:]!r})")
        line = f"import: still {size}px"
        check(wait_for(lambda: line in diagnostic_log(), 30),
              f"{name}: the first instance opens it (\"{line}\")")
    check(first.poll() is None, "the first instance still runs")
finally:
    for p in reversed(processes):
        if p.poll() is None:
            p.terminate()
            try:
                p.wait(20)
            except subprocess.TimeoutExpired:
                p.kill()
    if failed:
        print(f"kept {work}")
    else:
        shutil.rmtree(work, ignore_errors=True)
sys.exit(1 if failed else 0)
