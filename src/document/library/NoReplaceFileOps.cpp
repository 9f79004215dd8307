/*
 * Places files by way of a hidden temporary in the target's folder, which takes its final name
 * only once its contents are complete. copy and write share that path, while move tries a plain
 * rename first and copies only across file systems. On failure errno carries the cause to the
 * caller, so cleanup steps save it and put it back.
 */
#include "document/library/NoReplaceFileOps.h"

#include "platform/AtomicFile.h"
#include "platform/FileMode.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pictavo::NoReplaceFileOps {

namespace fs = std::filesystem;

namespace {

// errno is set last because building the message may change it. The constant false lets callers
// report and return in one statement.
bool fail(std::string *error, const std::string &what, int err) {
    if (error)
        *error = what + ": " + std::strerror(err);
    errno = err;
    return false;
}

// A new, empty, hidden file beside `target`, reserved under a random name.
bool makePlaceholder(const fs::path &target, fs::path &out, std::string *error) {
    std::string stem = target.filename().string();
    // A long name plus the added dot and suffix could pass the file system's limit; 120 bytes
    // become 133.
    if (stem.size() > 120)
        stem.resize(120);
    // The target's own folder keeps the later rename within one file system. mkstemp fills in the
    // X characters in place, so the string must be writable.
    std::string tmpl = (target.parent_path() / ("." + stem + ".part-XXXXXX")).string();
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0)
        return fail(error, "cannot create a temporary file beside " + target.string(), errno);
    // Made private by mkstemp; the file it becomes is the user's like any other they save.
    ::fchmod(fd, sharedFileMode());
    ::close(fd);
    out = tmpl;
    return true;
}

bool syncFile(const fs::path &path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace

bool rename(const fs::path &from, const fs::path &to, std::string *error) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    const int err = errno;
    // Just these two codes lead to the fallback. Others go back unchanged: move depends on seeing
    // EXDEV, and ImageSaver retries on EEXIST.
    if (err != EINVAL && err != ENOSYS)
        return fail(error, "cannot move " + from.string() + " to " + to.string(), err);
    // The file system cannot rename without replacing: a hard link fails on an existing target.
    struct stat st {};
    if (::lstat(from.c_str(), &st) != 0)
        return fail(error, "cannot read " + from.string(), errno);
    if (!S_ISDIR(st.st_mode)) {
        // The file briefly has both names, so there is no moment at which it has none.
        if (::link(from.c_str(), to.c_str()) != 0)
            return fail(error, "cannot move " + from.string() + " to " + to.string(), errno);
        ::unlink(from.c_str());
        return true;
    }
    // Directories cannot be hard-linked, so the target is looked up instead; lstat also notices a
    // dangling link.
    if (::lstat(to.c_str(), &st) == 0)
        return fail(error, "cannot move " + from.string() + " to " + to.string(), EEXIST);
    if (::rename(from.c_str(), to.c_str()) != 0)
        return fail(error, "cannot move " + from.string() + " to " + to.string(), errno);
    return true;
}

bool copy(const fs::path &from, const fs::path &to, std::string *error) {
    fs::path tmp;
    if (!makePlaceholder(to, tmp, error))
        return false;
    std::error_code ec;
    // The placeholder already exists, so without overwrite_existing this copy would fail.
    fs::copy_file(from, tmp, fs::copy_options::overwrite_existing, ec);
    if (ec || !syncFile(tmp)) {
        // Read before the removal, which reuses ec and may change errno.
        const int err = ec ? ec.value() : errno;
        fs::remove(tmp, ec);
        return fail(error, "cannot copy " + from.string(), err);
    }
    if (!rename(tmp, to, error)) {
        const int err = errno;
        fs::remove(tmp, ec);
        errno = err;
        return false;
    }
    return true;
}

bool move(const fs::path &from, const fs::path &to, std::string *error) {
    if (rename(from, to, error))
        return true;
    if (errno != EXDEV)
        return false;
    std::error_code ec;
    // The status is that of the item itself, so a symbolic link is refused here rather than
    // replaced by a copy of its target.
    if (!fs::is_regular_file(fs::symlink_status(from, ec)))
        return fail(error, "cannot move " + from.string() + " across file systems", EXDEV);
    if (!copy(from, to, error))
        return false;
    // The source goes only after the full copy has its final name; an earlier failure leaves it in
    // place.
    fs::remove(from, ec);
    return true;
}

bool write(const fs::path &to, std::string_view bytes, std::string *error) {
    fs::path tmp;
    if (!makePlaceholder(to, tmp, error))
        return false;
    std::error_code ec;
    std::string why;
    if (!writeFileAtomically(tmp, bytes, &why)) {
        const int err = errno;
        fs::remove(tmp, ec);
        if (error)
            *error = why;
        errno = err;
        return false;
    }
    if (!rename(tmp, to, error)) {
        // ImageSaver::save picks another name when it sees EEXIST, so the removal must not disturb
        // the code from rename.
        const int err = errno;
        fs::remove(tmp, ec);
        errno = err;
        return false;
    }
    return true;
}

} // namespace pictavo::NoReplaceFileOps
