// The vector-unit state that hot loops start from.
#include "imaging/VectorState.h"

#include <gtest/gtest.h>

#if defined(__x86_64__)
#include <cpuid.h>
#endif

using namespace pictavo;

#if defined(__x86_64__)
namespace {

// Whether the processor reports which state components are in use (XGETBV with ECX = 1).
bool reportsStateInUse() {
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_OSXSAVE) || !(c & bit_AVX))
        return false;
    if (__get_cpuid_max(0, nullptr) < 0xD)
        return false;
    __cpuid_count(0xD, 1, a, b, c, d);
    return (a & (1u << 2)) != 0;
}

// Bit 2 of XINUSE: the upper halves of the YMM registers are not in their initial state.
bool upperStateDirty() {
    unsigned lo, hi;
    asm volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(1));
    return (lo & (1u << 2)) != 0;
}

} // namespace

TEST(VectorState, ClearsTheUpperHalvesLeftDirty) {
    if (!reportsStateInUse())
        GTEST_SKIP() << "this processor does not report its AVX state";
    asm volatile("vpcmpeqd %%ymm1, %%ymm1, %%ymm1" ::: "xmm1"); // as careless AVX code leaves it
    ASSERT_TRUE(upperStateDirty());
    clearUpperVectorState();
    EXPECT_FALSE(upperStateDirty());
}
#endif
