#include "platform/ProcessorAvx.h"

#include <atomic>

namespace pictavo {

namespace {

std::atomic<bool> allowedByCaller{true};

bool processorRunsAvx() {
#if defined(__x86_64__) || defined(__i386__)
    static const bool avx = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx") != 0;
    }();
    return avx;
#else
    return false;
#endif
}

} // namespace

bool processorHasAvx() {
    return processorRunsAvx() && allowedByCaller.load(std::memory_order_relaxed);
}

void setAvxAllowed(bool allowed) {
    allowedByCaller.store(allowed, std::memory_order_relaxed);
}

} // namespace pictavo
