// Preloaded into the program by scripts/startup-data-order: records which bytes of one range of
// the program's own image (its read-only data) the process reads, to the file
// PICTAVO_DATA_READS_OUT, one offset from the image's load address a line (hex), each 8-byte
// granule once.
//
// The range is made unreadable before the program's own initialisers run; a read faults, the
// handler notes it, makes the page readable and steps the one instruction (the trap flag), and
// the step's trap makes the page unreadable again, so that every datum a page holds is seen,
// not only the first. A page read more than kStepsPerPage times is left readable for a while
// (kRearmMs): its hot datum is known, and stepping every read of a lookup table would slow the
// start without end; then it is watched again, so that what else it holds is still seen when
// read later.
//
// Only the program named by PICTAVO_DATA_READS_PROGRAM is watched, and the preload is taken out
// of the environment at once, so that the programs it starts run as usual. The program's own
// handlers of SIGSEGV and SIGTRAP are kept aside and called for faults outside the range.
// A datum the kernel reads for a system call (a buffer written straight from the image) fails
// that call with EFAULT instead: the script reports a run that did not start as it should.
//
//   cc -shared -fPIC -O2 -o data_reads.so data_reads.c -ldl -lpthread
//   PICTAVO_DATA_READS_PROGRAM=/path/pictavo PICTAVO_DATA_READS_RANGE="0xa3420 0x222fbc"
//   PICTAVO_DATA_READS_OUT=reads.txt LD_PRELOAD=./data_reads.so /path/pictavo
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <pthread.h>
#include <signal.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

enum { kStepsPerPage = 20000, kRearmMs = 100, kTrapFlag = 0x100 };

static uintptr_t base, lo, hi;
static int out = -1;
static unsigned char *seen;          // a bit per 8-byte granule of [lo, hi)
static unsigned *steps;              // per page of [lo, hi)
static __thread uintptr_t stepping;  // the page this thread made readable for one instruction
static struct sigaction programSegv, programTrap;
static int watching;

typedef int (*SigactionFn)(int, const struct sigaction *, struct sigaction *);

static SigactionFn realSigaction(void) {
    static SigactionFn real;
    if (!real)
        real = (SigactionFn)dlsym(RTLD_NEXT, "sigaction");
    return real;
}

static void note(uintptr_t address) {
    const size_t granule = (address - lo) >> 3;
    const unsigned char bit = (unsigned char)(1u << (granule & 7));
    if (__atomic_fetch_or(&seen[granule >> 3], bit, __ATOMIC_RELAXED) & bit)
        return;
    char line[24];
    int n = 0;
    uintptr_t offset = address - base;
    char digits[20];
    int d = 0;
    do {
        digits[d++] = "0123456789abcdef"[offset & 15];
        offset >>= 4;
    } while (offset);
    while (d)
        line[n++] = digits[--d];
    line[n++] = '\n';
    if (write(out, line, (size_t)n) < 0) {
        // Nothing to do from a signal handler: the script finds the record short.
    }
}

// A fault or trap that is not ours goes to the program's handler, or ends the process as it
// would have without the preload.
static void passOn(const struct sigaction *program, int sig, siginfo_t *info, void *context) {
    if (program->sa_flags & SA_SIGINFO) {
        if (program->sa_sigaction) {
            program->sa_sigaction(sig, info, context);
            return;
        }
    } else if (program->sa_handler != SIG_DFL && program->sa_handler != SIG_IGN) {
        program->sa_handler(sig);
        return;
    }
    struct sigaction fallback;
    memset(&fallback, 0, sizeof fallback);
    fallback.sa_handler = SIG_DFL;
    realSigaction()(sig, &fallback, NULL);
}

static void onSegv(int sig, siginfo_t *info, void *context) {
    const uintptr_t address = (uintptr_t)info->si_addr;
    if (address < lo || address >= hi) {
        passOn(&programSegv, sig, info, context);
        return;
    }
    note(address);
    const uintptr_t page = address & ~(uintptr_t)4095;
    mprotect((void *)page, 4096, PROT_READ);
    if (__atomic_add_fetch(&steps[(page - lo) >> 12], 1, __ATOMIC_RELAXED) < kStepsPerPage) {
        stepping = page;
        ((ucontext_t *)context)->uc_mcontext.gregs[REG_EFL] |= kTrapFlag;
    }
}

