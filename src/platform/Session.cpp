#include "platform/Session.h"

#include <cstdlib>
#include <cstring>

namespace pictavo::Session {

Kind kindFrom(const char *sessionType, const char *waylandDisplay) {
    if (sessionType && std::strcmp(sessionType, "wayland") == 0)
        return Kind::wayland;
    return waylandDisplay && *waylandDisplay ? Kind::wayland : Kind::x11;
}

Kind kind() {
    static const Kind chosen =
        kindFrom(std::getenv("XDG_SESSION_TYPE"), std::getenv("WAYLAND_DISPLAY"));
    return chosen;
}

bool isWayland() {
    return kind() == Kind::wayland;
}

} // namespace pictavo::Session
