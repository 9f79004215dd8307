#pragma once

#include "platform/Dispatch.h"

#include <QVariantMap>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace pictavo {

// Opt-in usage statistics. Events ({"t": seconds since 1970, "n": name, "p": properties}) are
// queued as JSON lines in "improve-queue.jsonl" while the user allows it ("improveDataSharing",
// off until turned on) and sent in batches of at most 200 to "/api/improve" of the report
// address the user set; with no address set nothing is sent and the events stay queued. Batches go
// out 60 s after start(), then every 900 s, and at once when the queue reaches 200 lines; the quit
// flush is waited for at most 2 s.
//
// An answer from 200 to 499 removes the batch; anything else keeps it for the next flush. After
// a failed upload new events only queue up: the next try is the timer's, so a dead service does
// not get one request per event. The queue holds at most 10,000 lines; later events are dropped
// until an upload drains it. Every file operation and flush decision runs on one serial queue.
class ImproveReporter {
public:
    static constexpr std::size_t batchSize = 200;
    static constexpr std::size_t flushTriggerLines = 200;
    static constexpr std::size_t maxQueuedLines = 10000;
    static constexpr double maxAgeSeconds = 604800;
    static constexpr double requestTimeoutSeconds = 20;
    static constexpr double terminationWaitSeconds = 2;
    static constexpr int maxTextCharacters = 256;
    static constexpr const char *enabledKey = "improveDataSharing";

    struct Options {
        std::filesystem::path file;    // the queue file
        double firstFlushSeconds = 60; // after start()
        double periodSeconds = 900;
    };

    static ImproveReporter &shared();
    // The queue file of the shared reporter: <data>/com.zantrel.Pictavo/improve-queue.jsonl.
    static std::filesystem::path defaultFile();
    // Whether sharing is allowed: the Bool default "improveDataSharing", false when absent.
    static bool enabled();

    explicit ImproveReporter(Options options);
    ~ImproveReporter(); // waits for an upload under way (bounded by its time-out)
    ImproveReporter(const ImproveReporter &) = delete;
    ImproveReporter &operator=(const ImproveReporter &) = delete;

    // Queues one event; any thread, returns at once (no file work here). Text is kept up to
    // 256 characters, Booleans, integers and finite numbers as they are; anything else (dates,
    // lists, dictionaries, NaN, infinities) leaves the property out.
    void record(std::string_view name, const QVariantMap &properties = {});
    // Starts the periodic flush (while sharing is off, at the first event recorded) and the flush
    // at quit; clears the queue while sharing is off.
    void start();
    // Runs a flush on the queue; with `sync` waits for its end for at most 2 s.
    void flushNow(bool sync);
    // Deletes the queue file. An upload under way writes nothing back afterwards.
    void clearQueue();
    // The bearer token of an upload (none without a signed-in user). Asked on the reporter's
    // queue, never on the main thread, so the quit flush can still start its request.
    void setTokenProvider(std::function<std::optional<std::string>()> provider);

    const std::filesystem::path &file() const { return options_.file; }
    // Waits until the queue has run what was given to it so far.
    void drain();
    // Whether an upload is under way (read on the queue).
    bool uploading();

    // The properties as an event keeps them.
    static nlohmann::json filterProperties(const QVariantMap &properties);

private:
    struct Upload;

    void appendPending(std::uint64_t epoch);
    void append(const std::vector<std::string> &lines);
    void ensureCounted();
    std::vector<std::string> readAll(std::uintmax_t *bytesRead);
    void rewrite(const std::vector<std::string> &lines);
    void removeFile();
    void flushLocked(std::function<void()> completion);
    void finishUpload(const Upload &upload, long status);
    nlohmann::json batchBody(nlohmann::json events) const;
    void timerLoop();
    // Starts the periodic flush once start() has run, while none runs.
    void startTimer();

    Options options_;
    SerialQueue queue_{"jp.zantrel.improve"};

    // Queue-side state (touched on queue_ only).
    std::optional<std::size_t> lineCount_;
    bool inFlight_ = false;
    bool lastUploadFailed_ = false;
    std::uint64_t generation_ = 0;
    bool overflowLogged_ = false;

    // Lines recorded and not yet handed to the queue: one queue task takes them all, so a burst
    // of events costs the callers no task and no wake-up each.
    std::mutex pendingMutex_;
    std::vector<std::string> pendingLines_;
    std::uint64_t pendingEpoch_ = 0; // bumped by clearQueue: older batches are dropped

    std::mutex tokenMutex_;
    std::function<std::optional<std::string>()> tokenProvider_;

    std::mutex timerMutex_;
    std::condition_variable timerCv_;
    bool timerStop_ = false;
    bool started_ = false;
    std::thread timer_;

    std::mutex outstandingMutex_;
    std::condition_variable outstandingCv_;
    int outstanding_ = 0;
};

} // namespace pictavo
