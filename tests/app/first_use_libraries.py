#!/usr/bin/env python3
"""The libraries the program opens on first use, through the real program and its control server.

The program calls FFmpeg, PocketSphinx, OpenCV's heavier modules (and more) through stubs that
open the library on the first call. Started and given a blank canvas, it has none of them mapped;
then a movie is opened and exported (FFmpeg's demuxers, decoders, scaler and encoders), a spoken
phrase transcribed (PocketSphinx, through FFmpeg's audio decoding) and the canvas's subject and
faces asked for (OpenCV's saliency and face modules): each answers as it should, and afterwards
the library it needed is mapped, while those no step needed are still not.

Usage: first_use_libraries.py PICTAVO    (needs ffmpeg and espeak-ng)
Exits 0 when every case holds, else prints what went wrong and exits 1."""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from capture_commands import check, failures, fresh_home, start_program, stop_program  # noqa: E402,E501

PROGRAM = os.path.abspath(sys.argv[1])
LAZY = ["libavformat", "libavcodec", "libswscale", "libswresample", "libavutil",
        "libpocketsphinx", "libsphinxbase", "libopencv_dnn", "libopencv_saliency",
        "libopencv_objdetect", "libtesseract", "libassimp", "libcurl", "libarchive"]


def mapped(pid):
    """The lazily opened libraries the process has mapped (by soname prefix)."""
    with open(f"/proc/{pid}/maps", encoding="utf-8", errors="replace") as f:
        names = {os.path.basename(line.split()[-1]) for line in f if "/" in line}
    return {lib for lib in LAZY if any(n.startswith(lib + ".") or n.startswith(lib + "-")
                                       for n in names)}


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


def wait_export(c, deadline_s=120):
    deadline = time.time() + deadline_s
    while time.time() < deadline:
        r = c.call({"cmd": "videoExportStatus"}, 30)
        if r.get("done"):
            return r
        time.sleep(0.3)
    return {"done": False, "timedOut": True}


def main():
    work = tempfile.mkdtemp(prefix="pictavo-first-use-")
    home = os.path.join(work, "home")
    app = None
    try:
        movie, speech, picture = make_fixtures(work)
        fresh_home(home, {"playSounds": False, "onboardingCompleted": True})
        app, c = start_program(PROGRAM, home, os.path.join(work, "out.log"),
                               {"QT_QPA_PLATFORM": os.environ.get("QT_QPA_PLATFORM",
                                                                  "offscreen")})
        check(c.call({"cmd": "ping"}, 30) == {"ok": True}, "the program answers")
        r = c.call({"cmd": "newBlankCanvas", "w": 640, "h": 400}, 60)
        check(r.get("ok") is True, f"a blank canvas opens: {r}")
        check(mapped(app.pid) == set(),
              f"started with a canvas, none of them is mapped: {sorted(mapped(app.pid))}")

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
        now = mapped(app.pid)
        check({"libopencv_saliency", "libopencv_objdetect"} <= now,
              f"the saliency and face modules are mapped after their use: {sorted(now)}")
        check(not now & {"libavformat", "libpocketsphinx", "libtesseract", "libassimp"},
              f"nothing else came with them: {sorted(now)}")

        # Video: a movie opened, then exported through FFmpeg's encoders.
        r = c.call({"cmd": "openVideo", "path": movie}, 120)
        check(r.get("ok") is True, f"the movie opens: {r}")
        info = c.call({"cmd": "videoInfo"}, 60)
        check(abs(float(info.get("duration", 0)) - 2.0) < 0.3,
              f"its duration is read: {info.get('duration')}")
        check({"libavformat", "libavcodec", "libswscale", "libavutil"} <= mapped(app.pid),
              f"FFmpeg is mapped after the movie opened: {sorted(mapped(app.pid))}")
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
        check({"libpocketsphinx", "libsphinxbase"} <= mapped(app.pid),
              f"PocketSphinx is mapped after the transcription: {sorted(mapped(app.pid))}")
        check(app.poll() is None, "the program still runs")
    finally:
        stop_program(app, work)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
