#pragma once

#include <cstdint>

namespace pictavo {

// The identity box through which the control interface addresses an annotation. Annotations hold
// it by shared pointer, so copies share one box until the control interface gives a copy its own;
// it takes no part in equality and has no JSON form.
struct MCPIdentity {
    std::int64_t uid = 0; // 0 = no identifier assigned yet
};

} // namespace pictavo
