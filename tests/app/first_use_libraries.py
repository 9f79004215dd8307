#!/usr/bin/env python3
"""The libraries the program opens on first use, through the real program and its control server.

The program calls FFmpeg, PocketSphinx, OpenCV's heavier modules (and more) through stubs that
open the library on the first call. Started and given a blank canvas, it has none of them mapped;
then a movie is opened and exported (FFmpeg's demuxers, decoders, scaler and encoders), a spoken
phrase transcribed (PocketSphinx, through FFmpeg's audio decoding), the picture's subject and
faces asked for (OpenCV's saliency and face modules), the movie's sound set up (Qt Multimedia),
a cloud request asking the keyring for the account's token (over the session bus the program
already has: no GLib keyring library is mapped for it) and a packaged matting
model downloaded from a local server and unpacked (libcurl, libarchive): each answers as it
should, and afterwards the library it needed is mapped, while those no step needed are not.
Then, started with some of those libraries replaced by files that cannot be loaded, the features
that need them each fail with their usual answer, and the program keeps running.

Usage: first_use_libraries.py PICTAVO [stubs|linked]    (needs ffmpeg and espeak-ng)
`linked`: a build that links these libraries (see startup-libraries.sh): the features are run,
what is mapped when is not checked.
Exits 0 when every case holds, else prints what went wrong and exits 1."""
import json
import os
import subprocess
import sys
import tempfile
import threading
import zipfile
from functools import partial
from hashlib import sha256
from http.server import SimpleHTTPRequestHandler, ThreadingHTTPServer
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from capture_commands import (check, failures, fresh_home, start_program,  # noqa: E402
                              stop_program)

PROGRAM = os.path.abspath(sys.argv[1])
STUBS = (sys.argv[2] if len(sys.argv) > 2 else "stubs") == "stubs"
LAZY = ["libavformat", "libavcodec", "libswscale", "libswresample", "libavutil",
        "libpocketsphinx", "libsphinxbase", "libopencv_dnn", "libopencv_saliency",
        "libopencv_objdetect", "libtesseract", "libassimp", "libcurl", "libarchive",
        "libopencv_core", "libopencv_imgproc", "libsecret-1", "libQt6Multimedia",
        "libpulse-simple", "libgio-2.0", "libgobject-2.0", "libpipewire-0.3", "libgif",
        "libimagequant", "libjpeg", "libwebp"]
# Opened by then: OpenCV's core and imgproc by an editor's framing presets, whose thumbnails
# (blurred card shadows) are drawn on a worker as soon as it opens.
AFTER_FIRST_WINDOW = {"libopencv_core", "libopencv_imgproc"}
# What a keyring client built on GLib would map; the keychain speaks D-Bus through Qt instead.
GLIB_KEYRING = {"libsecret-1", "libgio-2.0", "libgobject-2.0"}


def mapped(pid):
    """The lazily opened libraries the process has mapped (by soname prefix)."""
    with open(f"/proc/{pid}/maps", encoding="utf-8", errors="replace") as f:
        names = {os.path.basename(line.split()[-1]) for line in f if "/" in line}
    return {lib for lib in LAZY if any(n.startswith(lib + ".") or n.startswith(lib + "-")
                                       for n in names)}


def check_mapped(app, holds, what):
    """Checks `holds` of what the program has mapped; a build that links the libraries has
    them all from the start, so there only the features are checked."""
    if STUBS:
        now = mapped(app.pid)
        check(holds(now), f"{what}: {sorted(now)}")


def wait_mapped(app, library, seconds=20):
    """Waits for `library` to be mapped (the video editor may set up its sound after it
    answers)."""
    deadline = time.time() + seconds
    while STUBS and time.time() < deadline and library not in mapped(app.pid):
        time.sleep(0.2)


def no_session_bus(work):
    """A session bus address where none listens: the keychain then asks for the Secret Service
    and, finding none, keeps the items in its private file."""
    return f"unix:path={os.path.join(work, 'no-bus')}"


def make_fixtures(work):
    movie = os.path.join(work, "movie.mp4")
    speech = os.path.join(work, "speech.wav")
    subprocess.run(["ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=15",
                    "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100", "-t", "2",
                    "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", movie],
                   check=True)
    raw = os.path.join(work, "speech-raw.wav")
    subprocess.run(["espeak-ng", "-v", "en-us", "-s", "120", "-w", raw,
                    "one two three four five"], check=True)
    subprocess.run(["ffmpeg", "-v", "error", "-i", raw, "-ar", "16000", "-ac", "1", speech],
                   check=True)
    # A dark disc on a plain light ground: a subject with no face.
    picture = os.path.join(work, "disc.png")
    subprocess.run(["convert", "-size", "640x400", "xc:#e8e8e8", "-fill", "#902020",
                    "-draw", "circle 420,200 420,90", picture], check=True)
    return movie, speech, picture


