#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace pictavo {

// Reading a whole file from a path the user (or a client of the control server) named. Only a
// regular file is read: a FIFO, a socket or a device such as /dev/zero is refused without
// waiting on it, and so is a file larger than the caller's limit, before anything is allocated
// for it. A file that grows while it is read stops at the limit and is refused as too large.
// Blocking on a slow disk: call it off the main thread.
namespace UserFileRead {

enum class Failure {
    notRegularFile, // a folder, a FIFO, a socket, a device
    tooLarge,       // above the caller's byte limit
    unreadable,     // missing, no permission, or an error while reading
};

struct Result {
    std::optional<QByteArray> bytes;
    Failure failure = Failure::unreadable; // meaningful only without bytes
};

Result read(const std::filesystem::path &path, std::int64_t maxBytes);

// The same checks without reading: nothing when `path` names a regular file this process can
// open for reading, of at most `maxBytes` bytes, else why not. For readers that open the file
// themselves (a movie decoder, an image reader): asked first, a FIFO named like a movie never
// blocks them. Never waits on the file.
std::optional<Failure> check(const std::filesystem::path &path, std::int64_t maxBytes);

// What the file is, in English, for diagnostics and English-only replies: "not a regular
// file", "too large", "unreadable".
const char *describe(Failure failure);

// How many user files `read` and `check` have opened on the calling thread, so that a test can
// see on which thread a file was opened without timing that thread.
std::size_t opensOnThisThread();

} // namespace UserFileRead
} // namespace pictavo
