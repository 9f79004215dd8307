#pragma once

#include <cstdint>

namespace pictavo {

// Where one layout pass puts the editor's header, from everything the pass depends on.
struct FullScreenLayoutInputs {
    bool fullScreen = false;
    bool chromeAttached = false;
    // The toolbar band stays on screen (the menu bar does not hide itself). An X11 window
    // manager shows a full-screen window alone, so the band never exists there and this is false.
    bool bandPermanent = false;
    bool dropFullSize = false;
};

struct FullScreenLayoutDecision {
    enum class Host { slot, band };
    Host headerHost = Host::slot;
    double slotHeight = 56;
    // The strip accessory: shown in a permanent band, hidden otherwise in full screen, untouched
    // while windowed.
    enum class Accessory { unchanged, shown, hidden };
    Accessory accessory = Accessory::unchanged;
    // The window loses its full-size-content style (permanent band with dropFullSize).
    bool dropFullSizeStyle = false;
    // The permanent-band housekeeping runs (band tweaks, watchdog, key return).
    bool bandHousekeeping = false;

    bool operator==(const FullScreenLayoutDecision &) const = default;
};

FullScreenLayoutDecision decideFullScreenLayout(const FullScreenLayoutInputs &in);

// Presentation options the editor asks for in full screen: hide-menu-bar (8) and
// auto-hide-toolbar (2048) dropped, auto-hide-menu-bar (4) added, the rest kept.
std::uint64_t fullScreenPresentationOptions(std::uint64_t proposed);

namespace PresentationOption {
inline constexpr std::uint64_t autoHideDock = 1;
inline constexpr std::uint64_t autoHideMenuBar = 4;
inline constexpr std::uint64_t hideMenuBar = 8;
inline constexpr std::uint64_t fullScreen = 1024;
inline constexpr std::uint64_t autoHideToolbar = 2048;
} // namespace PresentationOption

} // namespace pictavo
