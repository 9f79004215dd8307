// What a user waits for and what the machine holds, measured from outside the process beside the
// program they would use instead, every row through the same outside probe (shared/OutsideProbe.h):
//   launch   `pictavo picture.png` (a returning user's settings) beside `feh picture.png`: from
//            exec to the window's MapNotify, to its first drawing, to the first drawing whose
//            pixels show the picture (PictureOnScreen.h: four flat blocks of colours that no
//            chrome uses, recognised whatever their scale and place) and to its last drawing
//            before it goes quiet (the window settled), on a 1920x1080 PNG; beside them the
//            floor, a bare Qt Widgets program showing the picture in a QLabel (QtFloor.cpp):
//            what any Qt program costs here, so how near feh the program can come. A contender
//            whose drawings never show the picture fails its round;
//   movie    `pictavo movie.mp4` beside `mpv --pause` and `ffplay` on a 60 s 1080p H.264 movie:
//            exec to the map and to the first frame on the screen (the last drawing before
//            quiet; ffplay plays on, so its first drawing after the map);
//   video-rss the resident memory of the process tree with that movie open, settled, beside mpv
//            paused on it;
//   tray-rss the resident memory of a bare start idle in the tray beside Flameshot's daemon.
// Each round starts every contender once, the order turning from round to round; the figures are
// the medians and the median of the per-round ratios (ours / the peer's) with its quartiles,
// with the load average before and after. `PICTAVO_BENCH_BASELINE=path` adds another build. Every
// contender gets the same HOME and a session bus of the benchmark's own. A missing peer is named
// and its rows left out.
//   xvfb-run -a -s "-screen 0 1920x1200x24" ./outside_bench [--rounds N] [--only ROW]
#include "outside/OutsideSession.h"
#include "outside/PictureOnScreen.h"
#include "shared/CachedMovie.h"
#include "shared/OutsideProbe.h"
#include "shared/Percentile.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using pictavo::bench::OutsideProbe;
using pictavo::bench::onPath;
using pictavo::bench::PrivateBus;
using pictavo::bench::ReturningUserHome;
using pictavo::bench::stopProgram;
using pictavo::bench::quantile;

namespace {

struct Contender {
    std::string name;
    std::vector<std::string> args;
    bool settles = true; // false: a player that plays on, timed to its first drawing
};

// One row's samples per contender.
struct Samples {
    std::vector<std::vector<double>> mapped, firstDrawn, picture, shown, rss;
};

// The per-round ratios of `a` to `b` (the same rounds of two contenders), printed as their median
// with its quartiles after `label`; nothing when either missed a round.
void printRatio(const std::string &label, const std::vector<double> &a,
                const std::vector<double> &b) {
    if (a.empty() || a.size() != b.size())
        return;
    std::vector<double> ratios;
    for (std::size_t r = 0; r < a.size(); ++r)
        ratios.push_back(a[r] / std::max(1e-9, b[r]));
    std::printf("  %s %.2fx (quartiles %.2f-%.2f)", label.c_str(), quantile(ratios, 0.5),
                quantile(ratios, 0.25), quantile(ratios, 0.75));
}

void printRow(const char *what, const char *unit, const std::vector<Contender> &who,
              const std::vector<std::vector<double>> &values) {
    std::printf("%s\n", what);
    for (std::size_t i = 0; i < who.size(); ++i) {
        if (values[i].empty())
            continue;
        std::printf("  %-9s median %8.1f %s (min %.1f, max %.1f)", who[i].name.c_str(),
                    quantile(values[i], 0.5), unit, quantile(values[i], 0), quantile(values[i], 1));
        if (i > 0)
            printRatio("ours/" + who[i].name, values[0], values[i]);
        std::printf("\n");
    }
}

// Runs `rounds` rounds of `who`, each turn through `turn` (false: the contender failed and the
// row stops); answers false when a turn failed.
bool interleave(int rounds, const std::vector<Contender> &who,
                const std::function<bool(std::size_t, const Contender &)> &turn) {
    for (int round = 0; round < rounds; ++round)
        for (std::size_t k = 0; k < who.size(); ++k) {
            const std::size_t i = (k + round) % who.size();
            if (!turn(i, who[i])) {
                std::fprintf(stderr, "outside_bench: %s failed in round %d\n", who[i].name.c_str(),
                             round + 1);
                return false;
            }
        }
    return true;
}

// Starts and times every contender on `file` for `rounds` rounds; with `rssAfter`, also the
// tree's resident memory that long after the picture settled; with `showsPicture`, also the first
// drawing that shows the picture (a contender that never shows it fails).
Samples timeStarts(OutsideProbe &probe, const std::vector<Contender> &who, const std::string &file,
                   int rounds, std::chrono::milliseconds rssAfter, bool &ok,
                   const OutsideProbe::PictureTest &showsPicture = {}) {
    Samples s;
    s.mapped.resize(who.size());
    s.firstDrawn.resize(who.size());
    s.picture.resize(who.size());
    s.shown.resize(who.size());
    s.rss.resize(who.size());
    // Once each, not counted: the files come into the page cache for every contender alike.
    for (const Contender &c : who) {
        auto args = c.args;
        args.push_back(file);
        stopProgram(probe.launch(args, 300, 200, 400ms, 20s, c.settles, showsPicture).pid);
    }
    ok = interleave(rounds, who, [&](std::size_t i, const Contender &c) {
        auto args = c.args;
        args.push_back(file);
        const OutsideProbe::Start start =
            probe.launch(args, 300, 200, 400ms, 20s, c.settles, showsPicture);
        bool shown = start.mappedMs && (c.settles ? start.settledMs : start.firstDrawnMs);
        if (shown && showsPicture && !start.pictureMs) {
            std::fprintf(stderr, "outside_bench: %s drew its window but never showed the picture\n",
                         c.name.c_str());
            shown = false;
        }
        if (shown) {
            s.mapped[i].push_back(*start.mappedMs);
            s.firstDrawn[i].push_back(*start.firstDrawnMs);
            if (start.pictureMs)
                s.picture[i].push_back(*start.pictureMs);
            s.shown[i].push_back(c.settles ? *start.settledMs : *start.firstDrawnMs);
            if (rssAfter.count() > 0) {
                std::this_thread::sleep_for(rssAfter);
                s.rss[i].push_back(pictavo::bench::treeResidentMiB(start.pid));
            }
        }
        stopProgram(start.pid);
        return shown;
    });
    return s;
}

} // namespace

