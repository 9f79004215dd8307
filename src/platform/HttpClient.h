#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace pictavo {

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // When set, the request's body is this file in place of `body`, read as it goes out so that a
    // large upload is never held in memory. Its size is taken when the file is opened, as the
    // transfer starts; a file that cannot be opened fails the transfer.
    std::filesystem::path bodyFile;
    // When set, a 2xx answer's body is written to this file (created or emptied) as it arrives
    // instead of into `HttpResponse::body`; other answers' bodies stay in memory. On failure the
    // file may hold part of the answer: the caller removes it.
    std::filesystem::path responseFile;
    // Called on the worker thread as a 2xx answer's body arrives: the bytes so far and the
    // announced length (0 when none was announced). What it captures must outlive the transfer
    // (with `perform`, only the wait).
    std::function<void(std::uint64_t received, std::uint64_t total)> progress;
    // The whole transfer's limit; 0 or less: none (an upload of any size may take its time).
    double timeoutSeconds = 60;
    // Ends the transfer when nothing has moved for this long (whole seconds, at least 1); 0: no
    // such limit. Connecting counts as well.
    double idleSeconds = 0;
    // Whether a 3xx answer is followed (up to 5 hops, http and https only). When not, the 3xx
    // itself is the answer.
    bool followRedirects = true;
    // A PEM file of the certificates the server's must chain to, in place of the system's; empty:
    // the system's. Verification is never switched off.
    std::string caFile;
    // A response body larger than this ends the transfer as failed, so a hostile or broken
    // server cannot make us allocate without bound.
    std::size_t maxResponseBytes = 64u << 20;
};

struct HttpResponse {
    long status = 0; // 0 when no HTTP answer arrived (network error, time-out)
    std::string body;
    std::string error; // the transport error when there is one
};

struct HttpAbandon;

// HTTP(S) requests over libcurl. Every transfer runs on one worker thread of the client (one
// multi handle), so a stalled server holds up neither the caller nor other transfers.
class HttpClient {
public:
    using Completion = std::function<void(HttpResponse)>;

    static HttpClient &shared();

    HttpClient();
    ~HttpClient(); // ends open transfers; their completions run with status 0
    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

    // Starts the request and returns at once. `completion` (may be empty) runs exactly once, on
    // the worker thread: callers hop to their own queue from there.
    void start(HttpRequest request, Completion completion);

    // Starts the request and returns at once; `completion` runs exactly once, on the main thread.
    void startOnMain(HttpRequest request, Completion completion);

    // Starts the request and waits for its answer for at most `waitSeconds`; an answer that
    // comes later is dropped and a status-0 response with the error "wait ended" is returned.
    // The transfer then ends at its next piece of body: it calls no progress and writes no
    // response file after this returns.
    HttpResponse perform(HttpRequest request, double waitSeconds);

private:
    struct Worker;
    void startTransfer(HttpRequest request, Completion completion,
                       std::shared_ptr<HttpAbandon> abandon);
    std::unique_ptr<Worker> worker_;
};

} // namespace pictavo