static void onTrap(int sig, siginfo_t *info, void *context) {
    if (!stepping) {
        passOn(&programTrap, sig, info, context);
        return;
    }
    mprotect((void *)stepping, 4096, PROT_NONE);
    stepping = 0;
    ((ucontext_t *)context)->uc_mcontext.gregs[REG_EFL] &= ~(greg_t)kTrapFlag;
}

// The program's own handlers of the two signals are kept aside rather than installed.
int sigaction(int sig, const struct sigaction *act, struct sigaction *old) {
    if (watching && (sig == SIGSEGV || sig == SIGTRAP)) {
        struct sigaction *kept = sig == SIGSEGV ? &programSegv : &programTrap;
        if (old)
            *old = *kept;
        if (act)
            *kept = *act;
        return 0;
    }
    return realSigaction()(sig, act, old);
}

sighandler_t signal(int sig, sighandler_t handler) {
    struct sigaction act, old;
    memset(&act, 0, sizeof act);
    act.sa_handler = handler;
    act.sa_flags = SA_RESTART;
    if (sigaction(sig, &act, &old) != 0)
        return SIG_ERR;
    return old.sa_handler;
}

// Every kRearmMs, the pages left readable are watched again.
static void *rearm(void *unused) {
    (void)unused;
    const struct timespec pause = {0, kRearmMs * 1000000L};
    for (;;) {
        nanosleep(&pause, NULL);
        for (uintptr_t page = lo; page < hi; page += 4096) {
            unsigned *count = &steps[(page - lo) >> 12];
            if (__atomic_load_n(count, __ATOMIC_RELAXED) >= kStepsPerPage) {
                __atomic_store_n(count, 0, __ATOMIC_RELAXED);
                mprotect((void *)page, 4096, PROT_NONE);
            }
        }
    }
    return NULL;
}

static int firstObject(struct dl_phdr_info *info, size_t size, void *data) {
    (void)size;
    *(uintptr_t *)data = info->dlpi_addr;
    return 1; // the program itself comes first
}

__attribute__((constructor)) static void start(void) {
    const char *program = getenv("PICTAVO_DATA_READS_PROGRAM");
    const char *range = getenv("PICTAVO_DATA_READS_RANGE");
    const char *path = getenv("PICTAVO_DATA_READS_OUT");
    unsetenv("LD_PRELOAD");
    if (!program || !range || !path)
        return;
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return;
    self[n] = '\0';
    char wanted[4096];
    if (!realpath(program, wanted) || strcmp(self, wanted) != 0)
        return;
    char *end = NULL;
    const uintptr_t from = (uintptr_t)strtoull(range, &end, 0);
    const uintptr_t to = (uintptr_t)strtoull(end, NULL, 0);
    if (!(to > from))
        return;
    dl_iterate_phdr(firstObject, &base);
    lo = (base + from) & ~(uintptr_t)4095;
    hi = (base + to + 4095) & ~(uintptr_t)4095;
    seen = calloc(((hi - lo) >> 6) + 1, 1);
    steps = calloc(((hi - lo) >> 12) + 1, sizeof *steps);
    out = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (!seen || !steps || out < 0)
        return;
    struct sigaction act;
    memset(&act, 0, sizeof act);
    act.sa_flags = SA_SIGINFO | SA_NODEFER | SA_RESTART;
    sigemptyset(&act.sa_mask);
    act.sa_sigaction = onSegv;
    realSigaction()(SIGSEGV, &act, NULL);
    act.sa_sigaction = onTrap;
    realSigaction()(SIGTRAP, &act, NULL);
    watching = 1;
    mprotect((void *)lo, hi - lo, PROT_NONE);
    pthread_t thread;
    pthread_create(&thread, NULL, rearm, NULL);
}
