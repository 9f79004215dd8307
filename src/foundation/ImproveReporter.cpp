/*
 * Takes usage events from callers on different threads, keeps them in a JSON-lines file and posts
 * them in batches. A recorded event goes to an in-memory list under its own mutex, and one task on
 * the serial queue moves the whole list to the file. A flush reads the file and posts the oldest
 * valid lines without changing it; only the answer, handled on the same queue, rewrites the file.
 * The timer thread merely posts flushes to that queue, so file and counters need no lock. Two
 * counters, one for unwritten lines and one for the upload under way, keep cleared events from
 * coming back.
 */
#include "foundation/ImproveReporter.h"

#include "foundation/ReportEndpoints.h"
#include "foundation/SettingsKeys.h"
#include "platform/AtomicFile.h"
#include "platform/DebugLog.h"
#include "platform/Defaults.h"
#include "platform/Folders.h"
#include "platform/HttpClient.h"
#include "platform/SystemInfo.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTextBoundaryFinder>
#include <chrono>
#include <cmath>
#include <fcntl.h>
#include <unistd.h>

namespace pictavo {

namespace fs = std::filesystem;

namespace {

// Wall-clock time, because the value is stored in the file and compared with the age limit in
// later runs.
double improveNow() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// The first `limit` user-perceived characters of `text`.
QString improveCutText(const QString &text, int limit) {
    // The size counts UTF-16 units and a character takes at least one, so a text this short cannot
    // exceed the limit and needs no boundary search.
    if (text.size() <= limit)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    qsizetype end = 0;
    while (count < limit) {
        const qsizetype next = finder.toNextBoundary();
        // The text ended before the limit: 200 emoji of two units each are 400 units but only 200
        // characters, so with a limit of 256 they are returned whole.
        if (next < 0)
            return text;
        end = next;
        ++count;
    }
    return text.left(end);
}

} // namespace

// What one request has to remember until its answer is handled on the queue.
struct ImproveReporter::Upload {
    // Valid lines that did not fit into the batch. Expired and unreadable lines are not among
    // them, so they vanish with the rewrite after an accepted upload.
    std::vector<std::string> heldBack;
    // File length when the batch was read; whatever lies beyond it was appended during the upload.
    std::uintmax_t bytesAtRead = 0;
    // Value of generation_ at the start of the request; a difference at the end means the queue
    // was cleared in between.
    std::uint64_t generation = 0;
    std::function<void()> completion;
};

ImproveReporter &ImproveReporter::shared() {
    static ImproveReporter reporter(Options{defaultFile()});
    return reporter;
}

fs::path ImproveReporter::defaultFile() {
    return Folders::bundleIdentifierFolder() / "improve-queue.jsonl";
}

bool ImproveReporter::enabled() {
    return Defaults::standard()
        .boolValue(enabledKey)
        .value_or(SettingsKeys::improveDataSharing.defaultValue);
}

// Only the folder is prepared here; the file is first read when a line count or a flush needs it.
ImproveReporter::ImproveReporter(Options options) : options_(std::move(options)) {
    std::error_code ec;
    fs::create_directories(options_.file.parent_path(), ec);
}

// The timer is joined first, so it can post no further flush while the wait for uploads runs. The
// mutex is released before the join because timerLoop needs it to wake up and see the stop flag.
// The wait ends after 25 s at the latest, 5 s beyond the request time-out.
ImproveReporter::~ImproveReporter() {
    {
        std::lock_guard lock(timerMutex_);
        timerStop_ = true;
    }
    timerCv_.notify_all();
    if (timer_.joinable())
        timer_.join();
    std::unique_lock lock(outstandingMutex_);
    outstandingCv_.wait_for(lock, std::chrono::duration<double>(requestTimeoutSeconds + 5),
                            [this] { return outstanding_ == 0; });
}

nlohmann::json ImproveReporter::filterProperties(const QVariantMap &properties) {
    nlohmann::json p = nlohmann::json::object();
    for (auto it = properties.begin(); it != properties.end(); ++it) {
        const QVariant &v = it.value();
        const std::string key = it.key().toStdString();
        // Chosen by the stored type, without conversion: the text "12" stays text. Signed and
        // unsigned integers take separate branches so that values above the signed 64-bit range
        // keep their value.
        switch (v.typeId()) {
        case QMetaType::QString:
            p[key] = improveCutText(v.toString(), maxTextCharacters).toStdString();
            break;
        case QMetaType::Bool:
            p[key] = v.toBool();
            break;
        case QMetaType::Int:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::Char:
        case QMetaType::SChar:
            p[key] = v.toLongLong();
            break;
        case QMetaType::UInt:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
        case QMetaType::UShort:
        case QMetaType::UChar:
            p[key] = v.toULongLong();
            break;
        case QMetaType::Double:
        case QMetaType::Float: {
            const double d = v.toDouble();
            // JSON has no form for NaN or infinity; nlohmann would write them as null.
            if (std::isfinite(d))
                p[key] = d;
            break;
        }
        default: // dates, lists, dictionaries, null: not part of an event
            break;
        }
    }
    return p;
}

void ImproveReporter::record(std::string_view name, const QVariantMap &properties) {
    if (!enabled())
        return;
    nlohmann::json event = {
        {"t", improveNow()}, {"n", std::string(name)}, {"p", filterProperties(properties)}};
    std::string line;
    try {
        // Without indentation the output is one line, since line breaks inside texts are escaped;
        // readAll relies on that. Invalid UTF-8 in the name is replaced instead of making the dump
        // throw.
        line = event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    } catch (const std::exception &) {
        return;
    }
    std::uint64_t epoch = 0;
    bool schedule;
    {
        std::lock_guard lock(pendingMutex_);
        // Only the caller that finds the list empty posts a task: 50 events recorded before it
        // runs cost one task. The epoch is read under the same lock, so it belongs to the list the
        // line joins.
        schedule = pendingLines_.empty();
        epoch = pendingEpoch_;
        pendingLines_.push_back(std::move(line));
    }
    if (schedule) {
        queue_.async([this, epoch] { appendPending(epoch); });
        // Sharing turned on during the session: the periodic flush begins with its first event.
        startTimer();
    }
}

void ImproveReporter::appendPending(std::uint64_t epoch) {
    std::vector<std::string> lines;
    {
        std::lock_guard lock(pendingMutex_);
        // Example: A is recorded at epoch 0, the queue is cleared, B is recorded at epoch 1. The
        // tasks run as append(0), delete, append(1). Without this check the first would write B
        // and the deletion would take it away.
        if (epoch != pendingEpoch_)
            return; // cleared since: those events are gone
        // Leaves the shared list empty, so the next event posts a new task, and lets the file work
        // run without the lock.
        lines.swap(pendingLines_);
    }
    if (lines.empty())
        return;
    append(lines);
    if (*lineCount_ >= flushTriggerLines && !lastUploadFailed_)
        flushLocked(nullptr);
}

// Reads the file only while the count is unknown: at first use and after a write that did not go
// through completely. Otherwise the count is kept up to date by the methods that change the file.
void ImproveReporter::ensureCounted() {
    if (lineCount_)
        return;
    lineCount_ = readAll(nullptr).size();
}

void ImproveReporter::append(const std::vector<std::string> &lines) {
    ensureCounted();
    // The inner minimum keeps the unsigned subtraction from wrapping when the file already holds
    // more than the limit. With 9,990 lines queued and 20 new ones, room is 10: the first 10 are
    // written, the rest dropped.
    const std::size_t room = maxQueuedLines - std::min(*lineCount_, maxQueuedLines);
    const std::size_t take = std::min(room, lines.size());
    if (take < lines.size()) {
        // Logged once per full period; removeFile and a successful rewrite arm the message again.
        if (!overflowLogged_)
            DebugLog::log("improve: queue full (" + std::to_string(maxQueuedLines) +
                          " lines); new events are dropped until an upload succeeds");
        overflowLogged_ = true;
    }
    if (take == 0)
        return;
    std::string bytes;
    for (std::size_t i = 0; i < take; ++i) {
        bytes += lines[i];
        bytes += '\n';
    }
    // Creates the file again after removeFile, readable and writable by its owner only.
    const int fd = ::open(options_.file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    ::close(fd);
    if (written == ssize_t(bytes.size()))
        *lineCount_ += take;
    else
        lineCount_.reset(); // count again from what reached the file
}

std::vector<std::string> ImproveReporter::readAll(std::uintmax_t *bytesRead) {
    std::string text;
    if (bytesRead)
        *bytesRead = 0;
    // A file that is missing or cannot be read counts as an empty queue with 0 bytes.
    if (!readFile(options_.file, text))
        return {};
    if (bytesRead)
        *bytesRead = text.size();
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size(); // an unfinished last line: kept as a line, as a split would
        // Empty lines are skipped, so they count neither as events nor towards the queue limit.
        if (end > start)
            lines.emplace_back(text, start, end - start);
        start = end + 1;
    }
    return lines;
}

void ImproveReporter::removeFile() {
    std::error_code ec;
    fs::remove(options_.file, ec);
    lineCount_ = 0;
    overflowLogged_ = false;
}

// Replaces the whole queue. An empty list deletes the file, so that start() finds nothing to clear
// while sharing is off.
void ImproveReporter::rewrite(const std::vector<std::string> &lines) {
    if (lines.empty()) {
        removeFile();
        return;
    }
    std::string bytes;
    for (const auto &l : lines) {
        bytes += l;
        bytes += '\n';
    }
    if (writeFileAtomically(options_.file, bytes)) {
        lineCount_ = lines.size();
        overflowLogged_ = false;
    } else {
        lineCount_.reset(); // count again from what the file holds
    }
}

nlohmann::json ImproveReporter::batchBody(nlohmann::json events) const {
    return {{"app", "pictavo"},
            {"installID", CrashConfig::installID()},
            {"appVersion", SystemInfo::appVersion()},
            {"build", SystemInfo::appBuild().value_or("?")},
            {"os", SystemInfo::osVersion()},
            {"arch", SystemInfo::architecture()},
            {"locale", SystemInfo::localeIdentifier()},
            {"events", std::move(events)}};
}

// Runs on the queue. The completion is called at once when nothing is sent, otherwise after the
// answer has been handled, so a waiting flushNow is released on either path.
void ImproveReporter::flushLocked(std::function<void()> completion) {
    // Holds the completion by reference, so it may be used only until the completion is moved into
    // the upload below.
    const auto finish = [&] {
        if (completion)
            completion();
    };
    // One request at a time: the file still contains the batch under way, and a second flush would
    // send the same lines again.
    if (!enabled() || inFlight_)
        return finish();
    // No address set: the events stay queued on this computer and nothing is sent.
    const std::string url = ReportEndpoints::improve();
    if (url.empty())
        return finish();
    auto upload = std::make_shared<Upload>();
    const std::vector<std::string> lines = readAll(&upload->bytesAtRead);
    lineCount_ = lines.size();
    if (lines.empty())
        return finish();
    // Events older than 604,800 s, seven days, are not sent.
    const double cutoff = improveNow() - maxAgeSeconds;
    nlohmann::json batch = nlohmann::json::array();
    for (const auto &line : lines) {
        // With exceptions off, a broken line parses to a discarded value, which is not an object
        // and is skipped below.
        nlohmann::json event = nlohmann::json::parse(line, nullptr, false);
        if (!event.is_object())
            continue;
        const auto t = event.find("t");
        if (t == event.end() || !t->is_number() || t->get<double>() < cutoff)
            continue;
        // The file order decides: of 450 valid lines the first 200 are sent and 250 are held back
        // as raw text, to be written back unchanged.
        if (batch.size() < batchSize)
            batch.push_back(std::move(event));
        else
            upload->heldBack.push_back(line);
    }
    // Lines are held back only once the batch is full, so an empty batch means that nothing in the
    // file is worth keeping.
    if (batch.empty()) {
        removeFile();
        return finish();
    }
    std::string body;
    try {
        body = batchBody(std::move(batch)).dump();
    } catch (const std::exception &) {
        return finish();
    }
    // Set only after the last early return, because finishUpload is the only place that clears it.
    inFlight_ = true;
    upload->generation = generation_;
    upload->completion = std::move(completion);

    HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.timeoutSeconds = requestTimeoutSeconds;
    request.headers.emplace_back("Content-Type", "application/json");
    std::optional<std::string> token;
    {
        // The provider runs with this mutex held, so it must not call setTokenProvider itself.
        std::lock_guard lock(tokenMutex_);
        if (tokenProvider_)
            token = tokenProvider_();
    }
    if (token && !token->empty())
        request.headers.emplace_back("Authorization", "Bearer " + *token);
    request.body = std::move(body);
    {
        // Counted before the request starts, so the destructor cannot miss it.
        std::lock_guard lock(outstandingMutex_);
        ++outstanding_;
    }
    HttpClient::shared().start(std::move(request), [this, upload](HttpResponse response) {
        // The answer is moved to the queue because finishUpload changes the file and the
        // queue-side state. The count drops last: the destructor may go on once it reaches zero.
        queue_.async([this, upload, status = response.status] {
            finishUpload(*upload, status);
            if (upload->completion)
                upload->completion();
            std::lock_guard lock(outstandingMutex_);
            --outstanding_;
            outstandingCv_.notify_all();
        });
    });
}

void ImproveReporter::finishUpload(const Upload &upload, long status) {
    inFlight_ = false;
    // A 404 removes the batch, so a refused batch is not repeated; a 503 leaves the file as it is,
    // with the batch still in it.
    if (status < 200 || status > 499) {
        lastUploadFailed_ = true;
        DebugLog::log("improve: upload failed with status " + std::to_string(status) +
                      "; the batch stays queued");
        return;
    }
    lastUploadFailed_ = false;
    // The held-back lines belong to the cleared queue, and bytesAtRead does not describe a file
    // begun since.
    if (generation_ != upload.generation)
        return; // the queue was cleared meanwhile: nothing sent may come back
    if (!enabled()) {
        removeFile();
        return;
    }
    std::string now;
    readFile(options_.file, now);
    std::vector<std::string> keep = upload.heldBack;
    // During an upload the file only grows, as other flushes are held off and a clearing was
    // caught above. If 90,000 bytes were read and the file now has 90,600, the lines in the last
    // 600 bytes follow the held-back ones.
    if (now.size() > upload.bytesAtRead) {
        const std::string added = now.substr(upload.bytesAtRead);
        std::size_t start = 0;
        while (start < added.size()) {
            std::size_t end = added.find('\n', start);
            if (end == std::string::npos)
                end = added.size();
            if (end > start)
                keep.emplace_back(added, start, end - start);
            start = end + 1;
        }
    }
    rewrite(keep);
}

void ImproveReporter::start() {
    {
        // Later calls do nothing, so the quit handler is connected once. The lock ends with this
        // block because startTimer takes the same mutex.
        std::lock_guard lock(timerMutex_);
        if (started_)
            return;
        started_ = true;
    }
    if (QCoreApplication *app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, [this] { flushNow(true); });
    if (enabled()) {
        startTimer();
        return;
    }
    // Sharing off (the default): no timer until an event is recorded, and no queue thread for
    // a file that is not there.
    std::error_code ec;
    if (fs::exists(options_.file, ec))
        clearQueue();
}

// Called from start() and from recording threads; the joinable check under the lock keeps it to
// one thread.
void ImproveReporter::startTimer() {
    std::lock_guard lock(timerMutex_);
    if (!started_ || timer_.joinable() || timerStop_)
        return;
    timer_ = std::thread([this] { timerLoop(); });
}

void ImproveReporter::timerLoop() {
    using clock = std::chrono::steady_clock;
    auto next = clock::now() + std::chrono::duration_cast<clock::duration>(
                                   std::chrono::duration<double>(options_.firstFlushSeconds));
    const auto period = std::chrono::duration_cast<clock::duration>(
        std::chrono::duration<double>(options_.periodSeconds));
    std::unique_lock lock(timerMutex_);
    for (;;) {
        // The wait gives up the mutex while sleeping and returns true only for a stop, which then
        // takes effect without waiting for the period to end.
        if (timerCv_.wait_until(lock, next, [this] { return timerStop_; }))
            return;
        queue_.async([this] { flushLocked(nullptr); });
        // Counted from the planned time, not from now, so delays do not add up: flushes fall at
        // 60, 960 and 1,860 s.
        next += period;
    }
}

void ImproveReporter::flushNow(bool sync) {
    if (!sync) {
        queue_.async([this] { flushLocked(nullptr); });
        return;
    }
    struct Signal {
        std::mutex mutex;
        std::condition_variable cv;
        bool done = false;
    };
    // Shared with the task, because the wait below may time out and return before the completion
    // sets the flag.
    auto signal = std::make_shared<Signal>();
    queue_.async([this, signal] {
        flushLocked([signal] {
            std::lock_guard lock(signal->mutex);
            signal->done = true;
            signal->cv.notify_all();
        });
    });
    std::unique_lock lock(signal->mutex);
    signal->cv.wait_for(lock, std::chrono::duration<double>(terminationWaitSeconds),
                        [&] { return signal->done; });
}

void ImproveReporter::clearQueue() {
    // Under the lock, so that events recorded after this call are appended after the deletion.
    std::lock_guard lock(pendingMutex_);
    pendingLines_.clear();
    // Invalidates append tasks already posted; generation_, raised on the queue, does the same for
    // an upload under way.
    ++pendingEpoch_;
    queue_.async([this] {
        ++generation_;
        removeFile();
    });
}

void ImproveReporter::setTokenProvider(std::function<std::optional<std::string>()> provider) {
    std::lock_guard lock(tokenMutex_);
    tokenProvider_ = std::move(provider);
}

// An empty task on a serial queue runs after all earlier ones. The answer to a request is not
// waited for.
void ImproveReporter::drain() {
    queue_.sync([] {});
}

bool ImproveReporter::uploading() {
    bool busy = false;
    queue_.sync([&] { busy = inFlight_; });
    return busy;
}

} // namespace pictavo
