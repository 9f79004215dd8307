#pragma once

#include <string>
#include <sys/types.h>
#include <unistd.h>

namespace pictavo::JournalExport {

// This process's entries of the systemd journal since `sinceSeconds` (seconds since 1970),
// oldest first, one line each: "2025-01-31T09:05:07Z [<identifier>] <message>", at most
// `maxLines`, joined by line feeds with no trailing one. When the journal cannot be opened or
// read, "(oslog export failed: <reason>)" instead.
std::string ownProcessSince(double sinceSeconds, int maxLines = 4000, pid_t pid = getpid());

} // namespace pictavo::JournalExport
