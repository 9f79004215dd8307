#include "platform/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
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

constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr std::size_t kTemporarySuffix = 6; // mkostemp's XXXXXX

// The temporaries this process has open: never taken for leftovers, however slowly they fill.
struct LiveTemporaries {
    std::mutex mutex;
    std::set<std::string> paths;
    // When each folder was last swept: one sweep a minute is enough, so a folder of many files
    // is not listed on every save.
    std::map<std::string, std::chrono::steady_clock::time_point> swept;
};

LiveTemporaries &liveTemporaries() {
    static LiveTemporaries live;
    return live;
}

bool isAsciiAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Whether the sweep of `folder` is due, marking it swept when it is.
bool sweepDue(const std::filesystem::path &folder) {
    LiveTemporaries &live = liveTemporaries();
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(live.mutex);
    if (live.swept.size() > 1024)
        live.swept.clear();
    auto [it, added] = live.swept.try_emplace(folder.string(), now);
    if (!added && now - it->second < std::chrono::minutes(1))
        return false;
    it->second = now;
    return true;
}
} // namespace

bool isAtomicTemporaryName(std::string_view name) {
    // "." + the target's name + ".tmp-" + six letters or digits.
    const std::size_t least = 1 + 1 + kTemporaryMark.size() + kTemporarySuffix;
    if (name.size() < least || name.front() != '.')
        return false;
    const std::string_view suffix = name.substr(name.size() - kTemporarySuffix);
    const std::string_view mark =
        name.substr(name.size() - kTemporarySuffix - kTemporaryMark.size(), kTemporaryMark.size());
    return mark == kTemporaryMark &&
           std::all_of(suffix.begin(), suffix.end(), [](char c) { return isAsciiAlnum(c); });
}

std::size_t removeLeftoverTemporaries(const std::filesystem::path &folder,
                                      std::chrono::seconds olderThan) {
    std::set<std::string> open;
    {
        LiveTemporaries &live = liveTemporaries();
        std::lock_guard lock(live.mutex);
        open = live.paths;
    }
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec), end;
    const auto cutoff = std::filesystem::file_time_type::clock::now() - olderThan;
    std::size_t removed = 0;
    // A folder of very many files is looked at in part: the next sweep takes the rest.
    for (std::size_t seen = 0; !ec && it != end && seen < 100000; it.increment(ec), ++seen) {
        const std::filesystem::path &path = it->path();
        if (!isAtomicTemporaryName(path.filename().string()) || open.count(path.string()))
            continue;
        // Only our own regular files, untouched for the whole interval: a writer that is still
        // filling one keeps its modification time fresh.
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        std::error_code timeError;
        const auto modified = std::filesystem::last_write_time(path, timeError);
        if (timeError || modified > cutoff)
            continue;
        if (::unlink(path.c_str()) == 0)
            ++removed;
    }
    return removed;
}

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
    // What a killed writer left here is cleared now, or it would stay beside the target for good.
    const std::filesystem::path sweptFolder = folder.empty() ? std::filesystem::path(".") : folder;
    if (sweepDue(sweptFolder))
        removeLeftoverTemporaries(sweptFolder, std::chrono::minutes(1));
    std::string tmpl = (folder / ("." + target.filename().string() + ".tmp-XXXXXX")).string();
    const int fd = mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(error, "cannot create a temporary file next to " + target.string());
    {
        LiveTemporaries &live = liveTemporaries();
        std::lock_guard lock(live.mutex);
        live.paths.insert(tmpl);
    }
    target_ = target;
    temporary_ = std::move(tmpl);
    fd_ = fd;
    return true;
}

void AtomicFileWriter::forgetTemporary() {
    if (temporary_.empty())
        return;
    LiveTemporaries &live = liveTemporaries();
    std::lock_guard lock(live.mutex);
    live.paths.erase(temporary_);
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
            forgetTemporary();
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
        forgetTemporary();
        temporary_.clear();
        return false;
    }
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        fail(error, "cannot replace " + target_.string());
        ::unlink(temporary_.c_str());
        forgetTemporary();
        temporary_.clear();
        return false;
    }
    forgetTemporary();
    temporary_.clear();
    return true;
}

void AtomicFileWriter::discard() {
    if (fd_ >= 0)
        ::close(std::exchange(fd_, -1));
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
    forgetTemporary();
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
