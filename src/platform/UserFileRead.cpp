#include "platform/UserFileRead.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pictavo::UserFileRead {

namespace {

thread_local std::size_t opensHere = 0;

// Closes the descriptor on every way out.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0)
            ::close(fd);
    }
};

Result failed(Failure f) {
    Result r;
    r.failure = f;
    return r;
}

// Opens `path` for reading when it is a regular file of at most `maxBytes` bytes; the size seen
// goes to `size`. O_NONBLOCK: opening a FIFO without a writer would otherwise wait for one. The
// type is checked on the opened descriptor, so a file swapped in after a check is never read.
std::optional<Failure> openChecked(const std::filesystem::path &path, std::int64_t maxBytes, Fd &f,
                                   std::int64_t &size) {
    ++opensHere;
    f.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (f.fd < 0)
        return errno == ENXIO ? Failure::notRegularFile : Failure::unreadable;
    struct stat st {};
    if (::fstat(f.fd, &st) != 0)
        return Failure::unreadable;
    if (!S_ISREG(st.st_mode))
        return Failure::notRegularFile;
    if (maxBytes < 0 || st.st_size > maxBytes)
        return Failure::tooLarge;
    size = st.st_size;
    return std::nullopt;
}

} // namespace

std::optional<Failure> check(const std::filesystem::path &path, std::int64_t maxBytes) {
    Fd f;
    std::int64_t size = 0;
    return openChecked(path, maxBytes, f, size);
}

std::size_t opensOnThisThread() {
    return opensHere;
}

const char *describe(Failure failure) {
    switch (failure) {
    case Failure::notRegularFile:
        return "not a regular file";
    case Failure::tooLarge:
        return "too large";
    case Failure::unreadable:
        return "unreadable";
    }
    return "unreadable";
}

Result read(const std::filesystem::path &path, std::int64_t maxBytes) {
    Fd f;
    std::int64_t size = 0;
    if (const auto failure = openChecked(path, maxBytes, f, size))
        return failed(*failure);
    QByteArray bytes;
    // One byte past the size seen: a file that grew since is noticed and read on, in steps.
    std::int64_t capacity = std::min<std::int64_t>(size + 1, maxBytes + 1);
    bytes.resize(qsizetype(capacity));
    std::int64_t used = 0;
    for (;;) {
        if (used == capacity) {
            if (capacity > maxBytes)
                return failed(Failure::tooLarge);
            capacity = std::min<std::int64_t>(capacity * 2 + 65536, maxBytes + 1);
            bytes.resize(qsizetype(capacity));
        }
        const ssize_t n = ::read(f.fd, bytes.data() + used, std::size_t(capacity - used));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return failed(Failure::unreadable);
        }
        if (n == 0)
            break;
        used += n;
    }
    if (used > maxBytes)
        return failed(Failure::tooLarge);
    bytes.resize(qsizetype(used));
    Result r;
    r.bytes = std::move(bytes);
    return r;
}

} // namespace pictavo::UserFileRead
