#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pictavo::term {

enum class CursorStyle : std::uint8_t {
    blinkBlock,
    steadyBlock,
    blinkUnderline,
    steadyUnderline,
    blinkBar,
    steadyBar
};

inline bool isBlinkingStyle(CursorStyle style) {
    return style == CursorStyle::blinkBlock || style == CursorStyle::blinkUnderline ||
           style == CursorStyle::blinkBar;
}

// The exact case names; anything else (other capitalisation included) gives none.
std::optional<CursorStyle> cursorStyleFromString(std::string_view name);

enum class RegionalIndicatorWidth : std::uint8_t { wide, narrow };

// How colours 16-255 of the palette are derived (see Color).
enum class Ansi256PaletteStrategy : std::uint8_t {
    xterm = 0,
    base16Lab = 1,
    base16LabHarmonious = 2
};

// The settings a terminal is created with. Nothing is validated here: the terminal clamps the
// size when it applies it, and the image store clamps its cache limit.
struct TerminalOptions {
    std::int64_t cols = 80;
    std::int64_t rows = 25;
    // Line feed also returns the carriage (copied into the terminal's line-feed mode).
    bool convertEol = false;
    std::string termName = "xterm-256color";
    CursorStyle cursorStyle = CursorStyle::blinkBlock;
    // Carried for the host; the core does not read it.
    bool screenReaderMode = false;
    std::int64_t scrollback = 500;
    // Carried for the host; tab stops use the terminal's own width of 8.
    std::int64_t tabStopWidth = 8;
    bool enableSixelReported = true;
    std::int64_t kittyImageCacheLimitBytes = 335544320;
    Ansi256PaletteStrategy ansi256PaletteStrategy = Ansi256PaletteStrategy::base16Lab;
    RegionalIndicatorWidth regionalIndicatorWidth = RegionalIndicatorWidth::wide;
    bool ambiguousCharsAreWide = false;

    TerminalOptions() = default;
    // Every argument stored as given; `ambiguousCharsAreWide` is false and can only be changed by
    // assigning it afterwards.
    TerminalOptions(std::int64_t cols, std::int64_t rows, bool convertEol, std::string termName,
                    CursorStyle cursorStyle, bool screenReaderMode, std::int64_t scrollback,
                    std::int64_t tabStopWidth, bool enableSixelReported,
                    std::int64_t kittyImageCacheLimitBytes,
                    Ansi256PaletteStrategy ansi256PaletteStrategy,
                    RegionalIndicatorWidth regionalIndicatorWidth)
        : cols(cols), rows(rows), convertEol(convertEol), termName(std::move(termName)),
          cursorStyle(cursorStyle), screenReaderMode(screenReaderMode), scrollback(scrollback),
          tabStopWidth(tabStopWidth), enableSixelReported(enableSixelReported),
          kittyImageCacheLimitBytes(kittyImageCacheLimitBytes),
          ansi256PaletteStrategy(ansi256PaletteStrategy),
          regionalIndicatorWidth(regionalIndicatorWidth) {}

    // Every default; each call returns a copy.
    static TerminalOptions default_() { return TerminalOptions(); }
};

} // namespace pictavo::term
