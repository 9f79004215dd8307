#include "platform/Defaults.h"

#include "platform/AtomicFile.h"
#include "platform/BoundedJson.h"
#include "platform/DebugLog.h"
#include "platform/Folders.h"

#include "platform/NotificationCenter.h"

#include <QByteArray>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pictavo {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {
// Byte blobs and dates have no JSON type of their own: they are stored as one-member objects
// under these tags.
constexpr const char *kDataTag = "$data";
constexpr const char *kDateTag = "$date";

bool isTagged(const json &v, const char *tag) {
    return v.is_object() && v.size() == 1 && v.contains(tag);
}
} // namespace

namespace {

// An exclusive advisory lock on a file, held while the object lives. It serialises the
// read-change-write of every process that writes the same store.
class FileLock {
public:
    explicit FileLock(const fs::path &lockFile) {
        fd_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0) {
            error_ = "cannot open " + lockFile.string() + ": " + std::strerror(errno);
            return;
        }
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno == EINTR)
                continue;
            error_ = "cannot lock " + lockFile.string() + ": " + std::strerror(errno);
            ::close(fd_);
            fd_ = -1;
            return;
        }
    }
    ~FileLock() {
        if (fd_ >= 0)
            ::close(fd_); // releases the lock
    }
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    bool held() const { return fd_ >= 0; }
    const std::string &error() const { return error_; }

private:
    int fd_ = -1;
    std::string error_;
};

} // namespace

// The shared in-memory copy of one defaults file: the file's contents as last read, with the
// changes that could not be written yet laid over them.
class DefaultsFile {
public:
    explicit DefaultsFile(fs::path path) : path_(std::move(path)) {}

    const fs::path &path() const { return path_; }

    std::optional<json> get(std::string_view key) {
        std::lock_guard lock(mutex_);
        refresh();
        auto it = root_.find(std::string(key));
        if (it == root_.end())
            return std::nullopt;
        return *it;
    }

    // Applies the change (nullopt removes the key) and writes the file. On failure the change
    // is kept and retried with the next one; posts `writeFailed` and returns false.
    bool put(std::string_view key, std::optional<json> value) {
        std::string error;
        {
            std::lock_guard lock(mutex_);
            refresh();
            if (pending_.empty() && sameAsStored(key, value))
                return true; // nothing to write: the file already says so
            pending_[std::string(key)] = std::move(value);
            overlayPending(); // seen by this process's reads whatever happens to the file
            if (writePending(error))
                return true;
        }
        DebugLog::log("defaults: write failed: " + error);
        NotificationCenter::shared().post(Defaults::writeFailed,
                                          {{"file", path_.string()}, {"error", error}});
        return false;
    }

private:
    struct Stamp {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec mtime{};
        bool operator==(const Stamp &o) const {
            return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
                   mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec;
        }
    };

    static Stamp stampOf(const struct stat &st) {
        return {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim};
    }

    Stamp stampNow() const {
        struct stat st {};
        if (::stat(path_.c_str(), &st) != 0)
            return {};
        return stampOf(st);
    }

    // Reloads when the file changed behind our back (another process, or a first read).
    void refresh() {
        if (loaded_ && stampNow() == stamp_)
            return;
        readStore();
        overlayPending();
    }

    bool sameAsStored(std::string_view key, const std::optional<json> &value) const {
        auto it = root_.find(std::string(key));
        return value ? it != root_.end() && *it == *value : it == root_.end();
    }

    // Reads the file as it is now. The stamp is taken from the open file, so it always
    // describes the contents read.
    void readStore() {
        loaded_ = true;
        unreadable_ = false;
        root_ = json::object();
        stamp_ = {};
        const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            struct stat st {};
            std::string text;
            bool ok = ::fstat(fd, &st) == 0;
            if (ok) {
                stamp_ = stampOf(st);
                char buf[65536];
                // Past the reader's bound the rest is left unread: the parse refuses it anyway.
                while (text.size() <= BoundedJson::maxBytes) {
                    const ssize_t n = ::read(fd, buf, sizeof buf);
                    if (n < 0 && errno == EINTR)
                        continue;
                    if (n < 0)
                        ok = false;
                    if (n <= 0)
                        break;
                    text.append(buf, static_cast<size_t>(n));
                }
            }
            ::close(fd);
            // Another program may have written the file: a text too deep or too long for a tree
            // is kept aside at the next write, like any other unreadable one.
            BoundedJson::Parsed parsed = ok ? BoundedJson::parse(text) : BoundedJson::Parsed{};
            if (parsed.value.is_object()) {
                root_ = std::move(parsed.value);
            } else {
                unreadable_ = true;
                DebugLog::log("defaults: unreadable store " + path_.string() +
                              (ok ? ": " + parsed.refusal() : std::string()));
            }
        } else if (errno != ENOENT && errno != ENOTDIR) {
            unreadable_ = true;
            stamp_ = stampNow();
        }
    }

    void overlayPending() {
        for (const auto &[key, value] : pending_) {
            if (value)
                root_[key] = *value;
            else
                root_.erase(key);
        }
    }

    // One locked read-change-write against the file's current contents.
    bool writePending(std::string &error) {
        std::error_code ec;
        fs::create_directories(path_.parent_path(), ec);
        FileLock lock(fs::path(path_.string() + ".lock"));
        if (!lock.held()) {
            error = lock.error();
            return false;
        }
        readStore(); // the file as it is now, under the lock
        const json onDisk = root_;
        overlayPending();
        if (root_ == onDisk) {
            pending_.clear();
            return true;
        }
        if (unreadable_) {
            // Keep the unreadable file for the user instead of overwriting it.
            fs::rename(path_, fs::path(path_.string() + ".unreadable"), ec);
            unreadable_ = false;
        }
        if (!writeFileAtomically(path_, root_.dump(2, ' ', false, json::error_handler_t::replace),
                                 &error))
            return false;
        pending_.clear();
        stamp_ = stampNow(); // still under the lock: this is the file just written
        return true;
    }

    std::mutex mutex_;
    fs::path path_;
    json root_ = json::object();
    // Changes not yet in the file, by key; nullopt is a removal.
    std::map<std::string, std::optional<json>> pending_;
    Stamp stamp_;
    bool loaded_ = false;
    bool unreadable_ = false;
};

