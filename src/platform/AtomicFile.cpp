#include "platform/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace pictavo {

namespace {
bool fail(std::string *error, const std::string &what) {
    if (error)
        *error = what + ": " + std::strerror(errno);
    return false;
}
} // namespace

AtomicFileWriter::~AtomicFileWriter() {
    discard();
}

bool AtomicFileWriter::open(const std::filesystem::path &target, std::string *error) {
    discard();
    // The folder must be there already: creating it here would turn a mistyped destination into
    // a new folder tree somewhere unexpected. Callers that own a folder create it themselves.
    std::error_code ec;
    const auto folder = target.parent_path();
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
        errno = ENOENT;
        return fail(error, "cannot write " + target.string() + ": the folder " + folder.string() +
                               " does not exist");
    }
    std::string tmpl = (folder / ("." + target.filename().string() + ".tmp-XXXXXX")).string();
    const int fd = mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(error, "cannot create a temporary file next to " + target.string());
    target_ = target;
    temporary_ = std::move(tmpl);
    fd_ = fd;
    return true;
}

bool AtomicFileWriter::write(const char *data, std::size_t size, std::string *error) {
    while (size > 0) {
        const ssize_t n = ::write(fd_, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            fail(error, "cannot write " + target_.string());
            discard();
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool AtomicFileWriter::commit(Durability durability, std::string *error) {
    if (fd_ < 0) {
        errno = EBADF;
        return fail(error, "cannot write " + target_.string());
    }
    // mkstemp creates the file private to the user; keep the mode of the file being replaced,
    // or give a new file the usual 0644.
    struct stat st {};
    const bool replacing = ::stat(target_.c_str(), &st) == 0;
    ::fchmod(fd_, replacing ? (st.st_mode & 07777) : 0644);
    if (!replacing && durability == Durability::syncedWhenReplacing) {
        // Only while the name is still free: a file that took it since the check above is
        // replaced the synced way below.
        if (::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target_.c_str(),
                        RENAME_NOREPLACE) == 0) {
            temporary_.clear();
            const int fd = std::exchange(fd_, -1);
            if (::close(fd) != 0) {
                // The new file replaced nothing: taking it away again loses nothing older.
                fail(error, "cannot flush " + target_.string());
                ::unlink(target_.c_str());
                return false;
            }
            return true;
        }
        // EINVAL: a file system without the no-replace rename.
        if (errno != EEXIST && errno != EINVAL && errno != ENOSYS) {
            fail(error, "cannot replace " + target_.string());
            discard();
            return false;
        }
        if (errno == EEXIST && ::stat(target_.c_str(), &st) == 0)
            ::fchmod(fd_, st.st_mode & 07777);
    }
    const int fd = std::exchange(fd_, -1);
    const bool synced = ::fsync(fd) == 0;
    if (!synced || ::close(fd) != 0) {
        if (synced)
            errno = EIO;
        fail(error, "cannot flush " + target_.string());
        ::unlink(temporary_.c_str());
        temporary_.clear();
        return false;
    }
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        fail(error, "cannot replace " + target_.string());
        ::unlink(temporary_.c_str());
        temporary_.clear();
        return false;
    }
    temporary_.clear();
    return true;
}

void AtomicFileWriter::discard() {
    if (fd_ >= 0)
        ::close(std::exchange(fd_, -1));
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
    temporary_.clear();
}

bool writeFileAtomically(const std::filesystem::path &target, std::string_view bytes,
                         std::string *error, Durability durability) {
    AtomicFileWriter file;
    return file.open(target, error) && file.write(bytes.data(), bytes.size(), error) &&
           file.commit(durability, error);
}

bool readFile(const std::filesystem::path &path, std::string &out) {
    // Only regular files: a folder opens as an empty stream and a FIFO would block the caller.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad())
        return false;
    out = std::move(ss).str();
    return true;
}

} // namespace pictavo
