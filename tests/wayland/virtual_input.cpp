// A pointer and a keyboard for a wlroots desktop that has no input devices: the compositor's
// virtual pointer and virtual keyboard, driven by lines on standard input, so that a test moves,
// clicks and types into the program's real windows as a person would.
//
//   virtual_input WIDTHxHEIGHT        (the output layout's size in pixels)
//   stdin:  move X Y | press | release | key Escape|Return|space
//   stdout: "ready" once both devices exist, then "ok" (or "error: ...") after each line, once
//           the compositor has taken it.
//
// Both devices live as long as the process: the seat then offers a pointer and a keyboard from
// the start, so a client started later binds them before the first event. The protocols' few
// requests are described here by hand (the wlroots protocol files are not packaged).
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

namespace {

// zwlr_virtual_pointer_manager_v1 / zwlr_virtual_pointer_v1 and zwp_virtual_keyboard_manager_v1 /
// zwp_virtual_keyboard_v1: only the requests used here, in their protocol order.
extern const wl_interface virtualPointerInterface;
extern const wl_interface virtualKeyboardInterface;

const wl_interface *pointerCreateTypes[] = {&wl_seat_interface, &virtualPointerInterface};
const wl_interface *keyboardCreateTypes[] = {&wl_seat_interface, &virtualKeyboardInterface};
const wl_interface *noTypes[8] = {};

const wl_message pointerManagerRequests[] = {
    {"create_virtual_pointer", "?on", pointerCreateTypes},
    {"destroy", "", noTypes},
};
const wl_interface pointerManagerInterface = {
    "zwlr_virtual_pointer_manager_v1", 1, 2, pointerManagerRequests, 0, nullptr};

const wl_message pointerRequests[] = {
    {"motion", "uff", noTypes},   {"motion_absolute", "uuuuu", noTypes},
    {"button", "uuu", noTypes},   {"axis", "uuf", noTypes},
    {"frame", "", noTypes},       {"axis_source", "u", noTypes},
    {"axis_stop", "uu", noTypes}, {"axis_discrete", "uufi", noTypes},
    {"destroy", "", noTypes},
};
const wl_interface virtualPointerInterface = {"zwlr_virtual_pointer_v1", 1, 9,
                                              pointerRequests,           0, nullptr};

const wl_message keyboardManagerRequests[] = {
    {"create_virtual_keyboard", "on", keyboardCreateTypes},
};
const wl_interface keyboardManagerInterface = {"zwp_virtual_keyboard_manager_v1", 1, 1,
                                               keyboardManagerRequests,           0, nullptr};

const wl_message keyboardRequests[] = {
    {"keymap", "uhu", noTypes},
    {"key", "uuu", noTypes},
    {"modifiers", "uuuu", noTypes},
    {"destroy", "", noTypes},
};
const wl_interface virtualKeyboardInterface = {"zwp_virtual_keyboard_v1", 1, 4,
                                               keyboardRequests,          0, nullptr};

enum PointerRequest : std::uint32_t { motionAbsolute = 1, button = 2, frame = 4 };
enum KeyboardRequest : std::uint32_t { keymap = 0, key = 1 };
constexpr std::uint32_t buttonLeft = 0x110; // BTN_LEFT
constexpr std::uint32_t keymapFormatXkbV1 = 1;
// Linux input key codes.
const std::map<std::string, std::uint32_t> keyCodes{{"Escape", 1}, {"Return", 28}, {"space", 57}};

struct Globals {
    wl_seat *seat = nullptr;
    wl_proxy *pointerManager = nullptr;
    wl_proxy *keyboardManager = nullptr;
};

void global(void *data, wl_registry *registry, std::uint32_t name, const char *interface,
            std::uint32_t) {
    auto *g = static_cast<Globals *>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !g->seat)
        g->seat = static_cast<wl_seat *>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, pointerManagerInterface.name) == 0)
        g->pointerManager =
            static_cast<wl_proxy *>(wl_registry_bind(registry, name, &pointerManagerInterface, 1));
    else if (std::strcmp(interface, keyboardManagerInterface.name) == 0)
        g->keyboardManager =
            static_cast<wl_proxy *>(wl_registry_bind(registry, name, &keyboardManagerInterface, 1));
}
void globalRemove(void *, wl_registry *, std::uint32_t) {}
const wl_registry_listener registryListener = {global, globalRemove};

