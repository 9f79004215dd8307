#pragma once

#include <QString>
#include <optional>

namespace pictavo {

// What the new-canvas dialog's texts and the blank-canvas command's numbers become: strict
// parsing with the dialog's fallbacks, then the bounds a canvas is made with.
namespace NewCanvasValues {

inline constexpr int defaultWidth = 1920;
inline constexpr int defaultHeight = 1080;
inline constexpr double defaultDuration = 5;
// A side below 16 pixels is raised; one above 16384 (a 1 GiB bitmap) is lowered, so a typed or
// sent size cannot ask for an allocation no canvas could hold.
inline constexpr int minimumSide = 16;
inline constexpr int maximumSide = 16384;
// Seconds: at least one; an infinite duration becomes an hour; not-a-number becomes one.
inline constexpr double minimumDuration = 1;
inline constexpr double infiniteDuration = 3600;

// An optional sign then decimal digits only, no blanks or separators; none otherwise (and when
// it does not fit 64 bits).
std::optional<long long> parseInteger(const QString &text);
// A decimal floating-point number ("0.2", "1e3", "inf", "nan"); none otherwise.
std::optional<double> parseDuration(const QString &text);

int side(long long requested);
double duration(double requested);

} // namespace NewCanvasValues

} // namespace pictavo
