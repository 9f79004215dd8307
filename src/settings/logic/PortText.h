#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace pictavo::PortText {

inline constexpr int defaultPort = 7777;

// The port a typed text names: a whole decimal integer (one leading sign allowed, no blanks)
// within 1 to 65535; none otherwise.
std::optional<int> parse(const QString &text);
// The port shown for a stored value: itself within 1 to 65535, else the default.
int shown(std::int64_t stored);

} // namespace pictavo::PortText
