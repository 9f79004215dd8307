/*
 * Checks the structure of a gradient stop list before it is used, rejecting a wrong outer array
 * first and then testing every stop and every value in it.
 */
#include "control/args/StopListCheck.h"

#include "canvas/automation/OptionReaders.h"

#include <algorithm>

namespace pictavo {

bool isStopListShaped(const nlohmann::json &stops) {
    // This also turns away an empty list, for which all_of would answer true.
    if (!stops.is_array() || stops.size() < 2)
        return false;
    return std::all_of(stops.begin(), stops.end(), [](const nlohmann::json &stop) {
        // Four is a minimum, not an exact length, and values past the fourth must be numbers too.
        // [0, 1, 0, 0] passes, while [0, 1, 0] and [0, 1, 0, 0, "x"] fail the whole list.
        return stop.is_array() && stop.size() >= 4 &&
               std::all_of(stop.begin(), stop.end(), [](const nlohmann::json &v) {
                   // Only the presence of a number matters here; its value is dropped, so a
                   // location of 7 still passes.
                   return OptionReaders::boundedNumber(v).has_value();
               });
    });
}

} // namespace pictavo
