/*
 * Defines plain value types for two decoded requests, a prompt mark with an optional exit code and
 * an image dimension with its unit, compared field by field and built through small static makers.
 */
#pragma once

#include <cstdint>
#include <optional>

namespace pictavo::term {

// A shell-integration prompt mark (OSC 133).
struct PromptMarker {
    enum class Kind : std::uint8_t { promptStart, commandStart, commandExecuted, commandFinished };
    Kind kind = Kind::promptStart;
    // Only for `commandFinished`.
    std::optional<std::int64_t> exitCode;

    static PromptMarker commandFinished(std::optional<std::int64_t> exitCode) {
        return {Kind::commandFinished, exitCode};
    }
    bool operator==(const PromptMarker &) const = default;
};

// The requested width or height of an inline image.
struct ImageSizeRequest {
    enum class Kind : std::uint8_t { cells, pixels, percent, auto_ };
    Kind kind = Kind::auto_;
    // Counted in the unit that `kind` names. automatic() leaves it at 0, so two automatic requests
    // compare equal.
    std::int64_t value = 0;

    static ImageSizeRequest cells(std::int64_t n) { return {Kind::cells, n}; }
    static ImageSizeRequest pixels(std::int64_t n) { return {Kind::pixels, n}; }
    static ImageSizeRequest percent(std::int64_t n) { return {Kind::percent, n}; }
    static ImageSizeRequest automatic() { return {}; }
    bool operator==(const ImageSizeRequest &) const = default;
};

} // namespace pictavo::term
