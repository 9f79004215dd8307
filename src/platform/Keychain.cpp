// The keychain's values in memory, and its store (the keyring over the Secret Service, or the
// private file) spoken to on a queue of its own.
#include "platform/Keychain.h"

#include "platform/DebugLog.h"
#include "platform/Dispatch.h"
#include "platform/Folders.h"
#include "platform/KeychainFile.h"
#include "platform/KeychainSecretService.h"
#include "platform/Utf8.h"

#include <QCoreApplication>
#include <QObject>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <thread>

namespace pictavo {

namespace {

// ---- the store: touched by the queue's tasks alone ----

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

Keychain::Store decideStore() {
    if (keychainStore == Keychain::Store::undecided) {
        keychainService = probeSecretService();
        keychainStore = keychainService ? Keychain::Store::secretService : Keychain::Store::file;
    }
    return keychainStore;
}

std::optional<std::string> storeGet(std::string_view name) {
    std::optional<std::string> value = decideStore() == Keychain::Store::secretService
                                           ? keychainService->get(Keychain::service, name)
                                           : KeychainFile::get(Keychain::filePath(), name);
    if (value && !isValidUtf8(*value))
        return std::nullopt;
    return value;
}

bool storePut(std::string_view name, const std::optional<std::string> &value) {
    if (decideStore() != Keychain::Store::secretService)
        return KeychainFile::put(Keychain::filePath(), name, value);
    if (!value)
        return keychainService->remove(Keychain::service, name);
    return keychainService->set(Keychain::service, name, *value);
}

// One queue, so that the store sees the writes in the order they were made. Never destroyed:
// its tasks speak over the session bus, which is gone while the program's statics are.
SerialQueue &storeQueue() {
    static SerialQueue *queue = new SerialQueue("keychain");
    return *queue;
}

// ---- memory: any thread, under its mutex ----

struct KeychainMemory {
    std::mutex mutex;
    // The names read or written in this process, with their values (none: missing).
    std::map<std::string, std::optional<std::string>, std::less<>> values;
    // How many writes of each name are queued and not yet answered by the store.
    std::map<std::string, int, std::less<>> writesQueued;
    // The names read on the main thread before the store was, told once each.
    std::set<std::string, std::less<>> readEarly;
};

// Never destroyed either: the queue's last task may still be running while statics are.
KeychainMemory &keychainMemory() {
    static KeychainMemory *m = new KeychainMemory;
    return *m;
}

// Called with the mutex held: takes what the store holds unless a newer write is queued.
void keepStored(KeychainMemory &m, const std::string &name, std::optional<std::string> value) {
    if (!m.writesQueued.contains(name))
        m.values[name] = std::move(value);
}

// On the queue.
void readIntoMemory(const std::vector<std::string> &names) {
    for (const std::string &name : names) {
        std::optional<std::string> value = storeGet(name);
        KeychainMemory &m = keychainMemory();
        std::lock_guard lock(m.mutex);
        keepStored(m, name, std::move(value));
    }
}

// Writes made just before the program ends (a sign-out, then Quit) still reach the store: the
// end waits for them, as long as a keyring that answers at all needs.
void flushWhenTheProgramEnds() {
    static std::once_flag once;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    std::call_once(once, [app] {
        QObject::connect(app, &QCoreApplication::aboutToQuit, [] {
            if (!Keychain::flush(std::chrono::milliseconds(2 * KeychainSecretService::timeoutMs)))
                DebugLog::log("keychain: the program ended before the keyring took every write");
        });
    });
}

void tellStored(std::function<void(bool)> done, bool stored) {
    if (done)
        Dispatch::onMain([done = std::move(done), stored] { done(stored); });
}

} // namespace

std::filesystem::path Keychain::filePath() {
    return Folders::configHome() / Folders::bundleIdentifier / "keychain.json";
}

Keychain::Store Keychain::store() {
    Store store = Store::undecided;
    storeQueue().sync([&] { store = decideStore(); });
    return store;
}

void Keychain::useStore(Store s) {
    storeQueue().sync([s] {
        keychainStore = s;
        if (s == Store::secretService && !keychainService) {
            keychainService = probeSecretService();
            if (!keychainService)
                keychainStore = Store::file;
        }
        KeychainMemory &m = keychainMemory();
        std::lock_guard lock(m.mutex);
        m.values.clear();
        m.readEarly.clear();
    });
}

std::optional<std::string> Keychain::get(std::string_view name) {
    KeychainMemory &m = keychainMemory();
    {
        std::lock_guard lock(m.mutex);
        if (auto it = m.values.find(name); it != m.values.end())
            return it->second;
        if (Dispatch::isMainThread()) {
            if (m.readEarly.emplace(name).second)
                DebugLog::log("keychain: " + std::string(name) +
                              " was asked for before the keyring was read; it reads as missing");
            return std::nullopt;
        }
    }
    storeQueue().sync([&] { readIntoMemory({std::string(name)}); });
    std::lock_guard lock(m.mutex);
    if (auto it = m.values.find(name); it != m.values.end())
        return it->second;
    return std::nullopt;
}

bool Keychain::known(std::string_view name) {
    KeychainMemory &m = keychainMemory();
    std::lock_guard lock(m.mutex);
    return m.values.contains(name);
}

void Keychain::load(std::vector<std::string> names, std::function<void()> done) {
    storeQueue().async([names = std::move(names), done = std::move(done)]() mutable {
        readIntoMemory(names);
        if (done)
            Dispatch::onMain(std::move(done));
    });
}

void Keychain::set(const std::optional<std::string> &value, std::string_view name,
                   std::function<void(bool stored)> done) {
    write({{std::string(name), value}}, std::move(done));
}

void Keychain::remove(std::string_view name) {
    write({{std::string(name), std::nullopt}});
}

void Keychain::write(Items items, std::function<void(bool stored)> done) {
    for (const auto &[name, value] : items)
        if (value && !isValidUtf8(*value)) {
            DebugLog::log("keychain: a value for " + name + " is no UTF-8 text; refused");
            tellStored(std::move(done), false);
            return;
        }
    {
        KeychainMemory &m = keychainMemory();
        std::lock_guard lock(m.mutex);
        for (const auto &[name, value] : items) {
            m.values[name] = value;
            ++m.writesQueued[name];
        }
    }
    flushWhenTheProgramEnds();
    storeQueue().async([items = std::move(items), done = std::move(done)]() mutable {
        std::size_t stored = 0;
        while (stored < items.size() && storePut(items[stored].first, items[stored].second))
            ++stored;
        // What was not stored reads as the store has it (a locked keyring: as missing).
        std::vector<std::optional<std::string>> held;
        for (std::size_t i = stored; i < items.size(); ++i)
            held.push_back(storeGet(items[i].first));
        {
            KeychainMemory &m = keychainMemory();
            std::lock_guard lock(m.mutex);
            for (const auto &item : items)
                if (auto it = m.writesQueued.find(item.first); --it->second == 0)
                    m.writesQueued.erase(it);
            for (std::size_t i = stored; i < items.size(); ++i)
                keepStored(m, items[i].first, std::move(held[i - stored]));
        }
        tellStored(std::move(done), stored == items.size());
    });
}

std::string Keychain::add(std::string_view name, const std::string &made) {
    // Off the main thread the store is read first, as by any read there.
    if (!Dispatch::isMainThread())
        if (auto value = get(name))
            return *value;
    if (!isValidUtf8(made)) {
        DebugLog::log("keychain: a value for " + std::string(name) + " is no UTF-8 text; refused");
        return made;
    }
    const std::string key(name);
    {
        KeychainMemory &m = keychainMemory();
        std::lock_guard lock(m.mutex);
        if (auto it = m.values.find(key); it != m.values.end() && it->second)
            return *it->second;
        m.values[key] = made;
        ++m.writesQueued[key];
    }
    flushWhenTheProgramEnds();
    storeQueue().async([key, made] {
        std::optional<std::string> held = storeGet(key);
        if (!held && !storePut(key, made))
            held = storeGet(key);
        KeychainMemory &m = keychainMemory();
        std::lock_guard lock(m.mutex);
        if (auto it = m.writesQueued.find(key); --it->second == 0)
            m.writesQueued.erase(it);
        if (held)
            keepStored(m, key, std::move(held));
    });
    return made;
}

bool Keychain::flush(std::chrono::milliseconds bound) {
    auto drained = std::make_shared<std::promise<void>>();
    std::future<void> done = drained->get_future();
    storeQueue().async([drained] { drained->set_value(); });
    return done.wait_for(bound) == std::future_status::ready;
}

} // namespace pictavo
