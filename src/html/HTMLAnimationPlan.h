#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace pictavo {

// The numbers of an HTML animation's movie, decided before a page is made.
namespace HTMLAnimationPlan {

// The callers' own bounds: 30 seconds at 60 frames a second.
inline constexpr int maxFrames = 1800;
// The movie writer's highest rate.
inline constexpr double maxFPS = 240;
// The refusal of a duration or rate that is not finite, not above 0, or too many frames.
inline constexpr const char *badDuration = "bad duration";
inline constexpr const char *writerNotStarted = "動画書き込みの初期化に失敗";
// Followed by the writer's own reason.
inline constexpr const char *writeFailed = "動画書き込みに失敗: ";

// duration x fps rounded half away from zero, at least 1; nothing for a duration or rate not
// finite or not above 0, a rate above maxFPS, or more than maxFrames frames.
std::optional<int> frameCount(double duration, double fps);

// The padding on each side, in CSS pixels, from the reach script's [left, top, right, bottom]:
// the larger reach of each axis rounded up, horizontally at most `width`, vertically at most the
// larger of `height` and 100. Anything but four finite numbers gives no padding.
struct Padding {
    int x = 0;
    int y = 0;
};
Padding padding(const std::optional<nlohmann::json> &reach, double width, double height);

// The movie's rate as a fraction fps / base, exact for whole and 1001-based rates.
struct Rate {
    int fps = 30;
    int base = 1;
};
Rate rate(double fps);

// A fresh movie file name: "pv-html-anim-<UUID>.mov".
QString movieName();

} // namespace HTMLAnimationPlan

} // namespace pictavo