def serve_package(work):
    """A model server on loopback holding one packaged model (a zip of its manifest and an ONNX
    file) as its first and only part; answers the server, its address and the model's bytes."""
    root = os.path.join(work, "server")
    os.makedirs(os.path.join(root, "models"))
    model = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures", "media",
                         "tiny_matting_1024.onnx")
    data = open(model, "rb").read()
    with zipfile.ZipFile(os.path.join(root, "models", "birefnet.zip.001"), "w") as z:
        z.writestr("Manifest.json", json.dumps({"file": "model.onnx",
                                                "sha256": sha256(data).hexdigest()}))
        z.writestr("model.onnx", data)

    class Quiet(SimpleHTTPRequestHandler):
        def log_message(self, *args):
            pass

    server = ThreadingHTTPServer(("127.0.0.1", 0), partial(Quiet, directory=root))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f"http://127.0.0.1:{server.server_address[1]}/", data


def wait_export(c, deadline_s=120):
    deadline = time.time() + deadline_s
    while time.time() < deadline:
        r = c.call({"cmd": "videoExportStatus"}, 30)
        if r.get("done"):
            return r
        time.sleep(0.3)
    return {"done": False, "timedOut": True}


def features_map_their_libraries():
    work = tempfile.mkdtemp(prefix="pictavo-first-use-")
    home = os.path.join(work, "home")
    app = None
    try:
        movie, speech, picture = make_fixtures(work)
        fresh_home(home, {"playSounds": False, "onboardingCompleted": True})
        server, address, package_model = serve_package(work)
        app, c = start_program(PROGRAM, home, os.path.join(work, "out.log"),
                               {"QT_QPA_PLATFORM": os.environ.get("QT_QPA_PLATFORM", "offscreen"),
                                "PICTAVO_MATTING_SERVER": address,
                                "DBUS_SESSION_BUS_ADDRESS": no_session_bus(work)})
        check(c.call({"cmd": "ping"}, 30) == {"ok": True}, "the program answers")
        r = c.call({"cmd": "newBlankCanvas", "w": 640, "h": 400}, 60)
        check(r.get("ok") is True, f"a blank canvas opens: {r}")
        check_mapped(app, lambda now: now - AFTER_FIRST_WINDOW == set(),
                     "started with a canvas, none of them is mapped")

        # Vision: the picture's subject (saliency) and faces (the face cascade).
        r = c.call({"cmd": "openImage", "path": picture}, 60)
        check(r.get("ok") is True, f"the picture opens: {r}")
        r = c.call({"cmd": "subjectRect"}, 60)
        found = [r.get(k, -1000) for k in ("x", "y", "w", "h")]
        check(r.get("ok") is True and all(abs(a - b) <= 24 for a, b in
                                          zip(found, (310, 90, 220, 220))),
              f"subjectRect finds the disc at (310, 90) 220x220: {r}")
        r = c.call({"cmd": "faceRect"}, 60)
        check(r.get("faces") == [], f"faceRect finds no face on it: {r}")
        check_mapped(app, lambda now: {"libopencv_saliency", "libopencv_objdetect"} <= now,
                     "the saliency and face modules are mapped after their use")
        check_mapped(app, lambda now: not now & {"libavformat", "libpocketsphinx", "libtesseract",
                                                 "libassimp", "libQt6Multimedia"},
                     "nothing else came with them")

        # Video: a movie opened, then exported through FFmpeg's encoders.
        r = c.call({"cmd": "openVideo", "path": movie}, 120)
        check(r.get("ok") is True, f"the movie opens: {r}")
        info = c.call({"cmd": "videoInfo"}, 60)
        check(abs(float(info.get("duration", 0)) - 2.0) < 0.3,
              f"its duration is read: {info.get('duration')}")
        check_mapped(app,
                     lambda now: {"libavformat", "libavcodec", "libswscale", "libavutil"} <= now,
                     "FFmpeg is mapped after the movie opened")
        # Sound: the video editor sets up its sound preview (Qt Multimedia, with or without a
        # device) once a movie is open.
        wait_mapped(app, "libQt6Multimedia")
        check_mapped(app, lambda now: "libQt6Multimedia" in now,
                     "Qt Multimedia is mapped once the movie's sound is set up")
        exported = os.path.join(work, "exported.mp4")
        r = c.call({"cmd": "videoExport", "path": exported}, 60)
        check(r.get("ok") is True, f"the export starts: {r}")
        status = wait_export(c)
        check(status.get("done") and not status.get("error"), f"the export ends: {status}")
        probe = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format=duration",
                                "-of", "csv=p=0", exported], capture_output=True, text=True)
        try:
            duration = float(probe.stdout.strip())
        except ValueError:
            duration = -1
        check(abs(duration - 2.0) < 0.3,
              f"ffprobe reads the exported movie, 2 s long: {probe.stdout.strip()!r} "
              f"{probe.stderr.strip()!r}")

        # Speech: a spoken phrase transcribed by PocketSphinx.
        r = c.call({"cmd": "transcribe", "path": speech, "locale": "en-US"}, 180)
        words = set(r.get("text", "").lower().split())
        check(r.get("ok") is True and {"two", "three"} <= words,
              f"the counted words are transcribed: {r.get('text', r)}")
        check_mapped(app, lambda now: {"libpocketsphinx", "libsphinxbase"} <= now,
                     "PocketSphinx is mapped after the transcription")

        # Keychain: a cloud request asks the keyring for the account's token (none: signed out).
        # (The movie opened above may have brought GIO and GObject already: FFmpeg's SVG decoder
        # links librsvg, which needs them.)
        before = mapped(app.pid) if STUBS else set()
        r = c.call({"cmd": "generateImage", "prompt": "a lighthouse"}, 60)
        check(r.get("ok") is False and r.get("error"), f"signed out, the request is refused: {r}")
        check_mapped(app, lambda now: not (now - before) & GLIB_KEYRING and
                     "libsecret-1" not in now,
                     "no GLib keyring library is mapped once the keychain has been asked")

        # Cloud and archive: a packaged model fetched over HTTP and unpacked.
        r = c.call({"cmd": "downloadMatting", "model": "birefnet"}, 120)
        unpacked = os.path.join(r.get("path", ""), "model.onnx")
        check(r.get("ok") is True and os.path.isfile(unpacked) and
              open(unpacked, "rb").read() == package_model,
              f"the packaged model is downloaded and unpacked whole: {r}")
        check_mapped(app, lambda now: {"libcurl", "libarchive"} <= now,
                     "libcurl and libarchive are mapped after the download")
        server.shutdown()
        check_mapped(app, lambda now: not now & {"libtesseract", "libassimp", "libpulse-simple"},
                     "what no step needed is still not mapped")
        check(app.poll() is None, "the program still runs")
    finally:
        stop_program(app, work)


