#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>
#include <sys/types.h>

// The client end of the notch host's local stream socket, in plain system calls: non-blocking,
// closed on exec, and connected only to a socket the user owns.
namespace pictavo::IslandSocket {

// Longest path a local socket address holds (the field's last byte stays zero). A longer path
// is never cut to fit: the cut path would name another file.
inline constexpr std::size_t maxPathBytes = 107;

enum class Refusal {
    none,          // connected
    missing,       // no file at the path: the host is not running (the usual case)
    notSocket,     // something else lies at the path
    foreignOwner,  // the socket file, or the process behind it, belongs to another user
    pathTooLong,   // the path does not fit the address
    connectFailed, // nobody accepts on it (a stale file), or no descriptor is left
};

struct Connection {
    int fd = -1;
    Refusal refusal = Refusal::missing;
};

// Connects to the socket at `path` when it is a socket owned by `uid` and the process that
// listens on it runs as `uid` too.
Connection connect(const std::filesystem::path &path, uid_t uid);

// Sends what the socket takes now without waiting: the number of bytes taken (0 when it takes
// none), or -1 when the connection is broken. Never raises SIGPIPE.
long sendSome(int fd, std::string_view bytes);

// Reads what has arrived, at most `capacity` bytes, without waiting: the count (0 when nothing
// waits), or -1 when the peer has closed or the connection is broken.
long readSome(int fd, char *buffer, std::size_t capacity);

// One English word for the log.
std::string_view describe(Refusal refusal);

} // namespace pictavo::IslandSocket
