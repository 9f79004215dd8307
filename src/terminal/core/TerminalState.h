#pragma once

#include "terminal/buffer/Attribute.h"
#include "terminal/buffer/CharSets.h"
#include "terminal/buffer/Color.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pictavo::term {

enum class MouseProtocolEncoding : std::uint8_t { x10, utf8, sgr, urxvt, sgrPixel };
enum class TerminalConformance : std::uint8_t { vt100, vt200, vt300, vt400, vt500 };
enum class CharProtectionMode : std::uint8_t { off, iso, dec };

// Whether replies use 7-bit (ESC [) or 8-bit (0x9B) control introducers.
struct CC {
    bool send8bit = false;
};

// The modes a program sets and resets (ANSI and DEC modes, the title modes, the conformance
// level and how replies are introduced).
struct TerminalModes {
    bool applicationKeypad = false, applicationCursor = false, sendFocus = false;
    bool cursorHidden = false, originMode = false, keyboardActionMode = false;
    bool sendReceiveMode = true, printFormFeed = false, printExtent = true;
    bool nationalReplacementCharsets = false, backarrowKeyMode = false, moreFix = false;
    bool deccolmMode = false, marginMode = false, insertMode = false, wraparound = true;
    bool bracketedPasteMode = false, reverseWraparound = false, lineFeedMode = false;
    bool smoothScroll = false, userScrolling = false, cursorBlink = false, allow80To132 = true;
    bool mouseShiftCapture = false, reportedFocusState = true, silentLog = true;
    bool xtermTitleSetUtf = false, xtermTitleSetHex = false, xtermTitleQueryUtf = false,
         xtermTitleQueryHex = false;
    TerminalConformance conformance = TerminalConformance::vt500;
    CC cc;
    MouseProtocolEncoding mouseProtocol = MouseProtocolEncoding::x10;
};

// What the next printed character gets: its attribute, its protection, and the character sets
// it is mapped through (G0-G3 and the one invoked).
struct PenState {
    Attribute curAttr = Attribute::plainDefault;
    CharProtectionMode charProtectionMode = CharProtectionMode::off;
    std::uint8_t currentCharProtection = 0;
    // Whether any cell was written protected since the last reset: erasing then has to look.
    bool anyProtectedWritten = false;
    std::uint8_t savedCharProtection = 0;
    std::array<const CharSets::Table *, 4> gCharsets{};
    const CharSets::Table *charset = nullptr;
    std::int64_t gcharset = 0;
    std::uint8_t gLevel = 0;
};

// The colour tables: the 16 installed colours, the 256-colour palette they generate, the
// palette as the program changed it, and the special colours (OSC 5).
struct TerminalPalette {
    std::vector<Color> installedColors;
    std::vector<Color> defaultAnsiColors;
    std::vector<Color> ansiColors;
    std::map<std::int64_t, Color> specialColors;
};

// What the program said about itself: its titles and their stacks, its directory and document.
struct ProgramReports {
    std::string terminalTitle, iconTitle;
    std::vector<std::string> titleStack, iconTitleStack, terminalTitleStack, terminalIconStack;
    std::optional<std::string> hostCurrentDirectory, hostCurrentDocument;
};

// The host's hooks into the terminal, all optional.
struct TerminalHooks {
    std::function<bool()> mutationOwnerCheck, readOwnerCheck;
    std::function<void(const std::function<void()> &)> readLockHook;
    // Runs long work that touches no terminal state (decoding a picture from copied bytes) with
    // the host lock let go; absent, the work runs in place.
    std::function<void(const std::function<void()> &)> unlockedWorkHook;
    std::function<void()> feedDidFinish;
    std::function<std::uint64_t(double, std::function<void()>)> scheduleHook;
    std::function<void(std::uint64_t)> cancelScheduleHook;
    std::function<double()> repaintOverflowClock;
};

} // namespace pictavo::term
