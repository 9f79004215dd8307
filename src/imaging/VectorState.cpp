#include "imaging/VectorState.h"

#include "platform/ProcessorAvx.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace pictavo {

#if defined(__x86_64__) || defined(__i386__)

namespace {

// Compiled for AVX on its own, so the rest of the build keeps the baseline instruction set; run
// only where the processor has AVX.
__attribute__((target("avx"))) void zeroUpper() {
    _mm256_zeroupper();
}

} // namespace

void clearUpperVectorState() {
    if (processorHasAvx())
        zeroUpper();
}

#else

void clearUpperVectorState() {}

#endif

} // namespace pictavo
