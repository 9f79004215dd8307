#pragma once

#include "document/Annotation.h"

#include <cstdint>
#include <map>
#include <vector>

namespace pictavo {

// Fresh group numbers for copied annotations: the copies of one source group share one new
// number that no existing annotation uses, and different source groups get different numbers.
struct GroupIDRemap {
    std::int64_t next = 1;
    std::map<std::int64_t, std::int64_t> map; // old group number -> new group number

    // `next` is one above the largest group number of `annotations`, and at least 1.
    explicit GroupIDRemap(const std::vector<Annotation> &annotations);

    // 0 (no group) stays 0; a number seen before gives its mapping; any other number gets
    // `next`, which then grows by one.
    std::int64_t remap(std::int64_t group);
};

} // namespace pictavo
