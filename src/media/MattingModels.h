#pragma once

#include "platform/ModelRunner.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pictavo {

// The loaded matting models: at most one in memory, released after 20 minutes without use, and
// the warm-up of the most recently used one after launch.
//
// Two locks, always taken in this order: `loadLock_` for a whole load (two loads never run at
// once, and a second caller for the same model waits and then takes the loaded one), `lock_` for
// the short work on the cache and the access times. `lock_` is never held while waiting for
// `loadLock_`, so a request for the loaded model never waits behind the load of another.
class MattingModels {
public:
    using Clock = std::chrono::steady_clock;
    using Runner = std::shared_ptr<ModelRunner>;

    static constexpr std::chrono::seconds evictionPeriod{300};
    static constexpr std::chrono::seconds idleLimit{1200};
    static constexpr std::chrono::seconds warmUpDelay{30};
    static constexpr std::chrono::seconds quietCheckPeriod{5};
    static constexpr std::chrono::seconds quietNeeded{10};

    struct Hooks {
        // The file a cached model loads from; none when it is not cached.
        std::function<std::optional<std::filesystem::path>(const std::string &id)> source;
        // Loads it for a target; null with `error` set on failure.
        std::function<Runner(const std::string &id, const std::filesystem::path &file,
                             ModelRunner::Target target, std::string *error)>
            load;
        // The models whose OpenCL load failed once, and the store of that set.
        std::function<std::set<std::string>()> openCLFailed;
        std::function<void(const std::set<std::string> &)> setOpenCLFailed;
        std::function<Clock::time_point()> now;
        std::function<void(std::chrono::milliseconds)> sleep;
        // Whether any editor is playing video (false when nobody can tell).
        std::function<bool()> anyEditorPlaying;
        std::function<bool(const std::string &id)> isReady;
        // Runs a task in the background (the eviction loop, the warm-up).
        std::function<void(std::function<void()>)> startTask;
        std::function<void(const std::string &)> log;
    };

    static MattingModels &shared(); // over MattingStore's cache, Defaults and real time

    explicit MattingModels(Hooks hooks);
    MattingModels(const MattingModels &) = delete;
    MattingModels &operator=(const MattingModels &) = delete;

    // The model, loaded now when it is not in memory; null when it cannot be had.
    Runner model(const std::string &id);

    // OpenCL unless the model is a "birefnet…" one or failed there before; else CPU.
    static ModelRunner::Target targetFor(const std::string &id,
                                         const std::set<std::string> &openCLFailed);

    std::vector<std::string> loadedIds() const;
    // One eviction pass: releases every model last used more than 20 minutes ago.
    void evictIdle();
    // The warm-up of the first ready model of `used`, run on the caller's thread: waits 30 s,
    // then until two checks 5 s apart find no editor playing, then loads it. Whether it loaded.
    bool warmUp(const std::vector<std::string> &used);
    // Starts warmUp in the background; false (and nothing started) when `used` is empty.
    bool startWarmUp(const std::vector<std::string> &used);

private:
    Runner cached(const std::string &id);

    Hooks hooks_;
    mutable std::mutex lock_;
    std::mutex loadLock_;
    std::map<std::string, Runner> cache_;
    std::map<std::string, Clock::time_point> lastAccess_;
    bool evictionScheduled_ = false;
};

} // namespace pictavo
