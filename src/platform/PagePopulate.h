#pragma once

#include <cstddef>
#include <future>

namespace pictavo {

// A large picture's memory is only allocated (and zeroed) by the kernel page by page as it is
// first written: the first paint into a fresh 1920x1080 picture takes some 2,000 page faults on
// the threads that paint it. Populated ahead on threads of their own while the paint is awaited,
// those pages are in place when it comes. Nothing here writes what the pages hold.
namespace PagePopulate {

// Makes the pages of [begin, begin + bytes) present and writable without changing what they
// hold. False where the kernel cannot (before Linux 5.14) or the range is not mapped writable.
bool populate(const void *begin, std::size_t bytes);

// Populates [begin, begin + bytes) as `populate` does, split among a few threads of its own that
// all exist before the first of them begins (making a thread maps its stack, which would wait
// for the populating under way). The future (ignorable: the threads are detached) tells whether
// every part was populated. The range must stay mapped until then, or be refused.
std::shared_future<bool> inBackground(const void *begin, std::size_t bytes);

} // namespace PagePopulate

} // namespace pictavo