int main(int argc, char **argv) {
    const pictavo::bench::OutsideArgs args(argc, argv, 9);
    const int rounds = args.rounds;
    OutsideProbe probe;
    if (auto why = probe.setUp()) {
        std::fprintf(stderr, "outside_bench: %s\n", why->c_str());
        return 1;
    }
    PrivateBus bus;
    const ReturningUserHome home("pictavo-outside");

    const fs::path cache = "/tmp/pictavo-bench-outside";
    const fs::path picture = pictavo::bench::cachedFfmpegOutput(
        cache, "blocks-1920x1080.png", pictavo::bench::pictureFfmpegArgs(1920, 1080));
    const int seconds = int(pictavo::bench::movieSecondsFromEnvironment(60));
    const fs::path movie = pictavo::bench::cachedFfmpegOutput(
        cache, "m" + std::to_string(seconds) + "-1080p.mp4",
        {"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30:duration=" + std::to_string(seconds),
         "-c:v", "libx264", "-preset", "veryfast", "-g", "60", "-pix_fmt", "yuv420p"});
    if (picture.empty() || movie.empty()) {
        std::fprintf(stderr, "outside_bench: ffmpeg could not make the picture or the movie\n");
        return 1;
    }
    const std::string pictavo = PICTAVO_PROGRAM;
    const double loadBefore = pictavo::bench::loadAverage();
    std::printf("outside probe: MapNotify and DAMAGE selected before each spawn; %d rounds, "
                "load %.1f at the start\n",
                rounds, loadBefore);
    // `PICTAVO_BENCH_BASELINE` names another build to run beside this one (a before and after in
    // the same run).
    const char *baseline = std::getenv("PICTAVO_BENCH_BASELINE");
    auto ours = [&] {
        std::vector<Contender> who{{"pictavo", {pictavo}}};
        if (baseline && *baseline)
            who.push_back({"baseline", {baseline}});
        return who;
    };
    bool ok = true;
    auto wanted = [&](const char *row) { return args.wanted(row); };

    if (wanted("launch")) {
        std::vector<Contender> who = ours();
        who.push_back({"qt-floor", {QT_FLOOR_PROGRAM}});
        std::size_t feh = 0;
        if (onPath("feh")) {
            who.push_back({"feh", {"feh", "--class", "feh"}});
            feh = who.size() - 1;
        } else {
            std::printf("feh: not installed (scripts/install-deps --bench)\n");
        }
        bool rowOk = true;
        // Each block a quarter of the picture: shown at any scale that leaves the picture a
        // sixth of the window or more, every colour covers 4 % of it, and no chrome does.
        const bool trace = std::getenv("PICTAVO_OUTSIDE_TRACE");
        auto showsPicture = [trace](xcb_connection_t *conn, xcb_window_t window) {
            const pictavo::bench::PictureShares shares =
                pictavo::bench::readPictureShares(conn, window);
            if (trace)
                std::fprintf(stderr, "  read: %.3f %.3f %.3f %.3f of %zu pixels\n", shares.share[0],
                             shares.share[1], shares.share[2], shares.share[3], shares.samples);
            return shares.showsPicture(0.04);
        };
        const Samples s =
            timeStarts(probe, who, picture.string(), rounds, 0ms, rowOk, showsPicture);
        ok = ok && rowOk;
        // Every contender beside feh, the floor among them: how much of the way to feh's figure
        // any Qt program already takes.
        auto besideFeh = [&](const std::vector<std::vector<double>> &values) {
            for (std::size_t i = 1; i < feh; ++i) {
                printRatio(who[i].name + "/feh", values[i], values[feh]);
                std::printf("\n");
            }
        };
        printRow("launch to the window mapped, 1920x1080 PNG", "ms", who, s.mapped);
        besideFeh(s.mapped);
        printRow("launch to the first drawing after the map", "ms", who, s.firstDrawn);
        besideFeh(s.firstDrawn);
        printRow("launch to the picture on the screen (first drawing that shows it)", "ms", who,
                 s.picture);
        besideFeh(s.picture);
        printRow("launch to the window settled (last drawing before 400 ms quiet)", "ms", who,
                 s.shown);
        besideFeh(s.shown);
        std::printf("  load %.1f\n", pictavo::bench::loadAverage());
    }
    if (wanted("movie")) {
        std::vector<Contender> who = ours();
        if (onPath("mpv"))
            who.push_back({"mpv", {"mpv", "--pause", "--no-audio", "--really-quiet"}});
        else
            std::printf("mpv: not installed (scripts/install-deps --bench)\n");
        if (onPath("ffplay"))
            who.push_back({"ffplay", {"ffplay", "-an", "-loglevel", "quiet"}, false});
        bool rowOk = true;
        const Samples s = timeStarts(probe, who, movie.string(), rounds, 3000ms, rowOk);
        ok = ok && rowOk;
        printRow("movie (60 s 1080p H.264) to the window mapped", "ms", who, s.mapped);
        printRow("movie to its first frame on the screen", "ms", who, s.shown);
        // A player that plays on holds more than a paused one: only the paused are compared.
        std::vector<Contender> paused;
        std::vector<std::vector<double>> pausedRss;
        for (std::size_t i = 0; i < who.size(); ++i)
            if (who[i].settles) {
                paused.push_back(who[i]);
                pausedRss.push_back(s.rss[i]);
            }
        printRow("resident memory with the movie open, 3 s after its first frame (process tree)",
                 "MiB", paused, pausedRss);
        std::printf("  load %.1f\n", pictavo::bench::loadAverage());
    }
    if (wanted("tray")) {
        std::vector<Contender> who = ours();
        if (onPath("flameshot"))
            who.push_back({"flameshot", {"flameshot"}});
        else
            std::printf("flameshot: not installed (scripts/install-deps --bench)\n");
        std::vector<std::vector<double>> rss(who.size());
        const bool rowOk = interleave(rounds, who, [&](std::size_t i, const Contender &c) {
            const pid_t pid = pictavo::bench::spawnChild(c.args);
            std::this_thread::sleep_for(5s);
            int status = 0;
            if (pid < 0 || waitpid(pid, &status, WNOHANG) == pid)
                return false;
            rss[i].push_back(pictavo::bench::treeResidentMiB(pid));
            stopProgram(pid);
            return true;
        });
        ok = ok && rowOk;
        printRow("resident memory idle in the tray, 5 s after the start (process tree)", "MiB", who,
                 rss);
        std::printf("  load %.1f\n", pictavo::bench::loadAverage());
    }
    return ok ? 0 : 1;
}