std::uint32_t nowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return std::uint32_t(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

// The US keymap, handed to the compositor in a sealed memory file.
bool sendKeymap(wl_proxy *keyboard) {
    xkb_context *context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    xkb_rule_names names{nullptr, nullptr, "us", nullptr, nullptr};
    xkb_keymap *map =
        context ? xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS) : nullptr;
    char *text = map ? xkb_keymap_get_as_string(map, XKB_KEYMAP_FORMAT_TEXT_V1) : nullptr;
    bool sent = false;
    if (text) {
        const std::size_t size = std::strlen(text) + 1;
        const int fd = memfd_create("virtual-input-keymap", MFD_CLOEXEC);
        if (fd >= 0 && write(fd, text, size) == ssize_t(size)) {
            wl_proxy_marshal_flags(keyboard, keymap, nullptr, 1, 0, keymapFormatXkbV1, fd,
                                   std::uint32_t(size));
            sent = true;
        }
        if (fd >= 0)
            close(fd);
        std::free(text);
    }
    if (map)
        xkb_keymap_unref(map);
    if (context)
        xkb_context_unref(context);
    return sent;
}

} // namespace

int main(int argc, char **argv) {
    unsigned width = 0, height = 0;
    if (argc != 2 || std::sscanf(argv[1], "%ux%u", &width, &height) != 2 || !width || !height) {
        std::fprintf(stderr, "usage: virtual_input WIDTHxHEIGHT\n");
        return 2;
    }
    wl_display *display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "virtual_input: no Wayland display\n");
        return 1;
    }
    Globals g;
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &g);
    wl_display_roundtrip(display);
    if (!g.seat || !g.pointerManager || !g.keyboardManager) {
        std::fprintf(stderr,
                     "virtual_input: the compositor offers no virtual pointer or keyboard\n");
        return 1;
    }
    wl_proxy *pointer = wl_proxy_marshal_flags(g.pointerManager, 0, &virtualPointerInterface, 1, 0,
                                               g.seat, nullptr);
    wl_proxy *keyboard = wl_proxy_marshal_flags(g.keyboardManager, 0, &virtualKeyboardInterface, 1,
                                                0, g.seat, nullptr);
    if (!sendKeymap(keyboard)) {
        std::fprintf(stderr, "virtual_input: no keymap\n");
        return 1;
    }
    if (wl_display_roundtrip(display) < 0) {
        std::fprintf(stderr, "virtual_input: the compositor refused the devices\n");
        return 1;
    }
    std::cout << "ready" << std::endl;

    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string verb;
        words >> verb;
        std::string error;
        if (verb == "move") {
            unsigned x = 0, y = 0;
            if (!(words >> x >> y) || x >= width || y >= height)
                error = "move needs X Y inside the layout";
            else
                wl_proxy_marshal_flags(pointer, motionAbsolute, nullptr, 1, 0, nowMs(), x, y, width,
                                       height);
        } else if (verb == "press" || verb == "release") {
            wl_proxy_marshal_flags(pointer, button, nullptr, 1, 0, nowMs(), buttonLeft,
                                   std::uint32_t(verb == "press" ? 1 : 0));
        } else if (verb == "key") {
            std::string name;
            words >> name;
            const auto code = keyCodes.find(name);
            if (code == keyCodes.end()) {
                error = "unknown key " + name;
            } else {
                for (std::uint32_t state : {1u, 0u})
                    wl_proxy_marshal_flags(keyboard, key, nullptr, 1, 0, nowMs(), code->second,
                                           state);
            }
        } else if (!verb.empty()) {
            error = "unknown command " + verb;
        }
        if (error.empty() && verb != "key")
            wl_proxy_marshal_flags(pointer, frame, nullptr, 1, 0);
        if (wl_display_roundtrip(display) < 0)
            error = "the compositor closed the connection";
        std::cout << (error.empty() ? std::string("ok") : "error: " + error) << std::endl;
        if (error == "the compositor closed the connection")
            return 1;
    }
    wl_display_disconnect(display);
    return 0;
}
