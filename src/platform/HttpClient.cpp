#include "platform/HttpClient.h"

#include "platform/AtomicFile.h"
#include "platform/DebugLog.h"
#include "platform/Dispatch.h"
#include "platform/LazyLibrary.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <curl/curl.h>
#include <deque>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace pictavo {

// One transfer in flight (only this file knows it).
struct HttpTransfer {
    HttpRequest request;
    HttpClient::Completion completion;
    HttpResponse response;
    curl_slist *headers = nullptr;
    CURL *easy = nullptr;
    bool tooLarge = false;
    std::uint64_t received = 0;
    // The request's body file, and how much of it is still to go.
    int bodyFd = -1;
    std::uint64_t bodyLeft = 0;
    // The response file's temporary, opened at the first byte of a 2xx body and put in place
    // only once the whole answer is in.
    AtomicFileWriter responseFile;
    // Why the transfer was ended from one of our callbacks (a file that failed).
    std::string fileError;

    bool successStatus() const {
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        return status >= 200 && status <= 299;
    }

    bool writeResponseFile(const char *data, size_t n) {
        if (!responseFile.isOpen() && !responseFile.open(request.responseFile, &fileError))
            return false;
        return responseFile.write(data, n, &fileError);
    }

    // Closes what the transfer held. A whole 2xx answer takes the response file's name (an empty
    // body leaves an empty file); anything else leaves no file behind, and a response file that
    // cannot be put in place fails the transfer.
    void release(bool succeeded) {
        if (!request.responseFile.empty()) {
            if (succeeded && fileError.empty() && successStatus()) {
                if (responseFile.isOpen() || responseFile.open(request.responseFile, &fileError))
                    // A download is a new file as a rule: it need not wait for the disk unless it
                    // replaces one.
                    responseFile.commit(Durability::syncedWhenReplacing, &fileError);
            } else {
                responseFile.discard();
            }
        }
        if (bodyFd >= 0)
            ::close(bodyFd);
        bodyFd = -1;
        curl_slist_free_all(headers);
        headers = nullptr;
    }
};

namespace {

size_t httpClientWriteBody(char *data, size_t size, size_t count, void *user) {
    auto *t = static_cast<HttpTransfer *>(user);
    const size_t n = size * count;
    if (t->received + n > t->request.maxResponseBytes) {
        t->tooLarge = true;
        return 0; // aborts the transfer
    }
    t->received += n;
    if (!t->request.responseFile.empty() && t->successStatus()) {
        if (!t->writeResponseFile(data, n))
            return 0;
        if (t->request.progress) {
            curl_off_t total = -1;
            curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
            t->request.progress(t->received, total > 0 ? std::uint64_t(total) : 0);
        }
        return n;
    }
    t->response.body.append(data, n);
    return n;
}

size_t httpClientReadBody(char *buffer, size_t size, size_t count, void *user) {
    auto *t = static_cast<HttpTransfer *>(user);
    const size_t wanted = size_t(std::min<std::uint64_t>(size * count, t->bodyLeft));
    if (wanted == 0)
        return 0;
    ssize_t got;
    do
        got = ::read(t->bodyFd, buffer, wanted);
    while (got < 0 && errno == EINTR);
    if (got <= 0) {
        // Shorter than when it was opened: the server would wait for bytes that never come.
        t->fileError = "cannot read " + t->request.bodyFile.string() + ": " +
                       (got < 0 ? strerror(errno) : "the file became shorter");
        return CURL_READFUNC_ABORT;
    }
    t->bodyLeft -= std::uint64_t(got);
    return size_t(got);
}

// Larger pieces of an upload's file per read: fewer calls for the same bytes.
constexpr long kUploadBufferBytes = 1L << 20;

void httpClientGlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Sets `easy` up for the transfer; false with the reason in the response's error.
bool prepareTransfer(HttpTransfer &t, CURL *easy) {
    std::uint64_t bodySize = t.request.body.size();
    if (!t.request.bodyFile.empty()) {
        struct stat info {};
        t.bodyFd = ::open(t.request.bodyFile.c_str(), O_RDONLY | O_CLOEXEC);
        if (t.bodyFd < 0 || ::fstat(t.bodyFd, &info) != 0) {
            t.response.error =
                "cannot read " + t.request.bodyFile.string() + ": " + strerror(errno);
            return false;
        }
        if (!S_ISREG(info.st_mode)) {
            t.response.error =
                "cannot read " + t.request.bodyFile.string() + ": not a regular file";
            return false;
        }
        bodySize = t.bodyLeft = std::uint64_t(info.st_size);
    }
    t.easy = easy;
    curl_easy_setopt(easy, CURLOPT_URL, t.request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, t.request.followRedirects ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    // Rounded up: a limit cut down to the millisecond would end the transfer before its time.
    if (t.request.timeoutSeconds > 0)
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS,
                         long(std::ceil(std::max(1.0, t.request.timeoutSeconds * 1000.0))));
    if (t.request.idleSeconds > 0) {
        // Less than a byte a second for that long ends it: a stalled server, not a slow link.
        const long idle = std::max(1L, long(std::lround(t.request.idleSeconds)));
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, idle);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, idle);
    }
    if (!t.request.caFile.empty()) {
        curl_easy_setopt(easy, CURLOPT_CAINFO, t.request.caFile.c_str());
        curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
    }
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, httpClientWriteBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &t);
    // Local stub servers in the tests and any proxy setting of the user's still apply; the
    // expectation header only adds a round trip for our small bodies.
    t.headers = curl_slist_append(t.headers, "Expect:");
    for (const auto &[name, value] : t.request.headers)
        t.headers = curl_slist_append(t.headers, (name + ": " + value).c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t.headers);
    if (!t.request.responseFile.empty())
        // Fewer, larger writes to disk.
        curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, long(CURL_MAX_READ_SIZE));
    const bool hasBody = t.bodyFd >= 0 || !t.request.body.empty();
    if (t.request.method != "GET" && t.request.method != "POST")
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, t.request.method.c_str());
    if (t.request.method == "POST" || (t.request.method != "GET" && hasBody)) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(bodySize));
        if (t.bodyFd >= 0) {
            curl_easy_setopt(easy, CURLOPT_READFUNCTION, httpClientReadBody);
            curl_easy_setopt(easy, CURLOPT_READDATA, &t);
            curl_easy_setopt(easy, CURLOPT_UPLOAD_BUFFERSIZE, kUploadBufferBytes);
        } else {
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, t.request.body.data());
        }
    }
    return true;
}

