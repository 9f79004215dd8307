#include "capture/flows/CaptureUsageEvent.h"

namespace pictavo::CaptureUsageEvent {

nlohmann::json properties(const std::string &kind, bool ok,
                          const std::optional<std::string> &reason, std::optional<long long> ms,
                          int displays, bool retina) {
    nlohmann::json p = {{"kind", kind}, {"ok", ok}, {"displays", displays}, {"retina", retina}};
    if (reason)
        p["reason"] = *reason;
    if (ms)
        p["ms"] = *ms;
    return p;
}

} // namespace pictavo::CaptureUsageEvent
