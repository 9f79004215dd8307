/*
 * Hands out loaded models from a cache that holds one. model() answers a hit at once; a miss finds
 * the file, picks a target, loads and swaps the result into cache_. The first successful load also
 * starts an endless loop around evictIdle(), which judges idleness by the times that cached() and
 * model() write. warmUp() waits for a quiet moment and then goes through model() like any other
 * caller. Clock, sleep, threads, settings and loading are reached through hooks_, which shared()
 * fills with the real ones.
 */
#include "media/MattingModels.h"

#include "media/MattingStore.h"
#include "platform/DebugLog.h"
#include "platform/Defaults.h"

#include <QElapsedTimer>
#include <cstdio>
#include <thread>

namespace pictavo {

MattingModels::MattingModels(Hooks hooks) : hooks_(std::move(hooks)) {}

ModelRunner::Target MattingModels::targetFor(const std::string &id,
                                             const std::set<std::string> &openCLFailed) {
    // rfind from position 0 can match only at the start, so this is a prefix test: "birefnet-x"
    // goes to the CPU, "my-birefnet" does not.
    if (id.rfind("birefnet", 0) == 0 || openCLFailed.count(id))
        return ModelRunner::Target::cpu;
    return ModelRunner::Target::openCL;
}

MattingModels::Runner MattingModels::cached(const std::string &id) {
    std::lock_guard guard(lock_);
    const auto it = cache_.find(id);
    if (it == cache_.end())
        return nullptr;
    // A lookup counts as a use and restarts the idle time.
    lastAccess_[id] = hooks_.now();
    return it->second;
}

MattingModels::Runner MattingModels::model(const std::string &id) {
    if (Runner hit = cached(id))
        return hit;
    std::lock_guard loading(loadLock_);
    // Another caller may have loaded it while this one waited.
    if (Runner hit = cached(id))
        return hit;
    const std::optional<std::filesystem::path> file = hooks_.source(id);
    if (!file)
        return nullptr;
    // Read while loadLock_ is held, so two loads cannot each add an id to the same old set and
    // lose one of them.
    std::set<std::string> failed = hooks_.openCLFailed();
    const ModelRunner::Target target = targetFor(id, failed);
    std::string error;
    Runner runner = hooks_.load(id, *file, target, &error);
    if (!runner && target == ModelRunner::Target::openCL) {
        hooks_.log("matte: model " + id +
                   " OpenCL load failed → CPU fallback (remembered): " + error);
        // Stored before the CPU attempt, so the id stays marked whatever that attempt gives.
        failed.insert(id);
        hooks_.setOpenCLFailed(failed);
        // Keeps the OpenCL message out of the log line for a failed CPU load.
        error.clear();
        runner = hooks_.load(id, *file, ModelRunner::Target::cpu, &error);
    }
    if (!runner) {
        hooks_.log("matte: model " + id + " load failed: " + error);
        return nullptr;
    }
    bool startEviction = false;
    {
        std::lock_guard guard(lock_);
        // Drops only the cache's reference; a caller still running the old model keeps it until it
        // is done.
        cache_.clear(); // exactly one model stays loaded
        cache_[id] = runner;
        lastAccess_[id] = hooks_.now();
        // The flag is never cleared because the loop never ends: one loop serves every later load.
        // The task captures `this`, so the object must outlive it.
        startEviction = !evictionScheduled_;
        evictionScheduled_ = true;
    }
    if (startEviction)
        hooks_.startTask([this] {
            for (;;) {
                hooks_.sleep(evictionPeriod);
                evictIdle();
            }
        });
    return runner;
}

std::vector<std::string> MattingModels::loadedIds() const {
    std::lock_guard guard(lock_);
    std::vector<std::string> ids;
    for (const auto &[id, runner] : cache_)
        ids.push_back(id);
    return ids;
}

void MattingModels::evictIdle() {
    // Declared before the guard, so it is destroyed after it: the lock is already free when the
    // models go.
    std::vector<Runner> released; // freed outside the lock
    std::lock_guard guard(lock_);
    const Clock::time_point now = hooks_.now();
    for (const auto &[id, when] : lastAccess_) {
        const auto it = cache_.find(id);
        // Access times outlive their models, so an id may be missing from cache_. Exactly 20
        // minutes still counts as in use, and as passes come every 5 minutes a model can stay for
        // about 25.
        if (it == cache_.end() || now - when <= idleLimit)
            continue;
        released.push_back(std::move(it->second));
        cache_.erase(it);
        hooks_.log("MattingStore: released " + id + " (idle 20min)");
    }
}

bool MattingModels::warmUp(const std::vector<std::string> &used) {
    hooks_.sleep(warmUpDelay);
    std::optional<std::string> id;
    for (const std::string &candidate : used)
        if (hooks_.isReady(candidate)) {
            id = candidate;
            break;
        }
    if (!id)
        return false;
    // A playing editor sets the count back to zero. Checks that find quiet, playing, quiet, quiet
    // give 5, 0, 5, 10 s, and the load follows the fourth.
    for (auto quiet = std::chrono::seconds(0); quiet < quietNeeded;) {
        hooks_.sleep(quietCheckPeriod);
        quiet = hooks_.anyEditorPlaying() ? std::chrono::seconds(0) : quiet + quietCheckPeriod;
    }
    {
        std::lock_guard guard(lock_);
        // Looks in cache_ directly, as cached() would renew the access time of a model nobody
        // asked for.
        if (cache_.count(*id))
            return false;
    }
    const Clock::time_point start = hooks_.now();
    if (!model(*id))
        return false;
    char line[160];
    std::snprintf(line, sizeof line, "MattingStore: warmed %s (%.1fs)", id->c_str(),
                  std::chrono::duration<double>(hooks_.now() - start).count());
    hooks_.log(line);
    return true;
}

bool MattingModels::startWarmUp(const std::vector<std::string> &used) {
    if (used.empty())
        return false;
    // The list is copied into the task, which runs on after the caller's own list may be gone.
    hooks_.startTask([this, used] { warmUp(used); });
    return true;
}

MattingModels &MattingModels::shared() {
    // Never destroyed: the eviction loop runs for the life of the process.
    static MattingModels &models = *new MattingModels(Hooks{
        .source = [](const std::string &id) { return MattingStore::modelFile(id); },
        .load = [](const std::string &id, const std::filesystem::path &file,
                   ModelRunner::Target target, std::string *error) -> Runner {
            const MattingStore::Entry *entry = MattingStore::entry(id);
            if (!entry)
                return nullptr;
            return Runner(ModelRunner::load(file, target, entry->inputSize, error));
        },
        .openCLFailed =
            [] {
                std::set<std::string> ids;
                if (const auto list = Defaults::standard().array(MattingStore::openCLFailedKey))
                    for (const auto &v : *list)
                        if (v.is_string())
                            ids.insert(v.get<std::string>());
                return ids;
            },
        .setOpenCLFailed =
            [](const std::set<std::string> &ids) {
                Defaults::standard().setArray(
                    MattingStore::openCLFailedKey,
                    nlohmann::json(std::vector<std::string>(ids.begin(), ids.end())));
            },
        .now = [] { return Clock::now(); },
        .sleep = [](std::chrono::milliseconds ms) { std::this_thread::sleep_for(ms); },
        .anyEditorPlaying =
            [] {
                const auto &playing = MattingStore::anyEditorPlayingHook();
                return playing ? playing() : false;
            },
        .isReady = [](const std::string &id) { return MattingStore::isReady(id); },
        .startTask = [](std::function<void()> task) { std::thread(std::move(task)).detach(); },
        .log = [](const std::string &line) { DebugLog::log(line); },
    });
    return models;
}

} // namespace pictavo
