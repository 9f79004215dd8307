#include "platform/HttpClient.h"

#include "platform/DebugLog.h"
#include "platform/Dispatch.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <curl/curl.h>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace pictavo {

// One transfer in flight (only this file knows it).
struct HttpTransfer {
    HttpRequest request;
    HttpClient::Completion completion;
    HttpResponse response;
    curl_slist *headers = nullptr;
    bool tooLarge = false;
};

namespace {

size_t httpClientWriteBody(char *data, size_t size, size_t count, void *user) {
    auto *t = static_cast<HttpTransfer *>(user);
    const size_t n = size * count;
    if (t->response.body.size() + n > t->request.maxResponseBytes) {
        t->tooLarge = true;
        return 0; // aborts the transfer
    }
    t->response.body.append(data, n);
    return n;
}

void httpClientGlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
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

    CURL *makeEasy(HttpTransfer &t) {
        CURL *easy = curl_easy_init();
        if (!easy)
            return nullptr;
        curl_easy_setopt(easy, CURLOPT_URL, t.request.url.c_str());
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, t.request.followRedirects ? 1L : 0L);
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
        if (t.request.timeoutSeconds > 0)
            curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS,
                             long(std::max(1.0, t.request.timeoutSeconds * 1000.0)));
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
        if (t.request.method == "POST") {
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(t.request.body.size()));
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, t.request.body.data());
        } else if (t.request.method != "GET") {
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, t.request.method.c_str());
            if (!t.request.body.empty()) {
                curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                                 curl_off_t(t.request.body.size()));
                curl_easy_setopt(easy, CURLOPT_POSTFIELDS, t.request.body.data());
            }
        }
        return easy;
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
                    curl_easy_cleanup(easy);
                    curl_slist_free_all(t->headers);
                    t->response = {0, {}, "client shut down"};
                    finish(*t);
                }
                return;
            }
            for (auto &t : fresh) {
                CURL *easy = makeEasy(*t);
                if (!easy) {
                    t->response.error = "could not create a transfer";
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
                if (msg->data.result == CURLE_OK) {
                    long status = 0;
                    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
                    t.response.status = status;
                } else {
                    t.response.status = 0;
                    t.response.body.clear();
                    t.response.error =
                        t.tooLarge ? "response too large" : curl_easy_strerror(msg->data.result);
                }
                curl_multi_remove_handle(multi, easy);
                curl_easy_cleanup(easy);
                curl_slist_free_all(t.headers);
                t.headers = nullptr;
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

HttpClient::HttpClient() : worker_(std::make_unique<Worker>()) {}

HttpClient::~HttpClient() = default;

void HttpClient::start(HttpRequest request, Completion completion) {
    auto t = std::make_unique<HttpTransfer>();
    t->request = std::move(request);
    t->completion = std::move(completion);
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

HttpResponse HttpClient::perform(HttpRequest request, double waitSeconds) {
    struct Slot {
        std::mutex mutex;
        std::condition_variable cv;
        bool done = false;
        HttpResponse response;
    };
    auto slot = std::make_shared<Slot>();
    start(std::move(request), [slot](HttpResponse r) {
        std::lock_guard lock(slot->mutex);
        slot->response = std::move(r);
        slot->done = true;
        slot->cv.notify_all();
    });
    std::unique_lock lock(slot->mutex);
    const auto wait = std::chrono::duration<double>(std::max(0.0, waitSeconds));
    if (!slot->cv.wait_for(lock, wait, [&] { return slot->done; }))
        return {0, {}, "wait ended"};
    return std::move(slot->response);
}

} // namespace pictavo
