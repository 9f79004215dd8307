#pragma once

// Flameshot's text tool as a typing peer: `flameshot gui` started on a session bus of its own,
// its settings in a folder of the run's own (no help text, no launch message, no tray icon),
// then driven as a person would from Flameshot's own keys: a drag makes a selection over the
// captured screen, "t" picks the text tool, a click on the overlay places the text, the long
// text is typed line by line (Return breaks a line in Flameshot's text box; Ctrl+Return would
// commit it), and the caret goes up to the end of the middle line. The overlay then takes the
// probe's keys as the text box's. Needs flameshot, dbus-run-session and xdotool on the PATH.
#include "shared/ChildProgram.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace pictavo::bench {

class FlameshotTextPeer {
public:
    FlameshotTextPeer() = default;
    FlameshotTextPeer(const FlameshotTextPeer &) = delete;
    FlameshotTextPeer &operator=(const FlameshotTextPeer &) = delete;
    ~FlameshotTextPeer() { stop(); }

    // Whether the programs the peer needs are installed.
    static bool available() {
        return std::system("command -v flameshot > /dev/null 2>&1 && command -v dbus-run-session "
                           "> /dev/null 2>&1 && command -v xdotool > /dev/null 2>&1") == 0;
    }

    // Starts Flameshot's overlay with `lines` typed into its text tool, the caret at the end of
    // the middle line; `scratch` is a folder of the run's own for the window id's file. The
    // reason it failed, or nothing. Flameshot reads its settings from XDG_CONFIG_HOME, which the
    // caller points at a folder of its own.
    std::optional<std::string> start(const std::vector<std::string> &lines,
                                     const std::filesystem::path &scratch) {
        stop();
        writeSettings();
        bus_ = spawnChild({"dbus-run-session", "--", "flameshot", "gui"});
        if (bus_ < 0)
            return "dbus-run-session could not start flameshot";
        const std::string ids =
            (scratch / ("flameshot-window-" + std::to_string(getpid()))).string();
        std::filesystem::remove(ids);
        const int fd = ::open(ids.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const pid_t search = spawnChild({"timeout", "30", "xdotool", "search", "--sync",
                                         "--onlyvisible", "--limit", "1", "--class", "flameshot"},
                                        fd);
        ::close(fd);
        const std::string id = search < 0 ? std::string() : waitForLine(ids, 35);
        stopChild(search);
        std::filesystem::remove(ids);
        if (id.empty())
            return "flameshot did not show its overlay";
        window_ = xcb_window_t(std::stoul(id));
        program_ = windowPid(window_);
        // The overlay is still being set up when it first maps.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        if (!xdotool({"mousemove", "100",   "100",  "mousedown", "1",   "mousemove", "900",   "700",
                      "mousemove", "1500",  "1000", "mouseup",   "1",   "sleep",     "0.3",   "key",
                      "t",         "sleep", "0.3",  "mousemove", "200", "150",       "click", "1",
                      "sleep",     "0.3"}))
            return "xdotool could not place Flameshot's text";
        // `xdotool type` takes the rest of its arguments as the text: one line per call.
        for (const std::string &line : lines)
            if (!xdotool({"type", "--delay", "1", line}) || !xdotool({"key", "Return"}))
                return "xdotool could not type into Flameshot's text";
        if (!xdotool({"key", "--repeat", std::to_string(lines.size() / 2 + 1), "Up", "key", "End"}))
            return "xdotool could not move Flameshot's caret";
        return std::nullopt;
    }

    // The overlay's window (XCB_NONE before `start`).
    xcb_window_t window() const { return window_; }

    // Ends Flameshot, and with it dbus-run-session and its bus (a dbus-run-session stopped
    // first would leave its bus daemon running).
    void stop() {
        if (program_ > 0 && program_ != bus_ && isFlameshot(program_))
            ::kill(program_, SIGTERM);
        program_ = -1;
        if (bus_ > 0) {
            int status = 0;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (::waitpid(bus_, &status, WNOHANG) == 0 &&
                   std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (::kill(bus_, 0) == 0)
                stopChild(bus_);
        }
        bus_ = -1;
        window_ = XCB_NONE;
    }

private:
    static void writeSettings() {
        const char *config = std::getenv("XDG_CONFIG_HOME");
        if (!config)
            return;
        const std::filesystem::path folder = std::filesystem::path(config) / "flameshot";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "flameshot.ini")
            << "[General]\nshowHelp=false\nshowStartupLaunchMessage=false\n"
               "showDesktopNotification=false\ndisabledTrayIcon=true\n"
               // Lines as tall as the editor's text shows (22 points at its 83 % zoom in the
               // benchmark's window, about 21 pixels a line); Flameshot's 12 gives 33.
               "drawFontSize=8\n";
    }

    static bool isFlameshot(pid_t pid) {
        std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
        std::string name;
        return std::getline(comm, name) && name == "flameshot";
    }

    // Runs xdotool with `args` to its end (at most 60 s); whether it succeeded.
    static bool xdotool(std::vector<std::string> args) {
        args.insert(args.begin(), {"timeout", "60", "xdotool"});
        const pid_t pid = spawnChild(args);
        if (pid < 0)
            return false;
        int status = 0;
        return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    // The process that owns `window`, from its _NET_WM_PID; -1 when unknown.
    static pid_t windowPid(xcb_window_t window) {
        xcb_connection_t *conn = xcb_connect(nullptr, nullptr);
        pid_t pid = -1;
        if (!xcb_connection_has_error(conn)) {
            auto *atom =
                xcb_intern_atom_reply(conn, xcb_intern_atom(conn, 1, 11, "_NET_WM_PID"), nullptr);
            if (atom && atom->atom != XCB_NONE) {
                auto *prop = xcb_get_property_reply(
                    conn, xcb_get_property(conn, 0, window, atom->atom, XCB_ATOM_CARDINAL, 0, 1),
                    nullptr);
                if (prop && xcb_get_property_value_length(prop) == 4)
                    pid = pid_t(*static_cast<const std::uint32_t *>(xcb_get_property_value(prop)));
                free(prop);
            }
            free(atom);
        }
        xcb_disconnect(conn);
        return pid;
    }

    pid_t bus_ = -1;
    pid_t program_ = -1;
    xcb_window_t window_ = XCB_NONE;
};

} // namespace pictavo::bench
