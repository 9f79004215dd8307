#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace pictavo {

// The "capture.result" usage event that every capture attempt records: what kind of capture,
// whether it worked, the screens it ran on, why it failed or how long the engine took.
namespace CaptureUsageEvent {

inline constexpr const char *name = "capture.result";

nlohmann::json properties(const std::string &kind, bool ok,
                          const std::optional<std::string> &reason, std::optional<long long> ms,
                          int displays, bool retina);

} // namespace CaptureUsageEvent

} // namespace pictavo
