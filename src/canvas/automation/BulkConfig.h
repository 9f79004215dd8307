#pragma once

#include "document/GradientStop.h"

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pictavo {

class CanvasView;

// The audit of one bulk configuration: the keys applied, the keys refused with their reasons,
// and every other key of the options (sorted ascending).
struct ConfigApplyResult {
    std::set<std::string> applied;
    std::map<std::string, std::string> invalid;
    std::vector<std::string> ignored;
};

// Sets many properties of one existing annotation from one options dictionary (geometry,
// colours, fill, stroke, text, counters, scope, rotation and tilt, gradients, patterns, shadow,
// timing, centring). Each recognised key has a type; a value of the wrong type or an
// unacceptable one is refused with a reason while the other keys still apply. The annotation is
// written back once; no undo step is recorded.
namespace BulkConfig {

// None, changing nothing, for an index outside the list.
std::optional<ConfigApplyResult> debugConfigAnnoAudited(CanvasView &view, std::int64_t index,
                                                        const nlohmann::json &opts);
// The same without the audit: false for a bad index.
bool debugConfigAnno(CanvasView &view, std::int64_t index, const nlohmann::json &opts);

// A number masked to its low four bits, or an array of edge names ("top" 1, "right" 2,
// "bottom" 4, "left" 8, any case) OR-ed together; none for anything else.
std::optional<std::int64_t> parseStrokeEdges(const nlohmann::json *value);
// Why a stop list was refused, as the audit reports it, and whether the configuration would take
// one (well-formed, locations and colours within 0...1).
extern const char *const gradientStopsReason;
bool gradientStopsAcceptable(const nlohmann::json *value);
// Stops written with the location first, [loc, r, g, b(, a)], or as objects {"loc"|"p",
// "c"|"rgba"|"color"}; sorted by location. None when any stop is malformed or fewer than two.
std::optional<std::vector<GradientStop>> parseGradientStops(const nlohmann::json *value);

} // namespace BulkConfig
} // namespace pictavo
