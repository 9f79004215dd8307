#pragma once

// The refusal a portal's answer stands for, for the sources that open a share (kept apart from
// ShareRefusal.h, which the capture layer includes without the portal's D-Bus types).
#include "platform/pipewire/ShareRefusal.h"
#include "platform/portal/PortalRequest.h"

namespace pictavo {

inline ShareRefusal shareRefusalOf(Portal::Answer::Status status) {
    using S = Portal::Answer::Status;
    switch (status) {
    case S::granted:
        return ShareRefusal::none;
    case S::cancelled:
        return ShareRefusal::cancelled;
    case S::timedOut:
        return ShareRefusal::timedOut;
    case S::unavailable:
        return ShareRefusal::noPortal;
    case S::refused:
        break;
    }
    return ShareRefusal::refused;
}

} // namespace pictavo
