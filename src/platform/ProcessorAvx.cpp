/*
 * Answers whether AVX code may run by combining a processor query, made once and kept, with a
 * switch that callers can flip at any time.
 */
#include "platform/ProcessorAvx.h"

#include <atomic>

namespace pictavo {

namespace {

std::atomic<bool> allowedByCaller{true};

// What the processor runs, asked once.
struct Features {
    bool avx = false, avx2 = false;
};

const Features &features() {
    static const Features asked = [] {
        Features f;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_cpu_init();
        f.avx = __builtin_cpu_supports("avx") != 0;
        f.avx2 = f.avx && __builtin_cpu_supports("avx2") != 0;
#endif
        return f;
    }();
    return asked;
}

} // namespace

bool processorHasAvx() {
    // Relaxed order is enough: the flag stands alone and publishes no other data.
    return features().avx && allowedByCaller.load(std::memory_order_relaxed);
}

bool processorHasAvx2() {
    return features().avx2 && allowedByCaller.load(std::memory_order_relaxed);
}

void setAvxAllowed(bool allowed) {
    allowedByCaller.store(allowed, std::memory_order_relaxed);
}

} // namespace pictavo
