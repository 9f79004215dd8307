#pragma once

#include <QByteArray>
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

} // namespace UserFileRead
} // namespace pictavo
