#include "cloud/SyncPayload.h"
#include "foundation/Settings.h"
#include "platform/Keychain.h"

#include <QProcess>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

void isolate() {
    static bool done = false;
    if (done)
        return;
    done = true;
    const auto home = std::filesystem::temp_directory_path() / "pictavo-cloud-bench";
    std::filesystem::create_directories(home);
    for (const char *var : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
        setenv(var, home.c_str(), 1);
}

void keychainGet(benchmark::State &state, pictavo::Keychain::Store store) {
    isolate();
    pictavo::Keychain::useStore(store);
    if (pictavo::Keychain::store() != store) {
        state.SkipWithError("that store is not available here");
        return;
    }
    pictavo::Keychain::set("tok-0123456789abcdef0123456789abcdef", "cloudToken");
    for (auto _ : state)
        benchmark::DoNotOptimize(pictavo::Keychain::get("cloudToken"));
    pictavo::Keychain::remove("cloudToken");
}

void BM_KeychainGetFile(benchmark::State &state) {
    keychainGet(state, pictavo::Keychain::Store::file);
}
BENCHMARK(BM_KeychainGetFile)
    ->Repetitions(20)
    ->ComputeStatistics("p95", [](const std::vector<double> &v) {
        std::vector<double> s = v;
        std::sort(s.begin(), s.end());
        return s[std::min(s.size() - 1, s.size() * 95 / 100)];
    });

void BM_KeychainGetKeyring(benchmark::State &state) {
    if (!std::getenv("PICTAVO_BENCH_KEYRING")) {
        state.SkipWithError("set PICTAVO_BENCH_KEYRING=1 under a bus with gnome-keyring");
        return;
    }
    keychainGet(state, pictavo::Keychain::Store::secretService);
}
BENCHMARK(BM_KeychainGetKeyring);

pictavo::SyncPayload samplePayload() {
    pictavo::SyncPayload p;
    p.filenamePrefix = "a/b日本";
    p.shakeStrictness = 0.1;
    p.languageCode = "ja";
    for (const char *action : {"captureArea", "captureWindow", "captureFullscreen", "OCR",
                               "recordScreen", "recordGIF", "openEditor", "selfTimer"})
        p.shortcuts[action] = pictavo::KeyCombo{21, 0x120000};
    return p;
}

void BM_SnapshotBlobEncode(benchmark::State &state) {
    const pictavo::SyncPayload p = samplePayload();
    for (auto _ : state)
        benchmark::DoNotOptimize(p.encode());
}
BENCHMARK(BM_SnapshotBlobEncode);

// The peer in the same run: python3's json.dumps of the same values.
void BM_PeerPythonJsonDumps(benchmark::State &state) {
    const std::string blob = *samplePayload().encode();
    for (auto _ : state) {
        QProcess python;
        python.start("python3", {PICTAVO_BENCH_PEER, "20000"});
        python.write(blob.data(), qint64(blob.size()));
        python.closeWriteChannel();
        python.waitForFinished(60000);
        state.SetIterationTime(python.readAllStandardOutput().trimmed().toDouble() / 1e9);
    }
}
BENCHMARK(BM_PeerPythonJsonDumps)->UseManualTime()->Iterations(3);

} // namespace

BENCHMARK_MAIN();
