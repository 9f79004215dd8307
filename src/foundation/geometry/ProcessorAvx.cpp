/*
 * Asks the processor once whether it supports AVX and keeps the answer.
 */
#include "foundation/geometry/ProcessorAvx.h"

namespace pictavo {

bool processorHasAvx() {
    static const bool avx = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx") != 0;
    }();
    return avx;
}

} // namespace pictavo
