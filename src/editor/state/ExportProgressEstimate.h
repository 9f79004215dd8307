#pragma once

#include <QString>
#include <optional>

namespace pictavo {

// The time-left line of a long export: each progress report gives an estimate of the seconds
// left (elapsed × (1 − fraction) ÷ fraction) that counts 30 % against the running value.
struct ExportProgressEstimate {
    // Fractions at or below this give no estimate yet: the first moments say little.
    static constexpr double firstEstimateAbove = 0.01;

    struct Step {
        std::optional<double> smoothed; // the running value to keep
        std::optional<QString> line;    // the new line; none: the line keeps its text
    };

    // The next step from the previous running value, the seconds since the export began and
    // the fraction done (held to 0 … 1). A fraction or an estimate that is not finite changes
    // nothing.
    static Step next(std::optional<double> previous, double elapsedSeconds, double fraction);

    // "残り 約%d秒" below a minute (at least 1 s), else "残り 約%d分%02d秒"; localised.
    static QString timeLeftText(double seconds);
};

} // namespace pictavo
