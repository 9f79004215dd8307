#!/usr/bin/env python3
"""What `cmake --install` puts under a prefix (into a DESTDIR), checked with Debian's own
readers, and the installed program started from there without the build tree.

- the desktop entry passes desktop-file-validate, the AppStream data appstreamcli validate
  --no-net, and both name the one version and the program;
- the manual page renders with man -l without a warning and lexgrog reads its name line;
- the icon's PNG sizes are the sizes their folders say, the symbolic icon draws;
- the bash completion completes options, actions, action options and the files the program
  opens; the zsh completion is valid zsh;
- the installed program prints the version, starts (its control server answers), opens no file
  of the build or source tree, and a second start hands a pictavo:// address to it.

Usage: installed_files.py BUILD_DIR SOURCE_DIR VERSION
Exits 0 when every case holds, else prints what went wrong and exits 1."""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from capture_commands import check, failures, fresh_home, start_program  # noqa: E402

BUILD, SOURCE = (os.path.realpath(a) for a in sys.argv[1:3])
VERSION = sys.argv[3]
APP = "com.zantrel.Pictavo"
ICON_SIZES = [16, 22, 24, 32, 48, 64, 128, 256, 512]


def run(args, **kw):
    return subprocess.run(args, capture_output=True, text=True, timeout=120, **kw)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", head[16:24])


def check_files(usr):
    desktop = f"{usr}/share/applications/{APP}.desktop"
    metainfo = f"{usr}/share/metainfo/{APP}.metainfo.xml"
    man = f"{usr}/share/man/man1/pictavo.1"
    for path in [f"{usr}/bin/pictavo", desktop, metainfo, man,
                 f"{usr}/share/icons/hicolor/scalable/apps/{APP}.svg",
                 f"{usr}/share/icons/hicolor/symbolic/apps/{APP}-symbolic.svg",
                 f"{usr}/share/bash-completion/completions/pictavo",
                 f"{usr}/share/zsh/vendor-completions/_pictavo"]:
        check(os.path.isfile(path), f"installed: {os.path.relpath(path, usr)}")

    r = run(["desktop-file-validate", desktop])
    check(r.returncode == 0 and not (r.stdout + r.stderr).strip(),
          f"desktop-file-validate passes: {r.stdout}{r.stderr}")
    r = run(["appstreamcli", "validate", "--no-net", "--no-color", metainfo])
    check(r.returncode == 0, f"appstreamcli validate --no-net passes: {r.stdout}{r.stderr}")
    text = open(metainfo, encoding="utf-8").read()
    check(f'<release version="{VERSION}"' in text, "the AppStream release is the version")
    check(f"<launchable type=\"desktop-id\">{APP}.desktop</launchable>" in text,
          "the AppStream data launches the desktop entry")

    env = dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8")
    r = run(["man", "--warnings", "-l", man], env=env)
    check(r.returncode == 0 and "pictavo - screen capture" in r.stdout and "--action NAME"
          in r.stdout, f"man -l renders the page: {r.stderr[:400]}")
    check(not r.stderr.strip(), f"man -l warns of nothing: {r.stderr[:400]}")
    check(f"Pictavo {VERSION}" in r.stdout, "the page names the version")
    r = run(["lexgrog", man])
    check(r.returncode == 0 and '"pictavo - screen capture' in r.stdout,
          f"lexgrog reads the name line: {r.stdout}{r.stderr}")

    for size in ICON_SIZES:
        path = f"{usr}/share/icons/hicolor/{size}x{size}/apps/{APP}.png"
        check(os.path.isfile(path) and png_size(path) == (size, size),
              f"the {size} px icon is {size}x{size}: {png_size(path) if os.path.isfile(path) else None}")
    with tempfile.TemporaryDirectory() as t:
        png = os.path.join(t, "symbolic.png")
        r = run(["rsvg-convert", "-o", png,
                 f"{usr}/share/icons/hicolor/symbolic/apps/{APP}-symbolic.svg"])
        inked = 0
        if r.returncode == 0:
            r2 = run(["convert", png, "-alpha", "extract", "-threshold", "50%", "-format",
                      "%[fx:int(mean*w*h)]", "info:"])
            inked = int(r2.stdout.strip() or 0)
        check(png_size(png) == (16, 16) if os.path.isfile(png) else False,
              "the symbolic icon is 16 px square")
        check(40 < inked < 200, f"the symbolic icon draws the outline ({inked} of 256 px)")