// Ends the transfer once libcurl is done with it: the response file put in place or removed,
// then the status, or the error when there is one.
void concludeTransfer(HttpTransfer &t, CURLcode result) {
    t.release(result == CURLE_OK);
    if (result == CURLE_OK && t.fileError.empty()) {
        long status = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        t.response.status = status;
    } else {
        t.response.status = 0;
        t.response.body.clear();
        t.response.error = t.tooLarge             ? "response too large"
                           : !t.fileError.empty() ? t.fileError
                                                  : curl_easy_strerror(result);
    }
}

} // namespace

struct HttpClient::Worker {
    std::mutex mutex;
    std::deque<std::unique_ptr<HttpTransfer>> pending;
    bool stopping = false;
    CURLM *multi = nullptr;
    std::thread thread;

    Worker() {
        httpClientGlobalInit();
        multi = curl_multi_init();
        thread = std::thread([this] { run(); });
    }

    ~Worker() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        curl_multi_wakeup(multi);
        thread.join();
        curl_multi_cleanup(multi);
    }

    void enqueue(std::unique_ptr<HttpTransfer> t) {
        {
            std::lock_guard lock(mutex);
            pending.push_back(std::move(t));
        }
        curl_multi_wakeup(multi);
    }

    static void finish(HttpTransfer &t) {
        if (t.completion) {
            try {
                t.completion(std::move(t.response));
            } catch (const std::exception &e) {
                DebugLog::log(std::string("http: a completion threw: ") + e.what());
            }
        }
    }

    void run() {
        std::map<CURL *, std::unique_ptr<HttpTransfer>> active;
        for (;;) {
            std::deque<std::unique_ptr<HttpTransfer>> fresh;
            bool stop;
            {
                std::lock_guard lock(mutex);
                fresh.swap(pending);
                stop = stopping;
            }
            if (stop) {
                for (auto &t : fresh) {
                    t->response.error = "client shut down";
                    finish(*t);
                }
                for (auto &[easy, t] : active) {
                    curl_multi_remove_handle(multi, easy);
                    t->release(false);
                    curl_easy_cleanup(easy);
                    t->response = {0, {}, "client shut down"};
                    finish(*t);
                }
                return;
            }
            for (auto &t : fresh) {
                CURL *easy = curl_easy_init();
                if (!easy || !prepareTransfer(*t, easy)) {
                    if (!easy)
                        t->response.error = "could not create a transfer";
                    t->release(false);
                    if (easy)
                        curl_easy_cleanup(easy);
                    finish(*t);
                    continue;
                }
                curl_multi_add_handle(multi, easy);
                active.emplace(easy, std::move(t));
            }
            int running = 0;
            curl_multi_perform(multi, &running);
            int queued = 0;
            while (CURLMsg *msg = curl_multi_info_read(multi, &queued)) {
                if (msg->msg != CURLMSG_DONE)
                    continue;
                CURL *easy = msg->easy_handle;
                auto it = active.find(easy);
                if (it == active.end())
                    continue;
                HttpTransfer &t = *it->second;
                concludeTransfer(t, msg->data.result);
                curl_multi_remove_handle(multi, easy);
                curl_easy_cleanup(easy);
                t.easy = nullptr;
                auto owned = std::move(it->second);
                active.erase(it);
                finish(*owned);
            }
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
    }
};

