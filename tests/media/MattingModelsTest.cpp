#include "MattingTestSupport.h"

#include "media/MattingModels.h"

#include <atomic>
#include <deque>
#include <gtest/gtest.h>
#include <thread>

using namespace pictavo;
using namespace pictavo::mattingtest;
using namespace std::chrono_literals;

namespace {

// MattingModels over fakes: a clock the test moves, sleeps that are only recorded, loads that
// answer one shared tiny model (or fail where told), tasks that are kept instead of started.
struct FakeModels {
    MattingModels::Clock::time_point now{};
    std::vector<std::chrono::milliseconds> sleeps;
    std::deque<bool> playing; // answers of "is any editor playing", then false
    std::vector<std::pair<std::string, ModelRunner::Target>> loads;
    std::set<std::string> failOn; // "<id>/opencl" or "<id>/cpu"
    std::set<std::string> openCLFailed;
    std::vector<std::function<void()>> tasks;
    std::vector<std::string> log;
    std::mutex mutex;
    std::unique_ptr<MattingModels> models;

    static MattingModels::Runner tiny() {
        static MattingModels::Runner runner = MattingModels::Runner(
            ModelRunner::load(tinyModel(), ModelRunner::Target::cpu, 320, nullptr));
        return runner;
    }

    FakeModels() {
        models = std::make_unique<MattingModels>(MattingModels::Hooks{
            .source = [](const std::string &id) -> std::optional<fs::path> {
                if (id == "missing")
                    return std::nullopt;
                return fs::path("/models") / (id + ".onnx");
            },
            .load = [this](const std::string &id, const fs::path &, ModelRunner::Target target,
                           std::string *error) -> MattingModels::Runner {
                std::lock_guard lock(mutex);
                loads.emplace_back(id, target);
                const std::string key =
                    id + (target == ModelRunner::Target::openCL ? "/opencl" : "/cpu");
                if (failOn.count(key)) {
                    *error = "fake failure";
                    return nullptr;
                }
                return tiny();
            },
            .openCLFailed =
                [this] {
                    std::lock_guard lock(mutex);
                    return openCLFailed;
                },
            .setOpenCLFailed =
                [this](const std::set<std::string> &ids) {
                    std::lock_guard lock(mutex);
                    openCLFailed = ids;
                },
            .now =
                [this] {
                    std::lock_guard lock(mutex);
                    return now;
                },
            .sleep =
                [this](std::chrono::milliseconds ms) {
                    std::lock_guard lock(mutex);
                    sleeps.push_back(ms);
                },
            .anyEditorPlaying =
                [this] {
                    std::lock_guard lock(mutex);
                    if (playing.empty())
                        return false;
                    const bool p = playing.front();
                    playing.pop_front();
                    return p;
                },
            .isReady = [](const std::string &id) { return id != "not-ready"; },
            .startTask = [this](std::function<void()> task) { tasks.push_back(std::move(task)); },
            .log =
                [this](const std::string &line) {
                    std::lock_guard lock(mutex);
                    log.push_back(line);
                },
        });
    }
};

} // namespace

TEST(MattingModels, TheTargetIsOpenCLUnlessBirefnetOrFailedThereBefore) {
    using T = ModelRunner::Target;
    struct Case {
        const char *id;
        std::set<std::string> failed;
        T target;
    };
    const Case cases[] = {
        {"u2net", {}, T::openCL},          {"birefnet", {}, T::cpu},
        {"birefnet_portrait", {}, T::cpu}, {"isnet", {"isnet"}, T::cpu},
        {"isnet", {"u2net"}, T::openCL},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MattingModels::targetFor(c.id, c.failed), c.target) << c.id;

    FakeModels f;
    ASSERT_TRUE(f.models->model("birefnet"));
    EXPECT_EQ(f.loads, (std::vector<std::pair<std::string, T>>{{"birefnet", T::cpu}}));
}

