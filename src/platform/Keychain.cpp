// The keyring over the Secret Service, or the private file.
#include "platform/Keychain.h"

#include "platform/BoundedJson.h"
#include "platform/DebugLog.h"
#include "platform/Folders.h"
#include "platform/KeychainSecretService.h"
#include "platform/Utf8.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace pictavo {

namespace {

// The file holds a few short items; anything larger is not ours.
constexpr off_t keychainFileMaxBytes = 1 << 20;

std::mutex keychainMutex;
Keychain::Store keychainStore = Keychain::Store::undecided;
std::optional<KeychainSecretService> keychainService;

// Whether a session bus can be reached without starting one (libdbus would otherwise try to
// launch a bus of its own through the X server).
bool sessionBusExists() {
    if (const char *address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return true;
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
        return false;
    struct stat st {};
    return ::stat((std::string(runtime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// Opens a session with the Secret Service for at most 3 s; none when no service answers. The
// asking runs on a thread of its own: reaching the bus itself (its handshake) has no bound of
// its own, and a silent bus must not hold the caller longer than a silent service would.
std::optional<KeychainSecretService> probeSecretService() {
    if (!sessionBusExists()) {
        DebugLog::log("keychain: no session bus; the items live in the private file");
        return std::nullopt;
    }
    struct Probe {
        std::mutex mutex;
        std::condition_variable cv;
        bool done = false;
        std::optional<KeychainSecretService> service;
        std::string why;
    };
    auto probe = std::make_shared<Probe>();
    std::thread([probe] {
        std::string why;
        auto service = KeychainSecretService::open(QDBusConnection::sessionBus(), &why);
        std::lock_guard lock(probe->mutex);
        probe->service = std::move(service);
        probe->why = std::move(why);
        probe->done = true;
        probe->cv.notify_all();
    }).detach();
    std::unique_lock lock(probe->mutex);
    const bool answered =
        probe->cv.wait_for(lock, std::chrono::milliseconds(KeychainSecretService::timeoutMs),
                           [&] { return probe->done; });
    if (!answered) {
        DebugLog::log("keychain: the Secret Service did not answer in 3 s; the items live in the "
                      "private file");
        return std::nullopt;
    }
    if (!probe->service) {
        DebugLog::log("keychain: no Secret Service (" + probe->why +
                      "); the items live in the private file");
        return std::nullopt;
    }
    return std::move(probe->service);
}

// Called with the mutex held.
Keychain::Store decideLocked() {
    if (keychainStore == Keychain::Store::undecided) {
        keychainService = probeSecretService();
        keychainStore = keychainService ? Keychain::Store::secretService : Keychain::Store::file;
    }
    return keychainStore;
}

// The file store: one JSON object of names to values. `unreadable` tells of a regular file there
// that gave no object (too long, too deep, no JSON), which a write keeps aside.
std::map<std::string, std::string> fileRead(bool *unreadable = nullptr) {
    std::map<std::string, std::string> items;
    const std::filesystem::path path = Keychain::filePath();
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ELOOP)
            DebugLog::log("keychain: " + path.string() + " is a symbolic link; not followed");
        else if (errno != ENOENT)
            DebugLog::log("keychain: cannot read " + path.string() + ": " + std::strerror(errno));
        return items;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > keychainFileMaxBytes) {
        DebugLog::log("keychain: " + path.string() + " is no small regular file; ignored");
        if (unreadable && S_ISREG(st.st_mode))
            *unreadable = true;
        ::close(fd);
        return items;
    }
    if ((st.st_mode & 077) != 0 && ::fchmod(fd, 0600) == 0)
        DebugLog::log("keychain: " + path.string() + " was readable by others; made private");
    std::string text(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    text.resize(got);
    const BoundedJson::Parsed parsed = BoundedJson::parse(text);
    const nlohmann::json &j = parsed.value;
    if (!j.is_object()) {
        if (unreadable && !text.empty())
            *unreadable = true;
        if (!text.empty())
            DebugLog::log("keychain: " + path.string() + " is not a JSON object (" +
                          (parsed.refusal().empty() ? "another value" : parsed.refusal()) +
                          "); ignored");
        return items;
    }
    for (const auto &[name, value] : j.items())
        if (value.is_string())
            items.emplace(name, value.get<std::string>());
    return items;
}

bool fileWrite(const std::map<std::string, std::string> &items) {
    const std::filesystem::path path = Keychain::filePath();
    const std::filesystem::path folder = path.parent_path();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    nlohmann::json j = nlohmann::json::object();
    for (const auto &[name, value] : items)
        j[name] = value;
    const std::string text = j.dump(2) + "\n";
    // mkstemp makes the file 0600 and never follows a link; the rename replaces whatever is at
    // the path (a link included) in one step.
    std::string tmpl = (folder / ".keychain.json.tmp-XXXXXX").string();
    const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0) {
        DebugLog::log("keychain: cannot write in " + folder.string() + ": " + std::strerror(errno));
        return false;
    }
    ::fchmod(fd, 0600);
    bool ok = true;
    std::size_t put = 0;
    while (ok && put < text.size()) {
        const ssize_t n = ::write(fd, text.data() + put, text.size() - put);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            put += static_cast<std::size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok || ::rename(tmpl.c_str(), path.c_str()) != 0) {
        DebugLog::log("keychain: cannot write " + path.string() + ": " + std::strerror(errno));
        ::unlink(tmpl.c_str());
        return false;
    }
    return true;
}

} // namespace

std::filesystem::path Keychain::filePath() {
    return Folders::configHome() / Folders::bundleIdentifier / "keychain.json";
}

Keychain::Store Keychain::store() {
    std::lock_guard lock(keychainMutex);
    return decideLocked();
}

void Keychain::useStore(Store s) {
    std::lock_guard lock(keychainMutex);
    keychainStore = s;
    if (s == Store::secretService && !keychainService) {
        keychainService = probeSecretService();
        if (!keychainService)
            keychainStore = Store::file;
    }
}

std::optional<std::string> Keychain::get(std::string_view name) {
    std::lock_guard lock(keychainMutex);
    std::optional<std::string> value;
    if (decideLocked() == Store::secretService) {
        value = keychainService->get(Keychain::service, name);
    } else {
        const auto items = fileRead();
        if (auto it = items.find(std::string(name)); it != items.end())
            value = it->second;
    }
    if (value && !isValidUtf8(*value))
        return std::nullopt;
    return value;
}

bool Keychain::set(const std::optional<std::string> &value, std::string_view name) {
    if (!value) {
        remove(name);
        return true;
    }
    if (!isValidUtf8(*value)) {
        DebugLog::log("keychain: a value for " + std::string(name) + " is no UTF-8 text; refused");
        return false;
    }
    std::lock_guard lock(keychainMutex);
    if (decideLocked() == Store::secretService)
        return keychainService->set(Keychain::service, name, *value);
    bool unreadable = false;
    auto items = fileRead(&unreadable);
    if (unreadable) {
        // The user's file may still hold their items in a form this reader refuses: kept.
        const std::filesystem::path path = Keychain::filePath();
        std::error_code ec;
        std::filesystem::rename(path, path.string() + ".unreadable", ec);
        DebugLog::log("keychain: kept the unreadable " + path.string() + " as " + path.string() +
                      ".unreadable" + (ec ? " (failed: " + ec.message() + ")" : std::string()));
        if (ec)
            return false;
    }
    items[std::string(name)] = *value;
    return fileWrite(items);
}

void Keychain::remove(std::string_view name) {
    std::lock_guard lock(keychainMutex);
    if (decideLocked() == Store::secretService) {
        keychainService->remove(Keychain::service, name);
        return;
    }
    auto items = fileRead();
    if (items.erase(std::string(name)) > 0)
        fileWrite(items);
}

} // namespace pictavo
