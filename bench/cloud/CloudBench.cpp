#include "cloud/CloudAccount.h"
#include "cloud/CloudFiles.h"
#include "cloud/SyncPayload.h"
#include "foundation/ReportEndpoints.h"
#include "foundation/Settings.h"
#include "platform/Keychain.h"
#include "shared/InterleavedRounds.h"

#include <QProcess>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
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

// ---- a 100 MiB upload beside curl ----

// fake_cloud.py over TLS on 127.0.0.1, its CA trusted by the cloud's requests.
struct BenchCloud {
    QProcess process;
    std::string origin;
    std::filesystem::path tls, state;

    bool start() {
        isolate();
        const auto home = std::filesystem::temp_directory_path() / "pictavo-cloud-bench";
        tls = home / "tls";
        state = home / "state";
        std::filesystem::create_directories(state);
        process.start("python3", {PICTAVO_BENCH_FAKE_CLOUD, "--tls", QString::fromStdString(tls),
                                  "--state", QString::fromStdString(state)});
        if (!process.waitForStarted(5000))
            return false;
        for (int i = 0; i < 100 && !process.canReadLine(); ++i)
            process.waitForReadyRead(200);
        const int port = process.readLine().trimmed().toInt();
        if (port <= 0)
            return false;
        origin = "https://127.0.0.1:" + std::to_string(port);
        // Read once, at the cloud's first request.
        setenv("PICTAVO_CLOUD_CA_FILE", (tls / "ca.pem").c_str(), 1);
        pictavo::ReportEndpoints::overrideBase(origin);
        std::ofstream(state / "config.json") << R"({"anyToken": true})";
        pictavo::Keychain::useStore(pictavo::Keychain::Store::file);
        pictavo::Keychain::set(std::string("tok"), pictavo::CloudAccount::tokenItem);
        return true;
    }
    ~BenchCloud() {
        process.kill();
        process.waitForFinished(3000);
    }
};

// The same 100 MiB file sent both ways, turn about: uploadFile (the file streamed to libcurl
// as it is read) and curl --data-binary @file with the same headers to the same fake. Both are
// timed from the start of their work to the answer, process start-up left out: curl's figure
// ("curl") is its whole command less its start-up, measured in the same turn as a curl of a
// missing page on the fake less that request's own `%{time_total}`. Its reading of the file
// into memory, before its transfer starts, is work ours does as well and so stays in.
// "curl_transfer" is curl's `%{time_total}` alone (its transfer without that read), for
// reference. The counters give each median, the medians of the per-round ratios with their
// quartiles (goal at most 1.2 beside "curl"), and this process's peak resident size (goal
// below the file plus 64 MiB; curl runs in its own process).
void BM_UploadFile100MiBBesideCurl(benchmark::State &state) {
    BenchCloud cloud;
    if (!cloud.start()) {
        state.SkipWithError("the fake cloud did not start");
        return;
    }
    const auto file = cloud.state.parent_path() / "upload-100MiB.bin";
    {
        // Written in pieces, so the bench's own memory stays out of the peak.
        std::ofstream out(file, std::ios::binary);
        std::string piece(1 << 20, '\0');
        for (std::int64_t at = 0; at < pictavo::CloudFiles::maxFileBytes; at += piece.size()) {
            for (std::size_t i = 0; i < piece.size(); i += 4096)
                piece[i] = char((at + std::int64_t(i)) >> 12);
            out.write(piece.data(), std::streamsize(piece.size()));
        }
    }
    const QString caFile = QString::fromStdString(cloud.tls / "ca.pem");
    const QStringList uploadArguments = {
        "-sS", "-o", "/dev/null", "-w", "%{time_total}", "--cacert", caFile, "-X", "POST", "-H",
        "Authorization: Bearer tok", "-H", "Content-Type: application/octet-stream", "-H",
        "X-File-Name: upload-100MiB.bin", "-H", "Accept: application/json", "--data-binary",
        "@" + QString::fromStdString(file),
        QString::fromStdString(cloud.origin + "/api/cloud/upload")};
    const QStringList probeArguments = {"-sS", "-o", "/dev/null", "-w", "%{time_total}",
                                        "--cacert", caFile,
                                        QString::fromStdString(cloud.origin + "/bench-probe")};
    // One curl command: its whole time and its own `%{time_total}`, in seconds.
    const auto runCurl = [](const QStringList &arguments, double &whole, double &transfer) {
        QProcess peer;
        const auto start = std::chrono::steady_clock::now();
        peer.start("curl", arguments);
        bool ok = peer.waitForFinished(300000) && peer.exitCode() == 0;
        whole = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (ok)
            transfer = peer.readAllStandardOutput().trimmed().toDouble(&ok);
        return ok;
    };
    struct rusage before {};
    getrusage(RUSAGE_SELF, &before);
    pictavo::bench::InterleavedRounds rounds;
    rounds.add("ours", [&](std::string &why) {
        try {
            pictavo::CloudFiles::uploadFileBlocking(file, std::nullopt,
                                                    pictavo::CloudFiles::Space::personal);
            return true;
        } catch (const std::exception &e) {
            why = e.what();
            return false;
        }
    });
    rounds.addTimed("curl", [&](std::string &why, double &seconds) {
        double probeWhole = 0, probeTransfer = 0, whole = 0, transfer = 0;
        if (!runCurl(probeArguments, probeWhole, probeTransfer) ||
            !runCurl(uploadArguments, whole, transfer)) {
            why = "failed";
            return false;
        }
        seconds = whole - std::max(0.0, probeWhole - probeTransfer);
        return true;
    });
    rounds.addTimed("curl_transfer", [&](std::string &why, double &seconds) {
        double whole = 0;
        if (!runCurl(uploadArguments, whole, seconds)) {
            why = "failed";
            return false;
        }
        return true;
    });
    rounds.run(state);
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peakRSS_MiB"] = double(usage.ru_maxrss) / 1024;
    state.counters["startRSS_MiB"] = double(before.ru_maxrss) / 1024;
    state.counters["goalRSS_MiB"] = double(pictavo::CloudFiles::maxFileBytes) / (1 << 20) + 64;
    std::filesystem::remove(file);
}
// The peak resident size is the process's; startRSS_MiB is where it stood before the upload.
BENCHMARK(BM_UploadFile100MiBBesideCurl)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
