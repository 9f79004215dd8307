// The keyring over libsecret, or the private file. Kept out of the batched build: GLib's headers
// name struct members after Qt's keyword macros.
#include "platform/Keychain.h"

#include "platform/BoundedJson.h"
#include "platform/DebugLog.h"
#include "platform/Folders.h"
#include "platform/Utf8.h"

// The item-path calls (search by attributes, secret by path) are in the unstable part.
#define SECRET_WITH_UNSTABLE 1
#define SECRET_API_SUBJECT_TO_CHANGE 1
#include <libsecret/secret.h>
// After GLib's headers: it brings Qt's, whose keyword macros GLib's member names meet.
#include "platform/LazyLibrary.h"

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

constexpr int keyringTimeoutMs = 3000;
// The file holds a few short items; anything larger is not ours.
constexpr off_t keychainFileMaxBytes = 1 << 20;

std::mutex keychainMutex;
Keychain::Store keychainStore = Keychain::Store::undecided;
SecretService *keychainService = nullptr;

const SecretSchema *keychainSchema() {
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = "com.zantrel.Pictavo.Keychain";
        // Items made by other tools (secret-tool store) match by their attributes alone.
        s.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
        s.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[2] = {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return &schema;
}

std::string takeError(GError *&error) {
    std::string text = error && error->message ? error->message : "unknown error";
    g_clear_error(&error);
    return text;
}

// Whether a session bus can be reached without starting one (GIO would otherwise try to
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

// Asks for the Secret Service with an open session for at most 3 s; null when none answers.
SecretService *probeSecretService() {
    if (!sessionBusExists()) {
        DebugLog::log("keychain: no session bus; the items live in the private file");
        return nullptr;
    }
    // libsecret is opened here, on the keychain's first use (the log names it when it cannot be).
    if (!LazyLibrary::ensure(LazyLibrary::Group::keychain)) {
        DebugLog::log("keychain: no libsecret; the items live in the private file");
        return nullptr;
    }
    struct Probe {
        std::mutex mutex;
        std::condition_variable cv;
        bool done = false;
        bool abandoned = false;
        SecretService *service = nullptr;
        std::string error;
    };
    auto probe = std::make_shared<Probe>();
    GCancellable *cancel = g_cancellable_new();
    g_object_ref(cancel);
    std::thread([probe, cancel] {
        GError *error = nullptr;
        SecretService *s = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, cancel, &error);
        std::lock_guard lock(probe->mutex);
        if (!s)
            probe->error = takeError(error);
        if (probe->abandoned && s)
            g_object_unref(s);
        else
            probe->service = s;
        probe->done = true;
        probe->cv.notify_all();
        g_object_unref(cancel);
    }).detach();
    std::unique_lock lock(probe->mutex);
    const bool answered = probe->cv.wait_for(lock, std::chrono::milliseconds(keyringTimeoutMs),
                                             [&] { return probe->done; });
    if (!answered) {
        probe->abandoned = true;
        g_cancellable_cancel(cancel);
        g_object_unref(cancel);
        DebugLog::log("keychain: the Secret Service did not answer in 3 s; the items live in the "
                      "private file");
        return nullptr;
    }
    g_object_unref(cancel);
    if (!probe->service) {
        DebugLog::log("keychain: no Secret Service (" + probe->error +
                      "); the items live in the private file");
        return nullptr;
    }
    g_dbus_proxy_set_default_timeout(G_DBUS_PROXY(probe->service), keyringTimeoutMs);
    return probe->service;
}

// Called with the mutex held.
Keychain::Store decideLocked() {
    if (keychainStore == Keychain::Store::undecided) {
        keychainService = probeSecretService();
        keychainStore = keychainService ? Keychain::Store::secretService : Keychain::Store::file;
    }
    return keychainStore;
}

GHashTable *itemAttributes(std::string_view name) {
    const std::string account(name);
    return secret_attributes_build(keychainSchema(), "service", Keychain::service, "account",
                                   account.c_str(), nullptr);
}

