// What a user waits for inside the editor, timed from outside the process through the same probe
// as outside_bench (shared/OutsideProbe.h: DAMAGE and MapNotify selected on the root's windows
// before each step; XTEST for the pointer) and the control server a script talks to:
//   html-sheet   a saved capture holding an HTML object opened with `pictavo doc.png`; the
//                object double-clicked where its pixels are on the screen; from the first press
//                (the second follows 40 ms later) to the sheet's window mapped and to the first drawing whose pixels show the
//                object's preview (its green covers part of the sheet). The first sheet of each
//                start (the web engine's start) is reported apart from the later ones; every
//                sheet is closed as a window manager closes it (WM_DELETE_WINDOW);
//   export-sheet a movie open in video mode; "videoExportGIF" sent, timed to the progress
//                sheet's window mapped and first drawn; the export then cancelled and the sheet
//                seen gone. Quiet, then beside one spinning process per processor;
//   long-shadow  a 1440x900-point picture at twice its size (2880x1800 pixels) with one shape
//                casting a long shadow of 1,200 points (offset 900, 780), tapered by half and
//                not; "export" to a PNG file, timed from the request to its reply (the file
//                written); the shadow moved by a point before each export, so that none finds
//                the last one's shadow made.
// No program does these beside it: the figures are the medians and 95th percentiles with the
// load average, for the goals in bench/README.md.
//   xvfb-run -a -s "-screen 0 1920x1200x24" ./outside_editor_bench [--rounds N] [--only ROW]
#include "outside/ControlConnection.h"
#include "outside/OutsideSession.h"
#include "outside/PictureOnScreen.h"
#include "shared/BusyCores.h"
#include "shared/CachedMovie.h"
#include "shared/OutsideProbe.h"
#include "shared/Percentile.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <thread>
#include <xcb/xtest.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using json = nlohmann::json;
using pictavo::bench::ControlConnection;
using pictavo::bench::OutsideProbe;
using pictavo::bench::quantile;

namespace {

// The HTML object's colour: the launch picture's green, which no chrome uses.
const pictavo::bench::PictureColour &objectGreen = pictavo::bench::pictureColours[1];

const std::string pictavoProgram = PICTAVO_PROGRAM;

void printTimes(const char *what, const std::vector<double> &ms) {
    if (ms.empty()) {
        std::printf("%s: no sample\n", what);
        return;
    }
    std::printf("%-64s median %7.1f ms  p95 %7.1f ms  (min %.1f, max %.1f, %zu samples)\n", what,
                quantile(ms, 0.5), quantile(ms, 0.95), quantile(ms, 0), quantile(ms, 1),
                ms.size());
}

// A started program with its editor window on the screen and a control connection to it.
struct Editor {
    pid_t pid = -1;
    xcb_window_t window = XCB_NONE;
    std::optional<ControlConnection> control;

    Editor() = default;
    Editor(const Editor &) = delete;
    Editor &operator=(const Editor &) = delete;
    ~Editor() { pictavo::bench::stopProgram(pid); }
};

// Starts `pictavo file` and waits until its window has settled and its control server answers.
bool startEditor(OutsideProbe &probe, const pictavo::bench::ReturningUserHome &home,
                 const fs::path &file, Editor &editor) {
    static int starts = 0;
    const fs::path out = home.work() / ("stdout-" + std::to_string(++starts) + ".txt");
    const int fd = ::open(out.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const OutsideProbe::Start start = probe.launch(
        {pictavoProgram, file.string()}, 600, 400, 400ms, 30s, true, {}, fd);
    ::close(fd);
    editor.pid = start.pid;
    editor.window = start.window;
    if (start.pid < 0 || !start.settledMs) {
        std::fprintf(stderr, "outside_editor_bench: the editor window of %s never settled\n",
                     file.c_str());
        return false;
    }
    editor.control =
        ControlConnection::open(out.string(), home.controlToken().string(), start.pid, 20s);
    if (!editor.control) {
        std::fprintf(stderr, "outside_editor_bench: no control server answered\n");
        return false;
    }
    return true;
}

// Whether a reply says the request worked.
bool succeeded(const std::optional<json> &reply) {
    return reply && reply->is_object() && reply->value("ok", true) && !reply->contains("error");
}

std::string describe(const std::optional<json> &reply) {
    return reply ? reply->dump().substr(0, 300) : std::string("no reply");
}

// Where `window`'s (x, y) is on the root.
std::optional<std::pair<int, int>> onRoot(xcb_connection_t *conn, xcb_window_t window, int x,
                                          int y) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root;
    auto *t = xcb_translate_coordinates_reply(
        conn, xcb_translate_coordinates(conn, window, root, std::int16_t(x), std::int16_t(y)),
        nullptr);
    if (!t)
        return std::nullopt;
    const std::pair<int, int> p{t->dst_x, t->dst_y};
    free(t);
    return p;
}

void pointerTo(xcb_connection_t *conn, int x, int y) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root;
    xcb_test_fake_input(conn, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, std::int16_t(x),
                        std::int16_t(y), 0);
    xcb_flush(conn);
}