def start_without(work, sonames, extra_env=None):
    """The program started with each of `sonames` replaced by an empty file that cannot be
    loaded (found first through LD_LIBRARY_PATH), and a model server holding one package;
    answers the program, a client connected to it, the server and the diagnostic log's path."""
    home = os.path.join(work, "home")
    broken = os.path.join(work, "broken")
    os.makedirs(broken)
    for soname in sonames:
        open(os.path.join(broken, soname), "wb").close()
    server, address, _ = serve_package(work)
    fresh_home(home, {"playSounds": False, "onboardingCompleted": True})
    app, c = start_program(PROGRAM, home, os.path.join(work, "out.log"),
                           {"QT_QPA_PLATFORM": os.environ.get("QT_QPA_PLATFORM", "offscreen"),
                            "PICTAVO_MATTING_SERVER": address, "LD_LIBRARY_PATH": broken,
                            **(extra_env or {})})
    log = os.path.join(home, ".local", "share", "com.zantrel.Pictavo", "tester.log")
    return app, c, server, log


def read_log(log):
    return open(log, encoding="utf-8", errors="replace").read() if os.path.isfile(log) else ""


def missing_library_fails_its_feature_only():
    """libarchive replaced by a file that cannot be loaded: the program starts all the same, and
    the download that needs it fails with its usual answer, naming the library in the log."""
    work = tempfile.mkdtemp(prefix="pictavo-first-use-missing-")
    app = None
    try:
        app, c, server, log = start_without(work, ["libarchive.so.13"])
        check(c.call({"cmd": "ping"}, 30) == {"ok": True},
              "without a loadable libarchive the program starts")
        r = c.call({"cmd": "downloadMatting", "model": "birefnet"}, 120)
        check(r.get("ok") is False and r.get("error"),
              f"the download that needs it fails with its error: {r}")
        check(app.poll() is None, "the program still runs")
        server.shutdown()
        check("cannot open the archive libraries: libarchive.so.13" in read_log(log),
              "the diagnostic log names the library that could not be opened")
    finally:
        stop_program(app, work)


def answer(c, request, timeout):
    """The program's reply, or why there was none (it stopped mid-request, as a stub called
    before its library was checked stops it)."""
    try:
        return c.call(request, timeout)
    except (OSError, RuntimeError, ValueError) as e:
        return {"noReply": str(e)}