// The matching items (locked ones included, never unlocked: that would prompt).
GList *searchItems(std::string_view name, bool loadSecrets, bool all) {
    GHashTable *attributes = itemAttributes(name);
    int flags = SECRET_SEARCH_NONE;
    if (loadSecrets)
        flags |= SECRET_SEARCH_LOAD_SECRETS;
    if (all)
        flags |= SECRET_SEARCH_ALL;
    GError *error = nullptr;
    GList *items =
        secret_service_search_sync(keychainService, keychainSchema(), attributes,
                                   static_cast<SecretSearchFlags>(flags), nullptr, &error);
    g_hash_table_unref(attributes);
    if (error)
        DebugLog::log("keychain: the keyring search failed: " + takeError(error));
    return items;
}

// Two round trips: the search by attributes, then the secret of the first unlocked item (no
// item objects are made, and locked items are never unlocked: that would prompt).
std::optional<std::string> keyringGet(std::string_view name) {
    GHashTable *attributes = itemAttributes(name);
    gchar **unlocked = nullptr;
    gchar **locked = nullptr;
    GError *error = nullptr;
    const bool found = secret_service_search_for_dbus_paths_sync(
        keychainService, keychainSchema(), attributes, nullptr, &unlocked, &locked, &error);
    g_hash_table_unref(attributes);
    std::optional<std::string> out;
    if (!found && error)
        DebugLog::log("keychain: the keyring search failed: " + takeError(error));
    if (found && unlocked && unlocked[0]) {
        SecretValue *value = secret_service_get_secret_for_dbus_path_sync(
            keychainService, unlocked[0], nullptr, &error);
        if (value) {
            gsize length = 0;
            const gchar *bytes = secret_value_get(value, &length);
            if (bytes)
                out = std::string(bytes, length);
            secret_value_unref(value);
        } else if (error) {
            DebugLog::log("keychain: the keyring gave no secret: " + takeError(error));
        }
    }
    g_strfreev(unlocked);
    g_strfreev(locked);
    return out;
}

bool keyringSet(std::string_view name, const std::string &value) {
    GError *error = nullptr;
    SecretCollection *collection = secret_collection_for_alias_sync(
        keychainService, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
    if (!collection) {
        DebugLog::log("keychain: the keyring has no default collection" +
                      (error ? " (" + takeError(error) + ")" : std::string()) + "; nothing stored");
        return false;
    }
    g_dbus_proxy_set_default_timeout(G_DBUS_PROXY(collection), keyringTimeoutMs);
    if (secret_collection_get_locked(collection)) {
        DebugLog::log("keychain: the keyring is locked; nothing stored");
        g_object_unref(collection);
        return false;
    }
    GHashTable *attributes = itemAttributes(name);
    SecretValue *secret =
        secret_value_new(value.data(), static_cast<gssize>(value.size()), "text/plain");
    const std::string label = "Pictavo: " + std::string(name);
    SecretItem *item =
        secret_item_create_sync(collection, keychainSchema(), attributes, label.c_str(), secret,
                                SECRET_ITEM_CREATE_REPLACE, nullptr, &error);
    secret_value_unref(secret);
    g_hash_table_unref(attributes);
    g_object_unref(collection);
    if (!item) {
        DebugLog::log("keychain: the keyring refused the item: " + takeError(error));
        return false;
    }
    g_object_unref(item);
    return true;
}

void keyringRemove(std::string_view name) {
    GList *items = searchItems(name, false, true);
    for (GList *l = items; l; l = l->next) {
        SecretItem *item = SECRET_ITEM(l->data);
        if (secret_item_get_locked(item))
            continue;
        g_dbus_proxy_set_default_timeout(G_DBUS_PROXY(item), keyringTimeoutMs);
        GError *error = nullptr;
        if (!secret_item_delete_sync(item, nullptr, &error))
            DebugLog::log("keychain: the keyring kept an item: " + takeError(error));
    }
    g_list_free_full(items, g_object_unref);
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
        value = keyringGet(name);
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
        return keyringSet(name, *value);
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
        keyringRemove(name);
        return;
    }
    auto items = fileRead();
    if (items.erase(std::string(name)) > 0)
        fileWrite(items);
}

} // namespace pictavo
