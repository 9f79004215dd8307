/*
 * Opens a local stream connection and moves bytes over it without waiting. connect() checks the
 * file at the path, then connects, then checks the peer's user, and hands the caller an open
 * descriptor only when all of that passed; on a refusal it has closed its own. sendSome() and
 * readSome() work on that descriptor and share one convention: a positive count is progress, 0
 * means try later, -1 means the connection is finished.
 */
#include "panels/island/IslandSocket.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace pictavo::IslandSocket {

static_assert(maxPathBytes + 1 == sizeof(sockaddr_un::sun_path));

Connection connect(const std::filesystem::path &path, uid_t uid) {
    const std::string &bytes = path.native();
    struct stat info {};
    // lstat does not follow a symbolic link, so a link at the path is refused as not a socket,
    // even when it leads to one.
    if (::lstat(bytes.c_str(), &info) != 0)
        return {-1, Refusal::missing};
    if (!S_ISSOCK(info.st_mode))
        return {-1, Refusal::notSocket};
    if (info.st_uid != uid)
        return {-1, Refusal::foreignOwner};
    // Must come before the memcpy below, which copies the whole path into the fixed-size address
    // field.
    if (bytes.size() > maxPathBytes)
        return {-1, Refusal::pathTooLong};

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return {-1, Refusal::connectFailed};
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, bytes.data(), bytes.size());
    // The extra byte counts the terminating zero left by the zeroed address. With the path field
    // at offset 2, a 20-byte path gives 23.
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + bytes.size() + 1);
    int result;
    do
        result = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), length);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        // A local socket connects at once or not at all: EAGAIN means a full backlog, which the
        // next tick tries again.
        ::close(fd);
        return {-1, Refusal::connectFailed};
    }
    // The file was checked before connecting; the process behind it is checked now, so that a
    // socket swapped in between is not taken either.
    ucred peer{};
    socklen_t peerLength = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &peerLength) != 0 || peer.uid != uid) {
        ::close(fd);
        return {-1, Refusal::foreignOwner};
    }
    return {fd, Refusal::none};
}

long sendSome(int fd, std::string_view bytes) {
    for (;;) {
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n >= 0)
            return static_cast<long>(n);
        if (errno == EINTR)
            continue;
        // A full send buffer is no failure: 0 tells the caller to keep the bytes and send them
        // again later.
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    }
}

long readSome(int fd, char *buffer, std::size_t capacity) {
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, capacity, MSG_DONTWAIT);
        if (n > 0)
            return static_cast<long>(n);
        // End of stream becomes -1 so that 0 can mean "nothing waits". The capacity must be above
        // zero, since recv also returns 0 for an empty buffer.
        if (n == 0)
            return -1; // the peer closed
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    }
}

std::string_view describe(Refusal refusal) {
    switch (refusal) {
    case Refusal::none:
        return "connected";
    case Refusal::missing:
        return "no socket";
    case Refusal::notSocket:
        return "not a socket";
    case Refusal::foreignOwner:
        return "owned by another user";
    case Refusal::pathTooLong:
        return "path too long for a socket address";
    case Refusal::connectFailed:
        return "nobody accepts";
    }
    return "unknown";
}

} // namespace pictavo::IslandSocket
