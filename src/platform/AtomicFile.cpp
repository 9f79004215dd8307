#include "platform/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace pictavo {

namespace {
bool fail(std::string *error, const std::string &what) {
    if (error)
        *error = what + ": " + std::strerror(errno);
    return false;
}
} // namespace

bool writeFileAtomically(const std::filesystem::path &target, std::string_view bytes,
                         std::string *error) {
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
    const int fd = mkstemp(tmpl.data());
    if (fd < 0)
        return fail(error, "cannot create a temporary file next to " + target.string());
    const char *p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(error, "cannot write " + target.string());
            ::close(fd);
            ::unlink(tmpl.c_str());
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    // mkstemp creates the file private to the user; keep the mode of the file being replaced,
    // or give a new file the usual 0644.
    struct stat st {};
    const mode_t mode = ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    ::fchmod(fd, mode);
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        fail(error, "cannot flush " + target.string());
        ::unlink(tmpl.c_str());
        return false;
    }
    if (::rename(tmpl.c_str(), target.c_str()) != 0) {
        fail(error, "cannot replace " + target.string());
        ::unlink(tmpl.c_str());
        return false;
    }
    return true;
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
