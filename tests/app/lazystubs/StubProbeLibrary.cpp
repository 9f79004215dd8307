// A library the stub test calls only through stubs written the way the program's are: functions
// whose arguments fill every argument register, spill onto the stack, or go through a variadic
// call's vector registers, so that a register the first call's binding loses shows in a result.
#include <cstdarg>
#include <cstdio>

extern "C" {

// Eight integers: six in registers, two on the stack; each weighed differently.
long stub_probe_integers(long a, long b, long c, long d, long e, long f, long g, long h) {
    return a + 10 * b + 100 * c + 1000 * d + 10000 * e + 100000 * f + 1000000 * g + 10000000 * h;
}

// Nine doubles: eight in vector registers, one on the stack; integers between them.
double stub_probe_doubles(double a, long i, double b, double c, double d, double e, double f,
                          double g, double h, long j, double k) {
    return a + 2 * b + 3 * c + 4 * d + 5 * e + 6 * f + 7 * g + 8 * h + 9 * k + 100 * i + 1000 * j;
}

// Variadic, with doubles: the caller says in al how many vector registers carry arguments.
int stub_probe_format(char *into, unsigned long size, const char *format, ...) {
    va_list list;
    va_start(list, format);
    const int n = std::vsnprintf(into, size, format, list);
    va_end(list);
    return n;
}

// Called first by several threads at once.
long stub_probe_race(long n) {
    return 2 * n + 1;
}
}