def missing_libraries_fail_their_features_only():
    """FFmpeg's formats and libcurl replaced by files that cannot be loaded: every feature below
    reaches its library through a different entry point, and each fails with its usual answer
    rather than stopping the program, the diagnostic log naming what could not be opened. The
    sonames come from the build (PICTAVO_SONAME_AVFORMAT, PICTAVO_SONAME_CURL)."""
    work = tempfile.mkdtemp(prefix="pictavo-first-use-unloadable-")
    avformat = os.environ["PICTAVO_SONAME_AVFORMAT"]
    curl = os.environ["PICTAVO_SONAME_CURL"]
    movie = os.path.join(work, "movie.mp4")
    subprocess.run(["ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=15",
                    "-t", "1", "-c:v", "libx264", "-pix_fmt", "yuv420p", movie], check=True)
    app = None
    try:
        app, c, server, log = start_without(work, [avformat, curl])
        check(c.call({"cmd": "ping"}, 30) == {"ok": True},
              "without loadable FFmpeg and libcurl the program starts")
        cases = [
            ({"cmd": "openVideo", "path": movie}, "a movie opened in the video editor"),
            ({"cmd": "sceneCuts", "path": movie}, "a movie's cuts (its frames read in order)"),
            ({"cmd": "colorSample", "path": movie, "t": 0, "x": 0, "y": 0, "w": 8, "h": 8},
             "a movie's colour (one frame read)"),
            ({"cmd": "downloadMatting", "model": "birefnet"}, "a model downloaded"),
        ]
        for request, what in cases:
            r = answer(c, request, 120)
            check(r.get("ok") is False and isinstance(r.get("error"), str) and r["error"],
                  f"{what} fails with its error: {r}")
            check(app.poll() is None, f"the program still runs after {what}")
            if app.poll() is not None:
                break
        server.shutdown()
        text = read_log(log)
        for group, soname in (("video", avformat), ("cloud", curl)):
            check(f"cannot open the {group} libraries: {soname}" in text,
                  f"the diagnostic log names {soname}")
        check("cannot call" not in text, "no call reached a library that could not be opened")
    finally:
        stop_program(app, work)


def missing_picture_libraries_fail_their_features_only():
    """OpenCV's core and Qt Multimedia replaced by files that cannot be loaded: the program
    starts and shows a picture all the same (its framing presets' thumbnails lose their blurred
    shadows), the subject finder answers its error, a movie opens with a silent sound preview, a
    signed-out cloud request is refused, and the diagnostic log names each library. The sonames
    come from the build (PICTAVO_SONAME_OPENCV_CORE, _MULTIMEDIA)."""
    work = tempfile.mkdtemp(prefix="pictavo-first-use-pictures-")
    core = os.environ["PICTAVO_SONAME_OPENCV_CORE"]
    multimedia = os.environ["PICTAVO_SONAME_MULTIMEDIA"]
    movie, _, picture = make_fixtures(work)
    app = None
    try:
        app, c, server, log = start_without(work, [core, multimedia],
                                            {"DBUS_SESSION_BUS_ADDRESS": no_session_bus(work)})
        check(c.call({"cmd": "ping"}, 30) == {"ok": True},
              "without loadable OpenCV and Qt Multimedia the program starts")
        r = answer(c, {"cmd": "openImage", "path": picture}, 60)
        check(r.get("ok") is True, f"a picture opens in an editor: {r}")
        cases = [
            ({"cmd": "subjectRect"}, "the picture's subject", False),
            ({"cmd": "generateImage", "prompt": "a lighthouse"}, "a cloud request (signed out)",
             False),
            ({"cmd": "openVideo", "path": movie}, "a movie opened (its sound set up)", True),
        ]
        for request, what, ok in cases:
            r = answer(c, request, 120)
            if ok:
                check(r.get("ok") is True, f"{what} answers ok: {r}")
            else:
                check(r.get("ok") is False and isinstance(r.get("error"), str) and r["error"],
                      f"{what} fails with its error: {r}")
            check(app.poll() is None, f"the program still runs after {what}")
            if app.poll() is not None:
                break
        r = answer(c, {"cmd": "ping"}, 30)
        check(r == {"ok": True}, f"the program answers after them: {r}")
        server.shutdown()
        text = read_log(log)
        for group, soname in (("imaging", core), ("vision", core), ("sound", multimedia)):
            check(f"cannot open the {group} libraries: {soname}" in text,
                  f"the diagnostic log names {soname} for the {group} features")
        check("cannot call" not in text, "no call reached a library that could not be opened")
    finally:
        stop_program(app, work)


def main():
    features_map_their_libraries()
    # A build that links these libraries would not start without them.
    if STUBS:
        missing_library_fails_its_feature_only()
        missing_libraries_fail_their_features_only()
        missing_picture_libraries_fail_their_features_only()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