namespace {
std::shared_ptr<DefaultsFile> fileFor(const fs::path &path) {
    static std::mutex mutex;
    static std::map<std::string, std::weak_ptr<DefaultsFile>> files;
    std::error_code ec;
    fs::path key = fs::weakly_canonical(fs::absolute(path, ec), ec);
    if (key.empty())
        key = path;
    std::lock_guard lock(mutex);
    auto &slot = files[key.string()];
    if (auto existing = slot.lock())
        return existing;
    auto made = std::make_shared<DefaultsFile>(key);
    slot = made;
    return made;
}
} // namespace

Defaults::Defaults(const fs::path &file) : file_(fileFor(file)) {}
Defaults::~Defaults() = default;

Defaults &Defaults::standard() {
    static Defaults instance(Folders::defaultsFile());
    return instance;
}

const fs::path &Defaults::file() const {
    return file_->path();
}

bool Defaults::has(std::string_view key) const {
    return file_->get(key).has_value();
}

std::optional<bool> Defaults::boolValue(std::string_view key) const {
    auto v = file_->get(key);
    if (v && v->is_boolean())
        return v->get<bool>();
    return std::nullopt;
}

bool Defaults::boolReading(std::string_view key) const {
    auto v = file_->get(key);
    if (!v)
        return false;
    if (v->is_boolean())
        return v->get<bool>();
    if (v->is_number())
        return v->get<double>() != 0.0;
    if (v->is_string()) {
        std::string s = v->get<std::string>();
        for (auto &c : s)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s == "true" || s == "yes" || s == "1";
    }
    return false;
}

std::optional<int64_t> Defaults::integer(std::string_view key) const {
    auto v = file_->get(key);
    if (!v)
        return std::nullopt;
    if (v->is_number_integer())
        return v->get<int64_t>();
    if (v->is_number_unsigned()) {
        const auto u = v->get<uint64_t>();
        if (u <= static_cast<uint64_t>(INT64_MAX))
            return static_cast<int64_t>(u);
        return std::nullopt;
    }
    if (v->is_number_float()) {
        const double d = v->get<double>();
        if (std::isfinite(d) && d == std::trunc(d) && d >= -9.2e18 && d <= 9.2e18)
            return static_cast<int64_t>(d);
    }
    return std::nullopt;
}

std::optional<double> Defaults::number(std::string_view key) const {
    auto v = file_->get(key);
    if (v && v->is_number())
        return v->get<double>();
    return std::nullopt;
}

std::optional<std::string> Defaults::string(std::string_view key) const {
    auto v = file_->get(key);
    if (v && v->is_string())
        return v->get<std::string>();
    return std::nullopt;
}

std::optional<std::string> Defaults::data(std::string_view key) const {
    auto v = file_->get(key);
    if (!v || !isTagged(*v, kDataTag) || !(*v)[kDataTag].is_string())
        return std::nullopt;
    const auto &b64 = (*v)[kDataTag].get_ref<const std::string &>();
    auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(b64),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return decoded.decoded.toStdString();
}

std::optional<double> Defaults::date(std::string_view key) const {
    auto v = file_->get(key);
    if (!v || !isTagged(*v, kDateTag) || !(*v)[kDateTag].is_number())
        return std::nullopt;
    return (*v)[kDateTag].get<double>();
}

std::optional<json> Defaults::array(std::string_view key) const {
    auto v = file_->get(key);
    if (v && v->is_array())
        return v;
    return std::nullopt;
}

std::optional<json> Defaults::dictionary(std::string_view key) const {
    auto v = file_->get(key);
    if (v && v->is_object() && !isTagged(*v, kDataTag) && !isTagged(*v, kDateTag))
        return v;
    return std::nullopt;
}

bool Defaults::setBool(std::string_view key, bool value) {
    return file_->put(key, json(value));
}
bool Defaults::setInt(std::string_view key, int64_t value) {
    return file_->put(key, json(value));
}

bool Defaults::setDouble(std::string_view key, double value) {
    // JSON has no non-finite numbers; such a value cannot be stored.
    if (!std::isfinite(value)) {
        DebugLog::log("defaults: refused non-finite value for " + std::string(key));
        return false;
    }
    return file_->put(key, json(value));
}

bool Defaults::setString(std::string_view key, std::string_view value) {
    return file_->put(key, json(std::string(value)));
}

bool Defaults::setData(std::string_view key, std::string_view bytes) {
    const QByteArray b64 =
        QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toBase64();
    return file_->put(key, json{{kDataTag, b64.toStdString()}});
}

bool Defaults::setDate(std::string_view key, double secondsSince1970) {
    if (!std::isfinite(secondsSince1970))
        return false;
    return file_->put(key, json{{kDateTag, secondsSince1970}});
}

bool Defaults::setArray(std::string_view key, const json &array) {
    return file_->put(key, array.is_array() ? array : json::array());
}

bool Defaults::setDictionary(std::string_view key, const json &dictionary) {
    return file_->put(key, dictionary.is_object() ? dictionary : json::object());
}

bool Defaults::remove(std::string_view key) {
    return file_->put(key, std::nullopt);
}

} // namespace pictavo