def check_completions(usr):
    bash = f"{usr}/share/bash-completion/completions/pictavo"
    work = tempfile.mkdtemp(prefix="pictavo-complete-")
    for name in ["shot.png", "Clip.MOV", "notes.txt", "old.jpeg"]:
        open(os.path.join(work, name), "w").close()
    os.mkdir(os.path.join(work, "pictures"))
    # words typed (the last is completed) | what the completion offers
    cases = [
        (["pictavo", "--v"], ["--version"]),
        (["pictavo", "-"], ["--action", "--timing", "-h", "--help", "--version", "--"]),
        # The Shortcuts actions and the hot-key actions alike.
        (["pictavo", "--action", "Capture"],
         ["CaptureArea", "CaptureFullscreen", "CaptureOCR", "CapturePreviousArea", "CaptureTimer",
          "CaptureWindow"]),
        (["pictavo", "--action", "AddText", "--"], ["--text", "--x", "--y"]),
        (["pictavo", "--action", "RunControlCommand", "--c"], ["--cmd"]),
        (["pictavo", "--action", "CaptureArea", "-"], []),
        (["pictavo", ""], ["Clip.MOV", "old.jpeg", "pictures", "shot.png"]),
        (["pictavo", "--timing", "s"], ["shot.png"]),
        (["pictavo", "--", "-"], []),
    ]
    for words, expected in cases:
        script = (f"source {bash}; COMP_WORDS=({' '.join(repr(w) for w in words)}); "
                  f"COMP_CWORD={len(words) - 1}; _pictavo; printf '%s\\n' \"${{COMPREPLY[@]}}\"")
        r = run(["bash", "--norc", "-c", script], cwd=work)
        got = sorted(line for line in r.stdout.split("\n") if line)
        check(r.returncode == 0 and got == sorted(expected),
              f"bash completes {' '.join(words)!r} with {sorted(expected)}: {got} {r.stderr}")
    shutil.rmtree(work, ignore_errors=True)
    if shutil.which("zsh"):
        r = run(["zsh", "-n", f"{usr}/share/zsh/vendor-completions/_pictavo"])
        check(r.returncode == 0, f"the zsh completion is valid zsh: {r.stderr}")
    else:
        print("SKIPPED the zsh check: no zsh")


def check_program(usr, work):
    program = f"{usr}/bin/pictavo"
    r = run([program, "--version"], env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    check(r.returncode == 0 and r.stdout.strip() == f"Pictavo {VERSION}",
          f"the installed program prints the version: {r.stdout!r}")

    home = os.path.join(work, "home")
    fresh_home(home, {"playSounds": False, "onboardingCompleted": True})
    trace = os.path.join(work, "open.trace")
    platform = "xcb" if os.environ.get("DISPLAY") else "offscreen"
    # A session bus of its own: the single instance is tried on it, and nothing else answers.
    bus = subprocess.Popen(["dbus-daemon", "--session", "--print-address=1", "--nofork"],
                           stdout=subprocess.PIPE, text=True)
    address = bus.stdout.readline().strip()
    # A runtime folder of its own too: without one Qt makes a shared one in the temporary folder.
    runtime = os.path.join(work, "runtime")
    os.makedirs(runtime, mode=0o700)
    env = {"QT_QPA_PLATFORM": platform, "DBUS_SESSION_BUS_ADDRESS": address,
           "XDG_RUNTIME_DIR": runtime}
    app = None
    try:
        # The program is started through strace, which records every file it opens.
        wrapper = os.path.join(work, "traced-pictavo")
        with open(wrapper, "w") as f:
            f.write(f"#!/bin/sh\nexec strace -f -qq -e trace=open,openat,execve -o {trace} "
                    f"{program} \"$@\"\n")
        os.chmod(wrapper, 0o755)
        app, c = start_program(wrapper, home, os.path.join(work, "out.log"), env)
        check(c.call({"cmd": "ping"}, 60) == {"ok": True}, "the installed program answers")

        second_env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_")}
        second_env.update(HOME=home, **env)
        r = run([program, "pictavo://auth?code=c1&state=s1"], env=second_env)
        check(r.returncode == 0 and "handed over to the running instance" in r.stdout,
              f"a second start hands the pictavo:// address over: {r.stdout}{r.stderr}")
        # No sign-in is under way, so the running instance drops the address it was handed,
        # and says so in its diagnostic log.
        log = os.path.join(home, ".local", "share", APP, "tester.log")
        dropped = "an address handed over was not taken; dropped (scheme pictavo)"
        deadline = time.time() + 30
        seen = ""
        while time.time() < deadline and dropped not in seen:
            seen = open(log, errors="replace").read() if os.path.isfile(log) else ""
            time.sleep(0.1)
        check(dropped in seen, "the running instance received the address")
    finally:
        if app:
            # strace runs the program as its child: the program is asked to end, and strace
            # ends with it.
            try:
                with open(f"/proc/{app.pid}/task/{app.pid}/children") as f:
                    for pid in f.read().split():
                        os.kill(int(pid), 15)
            except OSError:
                app.terminate()
            try:
                app.wait(20)
            except subprocess.TimeoutExpired:
                app.kill()
        bus.terminate()
    opened = []
    traced = open(trace, errors="replace").read() if os.path.isfile(trace) else ""
    check(f'execve("{program}"' in traced, "the trace records the installed program's start")
    for line in traced.splitlines():
        if "= -1" in line or ("open" not in line and "execve" not in line):
            continue
        start = line.find('"')
        end = line.find('"', start + 1)
        if start < 0 or end < 0:
            continue
        path = os.path.realpath(line[start + 1:end])
        if path.startswith(BUILD + "/") or path.startswith(SOURCE + "/"):
            opened.append(path)
    check(not opened, f"no file of the build or source tree is opened: {sorted(set(opened))[:8]}")


def main():
    work = tempfile.mkdtemp(prefix="pictavo-installed-")
    root = os.path.join(work, "root")
    r = run(["cmake", "--install", BUILD, "--prefix", "/usr"], env=dict(os.environ, DESTDIR=root))
    check(r.returncode == 0, f"cmake --install into a DESTDIR: {r.stderr}")
    usr = os.path.join(root, "usr")
    check(not os.path.exists(os.path.join(root, "usr", "local")),
          "nothing goes outside the prefix asked for")
    check_files(usr)
    check_completions(usr)
    check_program(usr, work)
    if not failures:
        shutil.rmtree(work, ignore_errors=True)
    else:
        print(f"kept {work}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