void click(xcb_connection_t *conn) {
    xcb_test_fake_input(conn, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(conn, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(conn);
}

bool isMapped(xcb_connection_t *conn, xcb_window_t window) {
    auto *a = xcb_get_window_attributes_reply(conn, xcb_get_window_attributes(conn, window),
                                              nullptr);
    const bool mapped = a && a->map_state != XCB_MAP_STATE_UNMAPPED;
    free(a);
    return mapped;
}

// Waits at most `limit` for `window` to be unmapped (or gone).
bool waitUnmapped(xcb_connection_t *conn, xcb_window_t window, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (!isMapped(conn, window))
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

xcb_atom_t atom(xcb_connection_t *conn, const char *name) {
    auto *r = xcb_intern_atom_reply(
        conn, xcb_intern_atom(conn, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : XCB_NONE;
    free(r);
    return a;
}

// Asks `window` to close as a window manager's close button does.
void askToClose(xcb_connection_t *conn, xcb_window_t window) {
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = window;
    e.type = atom(conn, "WM_PROTOCOLS");
    e.data.data32[0] = atom(conn, "WM_DELETE_WINDOW");
    e.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(conn, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&e));
    xcb_flush(conn);
}

// Waits at most `limit` until `window` shows the object's green; its box then.
std::optional<std::array<int, 4>> waitForObject(xcb_connection_t *conn, xcb_window_t window,
                                                std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (auto box = pictavo::bench::colourBox(conn, window, objectGreen))
            return box;
        std::this_thread::sleep_for(50ms);
    }
    return std::nullopt;
}

// The saved capture the HTML rows open: a plain picture with one HTML object, made once through
// the program itself and written as an editable PNG.
fs::path makeHTMLDocument(OutsideProbe &probe, const pictavo::bench::ReturningUserHome &home,
                          const fs::path &plain) {
    Editor editor;
    if (!startEditor(probe, home, plain, editor))
        return {};
    const auto added = editor.control->ask(
        {{"cmd", "addHTML"},
         {"html", "<div style=\"width:360px;height:220px;background:#10D020;border-radius:12px;"
                  "font:bold 40px sans-serif;color:#fff;padding:20px\">Release</div>"},
         {"x", 120},
         {"y", 100},
         {"w", 400}},
        60s);
    if (!succeeded(added)) {
        std::fprintf(stderr, "outside_editor_bench: addHTML failed: %s\n",
                     describe(added).c_str());
        return {};
    }
    const fs::path doc = home.work() / "html-object.png";
    const auto saved =
        editor.control->ask({{"cmd", "exportEditable"}, {"path", doc.string()}}, 60s);
    if (!succeeded(saved) || !fs::exists(doc)) {
        std::fprintf(stderr, "outside_editor_bench: exportEditable failed: %s\n",
                     describe(saved).c_str());
        return {};
    }
    return doc;
}

// One start's sheets: the first and `later` more, each opened by a double-click on the object.
bool htmlSheetRound(OutsideProbe &probe, const pictavo::bench::ReturningUserHome &home,
                    const fs::path &doc, int later, std::vector<double> &firstMapped,
                    std::vector<double> &firstShown, std::vector<double> &laterMapped,
                    std::vector<double> &laterShown) {
    xcb_connection_t *conn = probe.connection();
    Editor editor;
    if (!startEditor(probe, home, doc, editor))
        return false;
    const auto box = waitForObject(conn, editor.window, 10s);
    if (!box) {
        std::fprintf(stderr, "outside_editor_bench: the HTML object never showed\n");
        return false;
    }
    const auto centre =
        onRoot(conn, editor.window, ((*box)[0] + (*box)[2]) / 2, ((*box)[1] + (*box)[3]) / 2);
    if (!centre)
        return false;
    // The preview is shown once its green covers part of the sheet's window.
    const auto showsPreview = [](xcb_connection_t *c, xcb_window_t w) {
        return pictavo::bench::readPictureShares(c, w).share[1] >= 0.01;
    };
    for (int k = 0; k <= later; ++k) {
        pointerTo(conn, centre->first, centre->second);
        std::this_thread::sleep_for(100ms);
        // Timed from the double-click's first press: that click selects the object, and what
        // the program starts on it (the preview's page) is part of the user's wait.
        const OutsideProbe::Start sheet = probe.follow(
            [&] {
                click(conn);
                std::this_thread::sleep_for(40ms);
                click(conn);
                return editor.pid;
            },
            300, 200, 500ms, 20s, true, showsPreview);
        if (!sheet.mappedMs || !sheet.pictureMs) {
            std::fprintf(stderr, "outside_editor_bench: sheet %d %s\n", k + 1,
                         sheet.mappedMs ? "never showed the preview" : "never opened");
            if (sheet.mappedMs)
                askToClose(conn, sheet.window);
            return false;
        }
        (k == 0 ? firstMapped : laterMapped).push_back(*sheet.mappedMs);
        (k == 0 ? firstShown : laterShown).push_back(*sheet.pictureMs);
        askToClose(conn, sheet.window);
        if (!waitUnmapped(conn, sheet.window, 10s)) {
            std::fprintf(stderr, "outside_editor_bench: the sheet did not close\n");
            return false;
        }
        std::this_thread::sleep_for(300ms);
    }
    return true;
}

// `openings` export sheets over a movie in video mode, each shown by "videoExportGIF" and ended
// by "videoExportCancel"; the times to the sheet mapped and first drawn.
bool exportSheetOpenings(OutsideProbe &probe, Editor &editor, const fs::path &gif, int openings,
                         std::vector<double> &mapped, std::vector<double> &drawn) {
    xcb_connection_t *conn = probe.connection();
    for (int i = 0; i < openings; ++i) {
        const OutsideProbe::Start sheet = probe.follow(
            [&] {
                const bool sent = editor.control->send({{"cmd", "videoExportGIF"},
                                                        {"path", gif.string()},
                                                        {"t0", 0},
                                                        {"t1", 5},
                                                        {"fps", 12},
                                                        {"maxWidth", 640}});
                return sent ? editor.pid : pid_t(-1);
            },
            150, 40, 0ms, 10s, false);
        const auto started = editor.control->reply(10s);
        if (!succeeded(started)) {
            std::fprintf(stderr, "outside_editor_bench: videoExportGIF failed: %s\n",
                         describe(started).c_str());
            return false;
        }
        if (!sheet.mappedMs || !sheet.firstDrawnMs) {
            std::fprintf(stderr, "outside_editor_bench: no progress sheet showed\n");
            return false;
        }
        mapped.push_back(*sheet.mappedMs);
        drawn.push_back(*sheet.firstDrawnMs);
        editor.control->ask({{"cmd", "videoExportCancel"}}, 10s);
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        bool done = false;
        while (!done && std::chrono::steady_clock::now() < deadline) {
            const auto status = editor.control->ask({{"cmd", "videoExportStatus"}}, 10s);
            done = status && status->value("done", false);
            if (!done)
                std::this_thread::sleep_for(20ms);
        }
        if (!done || !waitUnmapped(conn, sheet.window, 10s)) {
            std::fprintf(stderr, "outside_editor_bench: the export did not end\n");
            return false;
        }
        std::this_thread::sleep_for(200ms);
    }
    return true;
}

// `exports` exports of the long-shadow picture with the shadow tapered by `taper`.
bool longShadowExports(Editor &editor, const fs::path &folder, double taper, int exports,
                       std::vector<double> &ms) {
    for (int i = 0; i < exports; ++i) {
        // Each export's shadow a point further than the last: none is found made already.
        const json shadow = {{"type", "long"},    {"opacity", 0.5},  {"offsetX", 900 + i % 7},
                             {"offsetY", 780},    {"taper", taper}};
        const auto set = editor.control->ask(
            {{"cmd", "setShadowFull"}, {"index", 0}, {"shadows", json::array({shadow})}}, 10s);
        if (!succeeded(set)) {
            std::fprintf(stderr, "outside_editor_bench: setShadowFull failed: %s\n",
                         describe(set).c_str());
            return false;
        }
        const fs::path file = folder / ("long-shadow-" + std::to_string(i) + ".png");
        const auto t0 = std::chrono::steady_clock::now();
        const auto written =
            editor.control->ask({{"cmd", "export"}, {"path", file.string()}}, 60s);
        const double elapsed =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count();
        std::error_code ec;
        if (!succeeded(written) || fs::file_size(file, ec) == 0 || ec) {
            std::fprintf(stderr, "outside_editor_bench: export failed: %s\n",
                         describe(written).c_str());
            return false;
        }
        fs::remove(file, ec);
        ms.push_back(elapsed);
    }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    const pictavo::bench::OutsideArgs args(argc, argv, 5);
    const int rounds = args.rounds;
    const bool brief = args.brief;
    OutsideProbe probe;
    if (auto why = probe.setUp()) {
        std::fprintf(stderr, "outside_editor_bench: %s\n", why->c_str());
        return 1;
    }
    pictavo::bench::PrivateBus bus;
    const pictavo::bench::ReturningUserHome home("pictavo-outside-editor");
    const fs::path cache = "/tmp/pictavo-bench-outside";
    const fs::path plain = pictavo::bench::cachedFfmpegOutput(
        cache, "plain-1600x1000.png",
        {"-f", "lavfi", "-i", "color=c=0x3C5A78:s=1600x1000:d=1", "-frames:v", "1"});
    // 144 dots an inch: 1440x900 points at twice their size, as a capture of a HiDPI screen.
    const fs::path hidpi = pictavo::bench::cachedFfmpegOutput(
        cache, "plain-2880x1800-144dpi.png",
        {"-f", "lavfi", "-i", "color=c=0xEBEBF0:s=2880x1800:d=1", "-frames:v", "1", "-dpi",
         "144"});
    const fs::path movie = pictavo::bench::cachedFfmpegOutput(
        cache, "m10-720p.mp4",
        {"-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=30:duration=10", "-c:v", "libx264",
         "-preset", "veryfast", "-g", "60", "-pix_fmt", "yuv420p"});
    if (plain.empty() || hidpi.empty() || movie.empty()) {
        std::fprintf(stderr, "outside_editor_bench: ffmpeg could not make the pictures\n");
        return 1;
    }
    std::printf("outside probe: MapNotify and DAMAGE selected before each step; %d rounds, "
                "load %.1f at the start\n",
                rounds, pictavo::bench::loadAverage());
    auto wanted = [&](const char *row) { return args.wanted(row); };
    bool ok = true;

    if (wanted("html-sheet")) {
        const fs::path doc = makeHTMLDocument(probe, home, plain);
        std::vector<double> firstMapped, firstShown, laterMapped, laterShown;
        bool rowOk = !doc.empty();
        for (int r = 0; rowOk && r < rounds; ++r)
            rowOk = htmlSheetRound(probe, home, doc, brief ? 1 : 5, firstMapped, firstShown,
                                   laterMapped, laterShown);
        ok = ok && rowOk;
        printTimes("HTML edit sheet, a start's first: double-click to the sheet mapped",
                   firstMapped);
        printTimes("HTML edit sheet, a start's first: to the preview shown", firstShown);
        printTimes("HTML edit sheet, later ones: double-click to the sheet mapped", laterMapped);
        printTimes("HTML edit sheet, later ones: to the preview shown", laterShown);
        std::printf("  load %.1f\n", pictavo::bench::loadAverage());
    }
    if (wanted("export-sheet")) {
        Editor editor;
        bool rowOk = startEditor(probe, home, movie, editor);
        const int openings = brief ? 2 : 4 * rounds;
        for (const bool busy : {false, true}) {
            if (!rowOk)
                break;
            const pictavo::bench::BusyCores spinning(busy,
                                                     int(std::thread::hardware_concurrency()));
            const double loadBefore = pictavo::bench::loadAverage();
            std::vector<double> mapped, drawn;
            rowOk = exportSheetOpenings(probe, editor, home.work() / "export.gif", openings,
                                        mapped, drawn);
            std::printf("export progress sheet, %d busy processes beside it:\n",
                        spinning.count());
            printTimes("  videoExportGIF sent to the sheet mapped", mapped);
            printTimes("  videoExportGIF sent to the sheet drawn", drawn);
            std::printf("  load %.1f -> %.1f\n", loadBefore, pictavo::bench::loadAverage());
        }
        ok = ok && rowOk;
    }
    if (wanted("long-shadow")) {
        Editor editor;
        bool rowOk = startEditor(probe, home, hidpi, editor);
        if (rowOk) {
            const auto added = editor.control->ask({{"cmd", "addShape"},
                                                    {"shape", "rect"},
                                                    {"x", 200},
                                                    {"y", 150},
                                                    {"w", 220},
                                                    {"h", 150},
                                                    {"filled", true}},
                                                   10s);
            rowOk = succeeded(added);
            if (!rowOk)
                std::fprintf(stderr, "outside_editor_bench: addShape failed: %s\n",
                             describe(added).c_str());
        }
        const int exports = brief ? 2 : 4 * rounds;
        for (const double taper : {0.5, 0.0}) {
            if (!rowOk)
                break;
            const double loadBefore = pictavo::bench::loadAverage();
            std::vector<double> ms;
            rowOk = longShadowExports(editor, home.work(), taper, exports, ms);
            printTimes(taper > 0 ? "long shadow of 1,200 points tapered by half: export request "
                                   "to its reply"
                                 : "long shadow of 1,200 points, untapered: export request to "
                                   "its reply",
                       ms);
            std::printf("  load %.1f -> %.1f\n", loadBefore, pictavo::bench::loadAverage());
        }
        ok = ok && rowOk;
    }
    return ok ? 0 : 1;
}
