// What a user waits for in the editor and after a capture, timed from outside the process through
// the same probe as outside_bench (shared/OutsideProbe.h: DAMAGE and MapNotify selected on the
// root's windows before each step; XTEST for the pointer) and the control server a script talks
// to:
//   html-sheet   a saved capture holding an HTML object opened with `pictavo doc.png`; the
//                object double-clicked where its pixels are on the screen; from the first
//                press (the second follows 40 ms later) to the sheet's window mapped and to the
//                first drawing whose pixels show the object's preview (its green covers part of
//                the sheet). The first sheet of each
//                start (the web engine's start) is reported apart from the later ones; every
//                sheet is closed as a window manager closes it (WM_DELETE_WINDOW);
//   export-sheet a movie open in video mode; "videoExportGIF" sent, timed to the progress
//                sheet's window mapped and first drawn; the export then cancelled and the sheet
//                seen gone. Quiet, then beside one spinning process per processor;
//   drag         a saved capture of 200 shapes opened; the topmost, a green rectangle, found by
//                its pixels and dragged by the pointer in timed steps, then moved by the right
//                arrow key: from each motion or key to the window's first and last drawing;
//   capture-card a bare start in the tray; "captureArea" of the whole screen sent by a script,
//                timed to its quick-access card's window mapped and first drawn, and to the
//                request's reply (the capture's file written);
//   long-shadow  a 1440x900-point picture at twice its size (2880x1800 pixels) with one shape
//                casting a long shadow of 1,200 points (offset 900, 780), tapered by half and
//                not; "export" to a PNG file, timed from the request to its reply (the file
//                written); the shadow moved by a point before each export, so that none finds
//                the last one's shadow made.
// No program does these beside it: the figures are the medians and 95th percentiles with the
// load average, for the goals in bench/README.md. With PICTAVO_OUTSIDE_TRACE set, each drag
// step's drawn box is listed on stderr.
//   xvfb-run -a -s "-screen 0 1920x1200x24" ./outside_editor_bench [--rounds N] [--only ROW]
#include "outside/ControlConnection.h"
#include "outside/OutsideSession.h"
#include "outside/PictureOnScreen.h"
#include "shared/BusyCores.h"
#include "shared/CachedMovie.h"
#include "shared/OutsideProbe.h"
#include "shared/Percentile.h"
#include "shared/XKeyProbe.h"

#include <cstdio>
#include <cstdlib>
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

