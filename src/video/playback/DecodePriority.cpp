/*
 * Eases the scheduling of the calling thread alone, since both calls pass its Linux thread id
 * rather than the process's.
 */
#include "video/playback/DecodePriority.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace pictavo {

void yieldToTheGUIThread() {
    setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), decodeNiceness);
}

void waitYourTurnWhenWoken() {
    sched_param none{};
    sched_setscheduler(pid_t(syscall(SYS_gettid)), SCHED_BATCH, &none);
}

} // namespace pictavo
