#pragma once

#include <sys/types.h>

namespace pictavo {

// The modes a new file gets when it is created with 0666: what the process's umask leaves.
// For files made under a private temporary name (0600) that become the user's own files.
mode_t sharedFileMode();

} // namespace pictavo
