#pragma once

// A whole program watched from outside, as a user meets it: an X client that asks for the root
// window's structure events and a damage report on every window made on it *before* the program
// is started, so that nothing the program maps or draws is missed; then the program started (no
// fork of the benchmark's memory) and timed from that moment to its window's MapNotify, to the
// first drawing after it, to the first drawing whose pixels show what the caller looks for (the
// picture on the screen) and to the last drawing before the window goes quiet (the window
// settled); the resident memory of the program and every process it started; and XTEST keys.
// Needs an X server with DAMAGE and XTEST and no window manager (a program's windows are then
// the root's children). Needs xcb, xcb-damage and xcb-xtest.
#include "shared/ChildProgram.h"
#include "shared/XDamageSetup.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include <xcb/damage.h>
#include <xcb/xcb.h>

namespace pictavo::bench {

class OutsideProbe {
public:
    using Clock = std::chrono::steady_clock;

    // One start of a program, in milliseconds from the spawn; a step not reached has none.
    struct Start {
        pid_t pid = -1;
        xcb_window_t window = XCB_NONE;
        std::optional<double> mappedMs, firstDrawnMs, pictureMs, settledMs;
    };

    // Whether the window's pixels show what a start waits for; asked after a drawing, once the
    // drawings already queued have their times.
    using PictureTest = std::function<bool(xcb_connection_t *, xcb_window_t)>;

    // With PICTAVO_OUTSIDE_TRACE set, every drawing into the watched window is listed on stderr
    // (when, and the box of what was drawn): where the time after the first drawing goes.
    OutsideProbe()
        : conn_(xcb_connect(nullptr, nullptr)), trace_(std::getenv("PICTAVO_OUTSIDE_TRACE")) {}
    ~OutsideProbe() { xcb_disconnect(conn_); }
    OutsideProbe(const OutsideProbe &) = delete;
    OutsideProbe &operator=(const OutsideProbe &) = delete;

    // Why the probe cannot work, or nothing.
    std::optional<std::string> setUp() {
        if (auto why = requireDamageAndXTest(conn_, damageEvent_))
            return why;
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data;
        root_ = screen->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(conn_, root_, XCB_CW_EVENT_MASK, &mask);
        sync();
        return std::nullopt;
    }

    // Starts `args` and follows it until a window of at least `minWidth`x`minHeight` maps and
    // then draws nothing for `quiet` (or `limit` passes): a program's helper windows (a 1x1
    // leader, a tray icon) are not what the user waits for. With `settle` false it stops at the
    // first drawing after the map (a playing movie is never quiet). With `showsPicture`, the
    // window is read after its drawings until it shows the picture: `pictureMs` is then the time
    // of the last drawing reported before that reading (the reading itself comes after every
    // queued drawing has its time, so it shifts none of them). The program's standard output
    // goes to `stdoutFd` (by default nowhere).
    Start launch(const std::vector<std::string> &args, int minWidth, int minHeight,
                 std::chrono::milliseconds quiet, std::chrono::milliseconds limit,
                 bool settle = true, const PictureTest &showsPicture = {},
                 int stdoutFd = -1) {
        return follow([&] { return spawnChild(args, stdoutFd); }, minWidth, minHeight, quiet,
                      limit, settle, showsPicture);
    }

