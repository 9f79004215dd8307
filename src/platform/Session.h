#pragma once

#include <optional>

namespace pictavo {

// Which display server this process runs under. Decided once, at the first question, from the
// environment the desktop started us with, and never asked again: the capture layer routes each
// call to the X or the portal back end from it, and nothing above this layer needs to know.
namespace Session {

enum class Kind {
    x11,     // the X server's root window, read directly
    wayland, // no client reads the screen: pictures come from the desktop portals
};

Kind kind();
bool isWayland();

// Whether a window may be hidden while a drag that began in it goes on. A Wayland compositor
// ends a drag whose starting surface goes away, so there the window stays up until the drop.
bool dragSurvivesHiddenSource();

// The rule itself, for the values of XDG_SESSION_TYPE and WAYLAND_DISPLAY (null when unset). A
// Wayland session counts even where XWayland also set DISPLAY: its root shows only X clients.
Kind kindFrom(const char *sessionType, const char *waylandDisplay);

// What a Wayland compositor gives no client, by what needs it: the pointer over other windows
// (the shake gesture), the desktop's icons (the icon hider), the screen of a scrolling capture
// (withheld only where the desktop has no ScreenCast portal to share it), the keys
// typed into other windows (the keystroke display), keys grabbed for the whole desktop (the
// hot keys: the desktop's own keyboard settings run `pictavo --action NAME` instead), the
// buttons clicked over other windows (the recording's click ripples), and the modifiers
// pressed in other windows (the HUD's Ctrl+Shift tap).
enum class Withheld {
    globalPointer,
    desktopIcons,
    syntheticScroll,
    globalKeys,
    globalShortcuts,
    globalClicks,
    globalModifierTap,
};

// Why the control that needs `what` cannot work on a session of `kind`: a one-line Japanese
// source text (LE translates it), or null where it works.
const char *withheldReason(Kind kind, Withheld what);
// The same for this session.
const char *withheldReason(Withheld what);

// Tests: answer `kind` from now on (none: the environment's choice again).
void setKindForTesting(std::optional<Kind> kind);

} // namespace Session

} // namespace pictavo
