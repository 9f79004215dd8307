#include "video/playback/DecodePriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace pictavo {

void yieldToTheGUIThread() {
    setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), decodeNiceness);
}

} // namespace pictavo