    // As `launch`, for any step a user waits on: `begin` starts it (a program spawned, a request
    // sent, a click made) and answers a pid (-1: it could not) that the result carries; the times
    // count from the moment it is called. The root's windows that already exist are watched too,
    // so a window a program keeps and maps again (a sheet reused) is timed like a new one; one
    // mapped already is not what is waited for.
    Start follow(const std::function<pid_t()> &begin, int minWidth, int minHeight,
                 std::chrono::milliseconds quiet, std::chrono::milliseconds limit,
                 bool settle = true, const PictureTest &showsPicture = {}) {
        forgetEvents();
        Start s;
        std::map<xcb_window_t, xcb_damage_damage_t> watched;
        for (xcb_window_t w : unmappedChildren()) {
            const xcb_damage_damage_t d = xcb_generate_id(conn_);
            xcb_damage_create(conn_, d, w, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
            watched[w] = d;
        }
        sync();
        const auto start = Clock::now();
        s.pid = begin();
        if (s.pid < 0) {
            for (const auto &[window, damage] : watched)
                xcb_damage_destroy(conn_, damage);
            sync();
            return s;
        }
        auto ms = [&] {
            return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        };
        auto deadline = start + limit;
        Clock::time_point lastDrawn{};
        // A drawing not yet read for the picture, and its time.
        std::optional<double> unread;
        while (Clock::now() < deadline) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(conn_)) {
                const uint8_t type = event->response_type & 0x7f;
                if (type == XCB_CREATE_NOTIFY) {
                    const auto *c = reinterpret_cast<xcb_create_notify_event_t *>(event);
                    if (c->parent == root_ && !watched.count(c->window)) {
                        const xcb_damage_damage_t d = xcb_generate_id(conn_);
                        xcb_damage_create(conn_, d, c->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                        watched[c->window] = d;
                        xcb_flush(conn_);
                    }
                } else if (type == XCB_MAP_NOTIFY && !s.mappedMs) {
                    const auto *m = reinterpret_cast<xcb_map_notify_event_t *>(event);
                    if (largeEnough(m->window, minWidth, minHeight)) {
                        s.mappedMs = ms();
                        s.window = m->window;
                    }
                } else if (type == damageEvent_) {
                    const auto *d = reinterpret_cast<xcb_damage_notify_event_t *>(event);
                    // Each report is acknowledged so that the next drawing is reported too.
                    xcb_damage_subtract(conn_, d->damage, XCB_NONE, XCB_NONE);
                    xcb_flush(conn_);
                    if (s.mappedMs && d->drawable == s.window) {
                        const double now = ms();
                        if (trace_)
                            std::fprintf(stderr, "  drawn at %8.1f ms: %dx%d at %d,%d\n", now,
                                         d->area.width, d->area.height, d->area.x, d->area.y);
                        lastDrawn = Clock::now();
                        s.settledMs = now;
                        if (!s.firstDrawnMs)
                            s.firstDrawnMs = now;
                        if (showsPicture && !s.pictureMs)
                            unread = now;
                        if (!settle)
                            deadline = Clock::now();
                        else
                            deadline = std::min(start + limit, lastDrawn + quiet);
                    }
                }
                free(event);
            }
            if (unread) {
                if (showsPicture(conn_, s.window)) {
                    s.pictureMs = unread;
                    if (trace_)
                        std::fprintf(stderr, "  the picture is shown (drawing at %.1f ms)\n",
                                     *unread);
                }
                unread.reset();
            }
            if (!waitForEvents(conn_, deadline, std::chrono::milliseconds(50)))
                break;
        }
        for (const auto &[window, damage] : watched)
            xcb_damage_destroy(conn_, damage);
        sync();
        forgetEvents();
        return s;
    }

    xcb_connection_t *connection() const { return conn_; }

private:
    // The root's children that are not mapped now.
    std::vector<xcb_window_t> unmappedChildren() {
        std::vector<xcb_window_t> out;
        auto *tree = xcb_query_tree_reply(conn_, xcb_query_tree(conn_, root_), nullptr);
        if (!tree)
            return out;
        const xcb_window_t *children = xcb_query_tree_children(tree);
        std::vector<xcb_get_window_attributes_cookie_t> cookies;
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
            cookies.push_back(xcb_get_window_attributes(conn_, children[i]));
        for (std::size_t i = 0; i < cookies.size(); ++i) {
            auto *a = xcb_get_window_attributes_reply(conn_, cookies[i], nullptr);
            if (a && a->map_state == XCB_MAP_STATE_UNMAPPED)
                out.push_back(children[i]);
            free(a);
        }
        free(tree);
        return out;
    }
    bool largeEnough(xcb_window_t w, int minWidth, int minHeight) {
        auto *g = xcb_get_geometry_reply(conn_, xcb_get_geometry(conn_, w), nullptr);
        const bool ok = g && g->width >= minWidth && g->height >= minHeight;
        free(g);
        return ok;
    }
    void forgetEvents() {
        while (xcb_generic_event_t *event = xcb_poll_for_event(conn_))
            free(event);
    }
    void sync() { roundTrip(conn_); }

    xcb_connection_t *conn_;
    xcb_window_t root_ = XCB_NONE;
    std::uint8_t damageEvent_ = 0;
    bool trace_ = false;
};

// The resident memory of `pid` and of every process below it, in MiB (VmRSS added up: pages
// two of them share count twice, as `ps` and a task manager show them).
inline double treeResidentMiB(pid_t pid) {
    std::map<pid_t, std::vector<pid_t>> children;
    if (DIR *proc = opendir("/proc")) {
        while (dirent *e = readdir(proc)) {
            const pid_t p = std::atoi(e->d_name);
            if (p <= 0)
                continue;
            std::ifstream stat("/proc/" + std::string(e->d_name) + "/stat");
            std::string line;
            std::getline(stat, line);
            const auto close = line.rfind(')');
            if (close == std::string::npos)
                continue;
            std::istringstream rest(line.substr(close + 2));
            char state = 0;
            pid_t parent = 0;
            rest >> state >> parent;
            children[parent].push_back(p);
        }
        closedir(proc);
    }
    double kib = 0;
    std::vector<pid_t> todo{pid};
    std::set<pid_t> seen;
    while (!todo.empty()) {
        const pid_t p = todo.back();
        todo.pop_back();
        if (!seen.insert(p).second)
            continue;
        std::ifstream status("/proc/" + std::to_string(p) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmRSS:", 0) == 0)
                kib += std::atof(line.c_str() + 6);
        for (pid_t c : children[p])
            todo.push_back(c);
    }
    return kib / 1024.0;
}

// The machine's 1-minute load average, as /proc/loadavg gives it.
inline double loadAverage() {
    std::ifstream in("/proc/loadavg");
    double load = 0;
    in >> load;
    return load;
}

} // namespace pictavo::bench
