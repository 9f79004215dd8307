"""A start of the program as a returning user's, for the scripts that watch one from outside.

The program gets a home of its own whose onboarding is done, a runtime folder and a session bus
of its own, and its control server on a free port; the X display is the caller's (DISPLAY).
"""
import contextlib
import os
import shutil
import signal
import subprocess
import sys
import tempfile


@contextlib.contextmanager
def session():
    """Yields the environment to start the program in; the bus and the folders end with it."""
    if not os.environ.get("DISPLAY"):
        sys.exit(f"{os.path.basename(sys.argv[0])}: needs an X display (run it under xvfb-run -a)")
    work = tempfile.mkdtemp(prefix="pictavo-start-")
    env = dict(os.environ)
    home = os.path.join(work, "home")
    os.makedirs(os.path.join(home, ".config/com.zantrel.Pictavo"))
    with open(os.path.join(home, ".config/com.zantrel.Pictavo/defaults.json"), "w") as f:
        f.write('{"onboardingCompleted": true}\n')
    runtime = os.path.join(work, "runtime")
    os.makedirs(runtime, mode=0o700)
    for key in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"):
        env.pop(key, None)
    env.update(HOME=home, XDG_RUNTIME_DIR=runtime, PICTAVO_CONTROL_PORT="0")
    bus = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1",
                          "--print-pid=1"], capture_output=True, text=True, check=True)
    address, bus_pid = bus.stdout.split()[:2]
    env["DBUS_SESSION_BUS_ADDRESS"] = address
    try:
        yield env
    finally:
        os.kill(int(bus_pid), signal.SIGTERM)
        shutil.rmtree(work, ignore_errors=True)


def test_card(folder):
    """A 1920x1080 test card written into `folder`, for a start that opens a picture: its path."""
    picture = os.path.join(folder, "picture.png")
    subprocess.run(["ffmpeg", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc2=size=1920x1080",
                    "-frames:v", "1", picture], check=True)
    return picture


def wait_for_window(pid, timeout):
    """Waits until the process `pid` has a window mapped; False if it had none in `timeout` s."""
    try:
        found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(pid)],
                               capture_output=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return False
    return found.returncode == 0


def stop(child, grace=10):
    """Asks the program to end (SIGTERM), and ends it if it has not after `grace` seconds."""
    if child.poll() is None:
        child.send_signal(signal.SIGTERM)
        try:
            child.wait(grace)
        except subprocess.TimeoutExpired:
            child.kill()
            child.wait()
