// The stubs through which the program calls the libraries it opens on first use, written by the
// same build step for a probe library: the library is not loaded before the first call, every
// argument reaches the function through the first call's binding, and threads racing to make the
// first call all get the function.
#include <gtest/gtest.h>

#include <barrier>
#include <cstdio>
#include <dlfcn.h>
#include <string>
#include <thread>
#include <vector>

extern "C" {
long stub_probe_integers(long a, long b, long c, long d, long e, long f, long g, long h);
double stub_probe_doubles(double a, long i, double b, double c, double d, double e, double f,
                          double g, double h, long j, double k);
int stub_probe_format(char *into, unsigned long size, const char *format, ...);
long stub_probe_race(long n);
}

namespace {

constexpr const char *probeLibrary = "libpictavo_stub_probe.so";

bool probeLoaded() {
    void *handle = dlopen(probeLibrary, RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

// One test, in order: whether the library is loaded is what it checks.
TEST(LazyStubs, FirstCallLoadsTheLibraryAndEveryArgumentReachesTheFunction) {
    EXPECT_FALSE(probeLoaded()) << "the probe library was loaded before its first call";

    // The first call binds and passes its arguments on; the second goes straight through.
    for (int call = 0; call < 2; ++call) {
        SCOPED_TRACE(call == 0 ? "first call, through the binding" : "second call");
        EXPECT_EQ(stub_probe_integers(1, 2, 3, 4, 5, 6, 7, 8), 87654321);
        EXPECT_DOUBLE_EQ(stub_probe_doubles(0.5, 3, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 4, 8.5),
                         0.5 + 3.0 + 7.5 + 14.0 + 22.5 + 33.0 + 45.5 + 60.0 + 76.5 + 300 + 4000);
    }
    EXPECT_TRUE(probeLoaded());

    char text[128];
    const char *format = "%d %ld %s %.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f %c";
    const int n = stub_probe_format(text, sizeof text, format, 7, 123456789012L, "word", 1.25, 2.5,
                                    3.75, 4.0, 5.25, 6.5, 7.75, 8.0, 9.25, 'z');
    char expected[128];
    std::snprintf(expected, sizeof expected, format, 7, 123456789012L, "word", 1.25, 2.5, 3.75, 4.0,
                  5.25, 6.5, 7.75, 8.0, 9.25, 'z');
    EXPECT_EQ(std::string(text), std::string(expected));
    EXPECT_EQ(n, int(std::string(expected).size()));
}

TEST(LazyStubs, ThreadsRacingToTheFirstCallAllGetTheFunction) {
    constexpr int threads = 8;
    std::barrier start(threads);
    std::vector<long> results(threads, -1);
    std::vector<std::thread> pool;
    for (int i = 0; i < threads; ++i)
        pool.emplace_back([&, i] {
            start.arrive_and_wait();
            results[i] = stub_probe_race(i);
        });
    for (std::thread &t : pool)
        t.join();
    for (int i = 0; i < threads; ++i)
        EXPECT_EQ(results[i], 2 * i + 1) << "thread " << i;
}

} // namespace
