#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <optional>

namespace pictavo {

// The temporary files of HTML pages ("pv-html-…" in the temporary folder): the documents a web
// page loads and the pictures handed to the callers of a render. None outlives the program:
// what is still there when the process exits (a normal quit, or SIGTERM and SIGINT, which quit
// the same way) is removed then, after the event loop has ended and the pages with it, so that
// no live page loses a file it reads.
namespace HTMLTempFiles {

// Writes `bytes` atomically to a new file "<prefix><UUID><suffix>" of the temporary folder:
// its path, or nothing with the reason in `error` (a TMPDIR that names no folder, the file
// system's error). Main thread.
std::optional<QString> write(const QString &prefix, const QString &suffix, const QByteArray &bytes,
                             QString *error);

// Removes the file `ms` milliseconds from now (a page may still be reading it), or when the
// program ends if that comes first. Main thread.
void removeAfter(const QString &path, int ms);

// Removes the file now. Any thread.
void remove(const QString &path);

// Removes every file written here that is still there; the process's exit does so by itself.
void removeAll();

// The files written here that are still there, of those whose name starts with `prefix`.
std::size_t kept(const QString &prefix = {});

} // namespace HTMLTempFiles
} // namespace pictavo
