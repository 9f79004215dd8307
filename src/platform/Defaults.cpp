#include "platform/Defaults.h"

#include "platform/AtomicFile.h"
#include "platform/DebugLog.h"
#include "platform/Folders.h"

#include <QByteArray>
#include <cctype>
#include <cmath>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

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

// The shared in-memory copy of one defaults file.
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

    void put(std::string_view key, std::optional<json> value) {
        std::lock_guard lock(mutex_);
        refresh();
        if (value)
            root_[std::string(key)] = std::move(*value);
        else if (!root_.erase(std::string(key)))
            return;
        save();
    }

private:
    struct Stamp {
        bool exists = false;
        ino_t inode = 0;
        off_t size = 0;
        timespec mtime{};
        bool operator==(const Stamp &o) const {
            return exists == o.exists && inode == o.inode && size == o.size &&
                   mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec;
        }
    };

    Stamp stampNow() const {
        struct stat st {};
        if (::stat(path_.c_str(), &st) != 0)
            return {};
        return {true, st.st_ino, st.st_size, st.st_mtim};
    }

    // Reloads when the file changed behind our back (another process, or a first read).
    void refresh() {
        const Stamp now = stampNow();
        if (loaded_ && now == stamp_)
            return;
        loaded_ = true;
        stamp_ = now;
        unreadable_ = false;
        root_ = json::object();
        if (!now.exists)
            return;
        std::string text;
        if (!readFile(path_, text)) {
            unreadable_ = true;
            return;
        }
        json parsed = json::parse(text, nullptr, false);
        if (parsed.is_object()) {
            root_ = std::move(parsed);
        } else {
            unreadable_ = true;
            DebugLog::log("defaults: unreadable store " + path_.string());
        }
    }

    void save() {
        if (unreadable_) {
            // Keep the unreadable file for the user instead of overwriting it.
            std::error_code ec;
            fs::rename(path_, fs::path(path_.string() + ".unreadable"), ec);
            unreadable_ = false;
        }
        std::string error;
        if (!writeFileAtomically(path_, root_.dump(2, ' ', false, json::error_handler_t::replace),
                                 &error))
            DebugLog::log("defaults: write failed: " + error);
        stamp_ = stampNow();
    }

    std::mutex mutex_;
    fs::path path_;
    json root_ = json::object();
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

void Defaults::setBool(std::string_view key, bool value) {
    file_->put(key, json(value));
}
void Defaults::setInt(std::string_view key, int64_t value) {
    file_->put(key, json(value));
}

void Defaults::setDouble(std::string_view key, double value) {
    // JSON has no non-finite numbers; such a value cannot be stored.
    if (!std::isfinite(value)) {
        DebugLog::log("defaults: refused non-finite value for " + std::string(key));
        return;
    }
    file_->put(key, json(value));
}

void Defaults::setString(std::string_view key, std::string_view value) {
    file_->put(key, json(std::string(value)));
}

void Defaults::setData(std::string_view key, std::string_view bytes) {
    const QByteArray b64 =
        QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toBase64();
    file_->put(key, json{{kDataTag, b64.toStdString()}});
}

void Defaults::setDate(std::string_view key, double secondsSince1970) {
    if (!std::isfinite(secondsSince1970))
        return;
    file_->put(key, json{{kDateTag, secondsSince1970}});
}

void Defaults::setArray(std::string_view key, const json &array) {
    file_->put(key, array.is_array() ? array : json::array());
}

void Defaults::setDictionary(std::string_view key, const json &dictionary) {
    file_->put(key, dictionary.is_object() ? dictionary : json::object());
}

void Defaults::remove(std::string_view key) {
    file_->put(key, std::nullopt);
}

} // namespace pictavo