TEST(MattingModels, AnOpenCLFailureIsRememberedAndTheModelLoadsOnCPU) {
    using T = ModelRunner::Target;
    FakeModels f;
    f.failOn = {"u2net/opencl"};
    ASSERT_TRUE(f.models->model("u2net"));
    EXPECT_EQ(f.loads,
              (std::vector<std::pair<std::string, T>>{{"u2net", T::openCL}, {"u2net", T::cpu}}));
    EXPECT_EQ(f.openCLFailed, std::set<std::string>{"u2net"});
    // Released and loaded again: straight to the processor.
    f.now += 21min;
    f.models->evictIdle();
    f.loads.clear();
    ASSERT_TRUE(f.models->model("u2net"));
    EXPECT_EQ(f.loads, (std::vector<std::pair<std::string, T>>{{"u2net", T::cpu}}));

    // Failing on both: nothing, nothing cached, and the next call tries again.
    f.failOn = {"isnet/opencl", "isnet/cpu"};
    EXPECT_FALSE(f.models->model("isnet"));
    EXPECT_EQ(f.models->loadedIds(), std::vector<std::string>{"u2net"});
    f.failOn.clear();
    EXPECT_TRUE(f.models->model("isnet"));
    EXPECT_FALSE(f.models->model("missing"));
}

TEST(MattingModels, OneModelStaysLoadedAndIdleOnesAreReleasedAfterTwentyMinutes) {
    FakeModels f;
    ASSERT_TRUE(f.models->model("u2net"));
    ASSERT_TRUE(f.models->model("isnet")); // B evicts A
    EXPECT_EQ(f.models->loadedIds(), std::vector<std::string>{"isnet"});
    EXPECT_EQ(f.tasks.size(), 1u); // the eviction loop, started once

    f.now += 19min;
    f.models->evictIdle();
    EXPECT_EQ(f.models->loadedIds(), std::vector<std::string>{"isnet"});
    ASSERT_TRUE(f.models->model("isnet")); // a use refreshes it
    f.now += 19min;
    f.models->evictIdle();
    EXPECT_EQ(f.models->loadedIds(), std::vector<std::string>{"isnet"});
    f.now += 2min; // 21 minutes after the last use
    f.models->evictIdle();
    EXPECT_TRUE(f.models->loadedIds().empty());
    EXPECT_EQ(f.log.back(), "MattingStore: released isnet (idle 20min)");
}

TEST(MattingModels, TheWarmUpWaitsThirtySecondsThenForTwoQuietChecks) {
    FakeModels f;
    EXPECT_FALSE(f.models->startWarmUp({}));
    EXPECT_TRUE(f.tasks.empty());

    ASSERT_TRUE(f.models->startWarmUp({"not-ready", "isnet", "u2net"}));
    ASSERT_EQ(f.tasks.size(), 1u);
    f.playing = {false, true, false, false}; // quiet, playing, then two quiet checks
    f.tasks.front()();
    EXPECT_EQ(f.sleeps, (std::vector<std::chrono::milliseconds>{30s, 5s, 5s, 5s, 5s}));
    EXPECT_EQ(f.models->loadedIds(), std::vector<std::string>{"isnet"});
    EXPECT_EQ(f.loads.size(), 1u);
    EXPECT_EQ(f.log.back().rfind("MattingStore: warmed isnet (", 0), 0u);

    // Already loaded: the warm-up loads nothing more.
    f.sleeps.clear();
    EXPECT_FALSE(f.models->warmUp({"isnet"}));
    EXPECT_EQ(f.loads.size(), 1u);
}

TEST(MattingModels, TwoThreadsLoadingTwoModelsBesideTheEvictionPass) {
    FakeModels f;
    std::atomic<bool> stop{false};
    std::atomic<int> got{0};
    const auto loader = [&](const std::string &id) {
        for (int i = 0; i < 200; ++i)
            if (f.models->model(id))
                ++got;
    };
    std::thread evictor([&] {
        while (!stop) {
            {
                std::lock_guard lock(f.mutex);
                f.now += 30min;
            }
            f.models->evictIdle();
            std::this_thread::yield();
        }
    });
    std::thread a(loader, "u2net"), b(loader, "isnet");
    a.join();
    b.join();
    stop = true;
    evictor.join();
    EXPECT_EQ(got.load(), 400);
    EXPECT_LE(f.models->loadedIds().size(), 1u);
}