HttpClient &HttpClient::shared() {
    static HttpClient client;
    return client;
}

HttpClient::HttpClient() = default;

HttpClient::~HttpClient() = default;

void HttpClient::start(HttpRequest request, Completion completion) {
    if (std::string why; !LazyLibrary::ensure(LazyLibrary::Group::cloud, &why)) {
        if (completion)
            completion({0, {}, why});
        return;
    }
    auto t = std::make_unique<HttpTransfer>();
    t->request = std::move(request);
    t->completion = std::move(completion);
    std::call_once(workerMade_, [this] { worker_ = std::make_unique<Worker>(); });
    worker_->enqueue(std::move(t));
}

void HttpClient::startOnMain(HttpRequest request, Completion completion) {
    start(std::move(request), [completion = std::move(completion)](HttpResponse r) mutable {
        if (!completion)
            return;
        Dispatch::onMain([completion = std::move(completion), r = std::move(r)]() mutable {
            completion(std::move(r));
        });
    });
}

namespace {

// The calling thread's handle for `perform`, kept from one call to the next as a command-line
// client keeps its one handle: no handle is made per request, and its caches carry over.
struct ThreadTransferHandle {
    CURL *easy = nullptr;
    bool busy = false;
    ~ThreadTransferHandle() {
        if (easy)
            curl_easy_cleanup(easy);
    }
};

} // namespace

HttpResponse HttpClient::perform(HttpRequest request, double waitSeconds) {
    if (!(waitSeconds > 0))
        return {0, {}, "wait ended"};
    if (std::string why; !LazyLibrary::ensure(LazyLibrary::Group::cloud, &why))
        return {0, {}, why};
    httpClientGlobalInit();
    // The caller waits for the answer anyway, so the transfer runs here rather than on the
    // worker: no hand-over to another thread and back. A perform from within one of this
    // thread's own callbacks gets a handle of its own.
    thread_local ThreadTransferHandle kept;
    const bool ownHandle = kept.busy;
    CURL *easy = ownHandle ? curl_easy_init() : kept.easy;
    if (!ownHandle) {
        if (easy)
            curl_easy_reset(easy);
        else
            easy = kept.easy = curl_easy_init();
    }
    if (!easy)
        return {0, {}, "could not create a transfer"};
    kept.busy = kept.busy || !ownHandle;
    struct Release {
        ThreadTransferHandle &kept;
        CURL *easy;
        bool own;
        ~Release() {
            if (own)
                curl_easy_cleanup(easy);
            else
                kept.busy = false;
        }
    } release{kept, easy, ownHandle};

    HttpTransfer t;
    t.request = std::move(request);
    // The wait is the transfer's own limit when it comes first: the transfer ends with it, so
    // nothing of the request (its progress, its response file) outlives the return.
    const bool waitFirst = t.request.timeoutSeconds <= 0 || waitSeconds < t.request.timeoutSeconds;
    if (waitFirst)
        t.request.timeoutSeconds = waitSeconds;
    if (!prepareTransfer(t, easy)) {
        t.release(false);
        return std::move(t.response);
    }
    const auto started = std::chrono::steady_clock::now();
    const CURLcode result = curl_easy_perform(easy);
    concludeTransfer(t, result);
    const auto waited = std::chrono::steady_clock::now() - started;
    const auto wait = std::chrono::duration<double>(waitSeconds);
    // libcurl rounds the time a transfer has taken up to the millisecond, so it may end one a
    // little before its limit; the idle limit, the other time that ends a transfer so, is at
    // least a second. The caller reads "wait ended" as its deadline having passed: the rest of
    // the wait is waited out here, or the caller would find time left and take the cut
    // transfer for a connection that failed.
    if (result == CURLE_OPERATION_TIMEDOUT && waitFirst &&
        waited >= wait - std::chrono::milliseconds(5)) {
        if (waited < wait)
            std::this_thread::sleep_for(wait - waited);
        return {0, {}, "wait ended"};
    }
    return std::move(t.response);
}

} // namespace pictavo
