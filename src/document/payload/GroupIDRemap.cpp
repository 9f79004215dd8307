#include "document/payload/GroupIDRemap.h"

#include <algorithm>
#include <limits>

namespace pictavo {

namespace {
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// One more than `n`, held at the largest number: group numbers come from files, and signed
// overflow must not happen whatever they hold.
std::int64_t successor(std::int64_t n) {
    return n == kMax ? kMax : n + 1;
}
} // namespace

GroupIDRemap::GroupIDRemap(const std::vector<Annotation> &annotations) {
    if (annotations.empty())
        return;
    std::int64_t largest = std::numeric_limits<std::int64_t>::min();
    for (const auto &a : annotations)
        largest = std::max(largest, a.groupID);
    // Never below 1: a file may hold negative group numbers, and handing out 0 ("no group")
    // would leave a copy ungrouped. Every existing number stays below `next` all the same.
    next = std::max<std::int64_t>(successor(largest), 1);
}

std::int64_t GroupIDRemap::remap(std::int64_t group) {
    if (group == 0)
        return 0;
    if (auto it = map.find(group); it != map.end())
        return it->second;
    const std::int64_t fresh = next;
    map.emplace(group, fresh);
    next = successor(next);
    return fresh;
}

} // namespace pictavo