// A file of its own for a program's standard output, where it prints the port its control
// server listens on; fd is -1 when it could not be made.
struct ProgramOutput {
    fs::path path;
    int fd = -1;
};
ProgramOutput programOutput(const pictavo::bench::ReturningUserHome &home) {
    static int starts = 0;
    ProgramOutput out;
    out.path = home.work() / ("stdout-" + std::to_string(++starts) + ".txt");
    out.fd = ::open(out.path.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
    return out;
}

// Connects to the control server of `program`, started with its output in `out`; says so on
// stderr when it never answers.
bool connectControl(Editor &program, const pictavo::bench::ReturningUserHome &home,
                    const ProgramOutput &out) {
    if (program.pid > 0)
        program.control = ControlConnection::open(out.path.string(), home.controlToken().string(),
                                                  program.pid, 20s);
    if (!program.control)
        std::fprintf(stderr, "outside_editor_bench: no control server answered\n");
    return program.control.has_value();
}

// Starts `pictavo file` and waits until its window has settled and its control server answers.
bool startEditor(OutsideProbe &probe, const pictavo::bench::ReturningUserHome &home,
                 const fs::path &file, Editor &editor) {
    const ProgramOutput out = programOutput(home);
    if (out.fd < 0)
        return false;
    const OutsideProbe::Start start = probe.launch(
        {pictavoProgram, file.string()}, 600, 400, 400ms, 30s, true, {}, out.fd);
    ::close(out.fd);
    editor.pid = start.pid;
    editor.window = start.window;
    if (start.pid < 0 || !start.settledMs) {
        std::fprintf(stderr, "outside_editor_bench: the editor window of %s never settled\n",
                     file.c_str());
        return false;
    }
    return connectControl(editor, home, out);
}

// Whether a reply says the request worked.
bool succeeded(const std::optional<json> &reply) {
    return reply && reply->is_object() && reply->value("ok", true) && !reply->contains("error");
}

std::string describe(const std::optional<json> &reply) {
    return reply ? reply->dump().substr(0, 300) : std::string("no reply");
}

// Sends `request` and waits at most `limit` for its reply; says on stderr when it failed.
bool askOrSay(Editor &editor, const json &request, std::chrono::milliseconds limit) {
    const auto reply = editor.control->ask(request, limit);
    if (succeeded(reply))
        return true;
    std::fprintf(stderr, "outside_editor_bench: %s failed: %s\n",
                 request.value("cmd", "?").c_str(), describe(reply).c_str());
    return false;
}

// The editor's document written as an editable PNG at `file`; empty when it could not be.
fs::path saveEditable(Editor &editor, const fs::path &file) {
    if (!askOrSay(editor, {{"cmd", "exportEditable"}, {"path", file.string()}}, 60s) ||
        !fs::exists(file))
        return {};
    return file;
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

// Where the object in the green lies once `pictavo doc` shows it: its box in the window and its
// centre on the root; nothing (said on stderr) when the program or the object never showed.
struct ShownObject {
    std::array<int, 4> box;
    std::pair<int, int> centre;
};
std::optional<ShownObject> startShowingObject(OutsideProbe &probe,
                                              const pictavo::bench::ReturningUserHome &home,
                                              const fs::path &doc, Editor &editor) {
    xcb_connection_t *conn = probe.connection();
    if (!startEditor(probe, home, doc, editor))
        return std::nullopt;
    const auto box = waitForObject(conn, editor.window, 10s);
    const auto centre =
        box ? onRoot(conn, editor.window, ((*box)[0] + (*box)[2]) / 2, ((*box)[1] + (*box)[3]) / 2)
            : std::nullopt;
    if (!centre) {
        std::fprintf(stderr, "outside_editor_bench: the green object of %s never showed\n",
                     doc.c_str());
        return std::nullopt;
    }
    return ShownObject{*box, *centre};
}

// The saved capture the HTML rows open: a plain picture with one HTML object, made once through
// the program itself and written as an editable PNG.
fs::path makeHTMLDocument(OutsideProbe &probe, const pictavo::bench::ReturningUserHome &home,
                          const fs::path &plain) {
    Editor editor;
    if (!startEditor(probe, home, plain, editor))
        return {};
    if (!askOrSay(editor,
                  {{"cmd", "addHTML"},
                   {"html", "<div style=\"width:360px;height:220px;background:#10D020;"
                            "border-radius:12px;font:bold 40px sans-serif;color:#fff;"
                            "padding:20px\">Release</div>"},
                   {"x", 120},
                   {"y", 100},
                   {"w", 400}},
                  60s))
        return {};
    return saveEditable(editor, home.work() / "html-object.png");
}

// Sends `request` as the step the probe follows, until a window of at least `minWidth` x
// `minHeight` has mapped and drawn, then waits for the request's reply; nothing (said on stderr,
// `window` naming what should have shown) when either fails.
std::optional<OutsideProbe::Start> requestShowingWindow(OutsideProbe &probe, Editor &program,
                                                        const json &request, int minWidth,
                                                        int minHeight, const char *window) {
    const OutsideProbe::Start shown = probe.follow(
        [&] { return program.control->send(request) ? program.pid : pid_t(-1); }, minWidth,
        minHeight, 0ms, 10s, false);
    const auto reply = program.control->reply(20s);
    if (!succeeded(reply)) {
        std::fprintf(stderr, "outside_editor_bench: %s failed: %s\n",
                     request.value("cmd", "?").c_str(), describe(reply).c_str());
        return std::nullopt;
    }
    if (!shown.mappedMs || !shown.firstDrawnMs) {
        std::fprintf(stderr, "outside_editor_bench: no %s showed\n", window);
        return std::nullopt;
    }
    return shown;
}

// One start's sheets: the first and `later` more, each opened by a double-click on the object.
bool htmlSheetRound(OutsideProbe &probe, const pictavo::bench::ReturningUserHome &home,
                    const fs::path &doc, int later, std::vector<double> &firstMapped,
                    std::vector<double> &firstShown, std::vector<double> &laterMapped,
                    std::vector<double> &laterShown) {
    xcb_connection_t *conn = probe.connection();
    Editor editor;
    const auto shown = startShowingObject(probe, home, doc, editor);
    if (!shown)
        return false;
    const auto centre = &shown->centre;
    // The preview is shown once its green covers part of the sheet's window.
    const auto showsPreview = [](xcb_connection_t *c, xcb_window_t w) {
        return pictavo::bench::readPictureShares(c, w).share[1] >= 0.01;
    };
    pictavo::bench::XKeyProbe input;
    if (input.setUp())
        return false;
    for (int k = 0; k <= later; ++k) {
        input.pointerTo(centre->first, centre->second);
        std::this_thread::sleep_for(100ms);
        // Timed from the double-click's first press: that click selects the object, and what
        // the program starts on it (the preview's page) is part of the user's wait.
        const OutsideProbe::Start sheet = probe.follow(
            [&] {
                input.button(true);
                input.button(false);
                std::this_thread::sleep_for(40ms);
                input.button(true);
                input.button(false);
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
        const auto sheet = requestShowingWindow(probe, editor,
                                                {{"cmd", "videoExportGIF"},
                                                 {"path", gif.string()},
                                                 {"t0", 0},
                                                 {"t1", 5},
                                                 {"fps", 12},
                                                 {"maxWidth", 640}},
                                                150, 40, "progress sheet");
        if (!sheet)
            return false;
        mapped.push_back(*sheet->mappedMs);
        drawn.push_back(*sheet->firstDrawnMs);
        editor.control->ask({{"cmd", "videoExportCancel"}}, 10s);
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        bool done = false;
        while (!done && std::chrono::steady_clock::now() < deadline) {
            const auto status = editor.control->ask({{"cmd", "videoExportStatus"}}, 10s);
            done = status && status->value("done", false);
            if (!done)
                std::this_thread::sleep_for(20ms);
        }
        if (!done || !waitUnmapped(conn, sheet->window, 10s)) {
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
        if (!askOrSay(editor,
                      {{"cmd", "setShadowFull"}, {"index", 0}, {"shadows", json::array({shadow})}},
                      10s))
            return false;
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

// The document of the drag rows: 199 shapes over the plain picture, and on top of them the one
// dragged, a rectangle in the object green; made once through the program and saved editable.
fs::path makeDragDocument(OutsideProbe &probe, const pictavo::bench::ReturningUserHome &home,
                          const fs::path &plain) {
    Editor editor;
    if (!startEditor(probe, home, plain, editor))
        return {};
    static const char *const shapes[] = {"rect", "ellipse", "arrow", "line"};
    static const char *const colours[] = {"#E03030", "#3050E0", "#F0A000", "#202020", "#A040C0"};
    for (int i = 0; i < 200; ++i) {
        json add = {{"cmd", "addShape"}, {"lineWidth", 4}};
        if (i == 199) {
            add.update({{"shape", "rect"},
                        {"x", 600},
                        {"y", 380},
                        {"w", 220},
                        {"h", 150},
                        {"filled", true},
                        {"color", "#10D020"},
                        {"fillColor", "#10D020"}});
        } else {
            add.update({{"shape", shapes[i % 4]},
                        {"x", 20 + (i % 20) * 76},
                        {"y", 20 + (i / 20) * 96},
                        {"w", 64},
                        {"h", 80},
                        {"color", colours[i % 5]}});
        }
        if (!askOrSay(editor, add, 10s))
            return {};
    }
    return saveEditable(editor, home.work() / "two-hundred-shapes.png");
}

struct DragSamples {
    std::vector<double> stepFirst, stepLast, nudgeFirst, nudgeLast;
    int undrawnSteps = 0, undrawnNudges = 0;
};

// One start of the drag document: the green rectangle dragged by the pointer in 30 timed steps
// of (6, 3) pixels, then moved by 30 presses of the right arrow key; each to the window's first
// damage and to its last before 30 ms of quiet.
bool dragRound(OutsideProbe &probe, const pictavo::bench::ReturningUserHome &home,
               const fs::path &doc, int steps, DragSamples &out) {
    xcb_connection_t *conn = probe.connection();
    Editor editor;
    const auto shown = startShowingObject(probe, home, doc, editor);
    pictavo::bench::XKeyProbe input;
    if (!shown || input.setUp(0xff53 /* XK_Right */))
        return false;
    const auto centre = &shown->centre;
    const auto box = &shown->box;
    input.target(editor.window);
    const auto keep = [&](const pictavo::bench::XKeyProbe::Key &k, std::vector<double> &first,
                          std::vector<double> &last, int &undrawn) {
        if (!k.ms) {
            ++undrawn;
            return;
        }
        first.push_back(*k.ms);
        last.push_back(*k.lastMs());
    };
    input.pointerTo(centre->first, centre->second);
    std::this_thread::sleep_for(100ms);
    input.button(true);
    // Past the distance at which a press becomes a drag, untimed.
    input.pointerTo(centre->first + 12, centre->second + 6);
    for (int i = 1; i <= steps; ++i) {
        const auto k = input.movePointer(centre->first + 12 + 6 * i, centre->second + 6 + 3 * i,
                                         50ms, 0ms, 1000ms, 30ms);
        keep(k, out.stepFirst, out.stepLast, out.undrawnSteps);
        if (std::getenv("PICTAVO_OUTSIDE_TRACE"))
            std::fprintf(stderr, "  step %d: %.1f ms, drew %d,%d to %d,%d\n", i, k.ms.value_or(-1),
                         k.damagedLeft, k.damagedTop, k.damagedRight, k.damagedBottom);
    }
    input.button(false);
    std::this_thread::sleep_for(300ms);
    for (int i = 0; i < steps; ++i) {
        const auto k = input.press(50ms, 0ms, 1000ms, 30ms);
        keep(k, out.nudgeFirst, out.nudgeLast, out.undrawnNudges);
    }
    // The rectangle went where it was taken: the drag and the keys reached it. (Its right edge:
    // once it is selected, the inspector's colour well shows its green too, left of the canvas.)
    const auto after = pictavo::bench::colourBox(conn, editor.window, objectGreen);
    if (!after || (*after)[2] < (*box)[2] + 6 * steps) {
        std::fprintf(stderr,
                     "outside_editor_bench: the rectangle did not move with the drag (its right "
                     "edge at %d, then %d)\n",
                     (*box)[2], after ? (*after)[2] : -1);
        return false;
    }
    return true;
}

} // namespace

// `captures` captures of the whole screen asked for by a script over a bare start in the tray,
// each timed from the request to its quick-access card's window mapped and first drawn.
bool captureCards(OutsideProbe &probe, const pictavo::bench::ReturningUserHome &home,
                  int captures, std::vector<double> &mapped, std::vector<double> &drawn,
                  std::vector<double> &replied) {
    const ProgramOutput out = programOutput(home);
    if (out.fd < 0)
        return false;
    Editor tray;
    tray.pid = pictavo::bench::spawnChild({pictavoProgram}, out.fd);
    ::close(out.fd);
    if (!connectControl(tray, home, out))
        return false;
    // Past the start's own work (the HUD's warm-up comes 2 s after it).
    std::this_thread::sleep_for(3s);
    const xcb_screen_t *screen =
        xcb_setup_roots_iterator(xcb_get_setup(probe.connection())).data;
    for (int i = 0; i < captures; ++i) {
        const auto sent = std::chrono::steady_clock::now();
        const auto card = requestShowingWindow(probe, tray,
                                               {{"cmd", "captureArea"},
                                                {"x", 0},
                                                {"y", 0},
                                                {"w", screen->width_in_pixels},
                                                {"h", screen->height_in_pixels}},
                                               100, 60, "card after the capture");
        if (!card)
            return false;
        mapped.push_back(*card->mappedMs);
        drawn.push_back(*card->firstDrawnMs);
        replied.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent)
                .count());
        std::this_thread::sleep_for(500ms);
    }
    return true;
}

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
    if (wanted("drag")) {
        const fs::path doc = makeDragDocument(probe, home, plain);
        DragSamples samples;
        bool rowOk = !doc.empty();
        const double loadBefore = pictavo::bench::loadAverage();
        for (int r = 0; rowOk && r < rounds; ++r)
            rowOk = dragRound(probe, home, doc, brief ? 3 : 30, samples);
        ok = ok && rowOk;
        std::printf("a rectangle among 200 annotations:\n");
        printTimes("  dragged a step by the pointer: to the first drawing", samples.stepFirst);
        printTimes("  the same: to the last drawing (30 ms quiet after it)", samples.stepLast);
        printTimes("  moved by the right arrow key: to the first drawing", samples.nudgeFirst);
        printTimes("  the same: to the last drawing", samples.nudgeLast);
        std::printf("  steps that drew nothing: %d of the drag, %d of the keys; load %.1f -> %.1f\n",
                    samples.undrawnSteps, samples.undrawnNudges, loadBefore,
                    pictavo::bench::loadAverage());
    }
    if (wanted("capture-card")) {
        std::vector<double> mapped, drawn, replied;
        const double loadBefore = pictavo::bench::loadAverage();
        const bool rowOk = captureCards(probe, home, brief ? 2 : 4 * rounds, mapped, drawn, replied);
        ok = ok && rowOk;
        std::printf("a capture of the whole screen asked for by a script, a bare start in the tray:\n");
        printTimes("  captureArea sent to its card's window mapped", mapped);
        printTimes("  captureArea sent to its card drawn", drawn);
        printTimes("  captureArea sent to its reply (the file written)", replied);
        std::printf("  load %.1f -> %.1f\n", loadBefore, pictavo::bench::loadAverage());
    }
    if (wanted("long-shadow")) {
        Editor editor;
        bool rowOk = startEditor(probe, home, hidpi, editor);
        if (rowOk) {
            rowOk = askOrSay(editor,
                             {{"cmd", "addShape"},
                              {"shape", "rect"},
                              {"x", 200},
                              {"y", 150},
                              {"w", 220},
                              {"h", 150},
                              {"filled", true}},
                             10s);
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
